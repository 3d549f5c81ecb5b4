/*
 * Turns the body of a drawing record of an enhanced metafile into a value to be replayed later;
 * nothing is painted here. Control enters at parseDrawingRecord, which tries the point-list
 * records, then the path records, then the remaining shapes, regions and gradients. The functions
 * share one Fields cursor, so reads must follow the order in which the record stores its values. A
 * read that fails shows in the cursor's ok(), which is tested before a result built from the
 * fields is handed out. An empty optional stands both for a type not handled here and for a record
 * that is damaged.
 */
#include "picture/emf/EmfParsing.h"

#include <algorithm>

namespace kestrel::picture::emf {

namespace {

using namespace gdi;

// A sweep past a whole turn draws the same circle again.
constexpr double kMaxSweep = 360 * 2;

// The reads that build the record are arguments of the call, so they are over before the body
// tests the cursor. This is why the cursor itself is passed, not the result of an earlier ok().
std::optional<Record> accepted(const Fields& fields, Record record)
{
    if (!fields.ok())
        return std::nullopt;
    return record;
}

std::optional<Record> poly(Fields& fields, Poly::Kind kind, bool wide)
{
    fields.skip(16); // bounds
    std::optional<QPolygon> points = fields.points(fields.u32(), wide);
    if (!points || !fields.ok())
        return std::nullopt;
    return Poly{kind, std::move(*points)};
}

std::optional<Record> polyPoly(Fields& fields, bool closed, bool wide)
{
    fields.skip(16); // bounds
    const std::uint32_t count = fields.u32();
    const std::uint32_t total = fields.u32();
    // Each count takes 4 bytes, so a damaged number is refused before the vector is allocated for
    // it. The product is made in 64 bits, where it cannot wrap.
    if (!fields.ok() || qint64(count) * 4 > fields.remaining())
        return std::nullopt;
    std::vector<std::uint32_t> counts(count);
    qint64 sum = 0;
    // The counts of all polygons stand ahead of the first point, so they are read in a loop of
    // their own. Counts of 3 and 4 need a total of 7; any other total refuses the record.
    for (std::uint32_t& each : counts)
        sum += each = fields.u32();
    if (sum != total)
        return std::nullopt;
    PolyPolygon record;
    record.closed = closed;
    for (std::uint32_t each : counts) {
        std::optional<QPolygon> points = fields.points(each, wide);
        if (!points)
            return std::nullopt;
        record.polygons.push_back(std::move(*points));
    }
    return record;
}

std::optional<Record> polyDraw(Fields& fields, bool wide)
{
    fields.skip(16); // bounds
    const std::uint32_t count = fields.u32();
    std::optional<QPolygon> points = fields.points(count, wide);
    if (!points)
        return std::nullopt;
    // One type byte for each point, stored after all the points and not beside them.
    const QByteArrayView types = fields.bytes(count);
    if (!fields.ok())
        return std::nullopt;
    return PolyDraw{std::move(*points), std::vector<std::uint8_t>(types.begin(), types.end())};
}

// The box comes first for every kind. A rounded rectangle then keeps the size of its corners in
// `start`, while the arc kinds read two points; a rectangle or ellipse reads nothing more.
std::optional<Record> shape(Fields& fields, Shape::Kind kind)
{
    Shape record{kind, fields.corners(), {}, {}};
    if (kind == Shape::RoundRect)
        record.start = fields.point32();
    if (kind == Shape::Arc || kind == Shape::Chord || kind == Shape::Pie || kind == Shape::ArcTo) {
        record.start = fields.point32();
        record.end = fields.point32();
    }
    return accepted(fields, record);
}

std::optional<Record> angleArc(Fields& fields)
{
    const QPoint center = fields.point32();
    const std::uint32_t radius = fields.u32();
    const double start = fields.f32();
    // A sweep of 1000 degrees becomes 720 and one of -1000 becomes -720, so the direction is kept.
    const double sweep = std::clamp(fields.f32(), -kMaxSweep, kMaxSweep);
    // A negative radius read as unsigned lands above this bound: -1 would be 4294967295.
    if (radius > 0x7FFFFFFF)
        return std::nullopt;
    return accepted(fields, AngleArc{center, double(radius), start, sweep});
}

std::optional<Record> pathRecord(std::uint32_t type, Fields& fields)
{
    switch (type) {
    // The records without a field need no test of the cursor; only the clip selection reads a
    // value, its mode.
    case EMR_BEGINPATH: return PathRecord{PathRecord::Begin};
    case EMR_ENDPATH: return PathRecord{PathRecord::End};
    case EMR_CLOSEFIGURE: return PathRecord{PathRecord::CloseFigure};
    case EMR_FILLPATH: return PathRecord{PathRecord::Fill};
    case EMR_STROKEPATH: return PathRecord{PathRecord::Stroke};
    case EMR_STROKEANDFILLPATH: return PathRecord{PathRecord::StrokeAndFill};
    case EMR_WIDENPATH: return PathRecord{PathRecord::Widen};
    case EMR_FLATTENPATH: return PathRecord{PathRecord::Flatten};
    case EMR_ABORTPATH: return PathRecord{PathRecord::Abort};
    case EMR_SELECTCLIPPATH: return accepted(fields, PathRecord{PathRecord::SelectClip, int(fields.u32())});
    default: return std::nullopt;
    }
}

// Fill and frame name a brush; frame gives its border's size; all carry the region itself.
std::optional<Record> regionPaint(Fields& fields, RegionPaint::Kind kind)
{
    fields.skip(16); // bounds
    const std::uint32_t size = fields.u32();
    RegionPaint paint{kind, -1, -1, {}, nullptr};
    if (kind == RegionPaint::Fill || kind == RegionPaint::Frame)
        paint.brush = int(std::min(fields.u32(), 0xFFFFu));
    if (kind == RegionPaint::Frame) {
        // Read into a variable first, because C++ does not fix the order in which the arguments of
        // a constructor call are evaluated.
        const int width = fields.coordinate();
        paint.frame = QSize(width, fields.coordinate());
    }
    // The region's data follow the brush and the frame size, so the byte count read at the start
    // is used only now.
    std::optional<RegionObject> region = readRegion(fields.bytes(size));
    if (!fields.ok() || !region)
        return std::nullopt;
    paint.own = std::make_shared<const RegionObject>(std::move(*region));
    return paint;
}

GradientFill::Vertex readVertex(Fields& fields)
{
    const QPoint at = fields.point32();
    // Channels are 16 bits wide with the colour in the high byte: 0xFF00 gives 255 and 0x8000
    // gives 128.
    const int red = fields.u16() >> 8;
    const int green = fields.u16() >> 8;
    const int blue = fields.u16() >> 8;
    fields.skip(2); // alpha, which a gradient fill does not use
    return GradientFill::Vertex{at, qRgb(red, green, blue)};
}

std::optional<Record> gradientFill(Fields& fields)
{
    fields.skip(16); // bounds
    const std::uint32_t vertexCount = fields.u32();
    const std::uint32_t pieceCount = fields.u32();
    const std::uint32_t mode = fields.u32();
    const int corners = mode == GradientFill::Triangles ? 3 : 2;
    // Both arrays must fit in what is left before either is read. Four vertices and two triangles
    // need 64 + 24 = 88 bytes: 64 is checked first, then 24 against the rest.
    if (!fields.ok() || mode > GradientFill::Triangles || qint64(vertexCount) * 16 > fields.remaining() ||
        qint64(pieceCount) * 4 * corners > fields.remaining() - qint64(vertexCount) * 16)
        return std::nullopt;
    GradientFill record{GradientFill::Mode(mode), {}, {}};
    for (std::uint32_t i = 0; i < vertexCount; ++i)
        record.vertices.push_back(readVertex(fields));
    for (std::uint32_t i = 0; i < pieceCount; ++i) {
        std::vector<int> piece;
        // An index out of range is lowered to vertexCount, which no vertex has. With 4 vertices an
        // index of 9 becomes 4, and that piece is dropped while the others stay.
        for (int corner = 0; corner < corners; ++corner)
            piece.push_back(int(std::min(fields.u32(), vertexCount)));
        if (std::find(piece.begin(), piece.end(), int(vertexCount)) == piece.end()) // every index names a vertex
            record.pieces.push_back(std::move(piece));
    }
    return accepted(fields, std::move(record));
}

std::optional<Record> parsePolyRecord(std::uint32_t type, Fields& fields)
{
    switch (type) {
    case EMR_POLYBEZIER: return poly(fields, Poly::Bezier, true);
    case EMR_POLYGON: return poly(fields, Poly::Polygon, true);
    case EMR_POLYLINE: return poly(fields, Poly::Polyline, true);
    case EMR_POLYBEZIERTO: return poly(fields, Poly::BezierTo, true);
    case EMR_POLYLINETO: return poly(fields, Poly::PolylineTo, true);
    case EMR_POLYBEZIER16: return poly(fields, Poly::Bezier, false);
    case EMR_POLYGON16: return poly(fields, Poly::Polygon, false);
    case EMR_POLYLINE16: return poly(fields, Poly::Polyline, false);
    case EMR_POLYBEZIERTO16: return poly(fields, Poly::BezierTo, false);
    case EMR_POLYLINETO16: return poly(fields, Poly::PolylineTo, false);
    case EMR_POLYPOLYLINE: return polyPoly(fields, false, true);
    case EMR_POLYPOLYGON: return polyPoly(fields, true, true);
    case EMR_POLYPOLYLINE16: return polyPoly(fields, false, false);
    case EMR_POLYPOLYGON16: return polyPoly(fields, true, false);
    case EMR_POLYDRAW: return polyDraw(fields, true);
    case EMR_POLYDRAW16: return polyDraw(fields, false);
    default: return std::nullopt;
    }
}

} // namespace

std::optional<Record> parseDrawingRecord(std::uint32_t type, Fields& fields)
{
    // A damaged point-list record also comes back empty and falls through; the lists below do not
    // name its type, so the result is still empty. A type added to two lists would be parsed again
    // from a cursor already moved.
    if (std::optional<Record> record = parsePolyRecord(type, fields))
        return record;
    if (std::optional<Record> record = pathRecord(type, fields))
        return record;
    switch (type) {
    case EMR_LINETO: return accepted(fields, LineTo{fields.point32()});
    case EMR_SETPIXELV: {
        const QPoint at = fields.point32();
        return accepted(fields, SetPixel{at, fields.color()});
    }
    case EMR_RECTANGLE: return shape(fields, Shape::Rectangle);
    case EMR_ELLIPSE: return shape(fields, Shape::Ellipse);
    case EMR_ROUNDRECT: return shape(fields, Shape::RoundRect);
    case EMR_ARC: return shape(fields, Shape::Arc);
    case EMR_CHORD: return shape(fields, Shape::Chord);
    case EMR_PIE: return shape(fields, Shape::Pie);
    case EMR_ARCTO: return shape(fields, Shape::ArcTo);
    case EMR_ANGLEARC: return angleArc(fields);
    case EMR_FILLRGN: return regionPaint(fields, RegionPaint::Fill);
    case EMR_FRAMERGN: return regionPaint(fields, RegionPaint::Frame);
    case EMR_INVERTRGN: return regionPaint(fields, RegionPaint::Invert);
    case EMR_PAINTRGN: return regionPaint(fields, RegionPaint::Paint);
    case EMR_GRADIENTFILL: return gradientFill(fields);
    default: return std::nullopt;
    }
}

} // namespace kestrel::picture::emf
