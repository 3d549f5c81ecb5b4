#pragma once

#include "base/Error.h"

#include <QListWidget>

namespace kestrel {

// The directory list: the open directory's ancestors from the root down, the open directory
// itself, then its subdirectories. A double-click opens the entry. Its change event fires
// whenever its path changes, by the user or by code, and runs to its end before the setter
// returns.
class DirList : public QListWidget {
    Q_OBJECT
public:
    explicit DirList(QWidget* parent = nullptr);

    // The open directory, without a trailing separator unless it is a root.
    QString Path() const { return path_; }
    // Takes a directory (a trailing separator is accepted; a relative one counts from the open
    // directory) or a drive's text, which opens that drive's current directory. Setting the path
    // it shows is no change. Errors: 68 when the volume cannot be reached, path not found,
    // permission denied; the list is then unchanged.
    Status SetPath(const QString& text);

    // The full path of the highlighted entry (the open directory when none is highlighted).
    QString HighlightedPath() const;
    // Opens the highlighted entry, as a double-click does. A directory that has gone or closed
    // since the list was filled stays shut: the list is filled afresh so that what it shows is
    // true again, and openFailed tells why.
    void OpenHighlighted();
    // The full paths of the entries, in list order.
    QStringList EntryPaths() const;

signals:
    void changed();
    void openFailed(const kestrel::Error& error);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Result<QString> directoryFor(const QString& text) const;
    void fill();
    void addEntry(const QString& path, const QString& label, int depth, bool open);

    QString path_;
};

} // namespace kestrel
