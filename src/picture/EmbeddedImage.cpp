/*
 * Decodes an embedded picture stream into a QImage within a pixel limit and a byte limit. The
 * format name picks the way: "png" goes to the png namespace's chunk reader and decoder, other
 * names to QImageReader. Both ways check the stated size before they decode pixels, and a failure
 * comes back as an Error in the Result. The two PNG helpers at the end look only at the leading
 * bytes and decode nothing.
 */
#include "picture/EmbeddedImage.h"

#include "picture/ByteReader.h"
#include "picture/PictureMemory.h"
#include "picture/png/PngChunks.h"
#include "picture/png/PngDecoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace kestrel::picture {

namespace {

Error tooLarge(const QString& name, qint64 width, qint64 height, qint64 maxPixels)
{
    return Error::withText(ErrPictureTooLarge, QStringLiteral("the embedded %1 picture of %2 x %3 pixels is larger than %4 pixels")
                                                    .arg(name).arg(width).arg(height).arg(maxPixels));
}

// The stream's chunks are read and its stated size checked against the limits before a
// pixel is inflated. The inflated rows count with the pixels: the decoder holds both at once.
Result<QImage> decodePngStream(QByteArrayView stream, qint64 maxPixels, qint64 maxBytes)
{
    Result<png::PngChunks> chunks = png::readPngChunks(stream);
    if (!chunks)
        return chunks.error();
    const png::ImageLayout& layout = chunks->layout;
    // Each side is bounded by itself too: the product alone would let a huge side pass beside a
    // zero one.
    if (layout.width > maxPixels || layout.height > maxPixels)
        return Error::withText(ErrPictureTooLarge, QStringLiteral("the embedded PNG picture is larger than %1 pixels").arg(maxPixels));
    const std::optional<qint64> pixels = checkedMultiply(layout.width, layout.height);
    if (!pixels || *pixels > maxPixels)
        return tooLarge(QStringLiteral("PNG"), layout.width, layout.height, maxPixels);
    // The image's four bytes per pixel come off the limit first: 1000 x 1000 pixels take 4,000,000
    // bytes, and the inflated rows must fit in what is left.
    if (png::inflatedSize(layout) > maxBytes - *pixels * 4)
        return notEnoughMemory(layout.width, layout.height);
    if (!png::imageDataMayFill(chunks.value()))
        return Error::withText(ErrCorruptPicture, QStringLiteral("the embedded PNG stream is cut short"));
    const bool transparent = png::hasTransparency(chunks.value());
    QImage image(int(layout.width), int(layout.height), transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // QImage reports a failed allocation as a null image.
    if (image.isNull())
        return notEnoughMemory(layout.width, layout.height);
    return png::decodePng(chunks.value(), std::move(image));
}

Result<QImage> decodeWithQt(QByteArrayView stream, const char* format, qint64 maxPixels, qint64 maxBytes)
{
    // The array shares the stream's bytes without copying them, so they must stay alive until the
    // read below is done.
    QByteArray bytes = QByteArray::fromRawData(stream.data(), stream.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QString name = QString::fromLatin1(format).toUpper();
    const QSize size = reader.size();
    if (!size.isValid())
        return Error::withText(ErrCorruptPicture, QStringLiteral("the embedded %1 stream cannot be read").arg(name));
    const std::optional<qint64> pixels = checkedMultiply(size.width(), size.height());
    if (!pixels || *pixels > maxPixels)
        return tooLarge(name, size.width(), size.height(), maxPixels);
    if (*pixels * 4 > maxBytes)
        return notEnoughMemory(size.width(), size.height());
    // Qt's own allocation limit is lower than ours: let ours decide alone, so that a stream
    // within it is not refused as "damaged".
    reader.setAllocationLimit(int(std::min<qint64>(maxPixels * 4 / (1 << 20) + 1, std::numeric_limits<int>::max())));
    const QImage image = reader.read();
    if (image.isNull())
        return Error::withText(ErrCorruptPicture, QStringLiteral("the embedded %1 stream is damaged: %2").arg(name, reader.errorString()));
    // Whatever format the plugin produced, one of two 32-bit formats leaves here, the same two the
    // PNG way allocates.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

} // namespace

Result<QImage> decodeEmbeddedImage(QByteArrayView stream, const char* format, qint64 maxPixels, qint64 maxBytes)
{
    // The match is exact, so "PNG" in capitals would go to Qt.
    if (qstrcmp(format, "png") == 0)
        return decodePngStream(stream, maxPixels, maxBytes);
    return decodeWithQt(stream, format, maxPixels, maxBytes);
}

bool isPngStream(QByteArrayView bytes) { return bytes.startsWith("\x89PNG\r\n\x1a\n"); }

// IHDR follows the signature: length, type, then width, height, bit depth, colour type.
std::optional<PngHeader> readPngHeader(QByteArrayView png)
{
    // Indexed by colour type: grey, RGB, palette index, grey with alpha, RGB with alpha. The zeros
    // are types PNG does not define.
    static constexpr int kSamplesPerColourType[] = {1, 0, 3, 1, 2, 0, 4};
    // The colour type, at offset 25, is the last byte needed: 8 of signature, 4 each of length,
    // type, width and height, then the bit depth at 24.
    if (png.size() < 26)
        return std::nullopt;
    const auto* data = reinterpret_cast<const uchar*>(png.data());
    const int colourType = data[25];
    // The third field is depth times samples: depth 8 with colour type 6 gives 32, and an
    // undefined type gives 0.
    const int samples = colourType < int(std::size(kSamplesPerColourType)) ? kSamplesPerColourType[colourType] : 0;
    return PngHeader{qFromBigEndian<quint32>(data + 16), qFromBigEndian<quint32>(data + 20), data[24] * samples};
}

} // namespace kestrel::picture
