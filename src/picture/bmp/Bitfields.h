#pragma once

#include "picture/bmp/DibHeader.h"

#include <cstdint>
#include <vector>

namespace kestrel::picture {

// One channel of a bit-field pixel, widened or narrowed to 8 bits with rounding, so that the
// top value of any field width is full intensity (31 of 5 bits becomes 255), and placed at its
// position in a 0xAARRGGBB value.
class BitfieldChannel {
public:
    BitfieldChannel(std::uint32_t mask, int outputShift);

    int shift() const { return shift_; }
    int width() const { return width_; }
    std::uint32_t fieldMax() const { return fieldMax_; }
    std::uint32_t operator()(std::uint32_t pixel) const
    {
        const std::uint32_t value = (pixel >> shift_) & fieldMax_;
        return table_.empty() ? scaled(value) : table_[value];
    }

private:
    std::uint32_t scaled(std::uint32_t value) const;

    int shift_ = 0;
    int width_ = 0;
    std::uint32_t fieldMax_ = 0;
    int outputShift_ = 0;
    std::vector<std::uint32_t> table_; // for fields up to 16 bits wide, except 8-bit ones
};

// Turns rows of 16- or 32-bit pixels into paint-ready RGB32 or premultiplied ARGB32.
class BitfieldConverter {
public:
    BitfieldConverter(const ChannelMasks& masks, bool hasAlpha, int bitCount);

    void convertRow16(const uchar* source, std::uint32_t* target, qint64 width) const;
    void convertRow32(const uchar* source, std::uint32_t* target, qint64 width) const;

private:
    std::uint32_t pixel(std::uint32_t raw) const;
    void buildPixels16();
    void convertRow32ByteChannels(const uchar* source, std::uint32_t* target, qint64 width) const;
    void convertRow16Narrow(const uchar* source, std::uint32_t* target, qint64 width) const;

    BitfieldChannel red_;
    BitfieldChannel green_;
    BitfieldChannel blue_;
    BitfieldChannel alpha_;
    bool hasAlpha_;
    bool byteChannels_; // every channel 8 bits wide: shifts alone do, and they vectorise
    // Opaque 16-bit pixels whose channels are at most 8 bits wide widen by multiply and
    // shift, which vectorises; any other 16-bit layout looks each pixel's value up in a table.
    bool narrowOpaque16_ = false;
    std::vector<std::uint32_t> pixels16_;
};

// 8-bit channel value for `value` out of `max`, rounded to nearest.
inline std::uint32_t scaleToByte(std::uint64_t value, std::uint64_t max)
{
    return std::uint32_t((value * 255 + max / 2) / max);
}

} // namespace kestrel::picture
