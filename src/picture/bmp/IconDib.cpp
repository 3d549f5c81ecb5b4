#include "picture/bmp/IconDib.h"

#include "picture/ByteReader.h"
#include "picture/bmp/DibHeader.h"
#include "picture/bmp/DibPixels.h"
#include "picture/bmp/PixelCanvas.h"

namespace kestrel::picture {

namespace {

// Whether the data is long enough for a colour bitmap and its mask of `height` rows.
bool holdsImageAndMask(const DibHeader& header, qint64 height)
{
    const std::optional<qint64> colourStride = dibRowStride(header.width, header.bitCount);
    const std::optional<qint64> maskStride = dibRowStride(header.width, 1);
    if (!colourStride || !maskStride)
        return false;
    // Each stride is below 2^38 for a 32-bit width, so their sum cannot overflow.
    const std::optional<qint64> size = checkedMultiply(*colourStride + *maskStride, height);
    return size && *size <= header.bits.size();
}

// The header's size wins over the directory's, except where the header has none; its height
// is doubled for the mask, unless a writer forgot. An odd height cannot be doubled; one equal to
// the directory's may be either (a writer that forgot, or a directory that doubled it too), and
// the data tells which: it holds an image and mask of the directory's height, or half that.
void fitToDirectory(DibHeader& header, QSize directorySize)
{
    if (header.width == 0)
        header.width = directorySize.width();
    if (header.height == 0)
        header.height = directorySize.height();
    else if (header.height % 2 == 0
             && (header.height != directorySize.height() || !holdsImageAndMask(header, header.height)))
        header.height /= 2;
}

qint64 colourBitsSize(const DibHeader& header)
{
    const std::optional<qint64> stride = dibRowStride(header.width, header.bitCount);
    const std::optional<qint64> size = stride ? checkedMultiply(*stride, header.height) : std::nullopt;
    return size ? *size : std::numeric_limits<qint64>::max();
}

// The fourth byte of a 32-bit icon image is alpha, unless every one is zero, as old writers left
// them; those rely on the AND mask instead.
void resolveAlpha(DibHeader& header)
{
    if (header.bitCount == 32 && header.compression == DibCompression::Rgb) {
        header.hasAlpha = true;
        header.masks.alpha = 0xFF000000u;
    }
    header.hasAlpha = hasVisibleAlpha(header);
}

// Clears the pixels whose mask bit is set. Pixels that would invert the screen (mask set over
// a coloured pixel) are shown as transparent too. Rows the file lacks leave pixels opaque.
void applyAndMask(const DibHeader& header, QImage& image)
{
    const qint64 maskStart = colourBitsSize(header);
    // The colour bitmap decoded, so its width is within the pixel limit and its mask row size known.
    const std::optional<qint64> maskStride = dibRowStride(header.width, 1);
    if (!maskStride)
        return;
    const qint64 available = header.bits.size() - std::min<qint64>(maskStart, header.bits.size());
    const qint64 rows = std::min(header.height, available / *maskStride);
    PixelCanvas canvas(image, header.topDown);
    const auto* mask = reinterpret_cast<const uchar*>(header.bits.data()) + std::min<qint64>(maskStart, header.bits.size());
    for (qint64 row = 0; row < rows; ++row) {
        const uchar* bits = mask + row * *maskStride;
        std::uint32_t* target = canvas.storedRow(row);
        for (qint64 x = 0; x < header.width; x += 8) {
            if (bits[x / 8] == 0)
                continue; // the common case: eight opaque pixels
            for (qint64 k = x; k < std::min(x + 8, header.width); ++k) {
                if ((bits[k / 8] >> (7 - k % 8)) & 1)
                    target[k] = 0;
            }
        }
    }
}

} // namespace

Result<QImage> decodeIconDib(QByteArrayView dib, QSize directorySize, const DecodeLimits& limits, DibFacts* facts)
{
    Result<DibHeader> parsed = readDibHeader(dib);
    if (!parsed)
        return parsed.error();
    DibHeader header = parsed.value();
    if (header.compression != DibCompression::Rgb && header.compression != DibCompression::Bitfields)
        return Error::withText(ErrInvalidPicture, QStringLiteral("icon images cannot use %1 compression")
                                                       .arg(compressionName(header.compression)));
    if (facts)
        facts->bitsPerPixel = header.bitCount;
    fitToDirectory(header, directorySize);
    resolveAlpha(header);
    Result<QImage> decoded = decodeDibPixels(header, limits, facts ? &facts->cutShort : nullptr);
    if (!decoded)
        return decoded;
    QImage image = std::move(decoded).value();
    // Opaque RGB32 pixels are already valid premultiplied ARGB32 pixels.
    image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    if (!header.hasAlpha)
        applyAndMask(header, image);
    return image;
}

} // namespace kestrel::picture
