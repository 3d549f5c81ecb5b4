#pragma once

#include <QDeadlineTimer>
#include <QString>

namespace kestrel::handover {

// The turn that starts take one after another at the door: a lock on the file at `path`, held
// while this object lives. The system drops it when the process ends, however it ends, so no
// start ever finds it left behind; and nothing is written to the file, so taking it costs no
// flush to the disk.
class TurnLock {
public:
    explicit TurnLock(const QString& path);
    ~TurnLock();
    TurnLock(const TurnLock&) = delete;
    TurnLock& operator=(const TurnLock&) = delete;

    // Waits for the turn until `deadline`; false when it did not come, or the file cannot be
    // opened.
    bool take(QDeadlineTimer deadline);

private:
    int descriptor_ = -1;
};

} // namespace kestrel::handover
