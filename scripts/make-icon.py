#!/usr/bin/env python3
"""Writes the settings program's icon: one 32 x 32 image of 16 colours,
two overlapping picture frames (left red, right cyan), as an .ico file.
    make-icon.py OUT.ico
"""
import struct
import sys

SIZE = 32
# The 16 colours of the standard Windows palette, as (blue, green, red).
PALETTE = [
    (0, 0, 0), (0, 0, 128), (0, 128, 0), (0, 128, 128),
    (128, 0, 0), (128, 0, 128), (128, 128, 0), (192, 192, 192),
    (128, 128, 128), (0, 0, 255), (0, 255, 0), (0, 255, 255),
    (255, 0, 0), (255, 0, 255), (255, 255, 0), (255, 255, 255),
]
RED, CYAN, WHITE, BLACK = 9, 14, 15, 0


def draw():
    """Rows from the top; None is transparent."""
    pixels = [[None] * SIZE for _ in range(SIZE)]

    def frame(left, top, right, bottom, colour):
        for y in range(top, bottom):
            for x in range(left, right):
                edge = x in (left, left + 1, right - 2, right - 1) or y in (
                    top, top + 1, bottom - 2, bottom - 1)
                if edge:
                    pixels[y][x] = colour
                elif pixels[y][x] is None:
                    pixels[y][x] = WHITE

    frame(2, 6, 22, 24, RED)
    frame(10, 10, 30, 28, CYAN)
    # A thin dark outline keeps both frames visible on light backgrounds.
    outline = [row[:] for row in pixels]
    for y in range(SIZE):
        for x in range(SIZE):
            if pixels[y][x] is None and any(
                    0 <= y + dy < SIZE and 0 <= x + dx < SIZE and pixels[y + dy][x + dx]
                    not in (None, BLACK)
                    for dy in (-1, 0, 1) for dx in (-1, 0, 1)):
                outline[y][x] = BLACK
    return outline


def icon(pixels):
    xor = bytearray()
    mask = bytearray()
    for row in reversed(pixels):  # the bitmap is stored bottom-up
        for x in range(0, SIZE, 2):
            hi, lo = (row[x] or 0), (row[x + 1] or 0)
            xor.append(hi << 4 | lo)
        bits = 0
        for x in range(SIZE):
            bits = bits << 1 | (row[x] is None)
        mask += bits.to_bytes(SIZE // 8, "big")
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for b, g, r in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0,
                         len(xor) + len(mask), 0, 0, 16, 0)
    image = header + palette + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-icon.py OUT.ico")
    with open(sys.argv[1], "wb") as out:
        out.write(icon(draw()))


if __name__ == "__main__":
    main()
