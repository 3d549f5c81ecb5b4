#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace kestrel {

// Tells its owner when the file at a path has changed on disk: rewritten, truncated, or replaced
// by another file renamed or created in its place, as editors save. Changes are reported once
// they have been quiet for a moment, so a file being written is read when the writer pauses, and
// at least once a second while the changes go on.
// All watches share one watcher; each watched path costs one kernel watch, and its directory
// one more only while the file is missing. Nothing runs while the files do not change.
class FileWatch : public QObject {
    Q_OBJECT
public:
    explicit FileWatch(QObject* parent = nullptr);
    ~FileWatch() override;

    // Watches `path` in place of any earlier one.
    void watch(const QString& path);
    void stop();

    // The paths and directories the shared watcher holds (tests).
    static QStringList watchedPaths();

signals:
    void changed();

private:
    friend class WatchHub;
    void noticeChange();
    void report();

    QString path_;
    QTimer quiet_;
    QTimer longest_;
};

} // namespace kestrel
