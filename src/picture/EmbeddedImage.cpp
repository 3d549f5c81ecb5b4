#include "picture/EmbeddedImage.h"

#include "picture/ByteReader.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace kestrel::picture {

namespace {

// libpng allocates a chunk's stated length before reading it, so a damaged length would cost
// up to 2 GiB for a file of a few bytes: every chunk must lie inside the stream first.
Status checkPngChunks(QByteArrayView stream)
{
    constexpr qint64 kSignatureSize = 8;
    constexpr qint64 kChunkOverhead = 12; // length, type and CRC
    const auto* bytes = reinterpret_cast<const uchar*>(stream.data());
    qint64 position = kSignatureSize;
    while (position + kChunkOverhead <= stream.size()) {
        const qint64 length = qFromBigEndian<quint32>(bytes + position);
        if (length > stream.size() - position - kChunkOverhead)
            return Error::withText(ErrCorruptPicture, QStringLiteral("a chunk of the embedded PNG stream passes its end"));
        if (QByteArrayView(stream.data() + position + 4, 4) == "IEND")
            return {};
        position += kChunkOverhead + length;
    }
    return Error::withText(ErrCorruptPicture, QStringLiteral("the embedded PNG stream is cut short"));
}

} // namespace

Result<QImage> decodeEmbeddedImage(QByteArrayView stream, const char* format, qint64 maxPixels)
{
    if (qstrcmp(format, "png") == 0) {
        if (Status status = checkPngChunks(stream); !status)
            return status.error();
    }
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
        return Error::withText(ErrPictureTooLarge, QStringLiteral("the embedded %1 picture of %2 x %3 pixels is larger than %4 pixels")
                                                        .arg(name).arg(size.width()).arg(size.height()).arg(maxPixels));
    // Qt's own allocation limit is lower than ours: let ours decide alone, so that a stream
    // within it is not refused as "damaged".
    reader.setAllocationLimit(int(std::min<qint64>(maxPixels * 4 / (1 << 20) + 1, std::numeric_limits<int>::max())));
    const QImage image = reader.read();
    if (image.isNull())
        return Error::withText(ErrCorruptPicture, QStringLiteral("the embedded %1 stream is damaged: %2").arg(name, reader.errorString()));
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

} // namespace kestrel::picture
