/*
 * Makes typed directories absolute, checks that they can be listed, and reads their entries.
 * checkDirectory goes from the text to the volume and only then to the directory itself, so the
 * error names the first obstacle. Paths pass through nativeName on the way to the system, and
 * entry names come back through nameFromNative.
 */
#include "platform/system/Directories.h"

#include "base/NativeName.h"
#include "platform/system/Volumes.h"

#include <QDir>

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <sys/stat.h>

namespace kestrel {

namespace {

Status statusFromErrno(int errnoValue)
{
    switch (errnoValue) {
    case ENOENT:
    case ENOTDIR: return Error::fromNumber(ErrPathNotFound);
    default: return Error::fromErrno(errnoValue);
    }
}

// The system calls would stop reading at a NUL and look at another file than named.
bool holdsNul(const QString& path) { return path.contains(QChar(0)); }

Status openAndListable(const QString& directory)
{
    const QByteArray native = nativeName(directory);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0)
        return statusFromErrno(errno);
    if (!S_ISDIR(info.st_mode))
        return Error::fromNumber(ErrPathNotFound);
    // stat succeeds without read permission on the directory itself; only opening it shows that it
    // can be listed.
    DIR* handle = ::opendir(native.constData());
    if (!handle)
        return statusFromErrno(errno);
    ::closedir(handle);
    return Status::success();
}

// What an entry is, following symbolic links; nothing for devices, sockets, pipes and broken links.
std::optional<EntryKind> kindOf(int directoryFd, const dirent& entry)
{
    unsigned char type = entry.d_type;
    // The type stored with the entry saves a stat for ordinary files and directories. Links need
    // one to reach their target, and some file systems report no type at all.
    if (type == DT_LNK || type == DT_UNKNOWN) {
        struct stat info {};
        if (::fstatat(directoryFd, entry.d_name, &info, 0) != 0)
            return std::nullopt;
        type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR)
        return EntryKind::Directories;
    if (type == DT_REG)
        return EntryKind::Files;
    return std::nullopt;
}

// Folding each name once, not at every comparison, keeps sorting a large directory quick.
void sortByNameIgnoringCase(QStringList& names)
{
    std::vector<std::pair<QString, QString>> keyed;
    keyed.reserve(std::size_t(names.size()));
    for (QString& name : names)
        keyed.emplace_back(name.toCaseFolded(), std::move(name));
    // Pairs compare the folded name first and the original second, so "A" and "a" always come out
    // in the same order.
    std::sort(keyed.begin(), keyed.end());
    for (qsizetype i = 0; i < names.size(); ++i)
        names[i] = std::move(keyed[std::size_t(i)].second);
}

} // namespace

QString absoluteDirectory(const QString& text, const QString& base)
{
    // An absolute text ignores base. "../b" against "/home/a" gives "/home/b", worked out on the
    // text without following links.
    return QDir::cleanPath(QDir(base).absoluteFilePath(text));
}

Status checkDirectory(const QString& directory)
{
    if (holdsNul(directory))
        return Error::fromNumber(ErrBadFileName);
    // Asked before the directory is touched: the empty mount point of a vanished volume may still
    // exist and would pass as a listable directory.
    if (const Result<Volume> volume = volumeOfPath(directory); !volume)
        return volume.error();
    return openAndListable(directory);
}

bool isDirectory(const QString& path)
{
    struct stat info {};
    return !holdsNul(path) && ::stat(nativeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QStringList directoryEntries(const QString& directory, EntryKind kind)
{
    QStringList names;
    // A directory that cannot be opened gives an empty list, just as an empty one does;
    // checkDirectory tells them apart.
    DIR* handle = holdsNul(directory) ? nullptr : ::opendir(nativeName(directory).constData());
    if (!handle)
        return names;
    while (const dirent* entry = ::readdir(handle)) {
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == ".." || (kind == EntryKind::Directories && name.startsWith('.')))
            continue;
        // An entry of neither kind yields nullopt, which equals no kind and is skipped.
        if (kindOf(::dirfd(handle), *entry) == kind)
            names << nameFromNative(name);
    }
    ::closedir(handle);
    sortByNameIgnoringCase(names);
    return names;
}

} // namespace kestrel
