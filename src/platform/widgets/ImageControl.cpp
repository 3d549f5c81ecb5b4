#include "platform/widgets/ImageControl.h"

#include "platform/design/Twips.h"
#include "platform/rendering/DevicePixels.h"
#include "platform/widgets/ScrollingClient.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kestrel {

ImageControl::ImageControl(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMouseTracking(true);
    connect(&rendering_, &MetafileRendering::playingChanged, this, &ImageControl::showRendering);
}

void ImageControl::SetPicture(const picture::Picture& picture)
{
    picture_ = picture;
    rendering_.reset();
    // Taking the natural size tells of the change itself, with the new geometry.
    const bool resized = !stretch_ && !picture_.isNull();
    if (resized)
        takeNaturalSize();
    update();
    if (!resized)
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

void ImageControl::SetBackdrop(Backdrop backdrop)
{
    backdrop_ = backdrop;
    update();
}

void ImageControl::takeNaturalSize()
{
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

// The part of the control that its ancestors leave on the screen, with `moving`, if one of
// them, at `movingTo` in its parent; other windows overlapping it do not count, so activating
// one does not change what a metafile is played for.
QRect ImageControl::visibleArea(const QWidget* moving, QPoint movingTo) const
{
    QRect area = rect();
    QPoint offset;
    for (const QWidget* widget = this; !widget->isWindow() && widget->parentWidget();) {
        offset += widget == moving ? movingTo : widget->pos();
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
        update(playedAnewArea());
    }
}

// The control's own pixels over what the last metafile play drew anew, a pixel wider each way
// for the rounding of the device origin; all of the control when the picture changed.
QRect ImageControl::playedAnewArea() const
{
    const QRect played = rendering_.playedAnew();
    if (played.isNull())
        return rect();
    const double ratio = devicePixelRatioF();
    const QRectF logical(QPointF(played.topLeft()) / ratio, QSizeF(played.size()) / ratio);
    return logical.toAlignedRect().adjusted(-1, -1, 1, 1);
}

bool ImageControl::event(QEvent* event)
{
    if (event->type() == ScrollAheadEvent::type())
        playAhead(static_cast<const ScrollAheadEvent&>(*event));
    return QWidget::event(event);
}

// A scroll step is about to move the control: a metafile starts playing what comes into view
// while what is already drawn is moved and painted, for the view the paint will ask for.
void ImageControl::playAhead(const ScrollAheadEvent& scroll)
{
    if (!picture_.isMetafile() || !isVisible())
        return;
    const QPoint inWindow = mapTo(window(), QPoint(0, 0)) + scroll.position() - scroll.canvas()->pos();
    const QRect visible = visibleArea(scroll.canvas(), scroll.position());
    rendering_.prepare(picture_, metafileView(devicePixelsOf(widgetToDevice(inWindow, devicePixelRatioF()), visible)));
}

QSize ImageControl::shownSize() const
{
    return stretch_ ? DeviceSize() : picture_.naturalSize();
}

// What a metafile is played for, given the visible part of the control in device pixels.
MetafileView ImageControl::metafileView(const QRect& visiblePixels) const
{
    const QSizeF target(shownSize());
    return MetafileView{target, visiblePixels & QRectF(QPointF(0, 0), target).toAlignedRect()};
}

void ImageControl::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    drawBackdrop(painter, event->rect());
    drawPicture(painter, event->rect());
    if (borderStyle_ == 1) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(QRectF(rect()).adjusted(0, 0, -1, -1));
    }
}

void ImageControl::drawPicture(QPainter& painter, const QRect& exposed)
{
    painter.save();
    if (picture_.isMetafile()) {
        // Played once for all that is visible, not again for each exposed piece.
        rendering_.paint(painter, picture_, metafileView(paintInDevicePixels(painter, visibleArea())));
    } else {
        picture_.draw(painter, QRectF(QPointF(0, 0), QSizeF(shownSize())), paintInDevicePixels(painter, exposed));
    }
    painter.restore();
}

// The window colour is the parent's own background, which shows through unpainted pixels.
void ImageControl::drawBackdrop(QPainter& painter, const QRect& exposed) const
{
    constexpr int kSquare = 8;
    switch (backdrop_) {
    case Backdrop::Window: return;
    case Backdrop::Black: painter.fillRect(exposed, Qt::black); return;
    case Backdrop::White: painter.fillRect(exposed, Qt::white); return;
    case Backdrop::Checkerboard: break;
    }
    QImage tile(2 * kSquare, 2 * kSquare, QImage::Format_RGB32);
    tile.fill(QColor(0xCC, 0xCC, 0xCC));
    QPainter tilePainter(&tile);
    tilePainter.fillRect(0, 0, kSquare, kSquare, QColor(0x99, 0x99, 0x99));
    tilePainter.fillRect(kSquare, kSquare, kSquare, kSquare, QColor(0x99, 0x99, 0x99));
    tilePainter.end();
    painter.fillRect(exposed, QBrush(tile));
}

QPoint ImageControl::PicturePixelAt(QPointF position) const
{
    const QSize natural = picture_.naturalSize();
    const QSize shown = shownSize();
    if (shown.isEmpty())
        return {};
    const QPointF device = position * devicePixelRatioF();
    const int x = int(std::floor(device.x() * natural.width() / shown.width()));
    const int y = int(std::floor(device.y() * natural.height() / shown.height()));
    return QPoint(std::clamp(x, 0, natural.width() - 1), std::clamp(y, 0, natural.height() - 1));
}

void ImageControl::mouseMoveEvent(QMouseEvent* event)
{
    if (!picture_.isNull())
        emit PointerOver(PicturePixelAt(event->position()));
    QWidget::mouseMoveEvent(event);
}

void ImageControl::leaveEvent(QEvent* event)
{
    emit PointerLeft();
    QWidget::leaveEvent(event);
}

void ImageControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    emit DblClick();
}

} // namespace kestrel
