// Image objects: raw pixels in the layouts the records name, compressed streams through our
// own decoders, and metafiles through theirs. Each is decoded once, at load, within the pixel
// budget the metafile's bitmaps share and the memory its limits give, and the document holds it.
#include "picture/EmbeddedImage.h"
#include "picture/PictureMemory.h"
#include "picture/bmp/BmpDecoder.h"
#include "picture/emf/plus/EmfPlusObjects.h"
#include "picture/wmf/WmfDecoder.h"

namespace kestrel::picture::emfplus {

namespace {

enum ImageType { BitmapImage = 1, MetafileImage = 2 };
enum BitmapType { PixelData = 0, CompressedData = 1 };
enum MetafileType { Wmf = 1, WmfPlaceable = 2, Emf = 3, EmfPlusOnly = 4, EmfPlusDual = 5 };
// The bit that tells pixelBitmap to read a palette before the pixel rows.
constexpr std::uint32_t kIndexedFormat = 0x00010000;
constexpr std::uint32_t kFourBitIndexed = 0x00030402;
// The size nested metafiles are drawn at is their destination's; their natural size counts
// only for their own bitmaps, at the usual resolution.
constexpr double kNestedDpi = 96;

Error unusable(const QString& text) { return Error::withText(ErrCorruptPicture, text); }

// The pixel formats Qt holds as they are stored, by their numbers in the records.
std::optional<QImage::Format> storedFormat(std::uint32_t pixelFormat)
{
    switch (pixelFormat) {
    case 0x00030101: return QImage::Format_Mono;
    case 0x00030402: return QImage::Format_Indexed8; // four bits a pixel, spread to eight
    case 0x00101004: return QImage::Format_Grayscale16;
    case 0x00030803: return QImage::Format_Indexed8;
    case 0x00021005: return QImage::Format_RGB555;
    case 0x00021006: return QImage::Format_RGB16;
    case 0x00021808: return QImage::Format_BGR888;
    case 0x00022009: return QImage::Format_RGB32;
    case 0x0026200A: return QImage::Format_ARGB32;
    case 0x000E200B: return QImage::Format_ARGB32_Premultiplied;
    default: return std::nullopt;
    }
}

std::optional<QList<QRgb>> readPalette(PlusReader& reader)
{
    reader.u32(); // flags
    const std::uint32_t count = reader.u32();
    // The count is checked against the bytes left before anything is read, so a false count cannot
    // run the loop past the record.
    if (!reader.ok() || count > 256 || qint64(count) * 4 > reader.remaining())
        return std::nullopt;
    QList<QRgb> colors;
    for (std::uint32_t i = 0; i < count; ++i)
        colors.append(reader.u32());
    return colors;
}

// Qt has no four-bit format: each pixel gets a byte of its own.
QImage spreadFourBits(const uchar* bits, QSize size, qint64 stride)
{
    // A null image here means the allocation failed. It is passed on as it is, and held turns it
    // into an error.
    QImage image(size, QImage::Format_Indexed8);
    if (image.isNull())
        return image;
    for (int y = 0; y < size.height(); ++y) {
        const uchar* row = bits + y * stride;
        uchar* out = image.scanLine(y);
        // The left pixel of each pair sits in the high four bits: a byte 0x3A gives 3, then 10.
        for (int x = 0; x < size.width(); ++x)
            out[x] = (x % 2) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4);
    }
    return image;
}

// Takes the paint-ready image's share of both budgets, or tells why it cannot.
Result<ImageObject> held(QImage image, ObjectContext& context)
{
    if (image.isNull())
        return unusable(QStringLiteral("an embedded picture has no pixels"));
    const qint64 pixels = qint64(image.width()) * image.height();
    if (pixels > context.budget.remaining())
        return Error::withText(ErrPictureTooLarge, QStringLiteral("the embedded pictures together pass %1 pixels")
                                                       .arg(context.limits.metafileBitmapPixels));
    // The conversion comes before the budget is charged, so that sizeInBytes counts the form that
    // stays in memory. An indexed image of one byte a pixel, for example, is charged at four.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (!context.budget.hold(pixels, image.sizeInBytes()))
        return notEnoughMemory(image.width(), image.height());
    return ImageObject{std::move(image), nullptr};
}

// The order of the checks matters: format, palette, pixel count and row layout are all settled
// before any pixel memory is allocated. The palette has to be read first in any case, because the
// rows follow it in the record.
Result<ImageObject> pixelBitmap(PlusReader& reader, QSize size, qint64 stride, std::uint32_t pixelFormat,
                                ObjectContext& context)
{
    const std::optional<QImage::Format> format = storedFormat(pixelFormat);
    if (!format)
        return unusable(QStringLiteral("an embedded bitmap's pixel format 0x%1 is not drawn").arg(pixelFormat, 8, 16, QLatin1Char('0')));
    std::optional<QList<QRgb>> palette;
    if (pixelFormat & kIndexedFormat) {
        palette = readPalette(reader);
        if (!palette)
            return unusable(QStringLiteral("an embedded bitmap's palette is malformed"));
    }
    // A product that cannot be represented is treated like one that passes the budget.
    const std::optional<qint64> pixels = checkedMultiply(size.width(), size.height());
    if (!pixels || *pixels > context.budget.remaining())
        return Error::withText(ErrPictureTooLarge, QStringLiteral("an embedded bitmap of %1 x %2 pixels passes the pixel budget")
                                                       .arg(size.width()).arg(size.height()));
    const std::optional<qint64> bytes = checkedMultiply(stride, size.height());
    // Four-bit pixels are held as Indexed8, so asking Qt would give the width of the spread form.
    // The stored width is 4: a row of 5 pixels needs (20 + 7) / 8 = 3 bytes, and the stride may
    // not be smaller.
    const int bitsPerPixel = pixelFormat == kFourBitIndexed ? 4 : QImage::toPixelFormat(*format).bitsPerPixel();
    const qint64 rowBytes = (qint64(size.width()) * bitsPerPixel + 7) / 8;
    if (!bytes || stride < rowBytes || *bytes > reader.remaining())
        return unusable(QStringLiteral("an embedded bitmap's rows pass the end of its record"));
    const QByteArrayView bits = reader.bytes(*bytes);
    const auto* data = reinterpret_cast<const uchar*>(bits.data());
    // A QImage built on outside memory only refers to it. The copy gives the image pixels of its
    // own, so it can outlive the record's bytes; spreadFourBits already writes into new memory.
    QImage image = pixelFormat == kFourBitIndexed
                       ? spreadFourBits(data, size, stride)
                       : QImage(data, size.width(), size.height(), qsizetype(stride), *format).copy();
    // The colours must be in place before held converts the image, because the conversion looks
    // each index up in this table.
    if (palette)
        image.setColorTable(*palette);
    return held(std::move(image), context);
}

// The leading bytes choose the decoder, and the size and pixel format in the record's header play
// no part. Every decoder is given what is left of the shared budget, and held then charges what
// the decoded image really takes.
Result<ImageObject> compressedBitmap(QByteArrayView stream, ObjectContext& context)
{
    const qint64 budget = context.budget.remaining();
    // This error stands when none of the signatures below matches.
    Result<QImage> image = Error::withText(ErrCorruptPicture, QStringLiteral("an embedded picture's format is not known"));
    if (stream.startsWith("\x89PNG"))
        image = decodeEmbeddedImage(stream, "png", budget, context.budget.memoryBytes());
    else if (stream.startsWith("\xFF\xD8"))
        image = decodeEmbeddedImage(stream, "jpeg", budget, context.budget.memoryBytes());
    else if (stream.startsWith("GIF8"))
        image = decodeEmbeddedImage(stream, "gif", budget, context.budget.memoryBytes());
    else if (stream.startsWith("BM"))
        image = decodeBmp(stream, DecodeLimits{.pixels = budget, .memoryBytes = context.budget.memoryBytes()});
    if (!image)
        return image.error();
    return held(std::move(image).value(), context);
}

Result<ImageObject> readBitmap(PlusReader& reader, ObjectContext& context)
{
    const int width = reader.i32();
    const int height = reader.i32();
    const int stride = reader.i32();
    const std::uint32_t pixelFormat = reader.u32();
    const std::uint32_t type = reader.u32();
    if (!reader.ok())
        return unusable(QStringLiteral("an embedded bitmap's header is cut short"));
    // Compressed data is taken before the size checks, since its stream carries its own
    // dimensions; a header with zero width or height does not stop it.
    if (type == CompressedData)
        return compressedBitmap(reader.rest(), context);
    // Only rows stored top down are taken: a stride of zero or below is refused here, so the row
    // arithmetic in pixelBitmap works with positive numbers.
    if (type != PixelData || width <= 0 || height <= 0 || stride <= 0)
        return unusable(QStringLiteral("an embedded bitmap's size or layout is malformed"));
    return pixelBitmap(reader, QSize(width, height), stride, pixelFormat, context);
}

// Some writers put two bytes of nothing between the placeable header and the metafile's own.
Result<Picture> decodeNestedWmf(QByteArrayView bytes, const DecodeLimits& limits)
{
    constexpr qsizetype kPlaceableBytes = 22;
    Result<Picture> picture = decodeWmf(bytes, limits, kNestedDpi);
    // The bytes are tried as they stand first, and only a failure with two zero bytes at offset 22
    // leads to a second try. The size test must precede the slice, which may not reach past the
    // end.
    if (picture || bytes.size() < kPlaceableBytes + 2 || bytes.sliced(kPlaceableBytes, 2) != QByteArrayView("\0\0", 2))
        return picture;
    // The second try joins the 22 header bytes to what follows the gap, so 100 bytes become 98. If
    // it fails too, its error is the one reported.
    QByteArray closed = bytes.first(kPlaceableBytes).toByteArray();
    closed.append(bytes.sliced(kPlaceableBytes + 2));
    return decodeWmf(closed, limits, kNestedDpi);
}

Result<ImageObject> readMetafile(PlusReader& reader, ObjectContext& context)
{
    const std::uint32_t type = reader.u32();
    const std::uint32_t size = reader.u32();
    const QByteArrayView bytes = reader.bytes(size);
    if (!reader.ok())
        return unusable(QStringLiteral("an embedded metafile passes the end of its record"));
    // Kept as the answer when no branch below takes the type, which includes an enhanced metafile
    // when no decoder was supplied. The callback is tested before use because calling an empty
    // std::function throws.
    Result<Picture> picture = unusable(QStringLiteral("an embedded metafile of type %1 is not drawn").arg(type));
    // A nested metafile plays within our limits, its bitmaps within what is left of our budget.
    DecodeLimits limits = context.limits;
    limits.metafileBitmapPixels = context.budget.remaining();
    limits.memoryBytes = context.budget.memoryBytes();
    if (type == Wmf || type == WmfPlaceable)
        picture = decodeNestedWmf(bytes, limits);
    else if ((type == Emf || type == EmfPlusOnly || type == EmfPlusDual) && context.nestedMetafile)
        picture = context.nestedMetafile(bytes, limits);
    if (!picture)
        return picture.error();
    // Bitmaps inside the nested picture are charged to the same budget as direct ones, at four
    // bytes a pixel: 4000 bytes count as 1000 pixels. This comes after decoding, so a metafile
    // that fails to decode takes nothing from the budget.
    const qint64 bytesHeld = picture->pixelBytes();
    if (!context.budget.hold(bytesHeld / 4, bytesHeld))
        return notEnoughMemory(picture->naturalSize().width(), picture->naturalSize().height());
    // Exactly one half of the result is filled: a metafile leaves the QImage null and sets the
    // picture, while held does the reverse.
    return ImageObject{QImage(), std::make_shared<const Picture>(std::move(picture).value())};
}

} // namespace

// Reads the two fields common to all image objects and leaves the reader at the first field of the
// chosen kind. A type that is neither becomes an error with its number in the text.
Result<ImageObject> readImage(PlusReader& reader, ObjectContext& context)
{
    reader.u32(); // version
    const std::uint32_t type = reader.u32();
    if (type == BitmapImage)
        return readBitmap(reader, context);
    if (type == MetafileImage)
        return readMetafile(reader, context);
    return unusable(QStringLiteral("an image object of type %1 is not known").arg(type));
}

} // namespace kestrel::picture::emfplus
