#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <limits>
#include <optional>

namespace kestrel::picture {

// Reads little-endian values from a byte span. Every read is checked: a read past the end
// yields nothing and leaves the position where it was, so no decoder can read out of bounds.
class ByteReader {
public:
    explicit ByteReader(QByteArrayView bytes) : bytes_(bytes) {}

    qsizetype size() const { return bytes_.size(); }
    qsizetype position() const { return position_; }
    qsizetype remaining() const { return bytes_.size() - position_; }
    bool atEnd() const { return position_ >= bytes_.size(); }

    bool seek(qint64 offset)
    {
        if (offset < 0 || offset > bytes_.size())
            return false;
        position_ = qsizetype(offset);
        return true;
    }
    bool skip(qint64 count) { return count >= 0 && count <= remaining() && seek(position_ + count); }

    std::optional<std::uint8_t> u8() { return read<std::uint8_t>(); }
    std::optional<std::uint16_t> u16() { return read<std::uint16_t>(); }
    std::optional<std::uint32_t> u32() { return read<std::uint32_t>(); }
    std::optional<std::int16_t> i16() { return read<std::int16_t>(); }
    std::optional<std::int32_t> i32() { return read<std::int32_t>(); }

    // `count` bytes from the current position, or nothing when fewer remain.
    std::optional<QByteArrayView> bytes(qint64 count)
    {
        if (count < 0 || count > remaining())
            return std::nullopt;
        QByteArrayView view = bytes_.sliced(position_, qsizetype(count));
        position_ += qsizetype(count);
        return view;
    }

private:
    template <typename T>
    std::optional<T> read()
    {
        if (remaining() < qsizetype(sizeof(T)))
            return std::nullopt;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            value |= std::uint64_t(std::uint8_t(bytes_[position_ + qsizetype(i)])) << (8 * i);
        position_ += qsizetype(sizeof(T));
        return T(value);
    }

    QByteArrayView bytes_;
    qsizetype position_ = 0;
};

// a * b, or nothing when the product does not fit in 63 bits.
inline std::optional<qint64> checkedMultiply(qint64 a, qint64 b)
{
    if (a < 0 || b < 0)
        return std::nullopt;
    if (a != 0 && b > std::numeric_limits<qint64>::max() / a)
        return std::nullopt;
    return a * b;
}

} // namespace kestrel::picture
