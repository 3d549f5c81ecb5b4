/*
 * Moves start-up work off the GUI thread: font loading to a thread pool, and the first fill of a
 * window's backing store to an async task.
 */
#include "platform/design/ToolkitWarmUp.h"

#include <QBackingStore>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

namespace kestrel {

// The font database is thread-safe in Qt.
ToolkitWarmUp::ToolkitWarmUp()
{
    // The font is copied on the calling thread, before the task starts.
    threads_.start([font = QGuiApplication::font()] {
        QFontDatabase::families();
        QFontMetricsF(font).height();
    });
}

FirstShowPreparation::FirstShowPreparation(QWidget& window)
{
    window.winId();
    // A cursor the window already has is left alone, since unsetCursor() would drop it.
    if (!window.testAttribute(Qt::WA_SetCursor)) {
        window.setCursor(Qt::WaitCursor);
        window.unsetCursor();
    }
    store_ = window.backingStore();
    if (!store_)
        return;
    const QRect whole(QPoint(0, 0), window.size());
    store_->resize(whole.size());
    store_->beginPaint(whole);
    filled_ = std::async(std::launch::async, [surface = store_->paintDevice(), whole, colour = window.palette().window()] {
        QPainter(surface).fillRect(whole, colour);
    });
}

FirstShowPreparation::~FirstShowPreparation()
{
    if (!store_)
        return;
    // Painting may end only once the other thread's painter is gone.
    filled_.wait();
    store_->endPaint();
}

} // namespace kestrel
