#!/usr/bin/env python3
"""Draws the sample pictures in samples/: one of each kind the viewer opens.

The files are committed; run this again only to change them.
"""
import math
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "samples")


def file_header(info_and_bits_size, bits_offset):
    return struct.pack("<2sIHHI", b"BM", 14 + info_and_bits_size, 0, 0, bits_offset)


def info_header(width, height, bpp, image_size, colours=0, compression=0):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, compression, image_size, 2835, 2835, colours, 0)


def rows_bottom_up(width, height, pixel_row):
    """Packs rows, bottom row first, each padded to four bytes."""
    data = b""
    for y in range(height - 1, -1, -1):
        row = pixel_row(y)
        data += row + b"\0" * ((4 - len(row) % 4) % 4)
    return data


def sunset_bmp():
    width, height = 160, 120

    def row(y):
        out = bytearray()
        for x in range(width):
            t = y / height
            r, g, b = int(255 * (1 - t * 0.3)), int(120 + 100 * t), int(60 + 160 * t)
            if (x - 110) ** 2 + (y - 40) ** 2 < 18 ** 2:
                r, g, b = 255, 230, 80
            if y > 85 + 8 * math.sin(x / 14):
                r, g, b = 30, 60 + y // 4, 40
            out += bytes((b, g, r))
        return bytes(out)

    bits = rows_bottom_up(width, height, row)
    info = info_header(width, height, 24, len(bits))
    return file_header(len(info) + len(bits), 54) + info + bits


def night_sky_bmp():
    """4 bits a pixel: a moon and stars over dark hills."""
    width, height = 128, 96
    palette = [(10, 10, 40), (240, 240, 200), (30, 40, 30), (90, 90, 140)] + [(0, 0, 0)] * 12

    def index(x, y):
        if (x - 90) ** 2 + (y - 25) ** 2 < 12 ** 2:
            return 1
        if y > 70 + 6 * math.cos(x / 10):
            return 2
        return 1 if (x * 7 + y * 13) % 97 == 0 else (3 if y > 60 else 0)

    def row(y):
        return bytes((index(x, y) << 4) | index(x + 1, y) for x in range(0, width, 2))

    bits = rows_bottom_up(width, height, row)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    info = info_header(width, height, 4, len(bits), 16)
    offset = 14 + len(info) + len(colours)
    return file_header(len(info) + len(colours) + len(bits), offset) + info + colours + bits


def tiles_dib():
    """8 bits a pixel: a checkerboard of 64 colours."""
    width, height = 96, 96
    palette = [(r * 85, g * 85, b * 85) for r in range(4) for g in range(4) for b in range(4)]

    def row(y):
        return bytes(((x // 12) * 8 + (y // 12)) % 64 for x in range(width))

    bits = rows_bottom_up(width, height, row)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    info = info_header(width, height, 8, len(bits), 64)
    offset = 14 + len(info) + len(colours)
    return file_header(len(info) + len(colours) + len(bits), offset) + info + colours + bits


def icon_entry_32bpp(size):
    """A translucent orange disc with a soft edge."""
    xor = b""
    for y in range(size - 1, -1, -1):
        for x in range(size):
            d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
            alpha = max(0, min(255, int((1 - d) * 4 * 255)))
            xor += struct.pack("<BBBB", 30, 140, 250, alpha)
    mask = b"\0" * (((size + 31) // 32) * 4 * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + mask


def directory(kind, entries):
    """entries: (width, height, colours, planes_or_hotspot_x, bpp_or_hotspot_y, image)"""
    out = struct.pack("<HHH", 0, kind, len(entries))
    offset = 6 + 16 * len(entries)
    for width, height, colours, a, b, image in entries:
        out += struct.pack("<BBBBHHII", width % 256, height % 256, colours, 0, a, b, len(image), offset)
        offset += len(image)
    return out + b"".join(e[5] for e in entries)


def orange_ico():
    return directory(1, [(16, 16, 0, 1, 32, icon_entry_32bpp(16)), (48, 48, 0, 1, 32, icon_entry_32bpp(48))])


def arrow_cur():
    """A 1-bit arrow pointer with its hotspot at the tip."""
    size = 32
    inside = lambda x, y: x <= y < 20 and x < 14 or (8 <= x <= 11 and 12 <= y <= 26 and x - 8 <= (y - 12))
    outline = lambda x, y: inside(x, y) and not (inside(x - 1, y) and inside(x + 1, y) and inside(x, y - 1) and inside(x, y + 1))
    xor, mask = b"", b""
    for y in range(size - 1, -1, -1):
        xbits = mbits = 0
        for x in range(size):
            if not inside(x, y):
                mbits |= 1 << (31 - x)
            elif not outline(x, y):
                xbits |= 1 << (31 - x)
        xor += struct.pack(">I", xbits)
        mask += struct.pack(">I", mbits)
    palette = struct.pack("<BBBBBBBB", 0, 0, 0, 0, 255, 255, 255, 0)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0, len(xor) + len(mask), 0, 0, 2, 0)
    return directory(2, [(size, size, 2, 0, 0, header + palette + xor + mask)])


def colour(r, g, b):
    """A COLORREF as the two little-endian words a record carries: red and green, then blue."""
    return (g << 8) | r, b


def record(function, *words):
    return struct.pack("<IH", 3 + len(words), function) + struct.pack("<%dH" % len(words), *(w & 0xFFFF for w in words))


def shapes_wmf():
    """A placeable metafile: a framed scene of shapes and a caption, 4 x 3 inches at 1440 per inch."""
    records = [
        record(0x020B, 0, 0),              # SetWindowOrg
        record(0x020C, 4320, 5760),        # SetWindowExt (y, x)
        record(0x0102, 1),                 # SetBkMode transparent
        record(0x02FC, 0, *colour(170, 210, 250), 0),  # CreateBrushIndirect solid sky blue -> object 0
        record(0x012D, 0),                 # SelectObject 0
        record(0x041B, 4320, 5760, 0, 0),  # Rectangle (bottom, right, top, left)
        record(0x02FA, 0, 40, 0, *colour(40, 60, 30)),  # CreatePenIndirect solid, 40 wide, dark green -> object 1
        record(0x012D, 1),
        record(0x02FC, 0, *colour(255, 220, 40), 0),  # yellow brush -> object 2
        record(0x012D, 2),
        record(0x0418, 2000, 5200, 400, 3600),  # Ellipse: the sun
        record(0x02FC, 0, *colour(60, 140, 50), 0),  # green brush -> object 3
        record(0x012D, 3),
        record(0x0324, 5, 0, 4320, 1400, 1800, 2600, 3000, 4200, 1600, 5760, 4320),  # Polygon: hills
        record(0x0209, *colour(20, 30, 110)),  # SetTextColor dark blue
    ]
    # CreateFontIndirect: height, width, escapement, orientation, weight, italic/underline, strikeout/charset,
    # precision bytes, then the face name.
    face = b"DejaVu Sans\0"
    face += b"\0" * (len(face) % 2)
    font_words = struct.pack("<hhhhhBBBBBBBB", -500, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0) + face
    records.append(struct.pack("<IH", 3 + len(font_words) // 2, 0x02FB) + font_words)  # -> object 4
    records.append(record(0x012D, 4))
    text = b"Kestrel"
    records.append(struct.pack("<IHh", 3 + 1 + (len(text) + 1) // 2 + 2, 0x0521, len(text)) + text
                   + b"\0" * (len(text) % 2) + struct.pack("<hh", 3700, 400))  # TextOut (y, x after text)
    records.append(record(0x0000))     # EOF
    body = b"".join(records)
    max_record = max(struct.unpack_from("<I", r)[0] for r in records)
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, len(body) // 2 + 9, 5, max_record, 0)
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 5760, 4320, 1440, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", placeable[:20]):
        checksum ^= word
    return placeable + struct.pack("<H", checksum) + header + body


if __name__ == "__main__":
    for name, make in (("sunset.bmp", sunset_bmp), ("night sky.bmp", night_sky_bmp), ("tiles.dib", tiles_dib),
                       ("orange.ico", orange_ico), ("arrow.cur", arrow_cur), ("shapes.wmf", shapes_wmf)):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(make())
