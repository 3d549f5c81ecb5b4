/*
 * Lists the files of one directory that match a pattern, and lets typed text change the directory,
 * the pattern or the selected entry. SetFileName sorts out which of these the text means and hands
 * on to SetPath, SetPattern or SelectOnly. Path and pattern setters do nothing when the value is
 * unchanged; otherwise they refill the list before emitting their signal. Mouse and key handlers
 * emit userClicked, which selection by code does not.
 */
#include "platform/FileList.h"

#include "platform/Environment.h"
#include "platform/PathRules.h"
#include "platform/Volumes.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>

#include <utility>

namespace kestrel {

namespace {

QString directoryPartOf(const QString& text, PathStyle style)
{
    const qsizetype last = text.lastIndexOf(separatorOf(style));
    // For "/a.txt" the part left of the separator would be empty, so the root itself is returned;
    // "sub/a.txt" gives "sub".
    return last == 0 ? QString(separatorOf(style)) : text.left(last);
}

} // namespace

FileList::FileList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    (void)SetPath(CurDir());
}

Status FileList::SetPath(const QString& directory)
{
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
    // An empty pattern becomes "*.*" before the comparison, so clearing an already default pattern
    // emits nothing.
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
    const PathStyle style = nativePathStyle();
    if (!hasDirectoryPart(text, style))
        return applyName(text);
    // The whole text is tried as a directory first, so "sub/music" opens music if it is one
    // instead of seeking a file of that name.
    if (const QString whole = absoluteDirectory(text, path_); QFileInfo(whole).isDir())
        return SetPath(whole);
    // The move happens before the name is looked up, and it stands even if the name is then not
    // found.
    if (Status moved = SetPath(directoryPartOf(text, style)); !moved)
        return moved;
    const QString name = fileNameOf(text, style);
    return name.isEmpty() ? Status::success() : applyName(name);
}

Status FileList::applyName(const QString& name)
{
    if (name.isEmpty())
        return Error::fromNumber(ErrBadFileName);
    // A name with wildcards is a filter, not a file: "*.wmf" refills the list and selects nothing.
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

int FileList::rowOfName(const QString& name) const
{
    const QStringList names = Entries();
    const qsizetype exact = names.indexOf(name);
    // An exact match wins over one that differs in case. With README and Readme listed, typing
    // "Readme" picks row 1, though row 0 also matches when case is ignored.
    if (exact >= 0)
        return int(exact);
    for (int row = 0; row < names.size(); ++row) {
        if (names[row].compare(name, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

QStringList FileList::Entries() const
{
    QStringList names;
    for (int row = 0; row < count(); ++row)
        names << item(row)->text();
    return names;
}

QStringList FileList::SelectedEntries() const
{
    QStringList names;
    for (int row = 0; row < count(); ++row) {
        if (item(row)->isSelected())
            names << item(row)->text();
    }
    return names;
}

void FileList::SelectOnly(int row)
{
    // Extended selection can hold several rows, so the old ones have to be cleared explicitly.
    setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

void FileList::fill()
{
    clear();
    for (const QString& name : directoryEntries(path_, EntryKind::Files)) {
        if (matchesPattern(name, pattern_))
            addItem(name);
    }
}

// A press on a selected entry selects only on release (it may start a drag), so the click is
// reported once the release has done its part.
void FileList::mousePressEvent(QMouseEvent* event)
{
    pressedOnEntry_ = itemAt(event->position().toPoint()) != nullptr;
    QListWidget::mousePressEvent(event);
}

void FileList::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    // The flag is cleared before the signal goes out, so one press reports at most one click, and
    // a press on empty space reports none.
    if (std::exchange(pressedOnEntry_, false))
        emit userClicked();
}

void FileList::keyPressEvent(QKeyEvent* event)
{
    const QStringList before = SelectedEntries();
    const int currentBefore = currentRow();
    QListWidget::keyPressEvent(event);
    // Keys that change neither the selection nor the current row, such as Down on a lone selected
    // entry, are not reported as clicks.
    if (SelectedEntries() != before || currentRow() != currentBefore)
        emit userClicked();
}

} // namespace kestrel
