#include "platform/instance/LocalDoor.h"

#include "platform/instance/HandOver.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace kestrel::handover {

namespace {

// A connection that has not brought its whole message by then is dropped.
constexpr int kMessageTimeMs = 5000;

int msLeft(const QDeadlineTimer& deadline) { return int(std::max<qint64>(0, deadline.remainingTime())); }

bool writeAll(QLocalSocket& socket, const QByteArray& message, const QDeadlineTimer& deadline)
{
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(msLeft(deadline)))
            return false;
    }
    return true;
}

} // namespace

LocalDoor::LocalDoor(const QString& socketPath, QObject* parent) : Door(parent), socketPath_(socketPath) {}

Knock LocalDoor::knock(const QStringList& paths, QDeadlineTimer deadline)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(msLeft(deadline)))
        return socket.error() == QLocalSocket::SocketTimeoutError ? Knock::Hung : Knock::Nobody;
    if (!writeAll(socket, encode(paths), deadline))
        return Knock::Hung;
    if (!socket.waitForReadyRead(msLeft(deadline)))
        return socket.state() == QLocalSocket::ConnectedState ? Knock::Hung : Knock::Refused;
    return socket.read(1) == QByteArray(1, kTaken) ? Knock::Taken : Knock::Refused;
}

// The caller holds the start lock and found nobody answering at the socket: a socket file left
// there is stale, or belongs to a frame that hangs, and makes way for this one.
bool LocalDoor::open(bool /*takeOver*/)
{
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketPath_);
    if (!server->listen(socketPath_)) {
        delete server;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, [this, server] {
        while (QLocalSocket* socket = server->nextPendingConnection())
            admit(socket);
    });
    server_ = server;
    return true;
}

void LocalDoor::admit(QLocalSocket* socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
    QTimer::singleShot(kMessageTimeMs, socket, [socket] { socket->abort(); socket->deleteLater(); });
    readFrom(socket);
}

// A message is read only once its length is known and within the bound, and all of it is there.
void LocalDoor::readFrom(QLocalSocket* socket)
{
    const QByteArray pending = socket->peek(kLengthFieldBytes);
    if (pending.size() < kLengthFieldBytes)
        return;
    const std::optional<qsizetype> size = messageSize(pending);
    if (!size || socket->bytesAvailable() > *size) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < *size)
        return;
    const std::optional<QStringList> paths = decode(socket->readAll());
    if (!paths) {
        socket->abort();
        return;
    }
    socket->write(QByteArray(1, kTaken));
    socket->flush();
    socket->disconnectFromServer();
    emit pathsArrived(*paths);
}

} // namespace kestrel::handover
