#include "platform/system/MountTable.h"

#include "base/NativeName.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

#include <mntent.h>

namespace kestrel {

namespace {

// Mounts that hold nobody's files: kernel interfaces, and the old run directories that repeat
// /run. autofs is left out as well: looking at one mounts what it stands for.
bool isSystemMount(const QString& mountPath, QByteArrayView type)
{
    for (const char* tree : {"/dev", "/proc", "/sys", "/var/run", "/var/lock"}) {
        if (mountPath == QLatin1String(tree) || mountPath.startsWith(QLatin1String(tree) + u'/'))
            return true;
    }
    for (const char* system : {"rootfs", "autofs", "proc", "sysfs", "cgroup", "cgroup2", "devpts", "mqueue",
                               "debugfs", "tracefs", "securityfs", "pstore", "bpf", "configfs", "fusectl",
                               "hugetlbfs", "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs"}) {
        if (type == system)
            return true;
    }
    return false;
}

// udev writes a label's awkward bytes as \xHH.
QString decodedLabel(const QString& linkName)
{
    QByteArray bytes = linkName.toUtf8();
    for (qsizetype at = bytes.indexOf("\\x"); at >= 0 && at + 4 <= bytes.size(); at = bytes.indexOf("\\x", at + 1)) {
        bool ok = false;
        const int value = bytes.mid(at + 2, 2).toInt(&ok, 16);
        if (ok)
            bytes.replace(at, 4, QByteArray(1, char(value)));
    }
    return nameFromNative(bytes);
}

// The volume labels that udev publishes, by the device they name.
QHash<QString, QString> labelsByDevice()
{
    QHash<QString, QString> labels;
    const QDir byLabel(QStringLiteral("/dev/disk/by-label"));
    for (const QFileInfo& link : byLabel.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        labels.insert(link.canonicalFilePath(), decodedLabel(link.fileName()));
    return labels;
}

QString volumeName(const mntent& entry, const QHash<QString, QString>& labels)
{
    const QString device = nameFromNative(entry.mnt_fsname);
    if (device.startsWith(u'/')) {
        if (const QString label = labels.value(QFileInfo(device).canonicalFilePath()); !label.isEmpty())
            return label;
    }
    const QString deviceName = QFileInfo(device).fileName();
    return deviceName.isEmpty() ? nameFromNative(entry.mnt_type) : deviceName;
}

} // namespace

std::vector<Volume> hostVolumes()
{
    FILE* table = ::setmntent("/proc/self/mounts", "re");
    if (!table)
        return {Volume{QStringLiteral("/"), QStringLiteral("root"), true}};
    const QHash<QString, QString> labels = labelsByDevice();
    std::vector<Volume> volumes;
    mntent entry {};
    char buffer[16384];
    while (::getmntent_r(table, &entry, buffer, sizeof buffer)) {
        const QString mountPath = nameFromNative(entry.mnt_dir);
        if (isSystemMount(mountPath, entry.mnt_type))
            continue;
        // A later mount at the same place hides the earlier one.
        std::erase_if(volumes, [&](const Volume& volume) { return volume.mountPath == mountPath; });
        volumes.push_back(Volume{mountPath, volumeName(entry, labels), true});
    }
    ::endmntent(table);
    return volumes;
}

} // namespace kestrel
