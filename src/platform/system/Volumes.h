#pragma once

#include "base/Error.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace kestrel {

// The host's drives: its mounted volumes. Each keeps a current directory for the whole process,
// as a drive does on Windows, so that choosing a drive returns to where the user last was on it.
struct Volume {
    QString mountPath;
    QString name;
    bool ready = true;

    friend bool operator==(const Volume&, const Volume&) = default;
};

// Where the volumes come from. Tests offer their own (one that is not ready, for instance);
// an empty source brings the host's mounted volumes back. Either way the volumes seen so far
// and their current directories are forgotten.
using VolumeSource = std::function<std::vector<Volume>()>;
void setVolumeSource(VolumeSource source);

// The volumes, the root first, then by mount path. The host's come from one reading of its
// mount table; none of them is asked anything (a stalled network mount would freeze the caller).
std::vector<Volume> mountedVolumes();

// While one lives, every question about volumes is answered from one reading of the volumes, so
// that a navigation reads the mount table once however many handlers it runs. They nest.
class VolumeSnapshot {
public:
    VolumeSnapshot();
    ~VolumeSnapshot();
    VolumeSnapshot(const VolumeSnapshot&) = delete;
    VolumeSnapshot& operator=(const VolumeSnapshot&) = delete;
};

// A drive's text: its mount path and its name in brackets ("/media/usb [KINGSTON]"), so that it
// never reads as a plain directory.
QString driveText(const Volume& volume);
std::optional<Volume> volumeWithDriveText(const QString& text);
// Whether the text is the drive text of a volume mounted now or seen in this run.
bool isDriveText(const QString& text);

// The volume whose mount path matches the most whole components of an absolute path.
// Error 68 when that volume is not ready, or when the path lies on a volume seen in this run
// that has since gone.
Result<Volume> volumeOfPath(const QString& path);

// The last directory opened on the volume; at first the process's current directory when it
// lies there, otherwise the volume's root.
QString currentDirectoryOn(const Volume& volume);
void recordCurrentDirectory(const QString& directory);
// Where choosing the drive of this text goes: its current directory, or when that cannot be
// opened any more (deleted, say) its nearest ancestor that can, the volume's root at the least.
// Error 68 when the volume itself cannot be reached or has gone.
Result<QString> openableDirectoryOfDrive(const QString& text);

} // namespace kestrel
