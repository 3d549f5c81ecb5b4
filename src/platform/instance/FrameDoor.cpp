#include "platform/instance/FrameDoor.h"

#include "platform/instance/BusDoor.h"
#include "platform/instance/HandOver.h"
#include "platform/instance/LocalDoor.h"
#include "platform/instance/TurnLock.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QStandardPaths>

namespace kestrel {

namespace {

const QString kApplicationId = QStringLiteral("org.example.kestrel");
constexpr int kAnswerTimeMs = 2000;
// Starts wait their turn for the door; one that cannot get it goes on regardless.
constexpr int kLockWaitMs = 5000;

// A short name for the display, safe in a bus name and a file name.
QString displayKey()
{
    const QByteArray hash = QCryptographicHash::hash(currentDisplayName().toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(hash.toHex().left(16));
}

// The runtime folder is the user's own (Qt makes sure it is owned by the user and closed to
// everyone else), so nobody else can reach the socket or the lock.
QString runtimePath(const QString& suffix)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/kestrel-") + displayKey() + suffix;
}

handover::Door* makeDoor(QObject* parent)
{
    if (handover::BusDoor::available())
        return new handover::BusDoor(kApplicationId + QStringLiteral(".Display") + displayKey(), kApplicationId, parent);
    const QString socketPath = runtimePath(QStringLiteral(".socket"));
    return socketPath.isEmpty() ? nullptr : new handover::LocalDoor(socketPath, parent);
}

} // namespace

QString currentDisplayName()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("wayland"))
        return platform + u':' + qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    if (platform != QLatin1String("xcb"))
        return platform;
    QString display = qEnvironmentVariable("DISPLAY");
    const qsizetype colon = display.lastIndexOf(u':');
    const qsizetype dot = display.indexOf(u'.', colon);
    if (colon >= 0 && dot > colon)
        display.truncate(dot);
    return platform + u':' + display;
}

FrameDoor::FrameDoor(QObject* parent) : QObject(parent) {}

bool FrameDoor::handOverOrOpen(const QStringList& paths)
{
    using handover::Knock;
    if (!handover::fits(paths))
        return false;
    handover::Door* door = makeDoor(this);
    if (!door)
        return false;
    handover::TurnLock turn(runtimePath(QStringLiteral(".turn")));
    turn.take(QDeadlineTimer(kLockWaitMs));
    const Knock knock = door->knock(paths, QDeadlineTimer(kAnswerTimeMs));
    if (knock == Knock::Taken)
        return true;
    if (knock == Knock::Refused || !door->open(knock == Knock::Hung)) {
        delete door;
        return false;
    }
    connect(door, &handover::Door::pathsArrived, this, &FrameDoor::pathsArrived, Qt::QueuedConnection);
    door_ = door;
    return false;
}

} // namespace kestrel
