/*
 * Answers which mounted volume a path lies on, whether a directory can be opened, and which
 * directory is current on each volume. The volume list is fetched anew on each request, from the
 * host or from a replacement source. One shared state remembers mount paths seen so far and a
 * current directory per mount path. A path check finds the volume first and then asks the file
 * system, so a missing volume is reported as such and not as a missing path.
 */
#include "platform/Volumes.h"

#include "platform/Environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <sys/stat.h>

namespace kestrel {

namespace {

QString volumeName(const QStorageInfo& storage)
{
    // Falls back from the label to the device's last part, "sdb1" for "/dev/sdb1", and then to the
    // file system type.
    if (!storage.name().isEmpty())
        return storage.name();
    const QString device = QFileInfo(QString::fromLocal8Bit(storage.device())).fileName();
    return device.isEmpty() ? QString::fromLocal8Bit(storage.fileSystemType()) : device;
}

std::vector<Volume> hostVolumes()
{
    std::vector<Volume> volumes;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        if (storage.isValid())
            volumes.push_back(Volume{storage.rootPath(), volumeName(storage), storage.isReady()});
    }
    return volumes;
}

struct VolumeState {
    VolumeSource source;
    // Grows with each listing until the source is replaced; this is how a volume that has since
    // gone is recognised.
    QSet<QString> seenMountPaths;
    QMap<QString, QString> currentDirectories;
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
    // Two equal mount paths drop to the last comparison and yield false, as std::sort requires.
    if (aRoot != bRoot)
        return aRoot;
    return a.mountPath < b.mountPath;
}

// Whether the mount path covers the path in whole components ("/media/usb" is not a prefix of
// "/media/usb2").
bool covers(const QString& mountPath, const QString& path)
{
    if (!path.startsWith(mountPath))
        return false;
    // The trailing slash case serves the root: in "/home" the character after "/" is "h", yet the
    // root covers it.
    return path.size() == mountPath.size() || mountPath.endsWith(u'/') || path.at(mountPath.size()) == u'/';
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
        // The deepest mount wins: "/media/usb/a" belongs to "/media/usb" even though "/" covers it
        // too. The result points into the caller's vector and is null when nothing covers the
        // path.
        if (covers(volume.mountPath, path) && (!best || volume.mountPath.size() > best->mountPath.size()))
            best = &volume;
    }
    return best;
}

Status statusFromErrno(int errnoValue)
{
    switch (errnoValue) {
    case ENOENT:
    case ENOTDIR: return Error::fromNumber(ErrPathNotFound);
    default: return Error::fromErrno(errnoValue);
    }
}

Status openAndListable(const QString& directory)
{
    const QByteArray encoded = QFile::encodeName(directory);
    struct stat info {};
    if (::stat(encoded.constData(), &info) != 0)
        return statusFromErrno(errno);
    if (!S_ISDIR(info.st_mode))
        return Error::fromNumber(ErrPathNotFound);
    // stat succeeds on a directory that may not be read; opening it brings that refusal out here.
    DIR* handle = ::opendir(encoded.constData());
    if (!handle)
        return statusFromErrno(errno);
    ::closedir(handle);
    return Status::success();
}

bool byNameIgnoringCase(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    // The case-sensitive tie-break gives "A" and "a" a fixed order, since std::sort does not keep
    // equal items in place.
    return folded != 0 ? folded < 0 : a < b;
}

} // namespace

void setVolumeSource(VolumeSource source)
{
    VolumeState& volumes = state();
    volumes.source = std::move(source);
    // Mounts seen under the old source would make paths look unavailable under the new one.
    volumes.seenMountPaths.clear();
    volumes.currentDirectories.clear();
}

std::vector<Volume> mountedVolumes()
{
    VolumeState& volumes = state();
    std::vector<Volume> found = volumes.source ? volumes.source() : hostVolumes();
    std::sort(found.begin(), found.end(), rootFirst);
    for (const Volume& volume : found)
        volumes.seenMountPaths.insert(volume.mountPath);
    return found;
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

Result<Volume> volumeOfPath(const QString& path)
{
    const std::vector<Volume> volumes = mountedVolumes();
    const Volume* volume = coveringVolume(volumes, path);
    const qsizetype seen = longestCoveringMount(state().seenMountPaths.values(), path);
    // If "/media/usb" was seen but is now unmounted, only "/" covers the path. The seen length 10
    // exceeds 1, so the result is an unavailable device and not the empty mount point on the root
    // volume.
    if (!volume || !volume->ready || seen > volume->mountPath.size())
        return Error::fromNumber(ErrDeviceUnavailable);
    return *volume;
}

QString currentDirectoryOn(const Volume& volume)
{
    const auto recorded = state().currentDirectories.constFind(volume.mountPath);
    // The recorded directory comes first, then the process's own if it lies on this volume, then
    // the mount path. A recorded one is not checked here for still existing.
    if (recorded != state().currentDirectories.constEnd())
        return *recorded;
    const QString processDirectory = QDir::cleanPath(CurDir());
    const Result<Volume> processVolume = volumeOfPath(processDirectory);
    if (processVolume && processVolume.value() == volume)
        return processDirectory;
    return volume.mountPath;
}

void recordCurrentDirectory(const QString& directory)
{
    // A directory whose volume is unavailable is silently not recorded.
    if (const Result<Volume> volume = volumeOfPath(directory))
        state().currentDirectories.insert(volume->mountPath, directory);
}

QString absoluteDirectory(const QString& text, const QString& base)
{
    // With base "/home/a", "../b" becomes "/home/b"; an absolute text ignores the base.
    return QDir::cleanPath(QDir(base).absoluteFilePath(text));
}

Status checkDirectory(const QString& directory)
{
    // The system calls would stop reading at a NUL and look at another directory than named.
    if (directory.contains(QChar(0)))
        return Error::fromNumber(ErrBadFileName);
    if (const Result<Volume> volume = volumeOfPath(directory); !volume)
        return volume.error();
    return openAndListable(directory);
}

QStringList directoryEntries(const QString& directory, EntryKind kind)
{
    // Hidden files are listed, hidden directories are not. An unreadable directory gives an empty
    // list, not an error.
    const QDir::Filters filters = kind == EntryKind::Directories
                                      ? QDir::Dirs | QDir::NoDotAndDotDot
                                      : QDir::Files | QDir::Hidden;
    QStringList names = QDir(directory).entryList(filters, QDir::Unsorted);
    std::sort(names.begin(), names.end(), byNameIgnoringCase);
    return names;
}

} // namespace kestrel
