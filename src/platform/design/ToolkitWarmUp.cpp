#include "platform/design/ToolkitWarmUp.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>
#include <QThreadPool>

namespace kestrel {

void warmUpToolkit()
{
    const QFont font = QGuiApplication::font();
    // Both are thread-safe in Qt; plugin objects are handed to the main thread as they load.
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->start([] { QImageReader::supportedImageFormats(); });
    pool->start([font] {
        QFontDatabase::families();
        QFontMetricsF(font).height();
    });
}

} // namespace kestrel
