/*
 * Collects the path between its begin and end records, then fills, strokes, widens or clips with
 * it, and paints gradient rectangles and triangles. Points gather in path_ in logical units; the
 * end record moves them to closedPath_, which finishPath() empties on use. Drawing calls prepare()
 * first, so that clip, transform, pen and brush are up to date and work outside the view is
 * skipped. Gradient triangles are shaded pixel by pixel into an image, as QPainter has no gradient
 * between three corners.
 */
#include "picture/gdi/GdiPlayer.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kestrel::picture::gdi {

namespace {

// A shaded triangle is drawn through an image of at most this many pixels a side, enlarged
// smoothly where the triangle is larger on the device.
constexpr int kMaxShadingSide = 1024;

QColor vertexColor(const GradientFill::Vertex& vertex)
{
    return QColor::fromRgb(vertex.color);
}

// Each pixel of the image takes the colours of the three corners by its barycentric weights.
QImage shadedTriangle(const QPointF (&corner)[3], const QRgb (&colour)[3], QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const double area = (corner[1].x() - corner[0].x()) * (corner[2].y() - corner[0].y()) -
                        (corner[2].x() - corner[0].x()) * (corner[1].y() - corner[0].y());
    // A triangle with almost no area would divide the weights by about zero, so the image stays
    // transparent.
    if (std::abs(area) < 1e-9)
        return image;
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const QPointF p(x + 0.5, y + 0.5);
            double w[3];
            for (int i = 0; i < 3; ++i) {
                const QPointF& a = corner[(i + 1) % 3];
                const QPointF& b = corner[(i + 2) % 3];
                // The signed area opposite corner i as a share of the whole. Dividing by the
                // signed total makes inside weights positive for either winding. With corners
                // (0,0), (4,0), (0,4) the total is 16, and the first pixel's centre (0.5, 0.5)
                // gets 12/16, 2/16 and 2/16, which add up to 1.
                w[i] = ((b.x() - a.x()) * (p.y() - a.y()) - (p.x() - a.x()) * (b.y() - a.y())) / area;
            }
            if (w[0] < 0 || w[1] < 0 || w[2] < 0)
                continue;
            const auto channel = [&](int (*of)(QRgb)) {
                return std::clamp(int(std::lround(w[0] * of(colour[0]) + w[1] * of(colour[1]) + w[2] * of(colour[2]))), 0, 255);
            };
            // qRgb() sets full alpha, so the value is already valid in the premultiplied format.
            row[x] = qRgb(channel(qRed), channel(qGreen), channel(qBlue));
        }
    }
    return image;
}

} // namespace

void Player::operator()(const PathRecord& record)
{
    switch (record.kind) {
    case PathRecord::Begin:
        path_ = QPainterPath();
        path_->moveTo(state_.position);
        return;
    case PathRecord::End:
        // An end without a begin leaves the last finished path as it was.
        if (path_)
            closedPath_ = *std::exchange(path_, std::nullopt);
        return;
    case PathRecord::CloseFigure:
        if (path_)
            path_->closeSubpath();
        return;
    case PathRecord::Abort:
        path_.reset();
        closedPath_ = {};
        return;
    case PathRecord::Flatten: return; // curves are drawn as exactly as flattening could make them
    case PathRecord::Widen: closedPath_ = widened(closedPath_); return;
    default: finishPath(record); return;
    }
}

// Filling, stroking and clipping use the path up and forget it.
void Player::finishPath(const PathRecord& record)
{
    // The exchange leaves an empty path behind, so a second fill or stroke record finds nothing to
    // draw.
    QPainterPath path = std::exchange(closedPath_, QPainterPath());
    path.setFillRule(state_.fillRule);
    switch (record.kind) {
    case PathRecord::Fill: drawCollected(path, true, false); break;
    case PathRecord::Stroke: drawCollected(path, false, true); break;
    case PathRecord::StrokeAndFill: drawCollected(path, true, true); break;
    // Clips are kept in frame units, so the logical path is mapped before it is combined.
    case PathRecord::SelectClip: combineClip(logicalToFrame_.map(path), record.mode); break;
    default: break;
    }
}

// The outline the selected pen would paint along the path, as a path of its own.
QPainterPath Player::widened(const QPainterPath& path) const
{
    const PenObject& pen = std::get<PenObject>(*state_.pen);
    QPainterPathStroker stroker;
    // The outline is at least one device pixel wide: at 0.5 pixels per unit that is 2 logical
    // units. The inner floor avoids a division by zero.
    stroker.setWidth(std::max(double(pen.width), 1 / std::max(pixelsPerUnitX_, 1e-9)));
    stroker.setCapStyle(pen.cap);
    stroker.setJoinStyle(pen.join);
    stroker.setMiterLimit(state_.miterLimit);
    QPainterPath outline = stroker.createStroke(path);
    outline.setFillRule(Qt::WindingFill);
    return outline;
}

void Player::drawCollected(const QPainterPath& path, bool fill, bool stroke)
{
    if (!prepare())
        return;
    if (fill && stroke) {
        fillAndStroke([&] { painter_.drawPath(path); }, [&] { return path; });
    } else if (fill) {
        // The pen is put aside so that only the interior is painted. This must follow prepare(),
        // which may rebuild pen_, and the pen must be put back, as no dirty flag is raised to
        // rebuild it.
        const QPen pen = std::exchange(pen_, QPen(Qt::NoPen));
        fillAndStroke([&] { painter_.drawPath(path); }, [&] { return path; });
        pen_ = pen;
    } else {
        strokeWith([&] { painter_.drawPath(path); });
    }
}

void Player::operator()(const GradientFill& record)
{
    if (!prepare())
        return;
    painter_.setPen(Qt::NoPen);
    for (const std::vector<int>& piece : record.pieces) {
        if (record.mode == GradientFill::Triangles)
            fillGradientTriangle(record, piece);
        else
            fillGradientRect(record, piece);
    }
}

void Player::fillGradientRect(const GradientFill& record, const std::vector<int>& piece)
{
    const GradientFill::Vertex& from = record.vertices[std::size_t(piece[0])];
    const GradientFill::Vertex& to = record.vertices[std::size_t(piece[1])];
    const QRectF box = QRectF(QPointF(from.point), QPointF(to.point)).normalized();
    const bool horizontal = record.mode == GradientFill::HorizontalRects;
    // The gradient runs from the first vertex to the second even where box had to swap its
    // corners. From (10,20) to (110,70), a horizontal one ends at (110,20).
    QLinearGradient gradient(from.point, horizontal ? QPointF(to.point.x(), from.point.y())
                                                    : QPointF(from.point.x(), to.point.y()));
    gradient.setColorAt(0, vertexColor(from));
    gradient.setColorAt(1, vertexColor(to));
    painter_.fillRect(box, gradient);
}

void Player::fillGradientTriangle(const GradientFill& record, const std::vector<int>& piece)
{
    QPolygonF triangle;
    QRgb colour[3];
    for (int i = 0; i < 3; ++i) {
        const GradientFill::Vertex& vertex = record.vertices[std::size_t(piece[std::size_t(i)])];
        // Mapped to the device first, as the size there decides how many pixels are shaded.
        triangle << logicalToDevice_.map(QPointF(vertex.point));
        colour[i] = vertex.color;
    }
    const QRectF bounds = triangle.boundingRect();
    if (bounds.isEmpty() || !std::isfinite(bounds.width()) || !std::isfinite(bounds.height()))
        return;
    // Never above 1, so small triangles are shaded at device size. Bounds of 4096 by 1024 give
    // 0.25 and an image of 1024 by 256.
    const double scale = std::min(1.0, kMaxShadingSide / std::max(bounds.width(), bounds.height()));
    const QSize size(std::max(1, int(std::ceil(bounds.width() * scale))), std::max(1, int(std::ceil(bounds.height() * scale))));
    QPointF corner[3];
    for (int i = 0; i < 3; ++i)
        corner[i] = (triangle[i] - bounds.topLeft()) * scale;
    painter_.save();
    // The corners are in device pixels already; the logical transform would map them twice.
    painter_.setWorldTransform(QTransform());
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    // The target is sized from the rounded-up image, not from the bounds, so the shading is not
    // squeezed: bounds 10.5 wide use 11 pixels drawn 11 wide.
    painter_.drawImage(QRectF(bounds.topLeft(), QSizeF(size) / scale), shadedTriangle(corner, colour, size));
    painter_.restore();
}

} // namespace kestrel::picture::gdi
