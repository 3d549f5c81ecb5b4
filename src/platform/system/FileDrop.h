#pragma once

#include <QObject>
#include <QStringList>

class QMimeData;
class QWidget;

namespace kestrel {

// Lets a window take files dropped anywhere on it, its children included. A drag that brings no
// file to open (only directories, a web address, text) is refused, so the pointer shows that it
// cannot be dropped; so is any drag while a modal window is up. Drops are always copies: the
// source never deletes what it gave.
class FileDropTarget : public QObject {
    Q_OBJECT
public:
    explicit FileDropTarget(QWidget* window);

signals:
    // Emitted after the drop has finished, so that the dragging program is not kept waiting.
    void filesDropped(const QStringList& paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The files of a drag that can be opened, in the order given: local paths that are not
// directories. Web addresses and other data are passed over.
QStringList droppedFiles(const QMimeData* data);

} // namespace kestrel
