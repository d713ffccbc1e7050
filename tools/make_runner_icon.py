#!/usr/bin/env python3
"""Draws the Windows program's icon: a 256 x 256, 32-bit image (a rounded tile with a play mark)
stored as the one PNG image of an .ico file. Usage: make_runner_icon.py <out.ico>"""
import struct
import sys
import zlib

SIZE = 256
SAMPLES = 4  # per axis, for smooth edges


def inside_tile(x, y):
    r, lo, hi = 56.0, 8.0, 248.0
    cx = min(max(x, lo + r), hi - r)
    cy = min(max(y, lo + r), hi - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and lo <= x <= hi and lo <= y <= hi


def inside_play(x, y):
    # Triangle pointing right, centred a little right of the middle for optical balance.
    ax, ay, bx, by, cx, cy = 98.0, 72.0, 98.0, 184.0, 190.0, 128.0
    def side(px, py, qx, qy):
        return (qx - px) * (y - py) - (qy - py) * (x - px)
    d1, d2, d3 = side(ax, ay, bx, by), side(bx, by, cx, cy), side(cx, cy, ax, ay)
    return (d1 <= 0 and d2 <= 0 and d3 <= 0) or (d1 >= 0 and d2 >= 0 and d3 >= 0)


def pixel(px, py):
    tile = play = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = px + (sx + 0.5) / SAMPLES
            y = py + (sy + 0.5) / SAMPLES
            if inside_tile(x, y):
                tile += 1
                if inside_play(x, y):
                    play += 1
    n = SAMPLES * SAMPLES
    if tile == 0:
        return (0, 0, 0, 0)
    t = (px + py) / (2.0 * SIZE)  # diagonal gradient
    base = (int(24 + 70 * t), int(30 + 20 * t), int(64 + 120 * t))
    k = play / tile
    rgb = tuple(int(c * (1 - k) + 255 * k) for c in base)
    return rgb + (int(255 * tile / n),)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    image = png(SIZE, SIZE, rows)
    # One directory entry; width and height 0 stand for 256.
    ico = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, len(image), 22)
    with open(sys.argv[1], "wb") as out:
        out.write(ico + image)


if __name__ == "__main__":
    main()
