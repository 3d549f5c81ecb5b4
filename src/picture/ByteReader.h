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

// Reads the fields of one header or record, given as a slice of its exact size. A read past the
// end yields 0 and fails the reader for good, so a run of fields is read first and checked once
// with ok().
class FieldReader {
public:
    explicit FieldReader(QByteArrayView bytes) : reader_(bytes) {}
    // A slice that could not be taken (ByteReader::bytes gave nothing) reads as already failed.
    explicit FieldReader(std::optional<QByteArrayView> bytes)
        : reader_(bytes.value_or(QByteArrayView())), ok_(bytes.has_value())
    {
    }

    std::uint8_t u8() { return take(reader_.u8()); }
    std::uint16_t u16() { return take(reader_.u16()); }
    std::uint32_t u32() { return take(reader_.u32()); }
    std::int16_t i16() { return take(reader_.i16()); }
    std::int32_t i32() { return take(reader_.i32()); }
    QByteArrayView bytes(qint64 count) { return take(reader_.bytes(count)); }
    QByteArrayView rest() { return bytes(reader_.remaining()); }
    void skip(qint64 count) { ok_ = reader_.skip(count) && ok_; }
    qsizetype remaining() const { return reader_.remaining(); }
    bool ok() const { return ok_; }

private:
    template <typename T>
    T take(std::optional<T> value)
    {
        ok_ = ok_ && value.has_value();
        return value.value_or(T{});
    }

    ByteReader reader_;
    bool ok_ = true;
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
