#include "platform/system/FileDrop.h"

#include "base/NativeName.h"
#include "platform/system/Directories.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace kestrel {

namespace {

// A file manager percent-encodes the bytes of a name; QUrl::toLocalFile would read them as UTF-8
// and lose every byte that is not, naming another file.
QString localPathOf(const QUrl& url)
{
    return nameFromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

} // namespace

QStringList droppedFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = localPathOf(url);
        if (!isDirectory(path))
            files << path;
    }
    return files;
}

FileDropTarget::FileDropTarget(QWidget* window) : QObject(window)
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

namespace {

// Accepts the drag as a copy when it brings something to open; ignoring it shows no-drop. While
// a dialog or message box is up the window takes no drop, as it takes no other input.
bool acceptAsCopy(QDropEvent* event)
{
    if (QApplication::activeModalWidget() || !(event->possibleActions() & Qt::CopyAction)
        || droppedFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

} // namespace

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        acceptAsCopy(static_cast<QDropEvent*>(event));
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (acceptAsCopy(drop)) {
            const QStringList files = droppedFiles(drop->mimeData());
            QTimer::singleShot(0, this, [this, files] { emit filesDropped(files); });
        }
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace kestrel
