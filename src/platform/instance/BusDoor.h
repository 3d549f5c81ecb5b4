#pragma once

#include "platform/instance/Door.h"

#include <QDBusContext>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace kestrel::handover {

// The door on the session bus, the desktop's own convention: the frame offers
// org.freedesktop.Application under a name of its display, and under the program's
// application id as well when no frame of another display holds it, so that a desktop that
// starts the program through the bus reaches it. The session bus admits only its own user.
class BusDoor : public Door, protected QDBusContext {
    Q_OBJECT
public:
    // `displayName` is the bus name of this display's frame, `applicationId` the desktop's.
    BusDoor(const QString& displayName, const QString& applicationId, QObject* parent = nullptr);

    // Whether this process reaches a session bus.
    static bool available();

    Knock knock(const QStringList& paths, QDeadlineTimer deadline) override;
    bool open(bool takeOver) override;

    // org.freedesktop.Application, as the bus calls it.
public slots:
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData);
    Q_SCRIPTABLE void Open(const QStringList& uris, const QVariantMap& platformData);
    Q_SCRIPTABLE void ActivateAction(const QString& actionName, const QVariantList& parameter,
                                     const QVariantMap& platformData);

private:
    bool claim(const QString& name, bool replace);

    QString displayName_;
    QString applicationId_;
    // The connection that held this display's name when a knock found it hanging.
    QString hungOwner_;
};

} // namespace kestrel::handover
