#include "picture/gdi/GdiPlayer.h"

#include "picture/PolygonClip.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace kestrel::picture::gdi {

namespace {

// The angle of a radial point as the ellipse's own parameter, in degrees counter-clockwise.
double ellipseAngle(QPointF point, QPointF center, double rx, double ry)
{
    return std::atan2(-(point.y() - center.y()) / ry, (point.x() - center.x()) / rx) * 180 / std::numbers::pi;
}

double sweepTo(double from, double to)
{
    const double sweep = std::fmod(to - from + 720, 360);
    return sweep < 1e-9 ? 360 : sweep;
}

QPainterPath rectPath(const QRectF& box)
{
    QPainterPath path;
    path.addRect(box);
    return path;
}

QPainterPath ellipsePath(const QRectF& box)
{
    QPainterPath path;
    path.addEllipse(box);
    return path;
}

QPainterPath polygonPath(const QPolygonF& points, Qt::FillRule rule)
{
    QPainterPath path;
    path.setFillRule(rule);
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

// Cubic Béziers from `from`, three points each; a count that is no multiple of three loses
// the points of its last, incomplete curve.
void addBeziers(QPainterPath& path, const QPolygon& points, qsizetype first)
{
    for (qsizetype i = first; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
}

QPainterPath openPolyPath(const Poly& record, QPointF position)
{
    QPainterPath path;
    const bool fromPosition = record.kind == Poly::PolylineTo || record.kind == Poly::BezierTo;
    if (!fromPosition && record.points.isEmpty())
        return path;
    path.moveTo(fromPosition ? position : QPointF(record.points.first()));
    if (record.kind == Poly::Bezier || record.kind == Poly::BezierTo) {
        addBeziers(path, record.points, fromPosition ? 0 : 1);
        return path;
    }
    for (qsizetype i = fromPosition ? 0 : 1; i < record.points.size(); ++i)
        path.lineTo(record.points[i]);
    return path;
}

// `shown` cuts each closed polygon to what can show.
template <typename Shown>
QPainterPath polyPolygonPath(const PolyPolygon& record, Qt::FillRule rule, Shown shown)
{
    QPainterPath path;
    path.setFillRule(rule);
    for (const QPolygon& polygon : record.polygons) {
        if (!record.closed && !polygon.isEmpty()) {
            path.moveTo(polygon.first());
            for (const QPoint& point : polygon)
                path.lineTo(point);
            continue;
        }
        path.addPolygon(shown(polygon));
        path.closeSubpath();
    }
    return path;
}

enum PolyDrawType { PtCloseFigure = 0x01, PtLineTo = 0x02, PtBezierTo = 0x04, PtMoveTo = 0x06 };

// The figures of a PolyDraw record from the current position; a Bézier takes its two control
// points from the next entries.
QPainterPath polyDrawPath(const PolyDraw& record, QPointF position)
{
    QPainterPath path;
    path.moveTo(position);
    const qsizetype count = record.points.size();
    for (qsizetype i = 0; i < count; ++i) {
        const int type = record.types[std::size_t(i)] & ~PtCloseFigure;
        if (type == PtMoveTo) {
            path.moveTo(record.points[i]);
        } else if (type == PtBezierTo && i + 2 < count) {
            path.cubicTo(record.points[i], record.points[i + 1], record.points[i + 2]);
            i += 2;
        } else {
            path.lineTo(record.points[i]);
        }
        if (record.types[std::size_t(i)] & PtCloseFigure)
            path.closeSubpath();
    }
    return path;
}

// Carries the figure being drawn on with `figure`, by a line to where it starts when that is not
// where the figure stands.
void continueFigure(QPainterPath& path, const QPainterPath& figure)
{
    if (figure.isEmpty())
        return;
    if (path.elementCount() == 0)
        path.moveTo(figure.elementAt(0));
    else if (path.currentPosition() != QPointF(figure.elementAt(0)))
        path.lineTo(figure.elementAt(0));
    for (int i = 1; i < figure.elementCount(); ++i) {
        const QPainterPath::Element& element = figure.elementAt(i);
        if (element.isMoveTo()) {
            path.moveTo(element);
        } else if (element.isLineTo()) {
            path.lineTo(element);
        } else if (element.isCurveTo() && i + 2 < figure.elementCount()) {
            path.cubicTo(element, figure.elementAt(i + 1), figure.elementAt(i + 2));
            i += 2;
        }
    }
}

QPointF lastPoint(const QPolygon& points, QPointF otherwise)
{
    return points.isEmpty() ? otherwise : QPointF(points.last());
}

} // namespace

void Player::operator()(const LineTo& record)
{
    if (collecting())
        path_->lineTo(record.point);
    else if (prepare())
        strokeWith([&] { painter_.drawLine(state_.position, QPointF(record.point)); });
    state_.position = record.point;
}

void Player::operator()(const Poly& record)
{
    const bool fromPosition = record.kind == Poly::PolylineTo || record.kind == Poly::BezierTo;
    if (collecting()) {
        if (record.kind == Poly::Polygon)
            path_->addPath(polygonPath(QPolygonF(record.points), state_.fillRule));
        else if (fromPosition)
            continueFigure(*path_, openPolyPath(record, state_.position));
        else
            path_->addPath(openPolyPath(record, state_.position));
    } else if (prepare()) {
        if (record.kind == Poly::Polyline)
            strokeWith([&] { painter_.drawPolyline(record.points); });
        else if (record.kind == Poly::Polygon)
            fillPolygon(visiblePart(record.points));
        else
            strokeWith([&] { painter_.drawPath(openPolyPath(record, state_.position)); });
    }
    if (fromPosition)
        state_.position = lastPoint(record.points, state_.position);
}

void Player::operator()(const PolyPolygon& record)
{
    const auto shown = [&](const QPolygon& polygon) {
        return collecting() ? QPolygonF(polygon) : visiblePart(polygon);
    };
    const QPainterPath path = polyPolygonPath(record, state_.fillRule, shown);
    if (collecting())
        path_->addPath(path);
    else if (prepare() && record.closed)
        fillAndStroke([&] { painter_.drawPath(path); }, [&] { return path; });
    else if (prepare())
        strokeWith([&] { painter_.drawPath(path); });
}

void Player::operator()(const PolyDraw& record)
{
    const QPainterPath path = polyDrawPath(record, state_.position);
    if (collecting())
        continueFigure(*path_, path);
    else if (prepare())
        strokeWith([&] { painter_.drawPath(path); });
    state_.position = lastPoint(record.points, state_.position);
}

void Player::operator()(const Shape& record)
{
    if (collecting() || record.kind == Shape::ArcTo) {
        const QPainterPath path = shapePath(record);
        if (collecting())
            record.kind == Shape::ArcTo ? continueFigure(*path_, path) : path_->addPath(path);
        else if (prepare())
            strokeWith([&] { painter_.drawPath(path); });
        if (record.kind == Shape::ArcTo)
            state_.position = path.currentPosition();
        return;
    }
    if (!prepare())
        return;
    const QRectF box = cornersToRect(record.box);
    switch (record.kind) {
    case Shape::Rectangle:
        fillAndStroke([&] { painter_.drawRect(box); }, [&] { return rectPath(box); });
        break;
    case Shape::Ellipse:
        fillAndStroke([&] { painter_.drawEllipse(box); }, [&] { return ellipsePath(box); });
        break;
    case Shape::Arc: {
        const QPainterPath path = arcPath(record, box);
        strokeWith([&] { painter_.drawPath(path); });
        break;
    }
    default: {
        const QPainterPath path = shapePath(record);
        fillAndStroke([&] { painter_.drawPath(path); }, [&] { return path; });
        break;
    }
    }
}

// A line from the current position to where the arc starts, then the arc, counter-clockwise
// for a positive sweep.
void Player::operator()(const AngleArc& record)
{
    const QRectF box(record.center.x() - record.radius, record.center.y() - record.radius, 2 * record.radius,
                     2 * record.radius);
    QPainterPath path;
    path.moveTo(state_.position);
    path.arcTo(box, record.start, record.sweep);
    if (collecting())
        continueFigure(*path_, path);
    else if (prepare())
        strokeWith([&] { painter_.drawPath(path); });
    state_.position = path.currentPosition();
}

void Player::operator()(const SetPixel& record)
{
    if (prepare())
        painter_.fillRect(QRectF(record.point, QSizeF(1, 1)), resolve(record.color));
}

void Player::fillPolygon(const QPolygonF& shown)
{
    fillAndStroke([&] { painter_.drawPolygon(shown, state_.fillRule); }, [&] { return polygonPath(shown, state_.fillRule); });
}

// Qt's antialiased fill costs in proportion to a shape's edges on the device, shown or not,
// so a polygon that reaches far past the picture (coordinates meant for a larger one, or a
// hostile file) is cut to the picture's frame with a margin as wide as the frame, which keeps
// the cut edges and the pen's joins on them out of sight. The cut depends on the frame alone,
// so every part of a view played apart cuts the same.
QPolygonF Player::visiblePart(const QPolygon& points) const
{
    bool invertible = false;
    const QTransform frameToLogical = logicalToFrame_.inverted(&invertible);
    const QPointF origin = frameToDevice_.map(QPointF(0, 0));
    const double pixelsPerFrameUnit = std::min(QLineF(origin, frameToDevice_.map(QPointF(1, 0))).length(),
                                               QLineF(origin, frameToDevice_.map(QPointF(0, 1))).length());
    if (!invertible || pixelsPerFrameUnit <= 0)
        return QPolygonF(points);
    const double reach = pen_.isCosmetic() ? 1 : pen_.widthF() * std::max(pixelsPerUnitX_, pixelsPerUnitY_);
    const QRectF& frame = frame_.frame;
    const double margin = std::max(frame.width(), frame.height()) + (2 * reach + 2) / pixelsPerFrameUnit;
    const QRectF area = frameToLogical.mapRect(frame.adjusted(-margin, -margin, margin, margin));
    if (area.contains(QRectF(points.boundingRect())))
        return QPolygonF(points);
    return clipPolygonToRect(QPolygonF(points), area);
}

QPainterPath Player::shapePath(const Shape& shape) const
{
    const QRectF box = cornersToRect(shape.box);
    QPainterPath path;
    switch (shape.kind) {
    case Shape::Rectangle: return rectPath(box);
    case Shape::Ellipse: return ellipsePath(box);
    case Shape::RoundRect: {
        const QPointF corner = QPointF(shape.start) / 2;
        path.addRoundedRect(box, corner.x(), corner.y(), Qt::AbsoluteSize);
        return path;
    }
    case Shape::ArcTo:
        path.moveTo(state_.position);
        continueFigure(path, arcPath(shape, box));
        return path;
    default: return arcPath(shape, box);
    }
}

void Player::fillAndFramePixelExact(const QPainterPath& outline)
{
    QPen pen = pen_;
    if (!pen.isCosmetic())
        pen.setWidthF(pen.widthF() * pixelsPerUnitX_);
    pen.setCosmetic(false);
    // An odd frame width centred on whole pixel coordinates would have its edges on pixel
    // centres; half a pixel puts them on pixel boundaries.
    const double shift = std::lround(pen.widthF()) % 2 == 1 ? 0.5 : 0;
    const QPainterPath shape = (logicalToDevice_ * QTransform::fromTranslate(shift, shift)).map(outline);
    // Both paths are flattened alike, so that the fill's inner edge is the frame's own.
    const QPainterPath frame = QPainterPathStroker(pen).createStroke(shape).simplified();
    QBrush fill = brush_;
    fill.setTransform(QTransform()); // its cells are device pixels, and the painter draws in them now
    painter_.save();
    painter_.setWorldTransform(QTransform());
    painter_.setPen(Qt::NoPen);
    painter_.fillPath(shape.subtracted(frame), fill);
    painter_.fillPath(frame, pen.brush());
    painter_.restore();
}

QPainterPath Player::arcPath(const Shape& shape, const QRectF& box) const
{
    const QPointF center = box.center();
    const double rx = box.width() / 2;
    const double ry = box.height() / 2;
    if (rx <= 0 || ry <= 0)
        return {};
    const double from = ellipseAngle(shape.start, center, rx, ry);
    const double to = ellipseAngle(shape.end, center, rx, ry);
    // The sweep runs counter-clockwise on the device: against the logical sense when the
    // mapping mirrors the picture.
    // A clockwise arc direction turns that round.
    const bool mirrored = (logicalToDevice_.determinant() < 0) != (state_.arcDirection == Clockwise);
    const double sweep = mirrored ? -sweepTo(to, from) : sweepTo(from, to);
    const QRectF unit(-1, -1, 2, 2);
    QPainterPath path;
    if (shape.kind == Shape::Pie)
        path.moveTo(0, 0);
    else
        path.arcMoveTo(unit, from);
    path.arcTo(unit, from, sweep);
    if (shape.kind == Shape::Pie || shape.kind == Shape::Chord)
        path.closeSubpath();
    return QTransform(rx, 0, 0, ry, center.x(), center.y()).map(path);
}

} // namespace kestrel::picture::gdi
