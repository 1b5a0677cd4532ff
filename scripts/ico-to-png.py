#!/usr/bin/env python3
"""Writes one image of a Windows icon file as a PNG, so that the desktop
shows the same icon as Windows does (the Linux install puts the program's
icon into the hicolor theme):
    scripts/ico-to-png.py ICON SIZE OUT.png
Reads the uncompressed DIB images of 1, 4 or 8 bits per pixel that
scripts/make-icon.py writes, with their AND mask as transparency; the PNG is
8-bit RGBA. Standard library only; the output has no time stamp, so the same
icon gives the same bytes.
"""
import struct
import sys
import zlib


def read_image(data, size):
    count = struct.unpack_from('<HHH', data, 0)[2]
    for i in range(count):
        width, height, _, _, _, _, length, offset = struct.unpack_from('<BBBBHHII', data, 6 + 16 * i)
        if (width or 256) == size and (height or 256) == size:
            return decode_dib(data[offset:offset + length], size)
    sys.exit(f'ico-to-png: the icon has no {size}x{size} image')


def stride(bits_per_row):
    return (bits_per_row + 31) // 32 * 4  # DIB rows are padded to 32 bits


def decode_dib(dib, size):
    """Rows of (r, g, b, a), top row first."""
    header_size, width, height, _, bpp, compression = struct.unpack_from('<IiiHHI', dib, 0)
    if width != size or height != 2 * size or compression != 0 or bpp not in (1, 4, 8):
        sys.exit(f'ico-to-png: an image of {width}x{height // 2}, {bpp} bits, compression {compression}: not read')
    colours = struct.unpack_from('<I', dib, 32)[0] or 1 << bpp
    palette = [struct.unpack_from('<BBB', dib, header_size + 4 * i)[::-1] for i in range(colours)]
    colour_at = header_size + 4 * colours
    colour_stride, mask_stride = stride(size * bpp), stride(size)
    mask_at = colour_at + colour_stride * size
    rows = []
    for y in range(size):
        source = size - 1 - y            # DIB rows are stored bottom-up
        line = dib[colour_at + source * colour_stride:]
        mask = dib[mask_at + source * mask_stride:]
        row = []
        for x in range(size):
            bit = x * bpp
            index = (line[bit // 8] >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1)
            transparent = mask[x // 8] & (0x80 >> (x % 8))
            row.append(palette[index] + ((0,) if transparent else (255,)))
        rows.append(row)
    return rows


def encode_png(rows):
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    size = len(rows)
    raw = b''.join(b'\0' + bytes(channel for pixel in row for channel in pixel) for row in rows)
    return (b'\x89PNG\r\n\x1a\n'
            + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9))
            + chunk(b'IEND', b''))


def main():
    if len(sys.argv) != 4:
        sys.exit('usage: ico-to-png.py ICON SIZE OUT.png')
    with open(sys.argv[1], 'rb') as icon:
        rows = read_image(icon.read(), int(sys.argv[2]))
    with open(sys.argv[3], 'wb') as out:
        out.write(encode_png(rows))


if __name__ == '__main__':
    main()
