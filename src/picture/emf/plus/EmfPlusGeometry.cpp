/*
 * Builds Qt painter paths from typed points, splines, arcs and polygons. The functions share no
 * state and can be called in any order. Too few points or a flat box give an empty path, while
 * point types that cannot be followed give no path at all. Arc angles pass through
 * ellipseParameter first, because Qt measures them on the circle that the ellipse is stretched
 * from.
 */
#include "picture/emf/plus/EmfPlusGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrel::picture::emfplus {

namespace {

enum PointType { Start = 0, Line = 1, Bezier = 3, TypeMask = 0x07, CloseFigure = 0x80 };

double radians(double degrees) { return degrees * std::numbers::pi / 180; }
double degrees(double radians) { return radians * 180 / std::numbers::pi; }

// The parameter of the ellipse point that lies at `angle` seen from its centre.
double ellipseParameter(double angle, double rx, double ry)
{
    const double a = radians(angle);
    // Whole turns are set aside and added back, because atan2 knows only one turn: 450 degrees
    // comes back as 450 and -90 as -90. The end minus the start therefore keeps the sweep's
    // direction.
    const double turns = std::floor(angle / 360);
    // With rx 2 and ry 1, an angle of 45 becomes about 63.4.
    double parameter = degrees(std::atan2(rx * std::sin(a), ry * std::cos(a)));
    if (parameter < 0)
        parameter += 360;
    return parameter + 360 * turns;
}

} // namespace

std::optional<QPainterPath> pathFromPoints(const std::vector<QPointF>& points, const std::vector<std::uint8_t>& types)
{
    QPainterPath path;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const int type = types[i] & TypeMask;
        // The first point starts a figure whatever its type says.
        if (type == Start || path.elementCount() == 0) {
            path.moveTo(points[i]);
        } else if (type == Line) {
            path.lineTo(points[i]);
        } else if (type == Bezier && i + 2 < points.size()) {
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
            i += 2;
        } else {
            return std::nullopt;
        }
        // After a curve, i stands on its third point, so that point's flag decides the closing.
        if (types[i] & CloseFigure)
            path.closeSubpath();
    }
    return path;
}

QPainterPath cardinalSpline(const std::vector<QPointF>& points, double tension, bool closed, int offset, int segments)
{
    QPainterPath path;
    const int count = int(points.size());
    if (count < 2)
        return path;
    // Neighbours past the ends wrap round when closed, so -1 of 4 points is point 3; otherwise the
    // end point is repeated.
    auto at = [&](int i) {
        if (closed)
            return points[std::size_t(((i % count) + count) % count)];
        return points[std::size_t(std::clamp(i, 0, count - 1))];
    };
    // An open spline of 5 points from offset 1 has 3 segments left; a closed one has a segment for
    // each point.
    const int available = closed ? count : count - 1 - offset;
    const int drawn = segments < 0 ? available : std::min(segments, available);
    const double factor = tension / 3;
    path.moveTo(at(offset));
    for (int i = offset; i < offset + drawn; ++i) {
        const QPointF control1 = at(i) + (at(i + 1) - at(i - 1)) * factor;
        const QPointF control2 = at(i + 1) - (at(i + 2) - at(i)) * factor;
        path.cubicTo(control1, control2, at(i + 1));
    }
    if (closed)
        path.closeSubpath();
    return path;
}

QPainterPath arcPath(const QRectF& box, double startAngle, double sweepAngle, bool pie)
{
    QPainterPath path;
    const double rx = box.width() / 2;
    const double ry = box.height() / 2;
    if (rx == 0 || ry == 0)
        return path;
    const double sweep = std::clamp(sweepAngle, -360.0, 360.0);
    const double start = ellipseParameter(startAngle, std::abs(rx), std::abs(ry));
    double end = ellipseParameter(startAngle + sweep, std::abs(rx), std::abs(ry));
    if (std::abs(sweep) >= 360)
        end = start + sweep;
    // The path's angles run counter-clockwise, the records' clockwise.
    QPainterPath probe;
    // The probe finds the arc's first point without adding anything to the path, so a pie can draw
    // its edge from the centre to it.
    probe.arcMoveTo(box, -start);
    if (pie) {
        path.moveTo(box.center());
        path.lineTo(probe.currentPosition());
    } else {
        path.moveTo(probe.currentPosition());
    }
    path.arcTo(box, -start, -(end - start));
    if (pie)
        path.closeSubpath();
    return path;
}

QPainterPath polygonPath(const std::vector<QPointF>& points, bool closed, Qt::FillRule rule)
{
    QPainterPath path;
    path.setFillRule(rule);
    if (points.empty())
        return path;
    path.moveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    if (closed)
        path.closeSubpath();
    return path;
}

} // namespace kestrel::picture::emfplus
