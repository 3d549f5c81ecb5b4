#!/usr/bin/env python3
"""Draws the three window icons (32 x 32, 16 colours) into resources/, and the program's icon for
the desktop (PNG at the sizes desktops ask for, and SVG) into resources/desktop/icons/.

Run it again after changing a drawing; the files are committed so the build needs no Python.
"""
import os
import struct
import zlib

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


def png_bytes(draw, size, samples=4):
    """The 32 x 32 drawing at `size` pixels a side, each pixel the mean of samples x samples points."""
    rows = []
    for y in range(size):
        row = bytearray([0])  # no filter
        for x in range(size):
            red = green = blue = alpha = 0
            for sy in range(samples):
                for sx in range(samples):
                    u = (x + (sx + 0.5) / samples) * 32 / size - 0.5
                    v = (y + (sy + 0.5) / samples) * 32 / size - 0.5
                    index = draw(u, v)
                    if index is not None:
                        r, g, b = PALETTE[index]
                        red, green, blue, alpha = red + r, green + g, blue + b, alpha + 1
            row += bytes((red // alpha, green // alpha, blue // alpha) if alpha else (0, 0, 0))
            row.append(round(255 * alpha / samples ** 2))
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
            + chunk(b"IEND", b""))


def kestrel_svg():
    """kestrel() as vectors, on the same 32-unit grid (a pixel's centre is at x + 0.5)."""
    def colour(index):
        return "#%02x%02x%02x" % PALETTE[index]
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">
  <clipPath id="disc"><circle cx="16" cy="16" r="15.5"/></clipPath>
  <g clip-path="url(#disc)">
    <rect width="32" height="20" fill="{colour(12)}"/>
    <rect y="20" width="32" height="12" fill="{colour(NAVY)}"/>
    <path d="M3 -0.15 L16 7 L29 -0.15 L29 5.85 L16 13 L3 5.85 Z" fill="{colour(BROWN)}"/>
    <rect x="13.5" y="10" width="5" height="14" fill="{colour(BROWN)}"/>
  </g>
</svg>
"""


APP_ID = "org.example.kestrel"
DESKTOP_SIZES = (16, 32, 48, 256)

if __name__ == "__main__":
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
    for name, draw in (("kestrel", kestrel), ("viewer", viewer), ("selector", selector)):
        with open(os.path.join(out, name + ".ico"), "wb") as f:
            f.write(ico_bytes(draw))
    icons = os.path.join(out, "desktop", "icons")
    for size in DESKTOP_SIZES:
        folder = os.path.join(icons, f"{size}x{size}")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, APP_ID + ".png"), "wb") as f:
            f.write(png_bytes(kestrel, size))
    os.makedirs(os.path.join(icons, "scalable"), exist_ok=True)
    with open(os.path.join(icons, "scalable", APP_ID + ".svg"), "w") as f:
        f.write(kestrel_svg())
