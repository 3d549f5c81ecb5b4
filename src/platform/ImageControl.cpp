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
}

void ImageControl::SetPicture(const picture::Picture& picture)
{
    picture_ = picture;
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

void ImageControl::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRectF whole(rect());
    const QRectF target = stretch_ ? whole : QRectF(QPointF(0, 0), QSizeF(picture_.naturalSize()));
    picture_.draw(painter, target, event->rect());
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
