/*
 * Turns the body of one drawing or state record into a typed Record value, painting nothing and
 * keeping no state between calls. The entry point tries the drawing kinds first, then state, where
 * hints and stack records are matched before transforms and clips. Small readers shared by these
 * parsers pull brushes, points, rectangles and text from the reader in exactly the order the data
 * holds them, so reordering two reads changes the meaning of both. Objects are passed on as slot
 * numbers, not looked up here. A record that is cut short, has a value its parser refuses or is of
 * an unhandled type yields nullopt.
 */
#include "picture/emf/plus/EmfPlusDrawingRecords.h"

#include "picture/emf/plus/EmfPlusGeometry.h"
#include "picture/emf/plus/EmfPlusRecordTypes.h"

namespace kestrel::picture::emfplus {

namespace {

// The bits of a drawing record's flags.
enum RecordFlags : std::uint16_t { SolidColor = 0x8000, Compressed = 0x4000, Closed = 0x2000, Winding = 0x2000,
                                   // Closed, Winding and PostMultiply are one and the same bit,
                                   // 0x2000; the record type decides which name applies, so a flag
                                   // is only meaningful inside the parser for its record.
                                   PostMultiply = 0x2000, Relative = 0x0800 };
// Ids read from the data must lie in 0 to 63; a larger one becomes -1 where a brush, pen or string
// format is named.
constexpr int kObjectSlots = 64;

// Flags 0x4005 give 5: the high byte holds option bits and is masked away.
int objectId(std::uint16_t flags) { return flags & 0xFF; }

// A brush id of a record whose flags say whether it is a colour instead.
BrushRef readBrushRef(PlusReader& reader, std::uint16_t flags)
{
    // The four bytes are consumed in both cases, so the fields after them stay aligned whichever
    // meaning the flag gives the value.
    const std::uint32_t value = reader.u32();
    // fromRgba keeps the top byte as alpha: 0x80FF0000 is a half-transparent red. A colour carries
    // -1 as its slot, and a slot carries no colour.
    if (flags & SolidColor)
        return BrushRef{QColor::fromRgba(value), -1};
    return BrushRef{std::nullopt, value < kObjectSlots ? int(value) : -1};
}

// Callers build the record from reads inside the argument list. Those run before this body, and
// the reader comes by reference, so ok() here also covers the last field read.
std::optional<Record> accepted(const PlusReader& reader, Record record)
{
    if (!reader.ok())
        return std::nullopt;
    return record;
}

std::optional<std::vector<QPointF>> readPoints(PlusReader& reader, std::uint16_t flags)
{
    // The count is read first, since it is the argument of the call that then reads the points
    // themselves.
    return reader.points(reader.u32(), flags & Compressed, flags & Relative);
}

std::optional<QPainterPath> readRects(PlusReader& reader, std::uint16_t flags)
{
    const std::uint32_t count = reader.u32();
    const bool compressed = flags & Compressed;
    // A rectangle takes 8 bytes compressed and 16 otherwise. The product is widened to 64 bits
    // because a count of 0x20000000 times 16 would wrap to 0 in 32 bits and pass. The check also
    // bounds the loop below by the data really present.
    if (!reader.ok() || qint64(count) * (compressed ? 8 : 16) > reader.remaining())
        return std::nullopt;
    QPainterPath path;
    for (std::uint32_t i = 0; i < count; ++i)
        path.addRect(reader.rect(compressed));
    return reader.ok() ? std::optional(path) : std::nullopt;
}

// ----- shapes -----

std::optional<Record> fillRects(PlusReader& reader, std::uint16_t flags)
{
    const BrushRef brush = readBrushRef(reader, flags);
    // The brush field comes before the rectangle count, so it has to be read first even though it
    // is only used at the end.
    const std::optional<QPainterPath> rects = readRects(reader, flags);
    return rects ? accepted(reader, FillShape{brush, *rects}) : std::nullopt;
}

std::optional<Record> drawRects(PlusReader& reader, std::uint16_t flags)
{
    const std::optional<QPainterPath> rects = readRects(reader, flags);
    // Stroked shapes have no brush field: the id in the flags is all they need, and the data
    // starts with the count.
    return rects ? accepted(reader, StrokeShape{objectId(flags), *rects}) : std::nullopt;
}

std::optional<Record> fillPolygon(PlusReader& reader, std::uint16_t flags)
{
    const BrushRef brush = readBrushRef(reader, flags);
    const std::optional<std::vector<QPointF>> points = readPoints(reader, flags);
    return points ? accepted(reader, FillShape{brush, polygonPath(*points, true)}) : std::nullopt;
}

std::optional<Record> drawLines(PlusReader& reader, std::uint16_t flags)
{
    const std::optional<std::vector<QPointF>> points = readPoints(reader, flags);
    // Unlike a filled polygon, which is closed in every case, the line run joins its last point to
    // the first only when the Closed bit is set.
    return points ? accepted(reader, StrokeShape{objectId(flags), polygonPath(*points, flags & Closed)}) : std::nullopt;
}

QPainterPath ellipsePath(const QRectF& box)
{
    QPainterPath path;
    path.addEllipse(box);
    return path;
}

std::optional<Record> ellipse(PlusReader& reader, std::uint16_t flags, bool fill)
{
    // Only the filled form has a brush field. Reading one for an outline would swallow the first
    // four bytes of its rectangle.
    const BrushRef brush = fill ? readBrushRef(reader, flags) : BrushRef{};
    const QPainterPath path = ellipsePath(reader.rect(flags & Compressed));
    if (fill)
        return accepted(reader, FillShape{brush, path});
    return accepted(reader, StrokeShape{objectId(flags), path});
}

// Pies and open arcs, filled or stroked, differ only in the leading brush and in the pie argument
// handed to arcPath. Both angles come before the rectangle in the data, hence the separate reads.
std::optional<Record> arc(PlusReader& reader, std::uint16_t flags, bool fill, bool pie)
{
    const BrushRef brush = fill ? readBrushRef(reader, flags) : BrushRef{};
    const float start = reader.f32();
    const float sweep = reader.f32();
    const QPainterPath path = arcPath(reader.rect(flags & Compressed), start, sweep, pie);
    if (fill)
        return accepted(reader, FillShape{brush, path});
    return accepted(reader, StrokeShape{objectId(flags), path});
}

std::optional<Record> fillClosedCurve(PlusReader& reader, std::uint16_t flags)
{
    const BrushRef brush = readBrushRef(reader, flags);
    const float tension = reader.f32();
    const std::optional<std::vector<QPointF>> points = readPoints(reader, flags);
    if (!points)
        return std::nullopt;
    QPainterPath path = cardinalSpline(*points, tension, true);
    // The same bit that closes a line run selects the fill rule here, as the curve is closed
    // anyway. The rule matters where the curve crosses itself: odd-even can leave holes that
    // winding fills.
    path.setFillRule((flags & Winding) ? Qt::WindingFill : Qt::OddEvenFill);
    return accepted(reader, FillShape{brush, path});
}

std::optional<Record> drawClosedCurve(PlusReader& reader, std::uint16_t flags)
{
    const float tension = reader.f32();
    const std::optional<std::vector<QPointF>> points = readPoints(reader, flags);
    return points ? accepted(reader, StrokeShape{objectId(flags), cardinalSpline(*points, tension, true)}) : std::nullopt;
}

std::optional<Record> drawCurve(PlusReader& reader, std::uint16_t flags)
{
    const float tension = reader.f32();
    const std::uint32_t offset = reader.u32();
    const std::uint32_t segments = reader.u32();
    const std::optional<std::vector<QPointF>> points = readPoints(reader, flags);
    // A run of n points has n - 1 segments, so with four points either value may be at most 3. An
    // empty list fails too, since no offset is below 0. Testing before the casts keeps huge
    // unsigned values from turning into negative ints.
    if (!points || offset >= points->size() || segments >= points->size())
        return std::nullopt;
    return accepted(reader, StrokeShape{objectId(flags), cardinalSpline(*points, tension, false, int(offset), int(segments))});
}

std::optional<Record> drawBeziers(PlusReader& reader, std::uint16_t flags)
{
    const std::optional<std::vector<QPointF>> points = readPoints(reader, flags);
    // An empty list has no front() to start the path from.
    if (!points || points->empty())
        return std::nullopt;
    QPainterPath path(points->front());
    // The first point starts the path and each further three add a curve: 7 points give two
    // curves, at i = 1 and i = 4. With 8 points the last one is left over and ignored. Adding to
    // i, rather than subtracting from the unsigned size, keeps a single point from wrapping
    // around.
    for (std::size_t i = 1; i + 2 < points->size(); i += 3)
        path.cubicTo((*points)[i], (*points)[i + 1], (*points)[i + 2]);
    return accepted(reader, StrokeShape{objectId(flags), path});
}

// ----- images and text -----

// The upper left, upper right and lower left corners of a rectangle.
QPolygonF corners(const QRectF& rect)
{
    // The order matches the three points an image record can give itself, so both forms of
    // drawImage produce the same kind of destination.
    return QPolygonF({rect.topLeft(), rect.topRight(), rect.bottomLeft()});
}

std::optional<Record> drawImage(PlusReader& reader, std::uint16_t flags, bool points)
{
    reader.u32(); // image attributes
    const std::int32_t unit = reader.i32();
    const QRectF source = reader.rectF();
    QPolygonF destination;
    if (points) {
        // This local hides the function corners within the block; the else branch still calls the
        // function.
        const std::optional<std::vector<QPointF>> corners = readPoints(reader, flags);
        if (!corners || corners->size() != 3)
            return std::nullopt;
        destination = QPolygonF(QList<QPointF>(corners->begin(), corners->end()));
    } else {
        destination = corners(reader.rect(flags & Compressed));
    }
    // An unknown unit falls back to pixels and the image is kept, whereas a page transform with an
    // unknown unit is dropped. The range test comes first so that no value outside the enum is
    // cast.
    const Unit sourceUnit = unit >= 0 && unit <= int(Unit::Millimeter) ? Unit(unit) : Unit::Pixel;
    return accepted(reader, DrawImage{objectId(flags), source, sourceUnit, destination});
}

QString readText(PlusReader& reader, std::uint32_t length)
{
    // The length counts UTF-16 units, two bytes each, and is widened before doubling so that it
    // can't wrap. The string is built with an explicit size and needs no terminator.
    const QByteArrayView bytes = reader.bytes(qint64(length) * 2);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
}

std::optional<Record> drawString(PlusReader& reader, std::uint16_t flags)
{
    const BrushRef brush = readBrushRef(reader, flags);
    const std::uint32_t format = reader.u32();
    const std::uint32_t length = reader.u32();
    const QRectF layout = reader.rectF();
    const QString text = readText(reader, length);
    // A format id outside the slots becomes -1 and the text is still drawn.
    return accepted(reader, DrawString{objectId(flags), brush, format < kObjectSlots ? int(format) : -1, text, layout});
}

enum DriverStringOptions : std::uint32_t { CmapLookup = 1, RealizedAdvance = 4 };

std::optional<Record> drawDriverString(PlusReader& reader, std::uint16_t flags)
{
    const BrushRef brush = readBrushRef(reader, flags);
    const std::uint32_t options = reader.u32();
    const std::uint32_t matrixPresent = reader.u32();
    const std::uint32_t count = reader.u32();
    // Glyph indices name glyphs of the writer's font, which no other font shares.
    if (!reader.ok() || !(options & CmapLookup) || qint64(count) * 10 > reader.remaining())
        return std::nullopt;
    // Each glyph takes 10 bytes, 2 for its character and 8 for its position, but all characters
    // come first and then all positions. Three glyphs are 6 bytes of text followed by 24 of
    // points.
    const QString text = readText(reader, count);
    std::optional<std::vector<QPointF>> positions = reader.points(count, false, false);
    if (!positions)
        return std::nullopt;
    // With this option only the first position is kept, as the start of the whole string. The
    // minimum leaves an empty list empty instead of growing it to one point.
    if (options & RealizedAdvance)
        positions->resize(std::min<std::size_t>(positions->size(), 1));
    std::optional<QTransform> transform;
    // The matrix comes after the positions, so it can't be read along with the field that
    // announces it.
    if (matrixPresent)
        transform = reader.matrix();
    return accepted(reader, DrawDriverString{objectId(flags), brush, text, std::move(*positions), transform});
}

// ----- state -----

std::optional<Record> hint(std::uint16_t flags, SetHint::Kind kind)
{
    // The value sits in the flags, so no data is read and nothing can fail. Flags of 0x000B give 1
    // for anti-aliasing, which uses the lowest bit alone, and 11 for the other kinds.
    return SetHint{kind, kind == SetHint::AntiAlias ? (flags & 1) : (flags & 0xFF), {}};
}

std::optional<Record> renderingOrigin(PlusReader& reader)
{
    // x is read in its own statement because C++ leaves the order of function arguments open; two
    // reads inside QPoint(...) could swap the coordinates. The transform and clip offsets below do
    // the same.
    const int x = reader.i32();
    return accepted(reader, SetHint{SetHint::RenderingOrigin, 0, QPoint(x, reader.i32())});
}

std::optional<Record> stackRecord(PlusReader& reader, StackRecord::Kind kind)
{
    // The plain form carries just an index; a BeginContainer with rectangles has the same kind but
    // also a transform.
    return accepted(reader, StackRecord{kind, reader.u32(), std::nullopt});
}

// A container maps its source rectangle onto its destination.
std::optional<Record> beginContainer(PlusReader& reader)
{
    const QRectF destination = reader.rectF();
    const QRectF source = reader.rectF();
    const std::uint32_t index = reader.u32();
    // The scale divides by the source's size, so a source with no width or height can't be mapped.
    if (!reader.ok() || source.width() == 0 || source.height() == 0)
        return std::nullopt;
    // Qt applies the leftmost factor first: move the source to the origin, scale, then move to the
    // destination. From a source at (10, 10) sized 100 by 50 to a destination at (5, 5) sized 200
    // by 200, the point (60, 35) becomes (50, 25), then (100, 100), then (105, 105).
    const QTransform transform = QTransform::fromTranslate(-source.x(), -source.y())
                                 * QTransform::fromScale(destination.width() / source.width(),
                                                         destination.height() / source.height())
                                 * QTransform::fromTranslate(destination.x(), destination.y());
    return StackRecord{StackRecord::BeginContainer, index, transform};
}

std::optional<Record> combineTransform(PlusReader& reader, std::uint16_t flags, const QTransform& matrix)
{
    return accepted(reader, WorldTransform{(flags & PostMultiply) ? WorldTransform::Append : WorldTransform::Prepend, matrix});
}

std::optional<Record> transformRecord(std::uint16_t type, std::uint16_t flags, PlusReader& reader)
{
    switch (type) {
    case EmfPlusSetWorldTransform: return accepted(reader, WorldTransform{WorldTransform::Set, reader.matrix()});
    // Resetting is setting the identity, so the consumer needs no separate operation for it.
    case EmfPlusResetWorldTransform: return WorldTransform{WorldTransform::Set, QTransform()};
    case EmfPlusMultiplyWorldTransform: return combineTransform(reader, flags, reader.matrix());
    case EmfPlusTranslateWorldTransform: {
        const float dx = reader.f32();
        return combineTransform(reader, flags, QTransform::fromTranslate(dx, reader.f32()));
    }
    case EmfPlusScaleWorldTransform: {
        const float sx = reader.f32();
        return combineTransform(reader, flags, QTransform::fromScale(sx, reader.f32()));
    }
    case EmfPlusRotateWorldTransform: return combineTransform(reader, flags, QTransform().rotate(reader.f32()));
    case EmfPlusSetPageTransform: {
        const int unit = flags & 0xFF;
        const float scale = reader.f32();
        // The unit comes from the flags' low byte and can't be negative, so only its upper end is
        // tested. A scale of zero would collapse the page, and a read that failed is caught by
        // accepted.
        if (unit > int(Unit::Millimeter) || scale <= 0)
            return std::nullopt;
        return accepted(reader, PageTransform{Unit(unit), scale});
    }
    default: return std::nullopt;
    }
}

std::optional<Record> clipRecord(std::uint16_t type, std::uint16_t flags, PlusReader& reader)
{
    // Bits 8 to 11 say how the new clip combines with the old: flags of 0x0103 give combine 1 and
    // object 3.
    const int combine = (flags >> 8) & 0x0F;
    switch (type) {
    case EmfPlusResetClip: return SetClip{SetClip::Reset, 0, {}, -1, {}};
    case EmfPlusSetClipRect: {
        QPainterPath path;
        // A rectangle with negative width or height is turned into the same area with positive
        // sizes.
        path.addRect(reader.rectF().normalized());
        return accepted(reader, SetClip{SetClip::Shape, combine, path, -1, {}});
    }
    case EmfPlusSetClipPath: return SetClip{SetClip::PathObject, combine, {}, objectId(flags), {}};
    case EmfPlusSetClipRegion: return SetClip{SetClip::RegionObject, combine, {}, objectId(flags), {}};
    case EmfPlusOffsetClip: {
        const float dx = reader.f32();
        return accepted(reader, SetClip{SetClip::Offset, 0, {}, -1, QPointF(dx, reader.f32())});
    }
    default: return std::nullopt;
    }
}

std::optional<Record> stateRecord(std::uint16_t type, std::uint16_t flags, PlusReader& reader)
{
    switch (type) {
    case EmfPlusGetDC: return GetDc{};
    case EmfPlusSetAntiAliasMode: return hint(flags, SetHint::AntiAlias);
    case EmfPlusSetTextRenderingHint: return hint(flags, SetHint::TextRendering);
    case EmfPlusSetInterpolationMode: return hint(flags, SetHint::Interpolation);
    case EmfPlusSetPixelOffsetMode: return hint(flags, SetHint::PixelOffset);
    case EmfPlusSetCompositingMode: return hint(flags, SetHint::Compositing);
    case EmfPlusSetRenderingOrigin: return renderingOrigin(reader);
    case EmfPlusSave: return stackRecord(reader, StackRecord::Save);
    case EmfPlusRestore: return stackRecord(reader, StackRecord::Restore);
    case EmfPlusBeginContainer: return beginContainer(reader);
    case EmfPlusBeginContainerNoParams: return stackRecord(reader, StackRecord::BeginContainer);
    case EmfPlusEndContainer: return stackRecord(reader, StackRecord::EndContainer);
    default: break;
    }
    // nullopt means either another type or a bad record. Falling through after a bad transform is
    // harmless only because clipRecord has no case for transform types; a type handled in both
    // would be parsed again from a reader that has already moved on.
    if (std::optional<Record> record = transformRecord(type, flags, reader))
        return record;
    return clipRecord(type, flags, reader);
}

std::optional<Record> drawingRecord(std::uint16_t type, std::uint16_t flags, PlusReader& reader)
{
    switch (type) {
    case EmfPlusClear: return accepted(reader, Clear{reader.color()});
    case EmfPlusFillRects: return fillRects(reader, flags);
    case EmfPlusDrawRects: return drawRects(reader, flags);
    case EmfPlusFillPolygon: return fillPolygon(reader, flags);
    case EmfPlusDrawLines: return drawLines(reader, flags);
    case EmfPlusFillEllipse: return ellipse(reader, flags, true);
    case EmfPlusDrawEllipse: return ellipse(reader, flags, false);
    case EmfPlusFillPie: return arc(reader, flags, true, true);
    case EmfPlusDrawPie: return arc(reader, flags, false, true);
    case EmfPlusDrawArc: return arc(reader, flags, false, false);
    case EmfPlusFillRegion:
    // Regions and paths share one record: the flags give just a slot, and what the slot holds
    // tells them apart.
    case EmfPlusFillPath: return accepted(reader, FillObject{readBrushRef(reader, flags), objectId(flags)});
    case EmfPlusDrawPath: {
        // The flags' low byte already names the path, so the pen's slot comes from the data,
        // unlike in the other stroke records.
        const std::uint32_t pen = reader.u32();
        return accepted(reader, StrokePathObject{pen < kObjectSlots ? int(pen) : -1, objectId(flags)});
    }
    case EmfPlusFillClosedCurve: return fillClosedCurve(reader, flags);
    case EmfPlusDrawClosedCurve: return drawClosedCurve(reader, flags);
    case EmfPlusDrawCurve: return drawCurve(reader, flags);
    case EmfPlusDrawBeziers: return drawBeziers(reader, flags);
    case EmfPlusDrawImage: return drawImage(reader, flags, false);
    case EmfPlusDrawImagePoints: return drawImage(reader, flags, true);
    case EmfPlusDrawString: return drawString(reader, flags);
    case EmfPlusDrawDriverString: return drawDriverString(reader, flags);
    default: return std::nullopt;
    }
}

} // namespace

std::optional<Record> parseRecord(std::uint16_t type, std::uint16_t flags, PlusReader& reader)
{
    if (std::optional<Record> record = drawingRecord(type, flags, reader))
        return record;
    // Reached for state types and for drawing records that failed; the latter match no case there
    // and end as nullopt.
    return stateRecord(type, flags, reader);
}

// True for the alternatives that put something on the picture, Clear included. A new drawing
// alternative has to be added here, or it counts as state.
bool isDrawing(const Record& record)
{
    return std::holds_alternative<FillShape>(record) || std::holds_alternative<StrokeShape>(record)
           || std::holds_alternative<FillObject>(record) || std::holds_alternative<StrokePathObject>(record)
           || std::holds_alternative<Clear>(record) || std::holds_alternative<DrawImage>(record)
           || std::holds_alternative<DrawString>(record) || std::holds_alternative<DrawDriverString>(record);
}

} // namespace kestrel::picture::emfplus
