/*
 * Parses the records that change drawing state: mapping, clipping, object selection, colours and
 * modes. parseStateRecord tries three switches in turn, and the case that knows the type reads the
 * fields and builds the gdi record. Fields yields zeros past the record's end instead of stopping,
 * so a helper reads first and checks afterwards, and a short record gives nothing rather than a
 * state made of zeros.
 */
#include "picture/emf/EmfParsing.h"

#include <QTransform>

namespace kestrel::picture::emf {

namespace {

using namespace gdi;

constexpr std::uint32_t kStockFlag = 0x80000000;

// The record is built from the fields before this body runs, so the check covers the reads made in
// the caller's argument list too.
std::optional<Record> accepted(const Fields& fields, Record record)
{
    if (!fields.ok())
        return std::nullopt;
    return record;
}

std::optional<Record> value(Fields& fields, SetValue::Kind kind)
{
    return accepted(fields, SetValue{kind, int(fields.u32())});
}

std::optional<Record> point(Fields& fields, SetPoint::Kind kind)
{
    return accepted(fields, SetPoint{kind, fields.point32()});
}

std::optional<Record> scale(Fields& fields, ScaleExtent::Kind kind)
{
    const int xNum = fields.i32();
    const int xDenom = fields.i32();
    const int yNum = fields.i32();
    const int yDenom = fields.i32();
    // A zero denominator would leave a ratio that cannot be worked out, so the record is dropped.
    // Numerators are passed on as they are, zero and negative ones included.
    if (xDenom == 0 || yDenom == 0)
        return std::nullopt;
    return accepted(fields, ScaleExtent{kind, xNum, xDenom, yNum, yDenom});
}

// A transform of numbers only, that can be undone: GDI refuses any other.
std::optional<QTransform> readTransform(Fields& fields)
{
    const double m11 = fields.f32();
    const double m12 = fields.f32();
    const double m21 = fields.f32();
    const double m22 = fields.f32();
    const double dx = fields.f32();
    // Only the last number is read inside the call, because C++ does not fix the order in which
    // arguments are evaluated; two reads here could swap.
    const QTransform transform(m11, m12, m21, m22, dx, fields.f32());
    // Checked after all six reads, as f32 fails the reader on a NaN or infinity. A matrix that
    // flattens the drawing, such as one with both scales 0 and no shear, is not invertible and is
    // refused.
    if (!fields.ok() || !transform.isInvertible())
        return std::nullopt;
    return transform;
}

std::optional<Record> worldTransform(Fields& fields, bool modify)
{
    // Read even when the mode turns out to be identity, because the mode comes after the six
    // numbers.
    const std::optional<QTransform> transform = readTransform(fields);
    const std::uint32_t mode = modify ? fields.u32() : std::uint32_t(WorldTransform::Set);
    // Identity ignores the matrix, so one that cannot be inverted does no harm here. One holding a
    // NaN has already failed the reader, and the record is refused.
    if (mode == WorldTransform::Identity && fields.ok())
        return WorldTransform{WorldTransform::Identity, QTransform()};
    if (!transform || mode < WorldTransform::LeftMultiply || mode > WorldTransform::Set)
        return std::nullopt;
    return accepted(fields, WorldTransform{WorldTransform::Mode(mode), *transform});
}

std::optional<Record> objectIndex(Fields& fields, ObjectIndexRecord::Kind kind)
{
    const std::uint32_t index = fields.u32();
    if (index & kStockFlag) {
        if (kind == ObjectIndexRecord::Delete)
            return std::nullopt; // stock objects are never deleted
        // The top bit marks a stock object and the rest is its number: 0x80000007 selects stock
        // object 7. A palette selection with that bit also becomes SelectStock.
        return accepted(fields, ObjectIndexRecord{ObjectIndexRecord::SelectStock, int(index & ~kStockFlag)});
    }
    // The same upper limit as for created objects, so an index beyond it could not name one.
    if (index > 0xFFFF)
        return std::nullopt;
    return accepted(fields, ObjectIndexRecord{kind, int(index)});
}

// Writers store the limit as a whole number or, against the format, as a float's bits.
std::optional<Record> miterLimit(Fields& fields)
{
    const std::uint32_t raw = fields.u32();
    const float asFloat = std::bit_cast<float>(raw);
    // The bits of a float of 1 or more start at 0x3F800000, so no whole number up to 0xFFFF is
    // mistaken for one. 10 stays 10, and 0x41200000, the bits of 10.0, also gives 10. 70000 read
    // as a float is far below 1, so it counts as a whole number and is capped at 65535. A float's
    // fraction is dropped.
    const bool floatBits = raw > 0xFFFF && std::isfinite(asFloat) && asFloat >= 1 && asFloat < 1e6f;
    return accepted(fields, SetValue{SetValue::MiterLimit, floatBits ? int(asFloat) : int(std::min(raw, 0xFFFFu))});
}

std::optional<Record> clipRegion(Fields& fields)
{
    const std::uint32_t size = fields.u32();
    const int mode = int(fields.u32());
    const QByteArrayView data = fields.bytes(size);
    if (!fields.ok() || mode < ClipAnd || mode > ClipCopy)
        return std::nullopt;
    // No region data is a valid record and is passed on as a null region, whatever the mode. It
    // must be caught before readRegion, which would refuse empty data for want of a header.
    if (size == 0)
        return ClipRegion{mode, nullptr};
    std::optional<RegionObject> region = readRegion(data);
    if (!region)
        return std::nullopt;
    return ClipRegion{mode, std::make_shared<const RegionObject>(std::move(*region))};
}

std::optional<Record> parseMappingRecord(std::uint32_t type, Fields& fields)
{
    switch (type) {
    case EMR_SETWINDOWEXTEX: return point(fields, SetPoint::WindowExt);
    case EMR_SETWINDOWORGEX: return point(fields, SetPoint::WindowOrg);
    case EMR_SETVIEWPORTEXTEX: return point(fields, SetPoint::ViewportExt);
    case EMR_SETVIEWPORTORGEX: return point(fields, SetPoint::ViewportOrg);
    case EMR_SETBRUSHORGEX: return point(fields, SetPoint::BrushOrg);
    case EMR_MOVETOEX: return point(fields, SetPoint::MoveTo);
    case EMR_OFFSETCLIPRGN: return point(fields, SetPoint::OffsetClip);
    case EMR_SCALEVIEWPORTEXTEX: return scale(fields, ScaleExtent::Viewport);
    case EMR_SCALEWINDOWEXTEX: return scale(fields, ScaleExtent::Window);
    case EMR_SETWORLDTRANSFORM: return worldTransform(fields, false);
    case EMR_MODIFYWORLDTRANSFORM: return worldTransform(fields, true);
    case EMR_SETMAPMODE: return value(fields, SetValue::MapMode);
    default: return std::nullopt;
    }
}

std::optional<Record> parseClipRecord(std::uint32_t type, Fields& fields)
{
    switch (type) {
    case EMR_EXCLUDECLIPRECT: return accepted(fields, ClipRect{ClipRect::Exclude, fields.corners()});
    case EMR_INTERSECTCLIPRECT: return accepted(fields, ClipRect{ClipRect::Intersect, fields.corners()});
    case EMR_EXTSELECTCLIPRGN: return clipRegion(fields);
    // This record and SaveDc take nothing from the fields, so there is nothing to check.
    case EMR_SETMETARGN: return MetaRegion{};
    case EMR_SAVEDC: return SaveDc{};
    case EMR_RESTOREDC: return accepted(fields, RestoreDc{fields.i32()});
    case EMR_SELECTOBJECT: return objectIndex(fields, ObjectIndexRecord::Select);
    case EMR_DELETEOBJECT: return objectIndex(fields, ObjectIndexRecord::Delete);
    case EMR_SELECTPALETTE: return objectIndex(fields, ObjectIndexRecord::SelectPalette);
    default: return std::nullopt;
    }
}

} // namespace

// Each type has its case in just one of the three switches. A record its own case refuses
// therefore falls through the others to nothing, and no other case reads on from where that one
// left the fields. A new type must keep to one switch as well.
std::optional<Record> parseStateRecord(std::uint32_t type, Fields& fields)
{
    if (std::optional<Record> record = parseMappingRecord(type, fields))
        return record;
    if (std::optional<Record> record = parseClipRecord(type, fields))
        return record;
    switch (type) {
    case EMR_SETBKMODE: return value(fields, SetValue::BkMode);
    case EMR_SETPOLYFILLMODE: return value(fields, SetValue::PolyFillMode);
    case EMR_SETROP2: return value(fields, SetValue::Rop2);
    case EMR_SETSTRETCHBLTMODE: return value(fields, SetValue::StretchBltMode);
    case EMR_SETTEXTALIGN: return value(fields, SetValue::TextAlign);
    case EMR_SETARCDIRECTION: return value(fields, SetValue::ArcDirection);
    case EMR_SETMITERLIMIT: return miterLimit(fields);
    case EMR_SETTEXTCOLOR: return accepted(fields, SetColor{SetColor::Text, fields.color()});
    case EMR_SETBKCOLOR: return accepted(fields, SetColor{SetColor::Background, fields.color()});
    case EMR_SETTEXTJUSTIFICATION: {
        const int extra = fields.i32();
        return accepted(fields, TextJustification{extra, fields.i32()});
    }
    default: return std::nullopt;
    }
}

} // namespace kestrel::picture::emf
