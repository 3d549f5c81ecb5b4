#!/usr/bin/env python3
"""Draws the three window icons (32 x 32, 16 colours) into resources/.

Run it again after changing a drawing; the .ico files are committed so the build needs no Python.
"""
import os
import struct

# The 16-colour palette every icon uses (B, G, R, 0), in the classic order.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, NAVY, GREY, SILVER, YELLOW, WHITE, TEAL, GREEN, BROWN, RED = 0, 4, 8, 7, 11, 15, 6, 2, 3, 9
TRANSPARENT = None


def kestrel(x, y):
    """A falcon's wing chevron on a sky-blue disc."""
    cx, cy = x - 15.5, y - 15.5
    if cx * cx + cy * cy > 15.5 * 15.5:
        return TRANSPARENT
    wing = abs(cx) * 0.55 + 4
    if -wing - 3 < cy + 2 < -wing + 3 and abs(cx) < 13:
        return BROWN
    if abs(cx) < 2.5 and -6 < cy < 8:
        return BROWN
    if abs(cx) < 1.5 and -9 < cy <= -6:
        return YELLOW
    return 12 if cy < 4 else NAVY


def viewer(x, y):
    """A framed picture of hills under a sun."""
    if x < 2 or x > 29 or y < 4 or y > 27:
        return TRANSPARENT
    if x < 4 or x > 27 or y < 6 or y > 25:
        return BROWN
    if (x - 21) ** 2 + (y - 11) ** 2 < 9:
        return YELLOW
    if y > 20 - 4 * abs(((x - 4) % 12) - 6) / 6:
        return GREEN
    return 14


def selector(x, y):
    """An open folder with a sheet of paper."""
    if 8 <= x <= 24 and 4 <= y <= 14:
        return WHITE if not (10 <= x <= 22 and y in (7, 9, 11)) else GREY
    if 2 <= x <= 12 and 8 <= y <= 10:
        return 3
    if 2 <= x <= 29 and 10 <= y <= 27:
        return YELLOW if y > 12 else 3
    return TRANSPARENT


def ico_bytes(draw):
    xor_rows, and_rows = [], []
    for y in range(31, -1, -1):  # bottom-up
        pixels = [draw(x, y) for x in range(32)]
        xor_rows.append(bytes(((0 if a is None else a) << 4) | (0 if b is None else b)
                              for a, b in zip(pixels[0::2], pixels[1::2])))
        mask = 0
        for x, p in enumerate(pixels):
            if p is None:
                mask |= 1 << (31 - x)
        and_rows.append(struct.pack(">I", mask))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    bits = b"".join(xor_rows) + b"".join(and_rows)
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 4, 0, len(bits), 0, 0, 16, 0)
    image = header + palette + bits
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 32, 32, 16, 0, 1, 4, len(image), 22)
    return directory + image


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    for name, draw in (("kestrel", kestrel), ("viewer", viewer), ("selector", selector)):
        with open(os.path.join(out, name + ".ico"), "wb") as f:
            f.write(ico_bytes(draw))
