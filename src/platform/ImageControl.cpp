/*
 * Keeps the control's place and size in twips and derives from them both the widget's geometry and
 * the device pixels the picture fills. Every move or resize ends in applyGeometry(), which rounds
 * for the widget but leaves the stored twips alone, so rounding errors do not build up. Painting
 * works from the same stored values.
 */
#include "platform/ImageControl.h"

#include "platform/DevicePixels.h"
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
    // Needed even after takeNaturalSize(), which emits nothing when stretching is on or the
    // picture is null.
    emit Changed();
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
    // A null picture leaves the last size in place.
    if (picture_.isNull())
        return;
    const double ratio = devicePixelRatioF();
    width_ = pixelsToTwipsX(picture_.naturalSize().width() / ratio);
    height_ = pixelsToTwipsY(picture_.naturalSize().height() / ratio);
    applyGeometry();
}

QSize ImageControl::DeviceSize() const
{
    const double ratio = devicePixelRatioF();
    return QSize(int(std::lround(width_ / twipsPerPixelX() * ratio)), int(std::lround(height_ / twipsPerPixelY() * ratio)));
}

double ImageControl::Scale() const
{
    if (!stretch_ || picture_.naturalSize().isEmpty())
        return 1.0;
    // Judged by width alone: 200 picture pixels at ratio 2 are 100 logical pixels, so a control
    // 150 wide gives 1.5.
    return width_ / pixelsToTwipsX(picture_.naturalSize().width() / devicePixelRatioF());
}

void ImageControl::applyGeometry()
{
    const double ratio = devicePixelRatioF();
    const QSize device = DeviceSize();
    setGeometry(twipsToPixelsX(left_), twipsToPixelsY(top_), logicalPixelsCovering(device.width(), ratio),
                logicalPixelsCovering(device.height(), ratio));
    emit Changed();
}

void ImageControl::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    drawPicture(painter, event->rect());
    if (borderStyle_ == 1) {
        painter.setPen(palette().color(QPalette::WindowText));
        // A one-pixel outline reaches one pixel past its rectangle at the right and bottom, hence
        // the shrinking.
        painter.drawRect(QRectF(rect()).adjusted(0, 0, -1, -1));
    }
}

void ImageControl::drawPicture(QPainter& painter, const QRect& exposed) const
{
    painter.save();
    const QRect exposedPixels = paintInDevicePixels(painter, exposed);
    // With stretching off, SetWidth() and SetHeight() resize only the control, never the drawn
    // picture.
    const QSize shown = stretch_ ? DeviceSize() : picture_.naturalSize();
    picture_.draw(painter, QRectF(QPointF(0, 0), QSizeF(shown)), exposedPixels);
    painter.restore();
}

void ImageControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    emit DblClick();
}

} // namespace kestrel
