#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrel::picture::emfplus {

// A path's points with their types: the low bits start a figure (0), draw a line (1) or a
// Bézier (3, three points at a time); 0x80 closes the figure. Nothing when the types do not
// describe a path.
std::optional<QPainterPath> pathFromPoints(const std::vector<QPointF>& points, const std::vector<std::uint8_t>& types);

// A cardinal spline through the points, as Béziers; `segments` of them from point `offset`,
// or all when closed.
QPainterPath cardinalSpline(const std::vector<QPointF>& points, double tension, bool closed, int offset = 0,
                            int segments = -1);

// An arc of the ellipse in `box`, its angles in degrees clockwise from the x axis as seen on
// the ellipse (not the circle it is stretched from). A pie closes through the centre.
QPainterPath arcPath(const QRectF& box, double startAngle, double sweepAngle, bool pie);

QPainterPath polygonPath(const std::vector<QPointF>& points, bool closed, Qt::FillRule rule = Qt::OddEvenFill);

} // namespace kestrel::picture::emfplus
