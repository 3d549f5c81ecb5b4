#include "platform/widgets/ScrollingClient.h"

#include "platform/widgets/Keys.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace kestrel {

namespace {

constexpr int kWheelNotch = 120; // angle delta of one notch, in eighths of a degree

} // namespace

QEvent::Type ScrollAheadEvent::type()
{
    static const auto registered = QEvent::Type(QEvent::registerEventType());
    return registered;
}

ScrollingClient::ScrollingClient(QWidget* parent) : QScrollArea(parent), canvas_(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    canvas_->resize(0, 0);
    canvas_->installEventFilter(this);
    viewport()->installEventFilter(this);
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &ScrollingClient::showPanPointer);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &ScrollingClient::showPanPointer);
    // The canvas is opaque (the area fills it), so scrolling blits what is already drawn.
    setWidget(canvas_);
}

QPoint ScrollingClient::ScrollOffset() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void ScrollingClient::ScrollTo(QPoint offset)
{
    horizontalScrollBar()->setValue(offset.x());
    verticalScrollBar()->setValue(offset.y());
}

bool ScrollingClient::eventFilter(QObject* watched, QEvent* event)
{
    pan(event);
    if (watched == canvas_ && event->type() == QEvent::ChildAdded) {
        if (auto* control = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            control->installEventFilter(this);
    } else if (watched == canvas_ && event->type() == QEvent::ChildRemoved) {
        fitCanvasToControls();
    } else if (watched != canvas_ && watched->parent() == canvas_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide: fitCanvasToControls(); break;
        default: break;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

bool ScrollingClient::canScroll() const
{
    return horizontalScrollBar()->maximum() > horizontalScrollBar()->minimum() ||
           verticalScrollBar()->maximum() > verticalScrollBar()->minimum();
}

void ScrollingClient::showPanPointer()
{
    if (dragStart_ && canScroll())
        viewport()->setCursor(Qt::ClosedHandCursor);
    else if (canScroll())
        viewport()->setCursor(Qt::OpenHandCursor);
    else
        viewport()->unsetCursor();
}

// The viewport, the canvas and the controls all pass their mouse events here, a press that no
// control takes once for each of them on its way up: every step is the same whichever sees it.
void ScrollingClient::pan(QEvent* event)
{
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        dragStart_ = mouse->globalPosition();
        dragStartOffset_ = ScrollOffset();
    } else if (type == QEvent::MouseMove && dragStart_ && (mouse->buttons() & Qt::LeftButton)) {
        ScrollTo(dragStartOffset_ - (mouse->globalPosition() - *dragStart_).toPoint());
        return;
    } else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        dragStart_.reset();
    } else {
        return;
    }
    showPanPointer();
}

// The canvas moves by the step, blitting what is drawn; the controls hear of it first.
void ScrollingClient::scrollContentsBy(int dx, int dy)
{
    ScrollAheadEvent ahead(canvas_, canvas_->pos() + QPoint(dx, dy));
    for (QWidget* control : canvas_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        QCoreApplication::sendEvent(control, &ahead);
    QScrollArea::scrollContentsBy(dx, dy);
}

// From the canvas's own corner, which the controls' places are measured from.
void ScrollingClient::fitCanvasToControls()
{
    const QRect extent = canvas_->childrenRect();
    canvas_->resize(std::max(0, extent.right() + 1), std::max(0, extent.bottom() + 1));
}

void ScrollingClient::keyPressEvent(QKeyEvent* event)
{
    const std::optional<KeyCommand> command = keyCommandOf(*event);
    if (command == KeyCommand::ScrollToTopLeft) {
        ScrollTo(QPoint(horizontalScrollBar()->minimum(), verticalScrollBar()->minimum()));
    } else if (command == KeyCommand::ScrollToBottomRight) {
        ScrollTo(QPoint(horizontalScrollBar()->maximum(), verticalScrollBar()->maximum()));
    } else {
        QScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ScrollingClient::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        reportControlWheel(event);
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        // Across, by the same lines a plain notch scrolls down; the slider would read Shift as
        // "a page at a time".
        const QPoint delta = event->angleDelta();
        QWheelEvent across(event->position(), event->globalPosition(), event->pixelDelta().transposed(),
                           QPoint(delta.y(), delta.x()), event->buttons(), Qt::NoModifier, event->phase(),
                           event->inverted(), event->source());
        QScrollArea::wheelEvent(&across);
        event->setAccepted(across.isAccepted());
        return;
    }
    QScrollArea::wheelEvent(event);
}

void ScrollingClient::reportControlWheel(QWheelEvent* event)
{
    event->accept();
    controlWheelRemainder_ += event->angleDelta().y();
    const int notches = controlWheelRemainder_ / kWheelNotch;
    controlWheelRemainder_ -= notches * kWheelNotch;
    if (notches != 0)
        emit ControlWheel(notches, event->position().toPoint());
}

} // namespace kestrel
