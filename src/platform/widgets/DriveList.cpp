/*
 * Keeps a combo box of drive texts in step with the mounted volumes. The chosen drive is held in
 * shown_, apart from the combo's own index, so the entries can be rebuilt with signals blocked and
 * the same drive selected again. Choices by the user and by SetDrive both move the index, and
 * onIndexChanged turns that into changed().
 */
#include "platform/widgets/DriveList.h"

#include "platform/design/Environment.h"
#include "platform/system/Volumes.h"

#include <QDir>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace kestrel {

namespace {

Result<QString> driveTextFor(const QString& textOrPath)
{
    if (volumeWithDriveText(textOrPath))
        return textOrPath;
    // A drive seen earlier but not mounted now: without this test its text would go on to be
    // matched as a path, possibly to another volume.
    if (isDriveText(textOrPath))
        return Error::fromNumber(ErrDeviceUnavailable);
    const Result<Volume> volume = volumeOfPath(QDir::cleanPath(textOrPath));
    if (!volume)
        return volume.error();
    return driveText(volume.value());
}

} // namespace

DriveList::DriveList(QWidget* parent) : QComboBox(parent)
{
    if (const Result<QString> initial = driveTextFor(CurDir()))
        shown_ = initial.value();
    Refresh();
    connect(this, &QComboBox::currentIndexChanged, this, &DriveList::onIndexChanged);
}

void DriveList::Refresh()
{
    const QSignalBlocker quiet(this);
    clear();
    for (const Volume& volume : mountedVolumes())
        addItem(driveText(volume));
    // When the shown drive has gone this selects nothing (-1), while shown_ keeps its text, so a
    // later refresh selects the drive again once it is back.
    setCurrentIndex(indexOfDrive(shown_));
}

void DriveList::showPopup()
{
    const VolumeSnapshot sameVolumes;
    Refresh();
    QComboBox::showPopup();
}

// The keys and the wheel choose among the volumes there are now, with the drive change that
// follows answered from the same reading.
void DriveList::keyPressEvent(QKeyEvent* event)
{
    const VolumeSnapshot sameVolumes;
    Refresh();
    QComboBox::keyPressEvent(event);
}

void DriveList::wheelEvent(QWheelEvent* event)
{
    const VolumeSnapshot sameVolumes;
    Refresh();
    QComboBox::wheelEvent(event);
}

Status DriveList::SetDrive(const QString& textOrPath)
{
    const VolumeSnapshot sameVolumes;
    const Result<QString> text = driveTextFor(textOrPath);
    if (!text)
        return text.error();
    if (indexOfDrive(text.value()) < 0)
        Refresh();
    const int index = indexOfDrive(text.value());
    if (index < 0)
        return Error::fromNumber(ErrDeviceUnavailable);
    setCurrentIndex(index);
    return Status::success();
}

void DriveList::onIndexChanged(int index)
{
    const VolumeSnapshot sameVolumes;
    const QString text = itemText(index);
    // The index can move without a change of drive, so the text decides; -1 means no entry and
    // leaves shown_ alone.
    if (index < 0 || text == shown_)
        return;
    shown_ = text;
    emit changed();
}

int DriveList::indexOfDrive(const QString& text) const
{
    return text.isEmpty() ? -1 : findText(text, Qt::MatchExactly);
}

} // namespace kestrel
