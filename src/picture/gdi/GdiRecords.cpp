/*
 * Helpers on two sides of the record types. Some turn stored style numbers, palette entries and
 * font bytes into Qt values and objects; those taking a reader consume its fields in stored order.
 * The others inspect a finished record by the variant alternative it holds, and an alternative
 * they don't list gets the cautious answer: null bounds, or counted as drawing.
 */
#include "picture/gdi/GdiRecords.h"

namespace kestrel::picture::gdi {

namespace {

template <typename... Kinds>
bool holdsOneOf(const Record& record)
{
    return (std::holds_alternative<Kinds>(record) || ...);
}

} // namespace

// Cap and join occupy separate hex digits of one style word: 0x2200 gives FlatCap here and
// MiterJoin in penJoin. Other values become round.
Qt::PenCapStyle penCap(int style)
{
    switch (style & 0x0F00) {
    case 0x0100: return Qt::SquareCap;
    case 0x0200: return Qt::FlatCap;
    default: return Qt::RoundCap;
    }
}

Qt::PenJoinStyle penJoin(int style)
{
    switch (style & 0xF000) {
    case 0x1000: return Qt::BevelJoin;
    case 0x2000: return Qt::MiterJoin;
    default: return Qt::RoundJoin;
    }
}

Qt::BrushStyle hatchStyle(int hatch)
{
    constexpr Qt::BrushStyle styles[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                         Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    return hatch >= 0 && hatch < 6 ? styles[hatch] : Qt::HorPattern;
}

GdiObject readPalette(FieldReader& fields)
{
    fields.skip(2);
    const int count = fields.u16();
    // Checked before reserving or reading, so a count of 256 needs 1024 bytes left.
    if (!fields.ok() || qint64(count) * 4 > fields.remaining())
        return UnusableObject{};
    PaletteObject palette;
    palette.colors.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const int red = fields.u8();
        const int green = fields.u8();
        const int blue = fields.u8();
        fields.skip(1); // flags
        palette.colors.push_back(qRgb(red, green, blue));
    }
    return palette;
}

void readFontStyle(FieldReader& fields, FontObject& font)
{
    font.italic = fields.u8() != 0;
    font.underline = fields.u8() != 0;
    font.strikeOut = fields.u8() != 0;
    font.charset = fields.u8();
    fields.skip(3); // output and clip precision, quality
    font.pitchAndFamily = fields.u8();
}

QRectF geometryBounds(const Record& record)
{
    if (const auto* poly = std::get_if<Poly>(&record)) {
        // These kinds also cover the current position, which the record does not hold.
        const bool fromPosition = poly->kind == Poly::PolylineTo || poly->kind == Poly::BezierTo;
        return fromPosition ? QRectF() : QRectF(poly->points.boundingRect());
    }
    if (const auto* polygons = std::get_if<PolyPolygon>(&record)) {
        QRect united;
        for (const QPolygon& polygon : polygons->polygons)
            united |= polygon.boundingRect();
        return QRectF(united);
    }
    // Built from the corners because the box holds left, top, right and bottom; normalized()
    // handles swapped ones. ArcTo also draws a line from the current position, so it gets null
    // bounds.
    if (const auto* shape = std::get_if<Shape>(&record); shape && shape->kind != Shape::ArcTo)
        return QRectF(QPointF(shape->box.topLeft()), QPointF(shape->box.bottomRight())).normalized();
    if (const auto* pixel = std::get_if<SetPixel>(&record))
        return QRectF(pixel->point, QSizeF(1, 1));
    if (const auto* blit = std::get_if<Blit>(&record); blit && blit->parallelogram.isEmpty())
        return QRectF(blit->destination).normalized();
    return {};
}

bool isDrawing(const Record& record)
{
    // Listed by exclusion: a new state record must be added here, and path records count as
    // drawing.
    return !holdsOneOf<CreateObject, ObjectIndexRecord, SetValue, TextJustification, SetColor, SetPoint, ScaleExtent, SaveDc,
                       RestoreDc, ClipRect, WorldTransform, ClipRegion, MetaRegion>(record);
}

} // namespace kestrel::picture::gdi
