#pragma once

#include "platform/instance/Door.h"

#include <QPointer>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace kestrel::handover {

// The door where there is no session bus: a local socket that only this user can reach (in
// the user's own runtime folder, the socket itself user-only). A connection brings one
// message; it is answered with kTaken, or closed unanswered when it is malformed, too long,
// or not whole within a few seconds.
class LocalDoor : public Door {
    Q_OBJECT
public:
    LocalDoor(const QString& socketPath, QObject* parent = nullptr);

    Knock knock(const QStringList& paths, QDeadlineTimer deadline) override;
    bool open(bool takeOver) override;

private:
    void admit(QLocalSocket* socket);
    void readFrom(QLocalSocket* socket);

    QString socketPath_;
    QPointer<QLocalServer> server_;
};

} // namespace kestrel::handover
