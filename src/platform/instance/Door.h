#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QStringList>

namespace kestrel::handover {

// What became of an offer to the frame behind a door.
enum class Knock {
    Taken,   // the frame has the paths
    Nobody,  // no frame is there
    Hung,    // a frame is there but gave no answer in time
    Refused, // the frame answered no
};

// One way in to the running frame: the session bus or the user's local socket.
class Door : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Offers the paths to the frame behind the door and waits for its answer until the deadline.
    virtual Knock knock(const QStringList& paths, QDeadlineTimer deadline) = 0;
    // Makes this process the frame behind the door; after a Hung knock, in place of the frame
    // that hangs.
    virtual bool open(bool takeOver) = 0;

signals:
    // Another start's paths, possibly none: that start wants the frame in front.
    void pathsArrived(const QStringList& paths);
};

} // namespace kestrel::handover
