#include "platform/design/ToolkitWarmUp.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>

namespace kestrel {

// Both are thread-safe in Qt; plugin objects are handed to the main thread as they load.
ToolkitWarmUp::ToolkitWarmUp()
{
    threads_.start([] { QImageReader::supportedImageFormats(); });
    threads_.start([font = QGuiApplication::font()] {
        QFontDatabase::families();
        QFontMetricsF(font).height();
    });
}

} // namespace kestrel
