#!/usr/bin/env python3
"""png_pixels.py: reads the PNGs quorvellan-render writes (8-bit RGB, no
interlace) with the standard library alone, for the render tests.

  png_pixels.py size FILE       prints "WIDTH HEIGHT"
  png_pixels.py same A B        exit 0 when the two images have the same pixels, else 1
  png_pixels.py paddles FILE    prints the paddle lights' colours found: red green blue yellow
"""
import struct
import sys
import zlib


def read_png(path):
    """(width, height, rows): rows is a list of bytes objects, 3 bytes a pixel."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if zlib.crc32(kind + body) != struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]:
            raise ValueError(f"{path}: bad CRC in {kind!r}")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 2, 0):
        raise ValueError(f"{path}: depth {depth}, colour type {colour}, interlace {interlace}: not 8-bit RGB")
    raw = zlib.decompress(idat)
    stride = width * 3
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 3] if i >= 3 else 0
            up = previous[i]
            corner = previous[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
            elif kind != 0:
                raise ValueError(f"{path}: unknown filter {kind} in row {y}")
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def paddle_colours(rows):
    """The colours of the four paddles that some pixel shows clearly: one or
    two channels bright and the others dark, as the paddle boxes and the pools
    of their point lights on the floor are."""
    found = set()
    for row in rows:
        for i in range(0, len(row), 3):
            r, g, b = row[i], row[i + 1], row[i + 2]
            if r > 96 and g < r // 4 and b < r // 4:
                found.add("red")
            elif g > 96 and r < g // 4 and b < g // 4:
                found.add("green")
            elif b > 96 and r < b // 4 and g < b // 4:
                found.add("blue")
            elif r > 96 and g > 96 and b < min(r, g) // 4:
                found.add("yellow")
    return [c for c in ("red", "green", "blue", "yellow") if c in found]


def main(argv):
    try:
        if len(argv) == 3 and argv[1] == "size":
            width, height, _ = read_png(argv[2])
            print(width, height)
            return 0
        if len(argv) == 4 and argv[1] == "same":
            return 0 if read_png(argv[2]) == read_png(argv[3]) else 1
        if len(argv) == 3 and argv[1] == "paddles":
            print(" ".join(paddle_colours(read_png(argv[2])[2])))
            return 0
    except (OSError, ValueError, TypeError, struct.error, zlib.error) as e:
        print(f"png_pixels.py: {e}", file=sys.stderr)
        return 2
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
