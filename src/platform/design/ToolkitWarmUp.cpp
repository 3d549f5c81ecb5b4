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
    threads_.start([font = QGuiApplication::font()] {
        QFontDatabase::families();
        QFontMetricsF(font).height();
    });
}

namespace {

void fillSurface(QWidget& window)
{
    QBackingStore* store = window.backingStore();
    if (!store)
        return;
    const QRect whole(QPoint(0, 0), window.size());
    store->resize(whole.size());
    store->beginPaint(whole);
    QPainter painter(store->paintDevice());
    painter.fillRect(whole, window.palette().window());
    painter.end();
    store->endPaint();
}

} // namespace

void prepareFirstShow(QWidget& window)
{
    window.winId();
    if (!window.testAttribute(Qt::WA_SetCursor)) {
        window.setCursor(Qt::WaitCursor);
        window.unsetCursor();
    }
    fillSurface(window);
}

} // namespace kestrel
