#pragma once

// Writes small bitmaps and icons in memory, so that tests and benchmarks can make exactly the
// file they need (hostile ones included) without keeping binaries around.

#include <QByteArray>
#include <QRgb>
#include <QtEndian>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kestrel::picture::test {

struct DibLayout {
    std::int32_t width = 1;
    std::int32_t height = 1; // negative for top-down rows
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::vector<QRgb> palette;
    std::vector<std::uint32_t> masks; // written after a 40-byte header (bit-field compression)
    std::uint32_t colorsUsed = 0;
    QByteArray bits;
    // 12 (the core header, 3-byte colours), 40, 52, 56, 108 or 124 (masks inside from 52 on),
    // or any other size from 16 to 64: an OS/2 2.x header, whose compression codes differ.
    std::uint32_t headerSize = 40;
};

inline QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out.append(char(value));
    return out;
}

inline void putU16(QByteArray& out, std::uint16_t value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

inline void putU32(QByteArray& out, std::uint32_t value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

inline QByteArray coreHeader(const DibLayout& layout)
{
    QByteArray out;
    putU32(out, 12);
    putU16(out, std::uint16_t(layout.width));
    putU16(out, std::uint16_t(layout.height));
    putU16(out, 1);
    putU16(out, layout.bitCount);
    return out;
}

// The header of `layout.headerSize` bytes, with the masks when the header holds them.
inline QByteArray infoHeader(const DibLayout& layout)
{
    QByteArray out;
    putU32(out, layout.headerSize);
    putU32(out, std::uint32_t(layout.width));
    putU32(out, std::uint32_t(layout.height));
    putU16(out, 1);
    putU16(out, layout.bitCount);
    putU32(out, layout.compression);
    putU32(out, std::uint32_t(layout.bits.size()));
    putU32(out, 2835);
    putU32(out, 2835);
    putU32(out, layout.colorsUsed ? layout.colorsUsed : std::uint32_t(layout.palette.size()));
    putU32(out, 0);
    const bool masksInside = layout.headerSize == 52 || layout.headerSize == 56 || layout.headerSize == 108
                             || layout.headerSize == 124;
    for (std::size_t i = 0; masksInside && i < 4; ++i)
        putU32(out, i < layout.masks.size() ? layout.masks[i] : 0);
    if (out.size() < qsizetype(layout.headerSize))
        out.append(QByteArray(qsizetype(layout.headerSize) - out.size(), 0));
    return out.first(qsizetype(layout.headerSize));
}

// Information header, masks, colour table and bits: the packed form metafiles and icons carry,
// and what a headerless .dib file holds.
inline QByteArray packedDib(const DibLayout& layout)
{
    const bool core = layout.headerSize == 12;
    QByteArray out = core ? coreHeader(layout) : infoHeader(layout);
    for (std::size_t i = 0; layout.headerSize == 40 && i < layout.masks.size(); ++i)
        putU32(out, layout.masks[i]);
    for (QRgb colour : layout.palette) {
        const char entry[] = {char(qBlue(colour)), char(qGreen(colour)), char(qRed(colour)), 0};
        out.append(entry, core ? 3 : 4);
    }
    return out + layout.bits;
}

// A whole .bmp file; `bitsOffset` replaces the true offset of the pixels when given.
inline QByteArray bmpFile(const DibLayout& layout, std::int64_t bitsOffset = -1)
{
    const QByteArray dib = packedDib(layout);
    QByteArray out("BM");
    putU32(out, std::uint32_t(14 + dib.size()));
    putU32(out, 0);
    putU32(out, bitsOffset >= 0 ? std::uint32_t(bitsOffset) : std::uint32_t(14 + dib.size() - layout.bits.size()));
    return out + dib;
}

struct IconImage {
    std::uint8_t width = 0; // 0 means 256
    std::uint8_t height = 0;
    std::uint16_t planes = 1; // the hotspot's x in a cursor
    std::uint16_t bitCount = 32; // the hotspot's y in a cursor
    QByteArray data;             // a packed DIB with its mask, or a PNG stream
    std::int64_t offset = -1;    // replaces the true offset when given
};

inline QByteArray iconFile(const std::vector<IconImage>& images, std::uint16_t type = 1)
{
    QByteArray out;
    putU16(out, 0);
    putU16(out, type);
    putU16(out, std::uint16_t(images.size()));
    std::uint32_t offset = std::uint32_t(6 + 16 * images.size());
    for (const IconImage& image : images) {
        out.append(char(image.width));
        out.append(char(image.height));
        out.append(char(0));
        out.append(char(0));
        putU16(out, image.planes);
        putU16(out, image.bitCount);
        putU32(out, std::uint32_t(image.data.size()));
        putU32(out, image.offset >= 0 ? std::uint32_t(image.offset) : offset);
        offset += std::uint32_t(image.data.size());
    }
    for (const IconImage& image : images)
        out += image.data;
    return out;
}

} // namespace kestrel::picture::test
