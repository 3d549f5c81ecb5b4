/*
 * Decodes bitmap data in two stages: readDibHeader turns the header into a DibHeader, and
 * decodeDibPixels turns that into a QImage. A file, with or without a file header, goes through
 * decodeBitmapFile, which works out where the information header and the pixels start; a packed
 * DIB goes straight to decodeInfoAndPixels. What the stages learn besides the pixels travels back
 * through an optional DibFacts, which decodeBmp and decodeBitmapPicture supply and decodeDib does
 * without.
 */
#include "picture/bmp/BmpDecoder.h"

#include "picture/ByteReader.h"
#include "picture/bmp/DibHeader.h"
#include "picture/bmp/BmpProperties.h"
#include "picture/bmp/DibPixels.h"

namespace kestrel::picture {

namespace {

constexpr qint64 kFileHeaderSize = 14; // BITMAPFILEHEADER

// The information header at the start of `dib`, then its pixels.
Result<QImage> decodeInfoAndPixels(QByteArrayView dib, std::optional<qint64> bitsOffset, const DecodeLimits& limits,
                                   DibFacts* facts)
{
    const Result<DibHeader> header = readDibHeader(dib, bitsOffset);
    if (!header)
        return header.error();
    // Filled in before the pixels are decoded, so the depth is known even if that stage then
    // fails.
    if (facts)
        facts->bitsPerPixel = header->bitCount;
    return decodeDibPixels(header.value(), limits, facts ? &facts->cutShort : nullptr);
}

Result<QImage> decodeBitmapFile(QByteArrayView fileBytes, const DecodeLimits& limits, DibFacts* facts)
{
    if (isHeaderlessDib(fileBytes))
        return decodeInfoAndPixels(fileBytes, std::nullopt, limits, facts);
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
    // The stored offset counts from the start of the file, readDibHeader's from the information
    // header: 54 becomes 40, right behind a 40-byte header. An offset below 14 turns negative
    // here, and locateBits then falls back to the end of the colour table. The slice is valid
    // because reading the offset used up exactly 14 bytes.
    return decodeInfoAndPixels(fileBytes.sliced(kFileHeaderSize), qint64(*bitsOffset) - kFileHeaderSize, limits,
                               facts);
}

} // namespace

// ("BM" never reads as one of the header sizes Windows writes.)
bool isHeaderlessDib(QByteArrayView fileBytes)
{
    // Parses masks and colour table too, so a file whose first bytes match a header size by chance
    // still has to pass all those checks.
    const Result<DibHeader> header = readDibHeader(fileBytes);
    return header && isWindowsOrCoreHeaderSize(header->headerSize) && header->planes == 1 && header->width > 0
           && header->height > 0;
}

bool hasBitmapSignature(QByteArrayView fileBytes) { return fileBytes.startsWith("BM") || isHeaderlessDib(fileBytes); }

Result<QImage> decodeBmp(QByteArrayView fileBytes, const DecodeLimits& limits, bool* cutShort)
{
    DibFacts facts;
    Result<QImage> image = decodeBitmapFile(fileBytes, limits, &facts);
    if (cutShort)
        *cutShort = facts.cutShort;
    return image;
}

Result<Picture> decodeBitmapPicture(QByteArrayView fileBytes, const DecodeLimits& limits)
{
    DibFacts facts;
    Result<QImage> image = decodeBitmapFile(fileBytes, limits, &facts);
    if (!image)
        return image.error();
    // Printing at natural size goes by the stated resolution; Qt's default stands for none.
    if (const QSize perMetre = statedPixelsPerMetre(fileBytes); !perMetre.isEmpty()) {
        image.value().setDotsPerMeterX(perMetre.width());
        image.value().setDotsPerMeterY(perMetre.height());
    }
    Picture picture = Picture::fromImage(std::move(image).value());
    picture.setCutShort(facts.cutShort);
    picture.setStoredFormat({QString(), facts.bitsPerPixel});
    return picture;
}

Result<QImage> decodeDib(QByteArrayView dib, const DecodeLimits& limits)
{
    return decodeInfoAndPixels(dib, std::nullopt, limits, nullptr);
}

} // namespace kestrel::picture
