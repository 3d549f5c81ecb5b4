/*
 * Shows a directory as an indented list: its ancestors from the root down with open icons, then
 * its subdirectories with closed ones. Each entry carries its full path as user data, so labels
 * are never parsed back. Changes of directory go through SetPath, which resolves the text, checks
 * the target, records it for its volume, refills the list and then emits changed.
 */
#include "platform/DirList.h"

#include "platform/Environment.h"
#include "platform/PathRules.h"
#include "platform/Volumes.h"

#include <QDir>
#include <QMouseEvent>
#include <QStyle>

namespace kestrel {

namespace {

// "/", "/home", "/home/a" for "/home/a".
QStringList ancestorsAndSelf(const QString& path)
{
    QStringList chain;
    for (QDir dir(path);; ) {
        chain.prepend(dir.absolutePath());
        // A failed cdUp ends the walk too; otherwise the same directory would be prepended
        // forever.
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    return chain;
}

QString labelOf(const QString& path)
{
    const QString name = QDir(path).dirName();
    // The root has an empty name and is shown by its path, "/".
    return name.isEmpty() ? path : name;
}

} // namespace

DirList::DirList(QWidget* parent) : QListWidget(parent)
{
    (void)SetPath(CurDir());
}

QString DirList::directoryFor(const QString& text) const
{
    // Drive text is tried first and leads to the directory last used on that volume, not to its
    // mount point.
    if (const std::optional<Volume> drive = volumeWithDriveText(text))
        return currentDirectoryOn(*drive);
    return absoluteDirectory(text, path_);
}

Status DirList::SetPath(const QString& text)
{
    const QString directory = directoryFor(text);
    if (directory == path_)
        return Status::success();
    // A refusal returns before anything is changed, so the path and list stay as they were.
    if (Status reachable = checkDirectory(directory); !reachable)
        return reachable;
    path_ = directory;
    recordCurrentDirectory(path_);
    fill();
    emit changed();
    return Status::success();
}

QString DirList::HighlightedPath() const
{
    const QListWidgetItem* item = currentItem();
    return item ? item->data(Qt::UserRole).toString() : path_;
}

QStringList DirList::EntryPaths() const
{
    QStringList paths;
    for (int row = 0; row < count(); ++row)
        paths << item(row)->data(Qt::UserRole).toString();
    return paths;
}

void DirList::fill()
{
    clear();
    const QStringList chain = ancestorsAndSelf(path_);
    for (int depth = 0; depth < chain.size(); ++depth)
        addEntry(chain[depth], labelOf(chain[depth]), depth, true);
    // Must run before the subdirectories are added, while the last row is still the current
    // directory.
    setCurrentRow(count() - 1);
    for (const QString& name : directoryEntries(path_, EntryKind::Directories))
        addEntry(joinPath(path_, name, nativePathStyle()), name, int(chain.size()), false);
}

void DirList::addEntry(const QString& path, const QString& label, int depth, bool open)
{
    const QStyle::StandardPixmap icon = open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon;
    // Passing the list as parent appends the entry and hands over its ownership.
    auto* entry = new QListWidgetItem(style()->standardIcon(icon), QString(depth * 2, u' ') + label, this);
    entry->setData(Qt::UserRole, path);
}

void DirList::OpenHighlighted()
{
    // An entry that cannot be opened may be gone, so the list is read afresh.
    if (!SetPath(HighlightedPath()))
        fill();
}

void DirList::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (QListWidgetItem* entry = itemAt(event->position().toPoint())) {
        setCurrentItem(entry);
        OpenHighlighted();
    }
}

} // namespace kestrel
