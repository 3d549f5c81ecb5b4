/*
 * Reads bit depths and sizes straight from the headers of bitmaps, icons and cursors, without
 * decoding pixels. The bitmap query parses one information header; the icon query walks the
 * directory, parses each image as PNG or DIB and keeps the greatest depth among those matching the
 * shown size.
 */
#include "picture/StoredFormat.h"

#include "picture/ByteReader.h"
#include "picture/ico/IcoDecoder.h"

#include <QtEndian>

#include <algorithm>
#include <cstdlib>

namespace kestrel::picture {

namespace {

constexpr qint64 kBitmapFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12; // BITMAPCOREHEADER: 16-bit sides

struct StatedImage {
    int bitsPerPixel = 0;
    QSize size;
};

// An information header: its size, the sides, the planes, then the bits per pixel. An icon's
// header counts the mask's rows in its height as well.
StatedImage statedByDib(QByteArrayView dib, int rowsPerImageRow)
{
    ByteReader reader(dib);
    const std::optional<std::uint32_t> headerSize = reader.u32();
    if (!headerSize)
        return {};
    std::optional<qint64> width, height;
    if (*headerSize == kCoreHeaderSize) {
        width = reader.u16();
        height = reader.u16();
    } else {
        width = reader.i32();
        height = reader.i32();
    }
    reader.skip(2);
    const std::optional<std::uint16_t> bitCount = reader.u16();
    if (!width || !height || !bitCount)
        return {};
    // A negative height only marks the row order, so the sign is dropped. An icon header of 32 x
    // 64 with two rows per image row gives 32 x 32.
    return {*bitCount, QSize(int(std::abs(*width)), int(std::abs(*height) / rowsPerImageRow))};
}

// A PNG's header chunk follows the signature: length, type, width, height, bit depth, colour type.
StatedImage statedByPng(QByteArrayView png)
{
    // Indexed by colour type; the unused types 1 and 5 have 0 samples and so report 0 bits. Type 6
    // at depth 8 gives 8 * 4 = 32 bits.
    static constexpr int kSamplesPerColourType[] = {1, 0, 3, 1, 2, 0, 4};
    // The colour type is the last byte needed, at offset 25.
    if (png.size() < 26)
        return {};
    const auto* data = reinterpret_cast<const uchar*>(png.data());
    const int colourType = data[25];
    if (colourType >= int(std::size(kSamplesPerColourType)))
        return {};
    const QSize size(int(qFromBigEndian<quint32>(data + 16)), int(qFromBigEndian<quint32>(data + 20)));
    return {data[24] * kSamplesPerColourType[colourType], size};
}

} // namespace

int bitmapBitsPerPixel(QByteArrayView fileBytes)
{
    if (fileBytes.size() < kBitmapFileHeaderSize)
        return 0;
    return statedByDib(fileBytes.sliced(kBitmapFileHeaderSize), 1).bitsPerPixel;
}

int iconBitsPerPixel(QByteArrayView fileBytes, QSize shown)
{
    const Result<IconDirectory> directory = readIconDirectory(fileBytes);
    if (!directory)
        return 0;
    int deepest = 0;
    for (const IconDirEntry& entry : directory.value().entries) {
        // `sliced` needs an offset inside the file, so a bad entry is passed over and the others
        // still count.
        if (entry.imageOffset >= std::uint64_t(fileBytes.size()))
            continue;
        const QByteArrayView data = fileBytes.sliced(entry.imageOffset);
        const StatedImage image = data.startsWith("\x89PNG") ? statedByPng(data) : statedByDib(data, 2);
        // Either the image's own header or its directory entry may supply the matching size. With
        // matches of 4, 8 and 32 bits the result is 32.
        if (image.size == shown || QSize(entry.width, entry.height) == shown)
            deepest = std::max(deepest, image.bitsPerPixel);
    }
    return deepest;
}

} // namespace kestrel::picture
