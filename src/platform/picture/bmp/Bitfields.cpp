/*
 * Turns BMP pixels described by bit masks into 32-bit values with alpha in the top byte, then red,
 * green and blue. Each mask becomes a BitfieldChannel that knows its field's shift, width and
 * largest value, and BitfieldConverter joins four of them. Rows of 16-bit pixels are read from a
 * table that the constructor fills only for a bitCount of 16, so convertRow16 needs a converter
 * made that way. Rows of 32-bit pixels are worked out one by one, with a shortcut for byte-wide
 * fields.
 */
#include "platform/picture/bmp/Bitfields.h"

#include <QtEndian>
#include <QRgb>

#include <bit>

namespace kestrel::picture {

namespace {

constexpr int kMaxTabledWidth = 16;

} // namespace

// Mask 0x07E0 gives shift 5, width 6 and a largest value of 0x3F, hence 64 table entries, each
// already moved to its output place. A field wider than 16 bits gets no table.
BitfieldChannel::BitfieldChannel(std::uint32_t mask, int outputShift) : outputShift_(outputShift)
{
    if (mask == 0)
        return;
    shift_ = std::countr_zero(mask);
    width_ = std::popcount(mask);
    fieldMax_ = mask >> shift_;
    if (width_ > kMaxTabledWidth)
        return;
    table_.resize(std::size_t(fieldMax_) + 1);
    for (std::uint32_t value = 0; value <= fieldMax_; ++value)
        table_[value] = scaled(value);
}

std::uint32_t BitfieldChannel::scaled(std::uint32_t value) const
{
    if (fieldMax_ == 0)
        return 0;
    return scaleToByte(value, fieldMax_) << outputShift_;
}

BitfieldConverter::BitfieldConverter(const ChannelMasks& masks, bool hasAlpha, int bitCount)
    : red_(masks.red, 16), green_(masks.green, 8), blue_(masks.blue, 0), alpha_(masks.alpha, 24),
      hasAlpha_(hasAlpha && masks.alpha != 0)
{
    // Fields of exactly 8 bits need no scaling. The alpha width counts only when alpha is used.
    byteChannels_ = red_.width() == 8 && green_.width() == 8 && blue_.width() == 8
                    && (!hasAlpha_ || alpha_.width() == 8);
    if (bitCount != 16)
        return;
    buildPixels16();
}

void BitfieldConverter::buildPixels16()
{
    pixels16_.resize(65536);
    std::uint32_t* pixels = pixels16_.data();
    for (std::uint32_t raw = 0; raw < 65536; ++raw)
        pixels[raw] = red_(raw) | green_(raw) | blue_(raw);
    // Opaque pixels need no premultiplying, so setting the top byte is enough.
    if (!hasAlpha_) {
        for (std::uint32_t raw = 0; raw < 65536; ++raw)
            pixels[raw] |= 0xFF000000u;
        return;
    }
    for (std::uint32_t raw = 0; raw < 65536; ++raw)
        pixels[raw] = qPremultiply(pixels[raw] | alpha_(raw));
}

std::uint32_t BitfieldConverter::pixel(std::uint32_t raw) const
{
    const std::uint32_t rgb = red_(raw) | green_(raw) | blue_(raw);
    if (!hasAlpha_)
        return 0xFF000000u | rgb;
    return qPremultiply(rgb | alpha_(raw));
}

void BitfieldConverter::convertRow16(const uchar* source, std::uint32_t* target, qint64 width) const
{
    // A 16-bit index cannot pass the end of the 65536 entries.
    const std::uint32_t* pixels = pixels16_.data();
    for (qint64 x = 0; x < width; ++x)
        target[x] = pixels[qFromLittleEndian<quint16>(source + 2 * x)];
}

void BitfieldConverter::convertRow32(const uchar* source, std::uint32_t* target, qint64 width) const
{
    if (byteChannels_) {
        convertRow32ByteChannels(source, target, width);
        return;
    }
    for (qint64 x = 0; x < width; ++x)
        target[x] = pixel(qFromLittleEndian<quint32>(source + 4 * x));
}

void BitfieldConverter::convertRow32ByteChannels(const uchar* source, std::uint32_t* target, qint64 width) const
{
    const int rs = red_.shift();
    const int gs = green_.shift();
    const int bs = blue_.shift();
    if (!hasAlpha_) {
        for (qint64 x = 0; x < width; ++x) {
            const std::uint32_t raw = qFromLittleEndian<quint32>(source + 4 * x);
            target[x] = 0xFF000000u | ((raw >> rs) & 0xFF) << 16 | ((raw >> gs) & 0xFF) << 8 | ((raw >> bs) & 0xFF);
        }
        return;
    }
    const int as = alpha_.shift();
    for (qint64 x = 0; x < width; ++x) {
        const std::uint32_t raw = qFromLittleEndian<quint32>(source + 4 * x);
        target[x] = qPremultiply(((raw >> as) & 0xFF) << 24 | ((raw >> rs) & 0xFF) << 16
                                 | ((raw >> gs) & 0xFF) << 8 | ((raw >> bs) & 0xFF));
    }
}

} // namespace kestrel::picture
