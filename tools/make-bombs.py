#!/usr/bin/env python3
"""Writes small files that cost a viewer dearly, into the folder given (made if missing).

    tools/make-bombs.py FOLDER

The tests make them afresh in a scratch folder: they are not stored, and they are no samples.
  ellipses-2000.wmf    28 KB: a 16,383 x 16,383 placeable metafile of 2,000 orange ellipses
                       that cover it, seconds of playing at full size
  ellipses-20000.wmf   the same with 20,000 ellipses (280 KB), a minute and more
  rle8-16384.bmp       64 bytes: a 16,384 x 16,384 RLE8 bitmap that ends at once, 1 GiB decoded
"""
import os
import struct
import sys

SIDE = 16384


def word(value):
    return struct.pack("<H", value & 0xFFFF)


def record(function, *words):
    return struct.pack("<IH", 3 + len(words), function) + b"".join(word(w) for w in words)


def placeable_header(width, height, units_per_inch):
    fields = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, width, height, units_per_inch, 0)
    checksum = 0
    for (value,) in struct.iter_unpack("<H", fields):
        checksum ^= value
    return fields + word(checksum)


def ellipses_metafile(count):
    create_brush, select_object, ellipse, end = 0x02FC, 0x012D, 0x0418, 0x0000
    # One unit a pixel at 96 dpi. Each ellipse reaches past the picture on every side, so the
    # whole picture is orange, its top-left corner included.
    body = record(create_brush, 0, 0x80FF, 0x0000, 0)  # solid, red 255, green 128, blue 0
    body += record(select_object, 0)
    low, high = -SIDE // 2, SIDE + SIDE // 2 - 1
    body += record(ellipse, high, high, low, low) * count  # bottom, right, top, left
    body += record(end)
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, 9 + len(body) // 2, 1, 7, 0)
    return placeable_header(SIDE - 1, SIDE - 1, 96) + header + body


def rle8_bitmap():
    palette = b"\0\0\0\0" + b"\xff\xff\xff\0"
    end_of_bitmap = b"\x00\x01"
    bits_offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, SIDE, SIDE, 1, 8, 1, len(end_of_bitmap), 2835, 2835, 2, 0)
    file_header = struct.pack("<2sIHHI", b"BM", bits_offset + len(end_of_bitmap), 0, 0, bits_offset)
    return file_header + info + palette + end_of_bitmap


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: tools/make-bombs.py FOLDER")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    bombs = {
        "ellipses-2000.wmf": ellipses_metafile(2000),
        "ellipses-20000.wmf": ellipses_metafile(20000),
        "rle8-16384.bmp": rle8_bitmap(),
    }
    for name, data in bombs.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
