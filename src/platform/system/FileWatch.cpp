#include "platform/system/FileWatch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMultiHash>
#include <QSet>

namespace kestrel {

namespace {

// Long enough to let a program finish a save written in a few steps, short enough to show the
// new picture well within a second.
constexpr int kQuietMilliseconds = 150;
// A file that never stays quiet (a capture, a slow writer flushing often) is still read this
// often while its changes go on.
constexpr int kLongestWaitMilliseconds = 1000;

QString directoryOf(const QString& path) { return QFileInfo(path).absolutePath(); }

} // namespace

// The one watcher behind every FileWatch. A watch on a file follows its inode, so after each
// change the path is watched afresh: a file renamed over it is then the one watched. A path
// whose file has gone is kept as missing, and its directory is watched until a file of that
// name appears again.
class WatchHub : public QObject {
public:
    static WatchHub& instance()
    {
        static WatchHub* hub = new WatchHub; // lives until the process ends
        return *hub;
    }

    void add(FileWatch* watch, const QString& path)
    {
        const bool first = !watches_.contains(path);
        watches_.insert(path, watch);
        if (first)
            attach(path);
    }

    void remove(FileWatch* watch, const QString& path)
    {
        watches_.remove(path, watch);
        if (watches_.contains(path))
            return;
        watcher_.removePath(path);
        forgetMissing(path);
    }

    QStringList watchedPaths() const { return watcher_.files() + watcher_.directories(); }

private:
    WatchHub()
    {
        connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &WatchHub::fileChanged);
        connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &WatchHub::directoryChanged);
    }

    void attach(const QString& path)
    {
        watcher_.removePath(path);
        if (QFileInfo::exists(path)) {
            watcher_.addPath(path);
            return;
        }
        missing_.insert(path);
        watcher_.addPath(directoryOf(path));
    }

    void forgetMissing(const QString& path)
    {
        if (!missing_.remove(path))
            return;
        const QString directory = directoryOf(path);
        for (const QString& other : std::as_const(missing_)) {
            if (directoryOf(other) == directory)
                return;
        }
        watcher_.removePath(directory);
    }

    void fileChanged(const QString& path)
    {
        if (!watches_.contains(path))
            return;
        attach(path);
        notify(path);
    }

    void directoryChanged(const QString& directory)
    {
        const QSet<QString> missing = missing_;
        for (const QString& path : missing) {
            if (directoryOf(path) != directory || !QFileInfo::exists(path))
                continue;
            forgetMissing(path);
            attach(path);
            notify(path);
        }
    }

    void notify(const QString& path)
    {
        for (FileWatch* watch : watches_.values(path))
            watch->noticeChange();
    }

    QFileSystemWatcher watcher_;
    QMultiHash<QString, FileWatch*> watches_;
    QSet<QString> missing_;
};

FileWatch::FileWatch(QObject* parent) : QObject(parent)
{
    quiet_.setSingleShot(true);
    quiet_.setInterval(kQuietMilliseconds);
    longest_.setSingleShot(true);
    longest_.setInterval(kLongestWaitMilliseconds);
    connect(&quiet_, &QTimer::timeout, this, &FileWatch::report);
    connect(&longest_, &QTimer::timeout, this, &FileWatch::report);
}

FileWatch::~FileWatch() { stop(); }

void FileWatch::watch(const QString& path)
{
    stop();
    if (path.isEmpty())
        return;
    path_ = path;
    WatchHub::instance().add(this, path_);
}

void FileWatch::stop()
{
    quiet_.stop();
    longest_.stop();
    if (path_.isEmpty())
        return;
    WatchHub::instance().remove(this, path_);
    path_.clear();
}

QStringList FileWatch::watchedPaths() { return WatchHub::instance().watchedPaths(); }

// Each change restarts the wait for quiet; the first of a run of changes also sets the latest
// moment at which the file is read whatever follows.
void FileWatch::noticeChange()
{
    quiet_.start();
    if (!longest_.isActive())
        longest_.start();
}

void FileWatch::report()
{
    quiet_.stop();
    longest_.stop();
    emit changed();
}

} // namespace kestrel
