/*
 * Builds pictures from an image, a metafile or an animation, and draws them through a QPainter. A
 * raster is reduced to the source pixels under the exposed area, while a metafile replays its
 * records, clipped to that area. A top-level draw opens a play with a byte budget; metafile images
 * drawn inside it through drawWithin() spend from that same budget, which bounds the work of
 * nested drawing.
 */
#include "picture/Picture.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kestrel::picture {

namespace {

// Every play of an image sets up its players and the painter whatever its size; that takes
// about as long as playing a kilobyte of records, so a smaller image costs a kilobyte.
constexpr qint64 kSmallestImageCost = 1024;

} // namespace

Picture Picture::fromImage(QImage image, std::optional<QPoint> hotspot)
{
    Picture picture;
    picture.naturalSize_ = image.size();
    picture.image_ = std::move(image);
    picture.hotspot_ = hotspot;
    picture.storedFormat_.kind = QStringLiteral("bitmap");
    return picture;
}

Picture Picture::fromMetafile(std::shared_ptr<const Metafile> metafile, QSize naturalSize)
{
    Picture picture;
    picture.naturalSize_ = naturalSize;
    picture.metafile_ = std::move(metafile);
    picture.storedFormat_.kind = QStringLiteral("metafile");
    return picture;
}

Picture Picture::fromAnimation(std::shared_ptr<const Animation> animation)
{
    // Throws std::out_of_range if there are no steps or the step names a missing frame. The
    // reference stays valid through the move below, which hands over the shared pointer and not
    // the frames.
    const Animation::Frame& first = animation->frames.at(animation->steps.at(0).frame);
    Picture picture = fromImage(first.image, first.hotspot);
    picture.animation_ = std::move(animation);
    picture.storedFormat_.kind = QStringLiteral("animated cursor");
    return picture;
}

// Needs a picture that has an animation, and a frame index, not a step index. The copy shares the
// animation and the memory hold, so showing another frame takes no more of the budget.
Picture Picture::atFrame(std::size_t frame) const
{
    Picture picture = *this;
    const Animation::Frame& shown = animation_->frames.at(frame);
    picture.image_ = shown.image;
    picture.naturalSize_ = shown.image.size();
    picture.hotspot_ = shown.hotspot;
    return picture;
}

qint64 Picture::pixelBytes() const
{
    if (metafile_)
        return metafile_->bitmapBytes();
    if (!animation_)
        return image_.sizeInBytes();
    // Only the frames are summed: `image_` shares its pixels with one of them and would be counted
    // twice.
    qint64 total = 0;
    for (const Animation::Frame& frame : animation_->frames)
        total += frame.image.sizeInBytes();
    return total;
}

namespace {

// The source pixels that land inside `visible`, widened to whole pixels.
QRect sourcePixelsUnder(const QRectF& visible, const QRectF& target, QSize imageSize)
{
    // Source pixels per target unit. A 10-pixel-wide image in a target 40 wide at 0 gives 0.25, so
    // a visible span from 5 to 15 maps to 1.25 and 3.75, widened to columns 1 to 3.
    const double sx = imageSize.width() / target.width();
    const double sy = imageSize.height() / target.height();
    const int left = int(std::floor((visible.left() - target.left()) * sx));
    const int top = int(std::floor((visible.top() - target.top()) * sy));
    const int right = int(std::ceil((visible.right() - target.left()) * sx));
    const int bottom = int(std::ceil((visible.bottom() - target.top()) * sy));
    // QRect's corner constructor includes both corners, hence the - 1; the intersection keeps
    // rounding from reaching outside the image.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & QRect(QPoint(0, 0), imageSize);
}

} // namespace

bool MetafilePlay::takeImage(qint64 bytes)
{
    const qint64 cost = std::max(bytes, kSmallestImageCost);
    // An image that costs exactly what is left is still drawn.
    if (cost > imageBytesLeft_)
        return false;
    imageBytesLeft_ -= cost;
    return true;
}

// Intersects with the painter's existing clip, and save/restore keeps the clip and whatever the
// records change from reaching the caller.
void Picture::playClipped(QPainter& painter, const QRectF& target, const QRectF& visible, MetafilePlay& play) const
{
    painter.save();
    painter.setClipRect(visible, Qt::IntersectClip);
    metafile_->play(painter, target, play);
    painter.restore();
}

void Picture::draw(QPainter& painter, const QRectF& target, const QRectF& exposed, std::stop_token stop) const
{
    if (target.isEmpty())
        return;
    const QRectF visible = exposed & target;
    if (visible.isEmpty())
        return;
    if (metafile_) {
        // With the default of 16 replays, a 1000-byte metafile gets 16,000 bytes: fifteen tiny
        // images at 1024 each fit, and a sixteenth is refused with 640 left.
        MetafilePlay play(std::move(stop), metafile_->fileBytes() * metafile_->limits().nestedMetafileReplays);
        // The full target is passed along with the clip, so the scale does not depend on how much
        // is exposed.
        playClipped(painter, target, visible, play);
        return;
    }
    if (image_.isNull())
        return;
    const QRect source = sourcePixelsUnder(visible, target, image_.size());
    if (source.isEmpty())
        return;
    // Maps the widened source rectangle back at the exact scale, so partial repaints line up:
    // columns 1 to 3 at scale 4 land on 4 to 16, around the visible 5 to 15.
    const double sx = target.width() / image_.width();
    const double sy = target.height() / image_.height();
    const QRectF destination(target.left() + source.left() * sx, target.top() + source.top() * sy,
                             source.width() * sx, source.height() * sy);
    // The destination may reach past `visible` by less than one source pixel; the painter's own
    // clip (a widget's exposed region) trims that, so no clip of ours is needed.
    const bool reduced = sx < 1.0 || sy < 1.0;
    const bool smoothed = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    // Reduction along either axis is enough to turn smoothing on; the caller's setting is put back
    // after drawing.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, reduced);
    painter.drawImage(destination, image_, source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smoothed);
}

// Rasters cost nothing from the budget. A metafile pays its whole file size every time it is
// drawn, and an empty target is tested first so that it takes nothing.
void Picture::drawWithin(QPainter& painter, const QRectF& target, MetafilePlay& play) const
{
    if (!metafile_) {
        draw(painter, target, target, play.stop());
        return;
    }
    if (!target.isEmpty() && play.takeImage(metafile_->fileBytes()))
        playClipped(painter, target, target, play);
}

// A metafile drawn here starts a play with a fresh budget, since this goes through draw().
QImage Picture::rendered(QSize size, QColor background, std::stop_token stop) const
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(background);
    QPainter painter(&canvas);
    const QRectF whole(QPointF(0, 0), QSizeF(size));
    draw(painter, whole, whole, std::move(stop));
    return canvas;
}

} // namespace kestrel::picture
