#include "picture/PolygonClip.h"

#include <array>

namespace kestrel::picture {

namespace {

// One side of the area: the line x = `at` (`vertical`) or y = `at`, and which side of it keeps.
struct ClipSide {
    bool vertical;
    double at;
    bool keepsGreater;

    double along(const QPointF& point) const { return vertical ? point.x() : point.y(); }
    bool keeps(const QPointF& point) const { return keepsGreater ? along(point) >= at : along(point) <= at; }

    // Where the edge from `a` to `b`, which crosses the line, meets it.
    QPointF crossing(const QPointF& a, const QPointF& b) const
    {
        const QPointF point = a + (b - a) * ((at - along(a)) / (along(b) - along(a)));
        return vertical ? QPointF(at, point.y()) : QPointF(point.x(), at);
    }
};

QPolygonF clipToSide(const QPolygonF& polygon, const ClipSide& side)
{
    QPolygonF kept;
    kept.reserve(polygon.size() + 4);
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF& from = polygon[i == 0 ? polygon.size() - 1 : i - 1];
        const QPointF& to = polygon[i];
        if (side.keeps(from) != side.keeps(to))
            kept << side.crossing(from, to);
        if (side.keeps(to))
            kept << to;
    }
    return kept;
}

} // namespace

QPolygonF clipPolygonToRect(const QPolygonF& polygon, const QRectF& area)
{
    const std::array<ClipSide, 4> sides = {{{true, area.left(), true},
                                            {true, area.right(), false},
                                            {false, area.top(), true},
                                            {false, area.bottom(), false}}};
    QPolygonF clipped = polygon;
    for (const ClipSide& side : sides)
        clipped = clipToSide(clipped, side);
    return clipped;
}

} // namespace kestrel::picture
