#include "platform/design/ToolkitWarmUp.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>

namespace kestrel {

// The font database is thread-safe in Qt.
ToolkitWarmUp::ToolkitWarmUp()
{
    threads_.start([font = QGuiApplication::font()] {
        QFontDatabase::families();
        QFontMetricsF(font).height();
    });
}

} // namespace kestrel
