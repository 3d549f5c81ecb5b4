#include "platform/widgets/FileList.h"

#include "base/NativeName.h"
#include "platform/design/Environment.h"
#include "platform/system/Directories.h"
#include "platform/system/PathRules.h"
#include "platform/system/Volumes.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <utility>

namespace kestrel {

namespace {

QString directoryPartOf(const QString& text, PathStyle style)
{
    const qsizetype last = text.lastIndexOf(separatorOf(style));
    return last == 0 ? QString(separatorOf(style)) : text.left(last);
}

} // namespace

FileList::FileList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Every entry is one line of text: measuring one instead of each keeps a directory of
    // 50,000 files quick to enter.
    setUniformItemSizes(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionTouched_ = true; });
    // A new list shows the process's current directory. Should that be gone, the list starts empty
    // and without a path; whoever places it sets its path next and hears of any failure then.
    (void)SetPath(CurDir());
}

Status FileList::SetPath(const QString& directory)
{
    const VolumeSnapshot sameVolumes;
    const QString absolute = absoluteDirectory(directory, path_);
    if (absolute == path_)
        return Status::success();
    if (Status reachable = checkDirectory(absolute); !reachable)
        return reachable;
    path_ = absolute;
    fill();
    emit pathChanged();
    return Status::success();
}

void FileList::SetPattern(const QString& pattern)
{
    const QString wanted = pattern.isEmpty() ? QStringLiteral("*.*") : pattern;
    if (wanted == pattern_)
        return;
    pattern_ = wanted;
    fill();
    emit patternChanged();
}

QString FileList::FileName() const
{
    const QListWidgetItem* entry = currentItem();
    return entry ? entry->text() : QString();
}

Status FileList::SetFileName(const QString& text)
{
    const VolumeSnapshot sameVolumes;
    const PathStyle style = nativePathStyle();
    if (!text.isEmpty() && !hasWildcards(text)) {
        if (const QString whole = absoluteDirectory(text, path_); isDirectory(whole))
            return SetPath(whole);
    }
    if (!hasDirectoryPart(text, style))
        return applyName(text);
    if (Status moved = SetPath(directoryPartOf(text, style)); !moved)
        return moved;
    const QString name = fileNameOf(text, style);
    return name.isEmpty() ? Status::success() : applyName(name);
}

Status FileList::applyName(const QString& name)
{
    if (name.isEmpty())
        return Error::fromNumber(ErrBadFileName);
    if (hasWildcards(name)) {
        SetPattern(name);
        return Status::success();
    }
    const int row = rowOfName(name);
    if (row < 0)
        return Error::fromNumber(ErrFileNotFound);
    SelectOnly(row);
    return Status::success();
}

// A name is found by its own text first, then as shown (the only way to type a name that is not
// UTF-8), then without regard to letter case.
int FileList::rowOfName(const QString& name) const
{
    const QStringList names = Entries();
    if (const qsizetype exact = names.indexOf(name); exact >= 0)
        return int(exact);
    for (int row = 0; row < count(); ++row) {
        if (item(row)->text() == name)
            return row;
    }
    for (int row = 0; row < names.size(); ++row) {
        if (names[row].compare(name, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

QString FileList::nameAt(int row) const
{
    const QListWidgetItem* entry = item(row);
    const QVariant ownName = entry->data(kOwnNameRole);
    return ownName.isValid() ? ownName.toString() : entry->text();
}

QStringList FileList::Entries() const
{
    QStringList names;
    for (int row = 0; row < count(); ++row)
        names << nameAt(row);
    return names;
}

QStringList FileList::SelectedEntries() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    QStringList names;
    for (int row : rows)
        names << nameAt(row);
    return names;
}

void FileList::SelectOnly(int row)
{
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

// The entries go in at once: one by one, a directory of 50,000 files would re-lay the list
// 50,000 times. Only a name that does not read as it stands keeps its own text beside it.
void FileList::fill()
{
    clear();
    QStringList names;
    for (const QString& name : directoryEntries(path_, EntryKind::Files)) {
        if (matchesPattern(name, pattern_))
            names << name;
    }
    QStringList shown;
    shown.reserve(names.size());
    for (const QString& name : names)
        shown << readableName(name);
    addItems(shown);
    for (int row = 0; row < names.size(); ++row) {
        if (shown[row] != names[row])
            item(row)->setData(kOwnNameRole, names[row]);
    }
}

// A press on a selected entry selects only on release (it may start a drag), and a press on the
// empty part clears the selection, so the click is reported once the release has done its part.
void FileList::mousePressEvent(QMouseEvent* event)
{
    pressedOnEntry_ = itemAt(event->position().toPoint()) != nullptr;
    selectionTouched_ = false;
    QListWidget::mousePressEvent(event);
}

void FileList::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    const bool touched = std::exchange(selectionTouched_, false);
    if (std::exchange(pressedOnEntry_, false) || touched)
        emit userClicked();
}

void FileList::keyPressEvent(QKeyEvent* event)
{
    selectionTouched_ = false;
    const int currentBefore = currentRow();
    QListWidget::keyPressEvent(event);
    if (std::exchange(selectionTouched_, false) || currentRow() != currentBefore)
        emit userClicked();
}

} // namespace kestrel
