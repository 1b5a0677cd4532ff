#!/usr/bin/env python3
"""Draws Quorvellan's icon, resources/quorvellan.ico: the arena seen from
above (a dark floor with a grey grid, a few white balls, the red, green, blue
and yellow paddles on the four sides) as two images, 32x32 and 16x16, each
with the standard 16-colour palette at 4 bits per pixel.

The .ico is committed; run this again only to change the picture:
    scripts/make-icon.py [resources/quorvellan.ico]
Standard library only.
"""
import struct
import sys

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, DARK_BLUE, GREY, RED, GREEN, YELLOW, BLUE, WHITE = 0, 4, 8, 9, 10, 11, 12, 15
TRANSPARENT = None


def draw_arena(size):
    """One image as rows of palette indices (None: transparent), top row first."""
    s = size // 16                       # 1 at 16x16, 2 at 32x32
    pixels = [[TRANSPARENT] * size for _ in range(size)]

    def fill(x0, y0, x1, y1, colour):     # inclusive corners
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                pixels[y][x] = colour

    # The floor fills all but a margin that the paddles stand in.
    lo, hi = s, size - 1 - s
    fill(lo, lo, hi, hi, BLACK)
    step = 4 * s                          # grid lines, dark blue on black
    for i in range(lo + step // 2, hi, step):
        fill(i, lo, i, hi, DARK_BLUE)
        fill(lo, i, hi, i, DARK_BLUE)
    fill(lo, lo, hi, lo, GREY)            # the rim of the floor
    fill(lo, hi, hi, hi, GREY)
    fill(lo, lo, lo, hi, GREY)
    fill(hi, lo, hi, hi, GREY)

    # Paddles on the four sides, each a little off centre as in play.
    length = 5 * s
    fill(size // 2 - length // 2 - s, 0, size // 2 + length // 2 - s, s - 1 + s // 2, RED)        # top
    fill(size // 2 - length // 2 + s, size - s - s // 2, size // 2 + length // 2 + s, size - 1, GREEN)  # bottom
    fill(0, size // 2 - length // 2 + s, s - 1 + s // 2, size // 2 + length // 2 + s, BLUE)       # left
    fill(size - s - s // 2, size // 2 - length // 2 - 2 * s, size - 1, size // 2 + length // 2 - 2 * s, YELLOW)  # right

    # A few balls: a plus of five pixels at 32x32, one pixel at 16x16.
    for bx, by in ((5, 5), (10, 7), (7, 11), (11, 11)):
        x, y = bx * s, by * s
        if s == 1:
            pixels[y][x] = WHITE
        else:
            for dx, dy in ((0, 0), (1, 0), (-1, 0), (0, 1), (0, -1)):
                pixels[y + dy][x + dx] = WHITE
            pixels[y - 1][x - 1] = GREY   # a touch of shading on the lit side
    return pixels


def row_bytes(bits_per_row):
    return (bits_per_row + 31) // 32 * 4  # DIB rows are padded to 32 bits


def encode_image(pixels):
    """The icon image: header, palette, colour bits, mask bits (rows bottom-up)."""
    size = len(pixels)
    colour_stride, mask_stride = row_bytes(size * 4), row_bytes(size)
    colour, mask = bytearray(), bytearray()
    for row in reversed(pixels):
        line = bytearray(colour_stride)
        bits = bytearray(mask_stride)
        for x, index in enumerate(row):
            if index is None:
                bits[x // 8] |= 0x80 >> (x % 8)   # mask 1: the screen shows through
                index = BLACK                     # and the colour bits must be 0 there
            line[x // 2] |= index << (4 if x % 2 == 0 else 0)
        colour += line
        mask += bits
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 4, 0, len(colour) + len(mask), 0, 0, 16, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + bytes(colour) + bytes(mask)


def encode_icon(images):
    directory = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b'', b''
    for size, image in images:
        entries += struct.pack('<BBBBHHII', size % 256, size % 256, 16, 0, 1, 4, len(image), offset + len(data))
        data += image
    return directory + entries + data


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else 'resources/quorvellan.ico'
    images = [(size, encode_image(draw_arena(size))) for size in (32, 16)]
    with open(path, 'wb') as out:
        out.write(encode_icon(images))


if __name__ == '__main__':
    main()
