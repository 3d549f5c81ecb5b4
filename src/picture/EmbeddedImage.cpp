#include "picture/EmbeddedImage.h"

#include "picture/ByteReader.h"
#include "picture/PictureMemory.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <spng.h>

#include <algorithm>
#include <limits>

namespace kestrel::picture {

namespace {

// The longest side the PNG format itself allows.
constexpr qint64 kPngLargestSide = std::numeric_limits<std::int32_t>::max();

Error tooLarge(const QString& name, qint64 width, qint64 height, qint64 maxPixels)
{
    return Error::withText(ErrPictureTooLarge, QStringLiteral("the embedded %1 picture of %2 x %3 pixels is larger than %4 pixels")
                                                    .arg(name).arg(width).arg(height).arg(maxPixels));
}

// Whether some chunk states a length that passes the end of the stream: the commonest damage,
// named as such when libspng refuses a stream.
bool aChunkPassesTheEnd(QByteArrayView stream)
{
    constexpr qint64 kSignatureSize = 8;
    constexpr qint64 kChunkOverhead = 12; // length, type and CRC
    const auto* bytes = reinterpret_cast<const uchar*>(stream.data());
    for (qint64 position = kSignatureSize; position + kChunkOverhead <= stream.size();) {
        const qint64 length = qFromBigEndian<quint32>(bytes + position);
        if (length > stream.size() - position - kChunkOverhead)
            return true;
        position += kChunkOverhead + length;
    }
    return false;
}

Error pngRefused(QByteArrayView stream, int code)
{
    if (code == SPNG_EMEM)
        return Error::withText(ErrOutOfMemory, QStringLiteral("not enough memory for the embedded PNG picture"));
    if (aChunkPassesTheEnd(stream))
        return Error::withText(ErrCorruptPicture, QStringLiteral("a chunk of the embedded PNG stream passes its end"));
    if (code == SPNG_EOF)
        return Error::withText(ErrCorruptPicture, QStringLiteral("the embedded PNG stream is cut short"));
    return Error::withText(ErrCorruptPicture, QStringLiteral("the embedded PNG stream is damaged: %1")
                                                   .arg(QString::fromLatin1(spng_strerror(code))));
}

class PngDecoder {
public:
    PngDecoder(QByteArrayView stream, qint64 maxPixels, qint64 maxBytes)
        : stream_(stream), maxPixels_(maxPixels), maxBytes_(maxBytes) {}
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;
    ~PngDecoder() { spng_ctx_free(context_); }

    Result<QImage> decode();

private:
    void setLimits();
    bool hasTransparency(const spng_ihdr& header);

    QByteArrayView stream_;
    qint64 maxPixels_;
    qint64 maxBytes_;
    spng_ctx* context_ = spng_ctx_new(0);
};

// libspng's limits come from ours: no side longer than a picture within the pixel limit can
// have, no chunk longer than the stream holding it, and no more ancillary data kept than the
// largest picture would take.
void PngDecoder::setLimits()
{
    const qint64 side = std::clamp<qint64>(maxPixels_, 1, kPngLargestSide);
    spng_set_image_limits(context_, std::uint32_t(side), std::uint32_t(side));
    const qint64 kept = std::min<qint64>(maxPixels_, std::numeric_limits<qint64>::max() / 4) * 4;
    spng_set_chunk_limits(context_, std::size_t(stream_.size()), std::size_t(std::max<qint64>(kept, 0)));
    // As Qt's reader did: a damaged checksum on an ancillary chunk costs that chunk only.
    spng_set_crc_action(context_, SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
}

bool PngDecoder::hasTransparency(const spng_ihdr& header)
{
    if (header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA || header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA)
        return true;
    spng_trns transparency{};
    return spng_get_trns(context_, &transparency) == SPNG_OK;
}

Result<QImage> PngDecoder::decode()
{
    if (!context_)
        return pngRefused(stream_, SPNG_EMEM);
    setLimits();
    spng_set_png_buffer(context_, stream_.data(), std::size_t(stream_.size()));
    spng_ihdr header{};
    const int headerCode = spng_get_ihdr(context_, &header);
    if (headerCode == SPNG_EUSER_WIDTH || headerCode == SPNG_EUSER_HEIGHT)
        return Error::withText(ErrPictureTooLarge, QStringLiteral("the embedded PNG picture is larger than %1 pixels").arg(maxPixels_));
    if (headerCode != SPNG_OK)
        return pngRefused(stream_, headerCode);
    const std::optional<qint64> pixels = checkedMultiply(header.width, header.height);
    if (!pixels || *pixels > maxPixels_)
        return tooLarge(QStringLiteral("PNG"), header.width, header.height, maxPixels_);
    if (*pixels * 4 > maxBytes_)
        return notEnoughMemory(header.width, header.height);
    const bool transparent = hasTransparency(header);
    // libspng writes bytes in R, G, B, A order: the layout of these two formats.
    QImage image(int(header.width), int(header.height), transparent ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    if (image.isNull())
        return notEnoughMemory(header.width, header.height);
    if (const int code = spng_decode_image(context_, image.bits(), std::size_t(image.sizeInBytes()), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS))
        return pngRefused(stream_, code);
    image.convertTo(transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image;
}

Result<QImage> decodeWithQt(QByteArrayView stream, const char* format, qint64 maxPixels, qint64 maxBytes)
{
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
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

} // namespace

Result<QImage> decodeEmbeddedImage(QByteArrayView stream, const char* format, qint64 maxPixels, qint64 maxBytes)
{
    if (qstrcmp(format, "png") == 0)
        return PngDecoder(stream, maxPixels, maxBytes).decode();
    return decodeWithQt(stream, format, maxPixels, maxBytes);
}

bool isPngStream(QByteArrayView bytes) { return bytes.startsWith("\x89PNG\r\n\x1a\n"); }

// IHDR follows the signature: length, type, then width, height, bit depth, colour type.
std::optional<PngHeader> readPngHeader(QByteArrayView png)
{
    static constexpr int kSamplesPerColourType[] = {1, 0, 3, 1, 2, 0, 4};
    if (png.size() < 26)
        return std::nullopt;
    const auto* data = reinterpret_cast<const uchar*>(png.data());
    const int colourType = data[25];
    const int samples = colourType < int(std::size(kSamplesPerColourType)) ? kSamplesPerColourType[colourType] : 0;
    return PngHeader{qFromBigEndian<quint32>(data + 16), qFromBigEndian<quint32>(data + 20), data[24] * samples};
}

} // namespace kestrel::picture
