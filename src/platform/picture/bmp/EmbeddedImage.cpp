/*
 * Decodes a stream of a named image format through QImageReader. The size the reader reports is
 * held against the pixel limit before the pixels are read, and each failure names the format in
 * capitals.
 */
#include "platform/picture/bmp/EmbeddedImage.h"

#include "platform/picture/ByteReader.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <limits>

namespace kestrel::picture {

Result<QImage> decodeEmbeddedImage(QByteArrayView stream, const char* format, qint64 maxPixels)
{
    // The array borrows the caller's bytes without copying, so the stream must stay alive until
    // the read is done.
    QByteArray bytes = QByteArray::fromRawData(stream.data(), stream.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QString name = QString::fromLatin1(format).toUpper();
    const QSize size = reader.size();
    if (!size.isValid())
        return Error::withDetail(ErrCorruptPicture, QStringLiteral("the embedded %1 stream cannot be read").arg(name));
    // A product that overflows comes back empty and is refused as too large.
    const std::optional<qint64> pixels = checkedMultiply(size.width(), size.height());
    if (!pixels || *pixels > maxPixels)
        return Error::withDetail(ErrPictureTooLarge, QStringLiteral("the embedded %1 picture of %2 x %3 pixels is larger than %4 pixels")
                                                          .arg(name).arg(size.width()).arg(size.height()).arg(maxPixels));
    // Qt's own allocation limit is lower than ours: let ours decide alone, so that a stream
    // within it is not refused as "damaged".
    reader.setAllocationLimit(int(std::min<qint64>(maxPixels * 4 / (1 << 20) + 1, std::numeric_limits<int>::max())));
    const QImage image = reader.read();
    if (image.isNull())
        return Error::withDetail(ErrCorruptPicture, QStringLiteral("the embedded %1 stream is damaged: %2").arg(name, reader.errorString()));
    // Callers get one of just two 32-bit formats, whatever the stream held.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

} // namespace kestrel::picture
