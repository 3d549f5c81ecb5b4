#pragma once

#include "picture/ByteReader.h"
#include "picture/gdi/GdiRecords.h"

#include <QPoint>
#include <QPolygon>
#include <QRect>

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace kestrel::picture::emf {

// Reads one record's fields, the record given whole (type and size included) so that the
// offsets records give count from its start. Every read past its end yields zero and fails it.
class Fields : public FieldReader {
public:
    static constexpr int kCoordinateLimit = (1 << 27) - 1;

    explicit Fields(QByteArrayView record) : FieldReader(record), record_(record) {}

    // A 32-bit coordinate or length, within the 28 bits GDI itself allows them, so that no sum
    // or difference of two overflows.
    int coordinate() { return std::clamp(i32(), -kCoordinateLimit, kCoordinateLimit); }
    QPoint point32()
    {
        const int x = coordinate();
        return QPoint(x, coordinate());
    }
    QPoint point16()
    {
        const int x = i16();
        return QPoint(x, i16());
    }
    // Left, top, right, bottom, kept as corners.
    QRect corners()
    {
        const int left = coordinate();
        const int top = coordinate();
        const int right = coordinate();
        return QRect(QPoint(left, top), QPoint(right, coordinate()));
    }
    gdi::ColorRef color() { return gdi::ColorRef{u32()}; }
    // A float that is a number; a NaN or infinity fails the reader.
    double f32()
    {
        const float value = std::bit_cast<float>(u32());
        if (!std::isfinite(value))
            fail();
        return value;
    }
    // `count` points of 32 or 16 bits, or nothing when they pass the record's end.
    std::optional<QPolygon> points(qint64 count, bool wide)
    {
        if (count < 0 || count * (wide ? 8 : 4) > remaining())
            return std::nullopt;
        QPolygon result{qsizetype(count)};
        for (QPoint& point : result)
            point = wide ? point32() : point16();
        return result;
    }
    // A part of the record by its offset and size, as bitmap and text fields give them.
    std::optional<QByteArrayView> at(std::uint32_t offset, std::uint32_t size) const
    {
        if (offset > record_.size() || size > record_.size() - offset)
            return std::nullopt;
        return record_.sliced(offset, size);
    }
    QByteArrayView record() const { return record_; }
    void fail() { skip(remaining() + 1); }

private:
    QByteArrayView record_;
};

} // namespace kestrel::picture::emf
