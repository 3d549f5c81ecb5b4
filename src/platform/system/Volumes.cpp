/*
 * Finds the volume a path lies on and keeps a current directory for each volume. The lookups go
 * through mountedVolumes(), which reads the source, or the host's table when none is set, and
 * notes every mount it meets. That memory lets volumeOfPath tell a vanished volume from a plain
 * directory. The state is shared by the whole process and has no lock of its own, so callers must
 * not use it from several threads at once.
 */
#include "platform/system/Volumes.h"

#include "platform/design/Environment.h"
#include "platform/system/Directories.h"
#include "platform/system/MountTable.h"
#include "platform/system/PathRules.h"

#include <QDir>
#include <QMap>

#include <algorithm>

namespace kestrel {

namespace {

// Whether the mount path covers the path in whole components ("/media/usb" is not a prefix of
// "/media/usb2").
bool covers(const QString& mountPath, const QString& path)
{
    if (!path.startsWith(mountPath))
        return false;
    // The lengths differ in the last test, so the path is longer and the index is in range. A
    // mount path of "/" passes by its own ending.
    return path.size() == mountPath.size() || mountPath.endsWith(u'/') || path.at(mountPath.size()) == u'/';
}

struct VolumeState {
    VolumeSource source;
    // Entries stay after a volume is unmounted; only a new source clears them.
    QMap<QString, Volume> seen; // by mount path
    QMap<QString, QString> currentDirectories;
    int snapshotDepth = 0;
    std::optional<std::vector<Volume>> snapshot;
};

VolumeState& state()
{
    static VolumeState volumeState;
    return volumeState;
}

bool rootFirst(const Volume& a, const Volume& b)
{
    const bool aRoot = a.mountPath == QStringLiteral("/");
    const bool bRoot = b.mountPath == QStringLiteral("/");
    if (aRoot != bRoot)
        return aRoot;
    return a.mountPath < b.mountPath;
}

qsizetype longestCoveringMount(const QList<QString>& mountPaths, const QString& path)
{
    qsizetype longest = -1;
    for (const QString& mountPath : mountPaths) {
        if (covers(mountPath, path))
            longest = std::max(longest, mountPath.size());
    }
    return longest;
}

const Volume* coveringVolume(const std::vector<Volume>& volumes, const QString& path)
{
    const Volume* best = nullptr;
    for (const Volume& volume : volumes) {
        if (covers(volume.mountPath, path) && (!best || volume.mountPath.size() > best->mountPath.size()))
            best = &volume;
    }
    return best;
}

} // namespace

void setVolumeSource(VolumeSource source)
{
    VolumeState& volumes = state();
    volumes.source = std::move(source);
    // What was learned from the old source does not apply to the new one. The depth stays, because
    // VolumeSnapshot objects still alive will count it down.
    volumes.seen.clear();
    volumes.currentDirectories.clear();
    volumes.snapshot.reset();
}

std::vector<Volume> mountedVolumes()
{
    VolumeState& volumes = state();
    if (volumes.snapshot)
        return *volumes.snapshot;
    std::vector<Volume> found = volumes.source ? volumes.source() : hostVolumes();
    std::sort(found.begin(), found.end(), rootFirst);
    for (const Volume& volume : found)
        volumes.seen.insert(volume.mountPath, volume);
    // The first read inside a VolumeSnapshot fills the snapshot, and later reads reuse it.
    if (volumes.snapshotDepth > 0)
        volumes.snapshot = found;
    return found;
}

VolumeSnapshot::VolumeSnapshot() { ++state().snapshotDepth; }

VolumeSnapshot::~VolumeSnapshot()
{
    // Snapshots may nest; only the end of the outermost drops the list.
    if (--state().snapshotDepth == 0)
        state().snapshot.reset();
}

QString driveText(const Volume& volume)
{
    return QStringLiteral("%1 [%2]").arg(volume.mountPath, volume.name);
}

std::optional<Volume> volumeWithDriveText(const QString& text)
{
    for (const Volume& volume : mountedVolumes()) {
        if (driveText(volume) == text)
            return volume;
    }
    return std::nullopt;
}

bool isDriveText(const QString& text)
{
    if (volumeWithDriveText(text))
        return true;
    // A drive unmounted since it was shown is still recognised as a drive text.
    const QList<Volume> seen = state().seen.values();
    return std::any_of(seen.begin(), seen.end(), [&](const Volume& volume) { return driveText(volume) == text; });
}

Result<Volume> volumeOfPath(const QString& path)
{
    const std::vector<Volume> volumes = mountedVolumes();
    const Volume* volume = coveringVolume(volumes, path);
    const qsizetype seen = longestCoveringMount(state().seen.keys(), path);
    // Say "/media/usb" was seen and is now unmounted: "/media/usb/a" is covered only by "/", of
    // length 1, while the longest seen mount has 10. The path is then reported unavailable instead
    // of being looked up on the root volume.
    if (!volume || !volume->ready || seen > volume->mountPath.size())
        return Error::fromNumber(ErrDeviceUnavailable);
    return *volume;
}

QString currentDirectoryOn(const Volume& volume)
{
    const auto recorded = state().currentDirectories.constFind(volume.mountPath);
    if (recorded != state().currentDirectories.constEnd())
        return *recorded;
    const QString processDirectory = QDir::cleanPath(CurDir());
    const Result<Volume> processVolume = volumeOfPath(processDirectory);
    // With nothing recorded, the process's own directory counts if it lies on this volume;
    // otherwise the mount path does.
    if (processVolume && processVolume.value() == volume)
        return processDirectory;
    return volume.mountPath;
}

void recordCurrentDirectory(const QString& directory)
{
    // A directory whose volume cannot be reached is not recorded, and the earlier record stays.
    if (const Result<Volume> volume = volumeOfPath(directory))
        state().currentDirectories.insert(volume->mountPath, directory);
}

Result<QString> openableDirectoryOfDrive(const QString& text)
{
    const std::optional<Volume> volume = volumeWithDriveText(text);
    if (!volume || !volume->ready)
        return Error::fromNumber(ErrDeviceUnavailable);
    // Climbs from the current directory to the nearest one that opens: if "/media/usb/a/b" is
    // gone, "/media/usb/a" is tried, then "/media/usb".
    for (QString directory = currentDirectoryOn(*volume);;) {
        const Status status = checkDirectory(directory);
        if (status)
            return directory;
        const QString up = parentDirectory(directory, nativePathStyle());
        // The climb stops at the mount path so as not to end up on another volume, and at once
        // when the volume is unavailable, since no parent would help. A directory that is its own
        // parent would otherwise loop for ever.
        if (status.error().number == ErrDeviceUnavailable || directory == volume->mountPath || up == directory)
            return status.error();
        directory = up;
    }
}

} // namespace kestrel
