#pragma once

#include <QEvent>
#include <QPoint>
#include <QScrollArea>

#include <optional>

namespace kestrel {

// Sent to each control on a scrolling client's canvas just before a scroll step moves the
// canvas, with the place the canvas is moving to: a control that is slow to draw can start on
// what comes into view while what is already drawn is moved.
class ScrollAheadEvent : public QEvent {
public:
    ScrollAheadEvent(const QWidget* canvas, QPoint position) : QEvent(type()), canvas_(canvas), position_(position) {}
    static QEvent::Type type();
    const QWidget* canvas() const { return canvas_; }
    // Where the canvas will stand in its parent.
    QPoint position() const { return position_; }

private:
    const QWidget* canvas_;
    QPoint position_;
};

// A window's inner area whose controls may reach past its edges. The controls stand on a canvas
// that is always as large as their extent, and scroll bars show as needed, each side on its own.
// The wheel scrolls up and down (across with Shift), and so do the arrow keys, Page Up and Page
// Down; Home goes to the top-left corner, End to the bottom-right one. Scrolling moves what is
// already drawn and paints only what comes into view. Dragging with the left button moves the
// controls with the pointer, which shows an open hand while there is anything to scroll and a
// closed one while dragging. Ctrl + wheel is the window's own: it is reported in whole notches.
class ScrollingClient : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollingClient(QWidget* parent = nullptr);

    // The parent for the window's controls.
    QWidget* Canvas() const { return canvas_; }
    // The canvas point at the viewport's top-left corner.
    QPoint ScrollOffset() const;
    // Brought within the scroll range.
    void ScrollTo(QPoint offset);
    // The area the controls have when no scroll bar shows.
    QSize ClientSize() const { return maximumViewportSize(); }

signals:
    // Ctrl + wheel: whole notches, positive away from the user, at a viewport position.
    void ControlWheel(int notches, QPoint position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void fitCanvasToControls();
    void reportControlWheel(QWheelEvent* event);
    bool canScroll() const;
    void showPanPointer();
    void pan(QEvent* event);

    QWidget* canvas_;
    int controlWheelRemainder_ = 0;
    // Where a drag began, on the screen, and the scroll offset then.
    std::optional<QPointF> dragStart_;
    QPoint dragStartOffset_;
};

} // namespace kestrel
