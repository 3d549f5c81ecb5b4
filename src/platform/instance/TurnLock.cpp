/*
 * Takes an exclusive flock on a file by polling until a deadline. The constructor opens the file,
 * take tries for the lock, and the destructor closes the descriptor, which gives the lock up.
 */
#include "platform/instance/TurnLock.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kestrel::handover {

namespace {

constexpr int kRetryMs = 2;

} // namespace

TurnLock::TurnLock(const QString& path)
{
    if (!path.isEmpty())
        descriptor_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

TurnLock::~TurnLock()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

bool TurnLock::take(QDeadlineTimer deadline)
{
    if (descriptor_ < 0)
        return false;
    for (;;) {
        if (::flock(descriptor_, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        // Checked after the attempt, so even an expired deadline gets one try.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kRetryMs);
    }
}

} // namespace kestrel::handover
