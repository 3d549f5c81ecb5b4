/*
 * Lists the open directory's ancestors, the directory itself and its subdirectories, indented by
 * depth. Each entry keeps its full path and its depth as item data, so opening one never depends
 * on its label. SetPath is the one way to move: it resolves the text, checks the directory, and
 * only then stores the path, fills the list and signals. Double-clicks reach it through
 * OpenHighlighted, which refills the list when the move fails.
 */
#include "platform/widgets/DirList.h"

#include "base/NativeName.h"
#include "platform/design/Environment.h"
#include "platform/system/Directories.h"
#include "platform/system/PathRules.h"
#include "platform/system/Volumes.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>

namespace kestrel {

namespace {

constexpr int kDepthRole = Qt::UserRole + 1;

// "/", "/home", "/home/a" for "/home/a".
QStringList ancestorsAndSelf(const QString& path)
{
    const PathStyle style = nativePathStyle();
    QStringList chain{path};
    // A root ends the walk because its parent comes back as the root itself: for "/home/a" this
    // prepends "/home", then "/", and stops when "/" gives "/" again.
    for (QString up = parentDirectory(path, style); up != chain.front(); up = parentDirectory(up, style))
        chain.prepend(up);
    return chain;
}

QString labelOf(const QString& path)
{
    const PathStyle style = nativePathStyle();
    return readableName(isRoot(path, style) ? path : fileNameOf(path, style));
}

// Indents each entry by its depth in the tree while its text stays the bare name, so that typing
// a letter finds the directory that starts with it.
class TreeIndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(indentOf(option, index), 0);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->rect.setLeft(option->rect.left() + indentOf(*option, index));
    }

private:
    static int indentOf(const QStyleOptionViewItem& option, const QModelIndex& index)
    {
        // Two spaces for each level: at depth 3, with a space 4 pixels wide, 3 * 2 * 4 = 24
        // pixels.
        return index.data(kDepthRole).toInt() * 2 * option.fontMetrics.horizontalAdvance(u' ');
    }
};

} // namespace

DirList::DirList(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new TreeIndentDelegate(this));
    // A new list shows the process's current directory. Should that be gone, the list starts empty
    // and without a path; whoever places it sets its path next and hears of any failure then.
    (void)SetPath(CurDir());
}

Result<QString> DirList::directoryFor(const QString& text) const
{
    // Tested first, since the text of a drive would otherwise be resolved as a path.
    if (isDriveText(text))
        return openableDirectoryOfDrive(text);
    return absoluteDirectory(text, path_);
}

Status DirList::SetPath(const QString& text)
{
    const VolumeSnapshot sameVolumes;
    const Result<QString> directory = directoryFor(text);
    if (!directory)
        return directory.error();
    // The comparison comes before the check, so setting the shown path succeeds even if that
    // directory has gone meanwhile.
    if (directory.value() == path_)
        return Status::success();
    if (Status reachable = checkDirectory(directory.value()); !reachable)
        return reachable;
    path_ = directory.value();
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
    // Done before the subdirectories go in, while the last row is still the open directory:
    // "/home/a" fills rows 0 to 2, row 2 becomes current, and its subdirectories follow at depth
    // 3.
    setCurrentRow(count() - 1);
    for (const QString& name : directoryEntries(path_, EntryKind::Directories))
        addEntry(joinPath(path_, name, nativePathStyle()), readableName(name), int(chain.size()), false);
}

void DirList::addEntry(const QString& path, const QString& label, int depth, bool open)
{
    const QStyle::StandardPixmap icon = open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon;
    auto* entry = new QListWidgetItem(style()->standardIcon(icon), label, this);
    entry->setData(Qt::UserRole, path);
    entry->setData(kDepthRole, depth);
}

void DirList::OpenHighlighted()
{
    if (const Status opened = SetPath(HighlightedPath()); !opened) {
        // The failed move left path_ as it was, so the highlight returns to the directory still
        // open.
        fill();
        emit openFailed(opened.error());
    }
}

void DirList::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (QListWidgetItem* entry = itemAt(event->position().toPoint())) {
        setCurrentItem(entry);
        // This can refill the list and delete its items, so entry must not be used afterwards.
        OpenHighlighted();
    }
}

} // namespace kestrel
