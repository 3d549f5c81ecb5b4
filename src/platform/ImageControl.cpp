#include "platform/ImageControl.h"

#include "platform/Twips.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace kestrel {

ImageControl::ImageControl(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    connect(&rendering_, &MetafileRendering::playingChanged, this, &ImageControl::showRendering);
}

void ImageControl::SetPicture(const picture::Picture& picture)
{
    picture_ = picture;
    rendering_.reset();
    if (!stretch_)
        takeNaturalSize();
    update();
}

void ImageControl::SetStretch(bool stretch)
{
    stretch_ = stretch;
    if (!stretch_)
        takeNaturalSize();
    update();
}

void ImageControl::Move(double left, double top)
{
    left_ = left;
    top_ = top;
    applyGeometry();
}

void ImageControl::SetWidth(double twips)
{
    width_ = twips;
    applyGeometry();
}

void ImageControl::SetHeight(double twips)
{
    height_ = twips;
    applyGeometry();
}

void ImageControl::SetBorderStyle(int style)
{
    borderStyle_ = style;
    update();
}

void ImageControl::takeNaturalSize()
{
    if (picture_.isNull())
        return;
    width_ = pixelsToTwipsX(picture_.naturalSize().width());
    height_ = pixelsToTwipsY(picture_.naturalSize().height());
    applyGeometry();
}

void ImageControl::applyGeometry()
{
    setGeometry(twipsToPixels(left_, top_, width_, height_));
}

// The part of the control that its ancestors leave on the screen; other windows overlapping it
// do not count, so activating one does not change what a metafile is played for.
QRect ImageControl::visibleArea() const
{
    QRect area = rect();
    QPoint offset;
    for (const QWidget* widget = this; !widget->isWindow() && widget->parentWidget();) {
        offset += widget->pos();
        widget = widget->parentWidget();
        area &= widget->rect().translated(-offset);
    }
    return area;
}

void ImageControl::showRendering(bool playing)
{
    if (playing) {
        setCursor(Qt::WaitCursor);
    } else {
        unsetCursor();
        update();
    }
}

void ImageControl::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRectF whole(rect());
    const QRectF target = stretch_ ? whole : QRectF(QPointF(0, 0), QSizeF(picture_.naturalSize()));
    if (picture_.isMetafile()) {
        const MetafileView view{target.size(), visibleArea() & target.toAlignedRect(), devicePixelRatioF()};
        rendering_.paint(painter, picture_, view);
    } else {
        picture_.draw(painter, target, event->rect());
    }
    if (borderStyle_ == 1) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(whole.adjusted(0, 0, -1, -1));
    }
}

void ImageControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    emit DblClick();
}

} // namespace kestrel
