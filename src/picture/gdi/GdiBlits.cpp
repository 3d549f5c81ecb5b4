/*
 * Plays bitmap transfers and region painting onto the player's painter. A transfer's raster
 * operation decides whether it becomes a plain fill or a drawn bitmap; a bitmap that gets smaller
 * on the device is first reduced by the stretching mode, then placed by a transform from source
 * pixels through logical units to the device. prepare() comes before the painter is touched, and
 * changes made for one record are either undone by save and restore or flagged in painterDirty_.
 */
#include "picture/gdi/GdiPlayer.h"

#include "picture/gdi/GdiStretch.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kestrel::picture::gdi {

namespace {

// The raster operations of bitmap records, by the index byte of their code.
std::optional<QPainter::CompositionMode> blitComposition(int rop3)
{
    switch (rop3) {
    case 0xCC: return QPainter::CompositionMode_SourceOver;
    case 0xEE: return QPainter::RasterOp_SourceOrDestination;
    case 0x88: return QPainter::RasterOp_SourceAndDestination;
    case 0x66: return QPainter::RasterOp_SourceXorDestination;
    case 0x44: return QPainter::RasterOp_SourceAndNotDestination;
    case 0x33: return QPainter::RasterOp_NotSource;
    case 0x11: return QPainter::RasterOp_NotSourceAndNotDestination;
    case 0xBB: return QPainter::RasterOp_NotSourceOrDestination;
    case 0x5A: return QPainter::RasterOp_SourceXorDestination;
    case 0x55: return QPainter::RasterOp_NotDestination;
    case 0xAA: return std::nullopt; // the destination as it is
    default: return QPainter::CompositionMode_SourceOver;
    }
}

// Bit n of the code is the result for one combination of pattern (4), source (2) and destination
// (1). Shifting by 2 lines up the results with and without the source bit, and 0x33 keeps the four
// pairs: 0xCC gives 0x33, so the source matters, while 0xF0 gives 0.
bool ropUsesSource(int rop3)
{
    return ((rop3 ^ (rop3 >> 2)) & 0x33) != 0;
}

} // namespace

// An index that names no brush gives the default QBrush, which paints nothing.
QBrush Player::regionBrush(int index) const
{
    const GdiObject* object = objectAt(index);
    const BrushObject* brush = object ? std::get_if<BrushObject>(object) : nullptr;
    return brush ? brushFor(*brush) : QBrush();
}

// Leaves the composition mode changed, so the caller must save and restore the painter around it.
void Player::fillPattern(const QRectF& rect, int rop3)
{
    switch (rop3) {
    case 0x00: painter_.fillRect(rect, Qt::black); return;
    case 0xFF: painter_.fillRect(rect, Qt::white); return;
    case 0x55:
        painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
        // The operation ignores the colour; white only marks the pixels to invert.
        painter_.fillRect(rect, Qt::white);
        return;
    case 0x5A:
        painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter_.fillRect(rect, brush_);
        return;
    case 0xAA: return;
    default: painter_.fillRect(rect, brush_); return;
    }
}

void Player::operator()(const Blit& record)
{
    prepare(); // a raster operation of three operands draws whatever the line mode
    if (!inView())
        return;
    // The index is the third byte: 0x00CC0020 gives 0xCC.
    const int rop3 = int((record.rop >> 16) & 0xFF);
    const QRectF destination(record.destination);
    if (!record.image || !ropUsesSource(rop3)) {
        painter_.save();
        fillPattern(destination.normalized(), rop3);
        painter_.restore();
        return;
    }
    const std::optional<QPainter::CompositionMode> mode = blitComposition(rop3);
    if (!mode)
        return;
    const QImage* bitmap = record.image.get();
    QRectF source(record.source);
    QImage shrunk;
    // A parallelogram is not reduced, as smallerOnDevice measures the destination rectangle alone.
    const std::optional<QSize> size = record.parallelogram.isEmpty() ? smallerOnDevice(record) : std::nullopt;
    if (size) {
        shrunk = shrunkForStretchMode(record.image->copy(record.source), *size, state_.stretchMode);
        bitmap = &shrunk;
        // The copy holds just the source part, so its coordinates start at 0 again and the
        // transform must be built from them.
        source = QRectF(shrunk.rect());
    }
    painter_.save();
    painter_.setWorldTransform(sourceToLogical(record, source) * logicalToDevice_);
    painter_.setCompositionMode(*mode);
    painter_.drawImage(source.topLeft(), *bitmap, source);
    painter_.restore();
}

// The source rectangle onto the destination rectangle, or onto the three corners of a
// parallelogram.
QTransform Player::sourceToLogical(const Blit& record, const QRectF& source) const
{
    if (record.parallelogram.size() == 3) {
        const QPointF origin = record.parallelogram[0];
        const QPointF across = QPointF(record.parallelogram[1]) - origin;
        const QPointF down = QPointF(record.parallelogram[2]) - origin;
        // The source is brought to a unit square, whose corners (0,0), (1,0) and (0,1) land on the
        // three given points.
        const QTransform unit(across.x(), across.y(), down.x(), down.y(), origin.x(), origin.y());
        return QTransform::fromTranslate(-source.left(), -source.top()) *
               QTransform::fromScale(1 / source.width(), 1 / source.height()) * unit;
    }
    const QRectF destination(record.destination);
    // A negative destination size mirrors the bitmap: source left 10, width 20 onto left 100,
    // width -40 gives sx = -2 and offset 120, so 10 goes to 100 and 30 to 60.
    const double sx = destination.width() / source.width();
    const double sy = destination.height() / source.height();
    return QTransform(sx, 0, 0, sy, destination.left() - source.left() * sx, destination.top() - source.top() * sy);
}

// The size a bitmap takes on the device, where that is smaller than its source rectangle in
// either direction; the stretching mode then decides which pixels are kept.
std::optional<QSize> Player::smallerOnDevice(const Blit& record) const
{
    const QRect source = record.source;
    // QImage::copy fills what lies outside the bitmap with zero pixels, which would be shrunk
    // along with the picture.
    if (!record.image->rect().contains(source))
        return std::nullopt;
    const auto onDevice = [](int length, double pixelsPerUnit, int sourceLength) {
        // A direction that grows stays at its source length: 100 units at 0.25 pixels make 25 of
        // 60 source pixels, but 400 units at 0.5 are held to 60. Mirroring is left to
        // sourceToLogical.
        return std::clamp(int(std::lround(std::abs(length) * pixelsPerUnit)), 1, sourceLength);
    };
    const QSize size(onDevice(record.destination.width(), pixelsPerUnitX_, source.width()),
                     onDevice(record.destination.height(), pixelsPerUnitY_, source.height()));
    if (size == source.size())
        return std::nullopt;
    return size;
}

void Player::operator()(const RegionPaint& record)
{
    const GdiObject* object = objectAt(record.region);
    // A region carried by the record itself goes before the one in the object table.
    const RegionObject* region = record.own ? record.own.get() : object ? std::get_if<RegionObject>(object) : nullptr;
    if (!region || !prepare())
        return;
    const QPainterPath path = regionPath(*region);
    switch (record.kind) {
    case RegionPaint::Fill: painter_.fillPath(path, regionBrush(record.brush)); break;
    case RegionPaint::Paint: painter_.fillPath(path, brush_); break;
    case RegionPaint::Frame:
        // A pen of width 0 would be one device pixel wide at any scale, hence at least 1.
        painter_.strokePath(path, QPen(regionBrush(record.brush), std::max(1, record.frame.width())));
        break;
    case RegionPaint::Invert:
        painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter_.fillPath(path, Qt::white);
        // The composition mode stays changed here, without save and restore, so the painter is
        // marked as out of step with the player's state.
        painterDirty_ = true;
        break;
    }
}


} // namespace kestrel::picture::gdi
