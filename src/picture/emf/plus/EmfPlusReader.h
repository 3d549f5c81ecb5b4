#pragma once

#include "picture/ByteReader.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <bit>
#include <cmath>
#include <vector>

namespace kestrel::picture::emfplus {

// The largest coordinate taken: past it no picture is meant, and the rasteriser's own
// arithmetic stops being exact.
inline constexpr double kLargestCoordinate = 1e11;

// Reads the fields of one record or object. Besides running past its end, a number that is
// not finite or beyond any drawing fails the reader, so that no NaN or infinity reaches a
// transform or a path.
class PlusReader : public FieldReader {
public:
    using FieldReader::FieldReader;

    float f32()
    {
        const float value = std::bit_cast<float>(u32());
        finite_ = finite_ && std::isfinite(value) && std::abs(value) <= kLargestCoordinate;
        return std::isfinite(value) ? value : 0.0f;
    }
    bool ok() const { return FieldReader::ok() && finite_; }

    // Colours are stored blue, green, red, alpha.
    QColor color() { return QColor::fromRgba(u32()); }
    QPointF pointF()
    {
        const float x = f32();
        return QPointF(x, f32());
    }
    QRectF rectF()
    {
        const float x = f32();
        const float y = f32();
        const float width = f32();
        return QRectF(x, y, width, f32());
    }
    QRectF rect16()
    {
        const int x = i16();
        const int y = i16();
        const int width = i16();
        return QRectF(x, y, width, i16());
    }
    // A rectangle in the 16-bit form when `compressed`.
    QRectF rect(bool compressed) { return compressed ? rect16() : rectF(); }
    QTransform matrix()
    {
        const float m11 = f32();
        const float m12 = f32();
        const float m21 = f32();
        const float m22 = f32();
        const float dx = f32();
        return QTransform(m11, m12, m21, m22, dx, f32());
    }

    // `count` points, 16-bit when `compressed`, each relative to the one before when `relative`;
    // nothing when the record cannot hold them.
    std::optional<std::vector<QPointF>> points(std::uint32_t count, bool compressed, bool relative);

private:
    // A relative coordinate: one byte of seven signed bits, or two of fifteen with the high bit set.
    int relativeCoordinate();

    bool finite_ = true;
};

inline int PlusReader::relativeCoordinate()
{
    const int first = u8();
    if (!(first & 0x80))
        return (first & 0x40) ? first - 0x80 : first;
    const int value = ((first & 0x7F) << 8) | u8();
    return (value & 0x4000) ? value - 0x8000 : value;
}

inline std::optional<std::vector<QPointF>> PlusReader::points(std::uint32_t count, bool compressed, bool relative)
{
    const qint64 smallest = relative ? 2 : (compressed ? 4 : 8);
    if (qint64(count) * smallest > remaining())
        return std::nullopt;
    std::vector<QPointF> points(count);
    QPointF previous;
    for (QPointF& point : points) {
        if (relative) {
            const int dx = relativeCoordinate();
            previous += QPointF(dx, relativeCoordinate());
            point = previous;
        } else if (compressed) {
            const int x = i16();
            point = QPointF(x, i16());
        } else {
            point = pointF();
        }
    }
    if (!ok())
        return std::nullopt;
    return points;
}

} // namespace kestrel::picture::emfplus
