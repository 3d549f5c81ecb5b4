// Brushes: solid, hatched, textured and the two gradients, turned into Qt brushes once.
#include "picture/emf/plus/EmfPlusObjects.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace kestrel::picture::emfplus {

namespace {

enum BrushType { SolidColor = 0, HatchFill = 1, TextureFill = 2, PathGradient = 3, LinearGradient = 4 };
enum BrushDataFlags : std::uint32_t { BoundaryIsPath = 0x01, HasTransform = 0x02, PresetColors = 0x04,
                                      BlendFactorsH = 0x08, BlendFactorsV = 0x10, FocusScales = 0x40 };
enum WrapMode { TileFlipX = 1, TileFlipXY = 3, Clamp = 4 };

// A gradient's colours along it: positions from 0 to 1 and their colours.
using Stops = QGradientStops;

// The hatch styles Qt draws as such; the rest, mostly percentages and textures of dots, come
// closest to one of its dense patterns.
Qt::BrushStyle hatchStyle(std::uint32_t hatch)
{
    constexpr Qt::BrushStyle lines[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                        Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    if (hatch < 6)
        return lines[hatch];
    constexpr Qt::BrushStyle percents[] = {Qt::Dense7Pattern, Qt::Dense6Pattern, Qt::Dense6Pattern, Qt::Dense5Pattern,
                                           Qt::Dense5Pattern, Qt::Dense4Pattern, Qt::Dense4Pattern, Qt::Dense3Pattern,
                                           Qt::Dense3Pattern, Qt::Dense2Pattern, Qt::Dense2Pattern, Qt::Dense1Pattern};
    if (hatch < 18)
        return percents[hatch - 6];
    return Qt::Dense4Pattern;
}

// The colours run along x: only a flip across x mirrors them.
QGradient::Spread spread(int wrap)
{
    switch (wrap) {
    case TileFlipX:
    case TileFlipXY: return QGradient::ReflectSpread;
    case Clamp: return QGradient::PadSpread;
    default: return QGradient::RepeatSpread;
    }
}

QColor mix(const QColor& from, const QColor& to, double share)
{
    share = std::clamp(share, 0.0, 1.0);
    auto channel = [&](double a, double b) { return a + (b - a) * share; };
    return QColor::fromRgbF(float(channel(from.redF(), to.redF())), float(channel(from.greenF(), to.greenF())),
                            float(channel(from.blueF(), to.blueF())), float(channel(from.alphaF(), to.alphaF())));
}

// Blend positions from 0 to 1, as many as the data can hold with a four-byte value each.
std::optional<std::vector<double>> blendPositions(PlusReader& reader)
{
    const std::uint32_t count = reader.u32();
    if (!reader.ok() || count == 0 || qint64(count) * 8 > reader.remaining())
        return std::nullopt;
    std::vector<double> positions(count);
    for (double& position : positions)
        position = std::clamp<double>(reader.f32(), 0, 1);
    return positions;
}

std::optional<Stops> presetColors(PlusReader& reader)
{
    const std::optional<std::vector<double>> positions = blendPositions(reader);
    if (!positions)
        return std::nullopt;
    Stops stops;
    for (double position : *positions)
        stops.append({position, reader.color()});
    return stops;
}

// Factors say how far from the first colour to the second each position is.
std::optional<Stops> blendFactors(PlusReader& reader, const QColor& from, const QColor& to)
{
    const std::optional<std::vector<double>> positions = blendPositions(reader);
    if (!positions)
        return std::nullopt;
    Stops stops;
    for (double position : *positions)
        stops.append({position, mix(from, to, reader.f32())});
    return stops;
}

// Qt wants the stops in order, each position once.
Stops ordered(Stops stops)
{
    std::stable_sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Stops unique;
    for (const auto& stop : stops) {
        if (!unique.isEmpty() && unique.back().first == stop.first)
            unique.back() = stop;
        else
            unique.append(stop);
    }
    return unique;
}

// The blend that follows a gradient's fixed part, or its two colours end to end.
std::optional<Stops> gradientStops(PlusReader& reader, std::uint32_t flags, const QColor& from, const QColor& to)
{
    std::optional<Stops> stops = Stops{{0.0, from}, {1.0, to}};
    if (flags & PresetColors)
        stops = presetColors(reader);
    else if (flags & (BlendFactorsH | BlendFactorsV))
        stops = blendFactors(reader, from, to);
    if (!stops || !reader.ok())
        return std::nullopt;
    return ordered(std::move(*stops));
}

std::optional<BrushObject> linearGradient(PlusReader& reader)
{
    const std::uint32_t flags = reader.u32();
    const int wrap = reader.i32();
    const QRectF rect = reader.rectF();
    const QColor start = reader.color();
    const QColor end = reader.color();
    reader.skip(8); // reserved
    const QTransform transform = (flags & HasTransform) ? reader.matrix() : QTransform();
    const std::optional<Stops> stops = gradientStops(reader, flags, start, end);
    if (!reader.ok() || !stops || rect.width() == 0)
        return std::nullopt;
    // The colours run across the rectangle's width; the transform turns them.
    QLinearGradient gradient(rect.topLeft(), rect.topRight());
    gradient.setStops(*stops);
    gradient.setSpread(spread(wrap));
    QBrush brush(gradient);
    brush.setTransform(transform);
    return BrushObject{brush, std::nullopt, std::nullopt};
}

std::optional<QPainterPath> gradientBoundary(PlusReader& reader, std::uint32_t flags)
{
    if (flags & BoundaryIsPath) {
        const qint64 size = reader.i32();
        PlusReader path(reader.bytes(size));
        return reader.ok() ? readPath(path) : std::nullopt;
    }
    const std::optional<std::vector<QPointF>> points = reader.points(reader.u32(), false, false);
    if (!points)
        return std::nullopt;
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points->begin(), points->end())));
    path.closeSubpath();
    return path;
}

// Qt has no gradient that follows a path: the colours run out from the centre point in an
// ellipse that reaches the boundary's box, and the fill stays inside the boundary.
std::optional<BrushObject> pathGradient(PlusReader& reader)
{
    const std::uint32_t flags = reader.u32();
    reader.i32(); // wrap mode: outside its boundary a path gradient paints nothing anyway
    const QColor centre = reader.color();
    const QPointF centrePoint = reader.pointF();
    const std::uint32_t surrounding = reader.u32();
    if (!reader.ok() || surrounding == 0 || qint64(surrounding) * 4 > reader.remaining())
        return std::nullopt;
    const QColor edge = reader.color();
    reader.skip(qint64(surrounding - 1) * 4);
    const std::optional<QPainterPath> boundary = gradientBoundary(reader, flags);
    const QTransform transform = (flags & HasTransform) ? reader.matrix() : QTransform();
    std::optional<Stops> stops = gradientStops(reader, flags, edge, centre);
    if (!reader.ok() || !boundary || !stops)
        return std::nullopt;
    for (auto& stop : *stops)
        stop.first = 1 - stop.first; // from the boundary in, where the ellipse runs from the centre out
    const QRectF box = boundary->boundingRect();
    const double rx = std::max({centrePoint.x() - box.left(), box.right() - centrePoint.x(), 1e-3});
    const double ry = std::max({centrePoint.y() - box.top(), box.bottom() - centrePoint.y(), 1e-3});
    QRadialGradient gradient(QPointF(0, 0), 1);
    gradient.setStops(ordered(*stops));
    QBrush brush(gradient);
    brush.setTransform(QTransform::fromScale(rx, ry) * QTransform::fromTranslate(centrePoint.x(), centrePoint.y())
                       * transform);
    return BrushObject{brush, std::nullopt, transform.map(*boundary)};
}

std::optional<BrushObject> textureBrush(PlusReader& reader, ObjectContext& context)
{
    const std::uint32_t flags = reader.u32();
    reader.i32(); // wrap mode: Qt tiles, whatever the flips asked
    const QTransform transform = (flags & HasTransform) ? reader.matrix() : QTransform();
    if (!reader.ok())
        return std::nullopt;
    Result<ImageObject> image = readImage(reader, context);
    if (!image || image->bitmap.isNull())
        return std::nullopt;
    QBrush brush(image->bitmap);
    brush.setTransform(transform);
    return BrushObject{brush, std::nullopt, std::nullopt};
}

} // namespace

std::optional<BrushObject> readBrush(PlusReader& reader, ObjectContext& context)
{
    reader.u32(); // version
    const std::uint32_t type = reader.u32();
    switch (type) {
    case SolidColor: {
        const QColor color = reader.color();
        return reader.ok() ? std::optional(BrushObject{QBrush(color), std::nullopt, std::nullopt}) : std::nullopt;
    }
    case HatchFill: {
        const Qt::BrushStyle style = hatchStyle(reader.u32());
        const QColor fore = reader.color();
        const QColor back = reader.color();
        return reader.ok() ? std::optional(BrushObject{QBrush(fore, style), back, std::nullopt}) : std::nullopt;
    }
    case TextureFill: return textureBrush(reader, context);
    case PathGradient: return pathGradient(reader);
    case LinearGradient: return linearGradient(reader);
    default: return std::nullopt;
    }
}

} // namespace kestrel::picture::emfplus
