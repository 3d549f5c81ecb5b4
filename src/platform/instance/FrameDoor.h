#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace kestrel {

namespace handover {
class Door;
}

// The way in to the one frame of this user on this display. The first start opens the door
// and becomes that frame; every later start hands its files over through it and ends. The
// door is on the session bus where there is one, else a local socket in the user's runtime
// folder. A frame that is gone, or gives no answer within two seconds, does not hold a start
// up: the start becomes the frame in its place.
class FrameDoor : public QObject {
    Q_OBJECT
public:
    explicit FrameDoor(QObject* parent = nullptr);

    // Hands the absolute paths to the running frame (true: this start is done), or opens the
    // door for later starts and returns false. A list too long to hand over, or a door that
    // cannot be opened, leaves this start a frame of its own.
    bool handOverOrOpen(const QStringList& paths);

signals:
    // A later start's paths, in its order; none when it only wants the frame in front. Sent
    // once the other start has its answer.
    void pathsArrived(const QStringList& paths);

private:
    QPointer<handover::Door> door_;
};

// The name of the display this process shows its windows on, as the desktop tells displays
// apart (an X display without its screen number, a Wayland socket).
QString currentDisplayName();

} // namespace kestrel
