/*
 * Converts rows of 16-bit and 32-bit pixels, whose channels are given by bit masks, into
 * 0xAARRGGBB values, premultiplied where there is alpha. The constructor studies the masks once
 * and picks a path: arithmetic for opaque 16-bit pixels with narrow channels, a table of all 65536
 * values for other 16-bit ones, plain shifts for 32-bit pixels with byte channels, and
 * channel-by-channel scaling for the rest. The row functions then only follow that choice.
 */
#include "picture/bmp/Bitfields.h"

#include "picture/VectorClones.h"

#include <QtEndian>
#include <QRgb>

#include <bit>

namespace kestrel::picture {

namespace {

// Up to this width a channel's table has at most 65536 entries; wider fields are scaled for each
// pixel instead.
constexpr int kMaxTabledWidth = 16;

// round(v * 255 / (2^n - 1)) as (v * multiplier + addend) >> shift, exact for every v of an
// n-bit field (n = 0..8; checked over all values by the picture tests). The products stay
// below 2^14, so the compiler may work in 16-bit lanes.
struct ByteWidening {
    std::uint32_t multiplier;
    std::uint32_t addend;
    int shift;
};
constexpr ByteWidening kByteWidening[9] = {
    {0, 0, 0}, {255, 0, 0}, {85, 0, 0}, {73, 0, 1}, {17, 0, 0}, {527, 23, 6}, {259, 33, 6}, {129, 0, 6}, {1, 0, 0},
};

} // namespace

BitfieldChannel::BitfieldChannel(std::uint32_t mask, int outputShift) : outputShift_(outputShift)
{
    if (mask == 0)
        return;
    // The mask 0xF800 gives shift 11, width 5 and a largest value of 31.
    shift_ = std::countr_zero(mask);
    width_ = std::popcount(mask);
    fieldMax_ = mask >> shift_;
    // An 8-bit field is its own byte: a table would cost more to build than it saves.
    if (width_ > kMaxTabledWidth || width_ == 8)
        return;
    table_.resize(std::size_t(fieldMax_) + 1);
    // scaled() reads fieldMax_ and outputShift_, so both must be set before the table is filled.
    for (std::uint32_t value = 0; value <= fieldMax_; ++value)
        table_[value] = scaled(value);
}

std::uint32_t BitfieldChannel::scaled(std::uint32_t value) const
{
    if (fieldMax_ == 0)
        return 0;
    if (fieldMax_ == 0xFF)
        return value << outputShift_;
    return scaleToByte(value, fieldMax_) << outputShift_;
}

// The output shifts place the channels as 0xAARRGGBB. An alpha mask of 0 makes the picture opaque
// even when the caller asks for alpha.
BitfieldConverter::BitfieldConverter(const ChannelMasks& masks, bool hasAlpha, int bitCount)
    : red_(masks.red, 16), green_(masks.green, 8), blue_(masks.blue, 0), alpha_(masks.alpha, 24),
      hasAlpha_(hasAlpha && masks.alpha != 0)
{
    byteChannels_ = red_.width() == 8 && green_.width() == 8 && blue_.width() == 8
                    && (!hasAlpha_ || alpha_.width() == 8);
    if (bitCount != 16)
        return;
    // The limit of 8 bits also keeps the index into kByteWidening, which has entries for widths 0
    // to 8, in range.
    narrowOpaque16_ = !hasAlpha_ && red_.width() <= 8 && green_.width() <= 8 && blue_.width() <= 8;
    if (!narrowOpaque16_)
        buildPixels16();
}

void BitfieldConverter::buildPixels16()
{
    pixels16_.resize(65536);
    std::uint32_t* pixels = pixels16_.data();
    for (std::uint32_t raw = 0; raw < 65536; ++raw)
        pixels[raw] = red_(raw) | green_(raw) | blue_(raw);
    if (!hasAlpha_) {
        for (std::uint32_t raw = 0; raw < 65536; ++raw)
            pixels[raw] |= 0xFF000000u;
        return;
    }
    // Premultiplying needs the colour and alpha together, so alpha joins the finished colour here.
    // Doing it in the table spares each pixel the multiplies.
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

// The table is filled only by a converter built with a bitCount of 16, so 16-bit rows need one
// built that way.
void BitfieldConverter::convertRow16(const uchar* source, std::uint32_t* target, qint64 width) const
{
    if (narrowOpaque16_) {
        convertRow16Narrow(source, target, width);
        return;
    }
    const std::uint32_t* pixels = pixels16_.data();
    for (qint64 x = 0; x < width; ++x)
        target[x] = pixels[qFromLittleEndian<quint16>(source + 2 * x)];
}

namespace {

struct NarrowChannel {
    int shift;
    std::uint32_t fieldMax;
    ByteWidening widening;

    std::uint32_t operator()(std::uint32_t raw) const
    {
        // Green of a 5-6-5 pixel 0x07E0: shifted by 5 it is 63, and (63 * 259 + 33) >> 6 gives
        // 255.
        return (((raw >> shift) & fieldMax) * widening.multiplier + widening.addend) >> widening.shift;
    }
};

KESTREL_VECTOR_CLONES
void widenNarrowRow16(const uchar* source, std::uint32_t* target, qint64 width, NarrowChannel red,
                      NarrowChannel green, NarrowChannel blue)
{
    for (qint64 x = 0; x < width; ++x) {
        const std::uint32_t raw = qFromLittleEndian<quint16>(source + 2 * x);
        target[x] = 0xFF000000u | red(raw) << 16 | green(raw) << 8 | blue(raw);
    }
}

} // namespace

void BitfieldConverter::convertRow16Narrow(const uchar* source, std::uint32_t* target, qint64 width) const
{
    const auto narrow = [](const BitfieldChannel& channel) {
        return NarrowChannel{channel.shift(), channel.fieldMax(), kByteWidening[channel.width()]};
    };
    widenNarrowRow16(source, target, width, narrow(red_), narrow(green_), narrow(blue_));
}

void BitfieldConverter::convertRow32(const uchar* source, std::uint32_t* target, qint64 width) const
{
    // With channels of exactly 8 bits a shift and a mask give the final byte, so no scaling is
    // needed.
    if (byteChannels_) {
        convertRow32ByteChannels(source, target, width);
        return;
    }
    for (qint64 x = 0; x < width; ++x)
        target[x] = pixel(qFromLittleEndian<quint32>(source + 4 * x));
}

namespace {

struct ByteShifts {
    int red;
    int green;
    int blue;
    int alpha;
};

// Qt's premultiplication has no branch, so each vector lane does one pixel; with AVX2 the
// 32-bit multiplies it needs are single instructions.
KESTREL_VECTOR_CLONES
void premultiplyByteChannelsRow(const uchar* source, std::uint32_t* target, qint64 width, ByteShifts shifts)
{
    for (qint64 x = 0; x < width; ++x) {
        const std::uint32_t raw = qFromLittleEndian<quint32>(source + 4 * x);
        target[x] = qPremultiply(((raw >> shifts.alpha) & 0xFF) << 24 | ((raw >> shifts.red) & 0xFF) << 16
                                 | ((raw >> shifts.green) & 0xFF) << 8 | ((raw >> shifts.blue) & 0xFF));
    }
}

} // namespace

void BitfieldConverter::convertRow32ByteChannels(const uchar* source, std::uint32_t* target, qint64 width) const
{
    const int rs = red_.shift();
    const int gs = green_.shift();
    const int bs = blue_.shift();
    // Opaque pixels get a full alpha byte and skip premultiplication, which would leave them
    // unchanged.
    if (!hasAlpha_) {
        for (qint64 x = 0; x < width; ++x) {
            const std::uint32_t raw = qFromLittleEndian<quint32>(source + 4 * x);
            target[x] = 0xFF000000u | ((raw >> rs) & 0xFF) << 16 | ((raw >> gs) & 0xFF) << 8 | ((raw >> bs) & 0xFF);
        }
        return;
    }
    premultiplyByteChannelsRow(source, target, width, ByteShifts{rs, gs, bs, alpha_.shift()});
}

} // namespace kestrel::picture
