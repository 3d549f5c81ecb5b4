/*
 * Describes a bitmap's headers as text lines and reads its stated resolution, without decoding
 * pixels. describeBitmap finds the information header and lets readDibHeader parse it; the
 * resolution and the raw colour count, which DibHeader does not keep, are read again from the
 * bytes at their fixed offsets. statedPixelsPerMetre uses the same resolution reader, so the
 * description and the decoded picture agree.
 */
#include "picture/bmp/BmpProperties.h"

#include "picture/ByteReader.h"
#include "picture/bmp/BmpDecoder.h"
#include "picture/bmp/DibHeader.h"

#include <cmath>

namespace kestrel::picture {

namespace {

constexpr qint64 kFileHeaderSize = 14;
constexpr qint64 kResolutionOffset = 24; // biXPelsPerMeter, then biYPelsPerMeter, biClrUsed
constexpr double kInchesPerMetre = 39.37;

QString headerName(std::uint32_t size)
{
    switch (size) {
    case 12: return QStringLiteral("BITMAPCOREHEADER (OS/2 1.x)");
    case 40: return QStringLiteral("BITMAPINFOHEADER (version 3)");
    case 52: return QStringLiteral("BITMAPV2INFOHEADER");
    case 56: return QStringLiteral("BITMAPV3INFOHEADER");
    case 108: return QStringLiteral("BITMAPV4HEADER (version 4)");
    case 124: return QStringLiteral("BITMAPV5HEADER (version 5)");
    // Reached only after readDibHeader has accepted the size, so what is left here belongs to the
    // OS/2 range.
    default: return QStringLiteral("OS/2 2.x header of %1 bytes").arg(size);
    }
}

// The resolution a header of 40 bytes or more states; empty where it states none.
QSize pixelsPerMetreOfDib(QByteArrayView dib)
{
    // Cut to the bytes up to the end of the two resolution fields, or to less when the data is
    // shorter; a short slice then shows up in ok() below.
    FieldReader fields(dib.first(std::min<qsizetype>(dib.size(), kResolutionOffset + 8)));
    const std::uint32_t headerSize = fields.u32();
    // The size field just read took the first 4 of the 24 bytes.
    fields.skip(kResolutionOffset - 4);
    const std::int32_t perMetreX = fields.i32();
    const std::int32_t perMetreY = fields.i32();
    // A default QSize is -1 x -1, which isEmpty() reports as empty, so callers need no separate
    // flag.
    if (!fields.ok() || headerSize < 40 || perMetreX <= 0 || perMetreY <= 0)
        return {};
    return QSize(perMetreX, perMetreY);
}

// The colour count, the resolution: fields only headers of 40 bytes or more have in full.
QStringList tableAndResolution(QByteArrayView dib, std::uint32_t headerSize, int bitCount)
{
    // Bounded by the header's own size, so that a 12-byte core header cannot have colour table or
    // pixel bytes read as its colour count.
    FieldReader fields(dib.first(std::min<qsizetype>(dib.size(), headerSize)));
    fields.skip(kResolutionOffset + 8);
    const std::uint32_t colorsUsed = fields.u32();
    const bool complete = fields.ok() && headerSize >= 40;
    const qint64 implied = bitCount <= 8 ? qint64(1) << bitCount : 0;
    // A stored count of 0 stands for the full table of the depth: 4 bits per pixel give 16
    // colours, 24 bits give none.
    const qint64 colours = complete && colorsUsed != 0 ? qint64(colorsUsed) : implied;
    QStringList lines{QStringLiteral("Colours in the table: %1").arg(colours)};
    const QSize perMetre = pixelsPerMetreOfDib(dib);
    if (perMetre.isEmpty()) {
        lines << QStringLiteral("Resolution: not stated");
        return lines;
    }
    // 2835 pixels per metre, for example, come out as 72 dpi (2835 / 39.37 = 72.01).
    lines << QStringLiteral("Resolution: %1 x %2 pixels per metre (%3 x %4 dpi)")
                 .arg(perMetre.width()).arg(perMetre.height())
                 .arg(std::lround(perMetre.width() / kInchesPerMetre)).arg(std::lround(perMetre.height() / kInchesPerMetre));
    return lines;
}

QStringList describeInfoHeader(QByteArrayView dib, std::optional<qint64> bitsOffset)
{
    const Result<DibHeader> header = readDibHeader(dib, bitsOffset);
    // Any parse failure, a bad pixel offset included, replaces all the other header lines with its
    // message.
    if (!header)
        return {QStringLiteral("Header: %1").arg(header.error().text)};
    return QStringList{QStringLiteral("Header: %1").arg(headerName(header->headerSize)),
                       QStringLiteral("Size: %1 x %2").arg(header->width).arg(header->height),
                       QStringLiteral("Bits per pixel: %1").arg(header->bitCount),
                       QStringLiteral("Compression: %1").arg(compressionName(header->compression))}
        + tableAndResolution(dib, header->headerSize, header->bitCount);
}

} // namespace

QSize statedPixelsPerMetre(QByteArrayView fileBytes)
{
    if (isHeaderlessDib(fileBytes))
        return pixelsPerMetreOfDib(fileBytes);
    // Clamped so that a file shorter than the file header gives an empty slice, and from it an
    // empty size.
    return pixelsPerMetreOfDib(fileBytes.sliced(std::min<qsizetype>(fileBytes.size(), kFileHeaderSize)));
}

QStringList describeBitmap(QByteArrayView fileBytes)
{
    if (isHeaderlessDib(fileBytes))
        return QStringList{QStringLiteral("Kind: bitmap without a file header")} + describeInfoHeader(fileBytes, {});
    ByteReader reader(fileBytes);
    reader.skip(10); // signature, file size, two reserved words
    const std::optional<std::uint32_t> bitsOffset = reader.u32();
    if (!bitsOffset)
        return {QStringLiteral("Kind: bitmap"), QStringLiteral("Header: the file ends inside the file header")};
    return QStringList{QStringLiteral("Kind: bitmap")}
        + describeInfoHeader(fileBytes.sliced(kFileHeaderSize), qint64(*bitsOffset) - kFileHeaderSize);
}

} // namespace kestrel::picture
