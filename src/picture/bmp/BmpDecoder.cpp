/*
 * Checks the wrapper around a device-independent bitmap, then hands the header to the header
 * parser and its result to the pixel decoder. A bitmap file also supplies the offset of its
 * pixels, while a packed DIB leaves the parser to find them after the colour table.
 */
#include "picture/bmp/BmpDecoder.h"

#include "picture/ByteReader.h"
#include "picture/bmp/DibHeader.h"
#include "picture/bmp/DibPixels.h"

namespace kestrel::picture {

namespace {

constexpr qint64 kFileHeaderSize = 14; // BITMAPFILEHEADER

} // namespace

Result<QImage> decodeBmp(QByteArrayView fileBytes, const DecodeLimits& limits)
{
    ByteReader reader(fileBytes);
    const std::optional<QByteArrayView> signature = reader.bytes(2);
    // A wrong signature means another kind of file, so the error differs from the one for a
    // damaged bitmap.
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
    const QByteArrayView dib = fileBytes.sliced(kFileHeaderSize);
    // The file counts the offset from its own start, the parser from the information header: 54
    // becomes 40. An offset below 14 turns negative, and the parser then falls back to the end of
    // the colour table.
    const Result<DibHeader> header = readDibHeader(dib, qint64(*bitsOffset) - kFileHeaderSize);
    if (!header)
        return header.error();
    return decodeDibPixels(header.value(), limits.pixels);
}

Result<QImage> decodeDib(QByteArrayView dib, const DecodeLimits& limits)
{
    const Result<DibHeader> header = readDibHeader(dib);
    if (!header)
        return header.error();
    return decodeDibPixels(header.value(), limits.pixels);
}

} // namespace kestrel::picture
