#include "platform/instance/BusDoor.h"

#include "platform/instance/HandOver.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>

namespace kestrel::handover {

namespace {

const QString kInterface = QStringLiteral("org.freedesktop.Application");

QDBusConnection bus() { return QDBusConnection::sessionBus(); }

// The object path the convention derives from the application id: dots become slashes.
QString objectPathOf(const QString& applicationId)
{
    return u'/' + QString(applicationId).replace(u'.', u'/').replace(u'-', u'_');
}

QString ownerOf(const QString& name)
{
    const QDBusReply<QString> owner = bus().interface()->serviceOwner(name);
    return owner.isValid() ? owner.value() : QString();
}

QStringList fileUris(const QStringList& paths)
{
    QStringList uris;
    uris.reserve(paths.size());
    for (const QString& path : paths)
        uris << fileUri(path);
    return uris;
}

Knock knockOutcome(const QDBusMessage& reply)
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        return Knock::Taken;
    const QDBusError::ErrorType error = QDBusError(reply).type();
    if (error == QDBusError::NoReply || error == QDBusError::Timeout || error == QDBusError::TimedOut)
        return Knock::Hung;
    if (error == QDBusError::ServiceUnknown || error == QDBusError::UnknownObject)
        return Knock::Nobody;
    return Knock::Refused;
}

} // namespace

BusDoor::BusDoor(const QString& displayName, const QString& applicationId, QObject* parent)
    : Door(parent), displayName_(displayName), applicationId_(applicationId)
{
}

bool BusDoor::available() { return bus().isConnected() && bus().interface(); }

// The call goes to the connection that holds the name, never to the name itself, so that the
// bus cannot start a program for it.
Knock BusDoor::knock(const QStringList& paths, QDeadlineTimer deadline)
{
    const QString owner = ownerOf(displayName_);
    if (owner.isEmpty())
        return Knock::Nobody;
    const QString path = objectPathOf(applicationId_);
    QDBusMessage call = paths.isEmpty()
                            ? QDBusMessage::createMethodCall(owner, path, kInterface, QStringLiteral("Activate"))
                                  << QVariantMap()
                            : QDBusMessage::createMethodCall(owner, path, kInterface, QStringLiteral("Open"))
                                  << fileUris(paths) << QVariantMap();
    call.setAutoStartService(false);
    const Knock outcome = knockOutcome(bus().call(call, QDBus::Block, int(std::max<qint64>(1, deadline.remainingTime()))));
    if (outcome == Knock::Hung)
        hungOwner_ = owner;
    return outcome;
}

// The desktop's name is taken over from a hanging frame only when that frame held it too.
bool BusDoor::open(bool takeOver)
{
    if (!bus().registerObject(objectPathOf(applicationId_), kInterface, this, QDBusConnection::ExportScriptableSlots))
        return false;
    if (!claim(displayName_, takeOver)) {
        bus().unregisterObject(objectPathOf(applicationId_));
        return false;
    }
    const QString desktopOwner = ownerOf(applicationId_);
    claim(applicationId_, takeOver && !desktopOwner.isEmpty() && desktopOwner == hungOwner_);
    return true;
}

// A later start may take the name over should this frame ever hang.
bool BusDoor::claim(const QString& name, bool replace)
{
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus().interface()->registerService(
        name, replace ? QDBusConnectionInterface::ReplaceExistingService : QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::AllowReplacement);
    return reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
}

void BusDoor::Activate(const QVariantMap& /*platformData*/) { emit pathsArrived({}); }

// A message with anything but local file URIs, or more than fit, is refused whole.
void BusDoor::Open(const QStringList& uris, const QVariantMap& /*platformData*/)
{
    if (uris.size() > kMaxPaths) {
        sendErrorReply(QDBusError::LimitsExceeded, QStringLiteral("Too many files at once"));
        return;
    }
    QStringList paths;
    for (const QString& uri : uris) {
        const std::optional<QString> path = pathOfFileUri(uri);
        if (!path) {
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("Only local files can be opened"));
            return;
        }
        paths << *path;
    }
    emit pathsArrived(paths);
}

void BusDoor::ActivateAction(const QString& /*actionName*/, const QVariantList& /*parameter*/,
                             const QVariantMap& /*platformData*/)
{
    sendErrorReply(QDBusError::NotSupported, QStringLiteral("Kestrel has no actions"));
}

} // namespace kestrel::handover
