/*
 * Decodes the bitmaps inside metafile records, packed DIBs and device-dependent ones, into QImages
 * and charges them to a shared BitmapBudget. Both decoders consult what the budget has left before
 * they make an image and take its share only once it exists. A bitmap that finds no memory leaves
 * its error in the budget; remaining() is 0 from then on, so later decodes return nothing.
 */
#include "picture/gdi/GdiBitmaps.h"

#include "picture/ByteReader.h"
#include "picture/PictureMemory.h"
#include "picture/bmp/BmpDecoder.h"

namespace kestrel::picture::gdi {

namespace {

constexpr std::uint32_t kCoreHeaderSize = 12;

// A device-dependent bitmap begins with a 16-bit type and width instead: type 0 and width 8 read
// as 8 << 16 = 524288, which is no header size.
bool isDibHeaderSize(std::uint32_t size)
{
    return size == kCoreHeaderSize || (size >= 16 && size <= 124);
}

// The sign of the height tells the row order; a core header is always bottom-up.
bool dibIsBottomUp(QByteArrayView dib)
{
    ByteReader reader(dib);
    const std::uint32_t headerSize = reader.u32().value_or(0);
    if (headerSize == kCoreHeaderSize)
        return true;
    return reader.skip(4) && reader.i32().value_or(0) >= 0;
}

// One row of a device-dependent bitmap into RGB32.
void convertBitmap16Row(const uchar* bits, int depth, int width, QRgb* out)
{
    for (int x = 0; x < width; ++x) {
        switch (depth) {
        case 1: out[x] = (bits[x / 8] & (0x80 >> (x % 8))) ? qRgb(255, 255, 255) : qRgb(0, 0, 0); break;
        case 16: {
            // Five bits a channel, red highest, scaled so that 31 becomes 255 and 16 becomes 131.
            const int value = bits[2 * x] | (bits[2 * x + 1] << 8);
            out[x] = qRgb(((value >> 10) & 31) * 255 / 31, ((value >> 5) & 31) * 255 / 31, (value & 31) * 255 / 31);
            break;
        }
        case 24: out[x] = qRgb(bits[3 * x + 2], bits[3 * x + 1], bits[3 * x]); break;
        default: out[x] = qRgb(bits[4 * x + 2], bits[4 * x + 1], bits[4 * x]); break;
        }
    }
}

} // namespace

bool startsWithDibHeader(QByteArrayView bytes)
{
    ByteReader reader(bytes);
    const std::optional<std::uint32_t> size = reader.u32();
    return size && isDibHeaderSize(*size);
}

bool BitmapBudget::take(const QImage& image)
{
    const qint64 bytes = image.sizeInBytes();
    if (bytes > memoryBytes_) {
        failWith(notEnoughMemory(image.width(), image.height()));
        return false;
    }
    keep(qint64(image.width()) * image.height(), bytes);
    return true;
}

bool BitmapBudget::hold(qint64 pixels, qint64 bytes)
{
    if (pixels > remaining() || bytes > memoryBytes_)
        return false;
    keep(pixels, bytes);
    return true;
}

void BitmapBudget::keep(qint64 pixels, qint64 bytes)
{
    // Memory left and memory held add up to the starting limit at all times.
    memoryBytes_ -= bytes;
    heldBytes_ += bytes;
    spend(pixels);
}

std::optional<DecodedDib> decodeRecordDib(QByteArrayView dib, BitmapBudget& budget)
{
    if (budget.remaining() <= 0 || !startsWithDibHeader(dib))
        return std::nullopt;
    Result<QImage> image = decodeDib(dib, DecodeLimits{.pixels = budget.remaining(), .memoryBytes = budget.memoryBytes()});
    // Lack of memory fails the whole metafile; another decoding error drops just this bitmap.
    if (!image && image.error().number == ErrOutOfMemory)
        budget.failWith(image.error());
    // take() stands last, so a failed decode spends nothing.
    if (!image || image.value().isNull() || !budget.take(image.value()))
        return std::nullopt;
    return DecodedDib{std::make_shared<const QImage>(std::move(image).value()), dibIsBottomUp(dib)};
}

std::optional<QImage> decodeBitmap16(QByteArrayView bitmap, qsizetype bitsOffset, BitmapBudget& budget)
{
    ByteReader reader(bitmap);
    reader.skip(2); // type
    const int width = reader.i16().value_or(0);
    const int height = reader.i16().value_or(0);
    const int widthBytes = reader.i16().value_or(0);
    const int planes = reader.u8().value_or(0);
    const int depth = reader.u8().value_or(0);
    const bool knownDepth = depth == 1 || depth == 16 || depth == 24 || depth == 32;
    // Fields cut short read as 0 and are refused here. The row length must cover the pixels (10
    // pixels of 1 bit need (10 + 7) / 8 = 2 bytes), or convertBitmap16Row would read past its row.
    if (width <= 0 || height <= 0 || planes != 1 || !knownDepth || widthBytes < (width * depth + 7) / 8)
        return std::nullopt;
    const qint64 pixels = qint64(width) * height;
    if (pixels > budget.remaining() || !reader.seek(bitsOffset))
        return std::nullopt;
    // RGB32 takes 4 bytes a pixel, so the need is known before anything is allocated.
    if (pixels * 4 > budget.memoryBytes()) {
        budget.failWith(notEnoughMemory(width, height));
        return std::nullopt;
    }
    const std::optional<QByteArrayView> bits = reader.bytes(qint64(widthBytes) * height);
    if (!bits)
        return std::nullopt;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull() || !budget.take(image))
        return std::nullopt;
    const auto* source = reinterpret_cast<const uchar*>(bits->data());
    for (int y = 0; y < height; ++y)
        convertBitmap16Row(source + qsizetype(y) * widthBytes, depth, width, reinterpret_cast<QRgb*>(image.scanLine(y)));
    return image;
}

} // namespace kestrel::picture::gdi
