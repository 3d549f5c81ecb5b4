#pragma once

#include <QPolygonF>
#include <QRectF>

namespace kestrel::picture {

// The polygon cut to `area`, closed, one side of the rectangle at a time: every point inside the
// area is enclosed as often as before, so either fill rule fills the same pixels there. What is
// cut off is replaced by runs along the area's sides.
QPolygonF clipPolygonToRect(const QPolygonF& polygon, const QRectF& area);

} // namespace kestrel::picture
