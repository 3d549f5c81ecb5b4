#include "picture/bmp/BmpDecoder.h"

#include "picture/ByteReader.h"
#include "picture/bmp/DibHeader.h"
#include "picture/bmp/DibPixels.h"

namespace kestrel::picture {

namespace {

constexpr qint64 kFileHeaderSize = 14; // BITMAPFILEHEADER

// Only the header sizes Windows writes: an OS/2 2.x header, of any size from 16 to 64 bytes, is
// too easily met by chance at the start of some other file. ("BM" never reads as one of these.)
bool isWindowsOrCoreHeaderSize(std::uint32_t size)
{
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// The information header at the start of `dib`, then its pixels.
Result<QImage> decodeInfoAndPixels(QByteArrayView dib, std::optional<qint64> bitsOffset, const DecodeLimits& limits,
                                   bool* cutShort)
{
    const Result<DibHeader> header = readDibHeader(dib, bitsOffset);
    if (!header)
        return header.error();
    return decodeDibPixels(header.value(), limits, cutShort);
}

std::uint16_t planesOf(QByteArrayView dib, std::uint32_t headerSize)
{
    FieldReader reader(dib);
    reader.skip(headerSize == 12 ? 8 : 12);
    return reader.u16();
}

} // namespace

bool isHeaderlessDib(QByteArrayView fileBytes)
{
    FieldReader reader(fileBytes);
    const std::uint32_t headerSize = reader.u32();
    if (!reader.ok() || !isWindowsOrCoreHeaderSize(headerSize) || planesOf(fileBytes, headerSize) != 1)
        return false;
    const Result<DibHeader> header = readDibHeader(fileBytes);
    return header && header->width > 0 && header->height > 0;
}

Result<QImage> decodeBmp(QByteArrayView fileBytes, const DecodeLimits& limits, bool* cutShort)
{
    if (isHeaderlessDib(fileBytes))
        return decodeInfoAndPixels(fileBytes, std::nullopt, limits, cutShort);
    ByteReader reader(fileBytes);
    const std::optional<QByteArrayView> signature = reader.bytes(2);
    if (!signature || *signature != "BM")
        return Error::withText(ErrInvalidPicture, QStringLiteral("the file does not start with a bitmap signature"));
    // bfSize and the reserved words are often wrong and never needed.
    reader.skip(8);
    const std::optional<std::uint32_t> bitsOffset = reader.u32();
    if (!bitsOffset)
        return Error::withText(ErrCorruptPicture, QStringLiteral("the file ends inside the bitmap file header"));
    if (*bitsOffset > std::uint64_t(fileBytes.size()))
        return Error::withText(ErrCorruptPicture, QStringLiteral("the pixel data offset %1 lies past the end of the file (%2 bytes)")
                                                       .arg(*bitsOffset).arg(fileBytes.size()));
    return decodeInfoAndPixels(fileBytes.sliced(kFileHeaderSize), qint64(*bitsOffset) - kFileHeaderSize, limits,
                               cutShort);
}

Result<QImage> decodeDib(QByteArrayView dib, const DecodeLimits& limits)
{
    return decodeInfoAndPixels(dib, std::nullopt, limits, nullptr);
}

} // namespace kestrel::picture
