/*
 * Finds the bits per pixel in raw header bytes, without touching pixel data. A bitmap has its file
 * header stepped over unless it starts straight with the information header; an icon entry is
 * found through the directory and read as PNG or DIB by its first bytes. Headers cut short give 0.
 */
#include "picture/StoredFormat.h"

#include "picture/ByteReader.h"
#include "picture/bmp/BmpDecoder.h"
#include "picture/ico/IcoDecoder.h"

#include <QtEndian>

#include <iterator>

namespace kestrel::picture {

namespace {

constexpr qint64 kBitmapFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12; // BITMAPCOREHEADER: 16-bit sides

// An information header: its size, the sides, the planes, then the bits per pixel.
int bitsStatedByDib(QByteArrayView dib)
{
    ByteReader reader(dib);
    const std::optional<std::uint32_t> headerSize = reader.u32();
    if (!headerSize)
        return 0;
    // Both sides together take 4 bytes in a core header and 8 otherwise, so the bit count lies at
    // offset 10 or 14.
    reader.skip(*headerSize == kCoreHeaderSize ? 4 : 8);
    reader.skip(2);
    return reader.u16().value_or(0);
}

// A PNG's header chunk follows the signature: length, type, width, height, bit depth, colour type.
int bitsStatedByPng(QByteArrayView png)
{
    static constexpr int kSamplesPerColourType[] = {1, 0, 3, 1, 2, 0, 4};
    if (png.size() < 26)
        return 0;
    const auto* data = reinterpret_cast<const uchar*>(png.data());
    const int colourType = data[25];
    if (colourType >= int(std::size(kSamplesPerColourType)))
        return 0;
    // The depth is stated per sample: 8 bits with colour type 6 (four samples) make 32; types 1
    // and 5 give 0.
    return data[24] * kSamplesPerColourType[colourType];
}

} // namespace

int bitmapBitsPerPixel(QByteArrayView fileBytes)
{
    if (isHeaderlessDib(fileBytes))
        return bitsStatedByDib(fileBytes);
    if (fileBytes.size() < kBitmapFileHeaderSize)
        return 0;
    return bitsStatedByDib(fileBytes.sliced(kBitmapFileHeaderSize));
}

int iconBitsPerPixel(QByteArrayView fileBytes, int entry)
{
    const Result<IconDirectory> directory = readIconDirectory(fileBytes);
    if (!directory || entry < 0 || std::size_t(entry) >= directory->entries.size())
        return 0;
    const std::uint32_t offset = directory->entries[std::size_t(entry)].imageOffset;
    if (offset >= std::uint64_t(fileBytes.size()))
        return 0;
    const QByteArrayView data = fileBytes.sliced(offset);
    return data.startsWith("\x89PNG") ? bitsStatedByPng(data) : bitsStatedByDib(data);
}

} // namespace kestrel::picture
