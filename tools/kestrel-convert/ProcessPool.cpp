/*
 * Hands numbered items to forked workers and gathers the results in the parent. The workers draw
 * indices from a counter in shared memory and write a line per finished item into one pipe; the
 * parent reads until the pipe closes, reaps the workers, and then reports whatever was left
 * without a result as failed.
 */
#include "ProcessPool.h"

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <new>
#include <vector>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrel::convert {

namespace {

// One line per item: its index, then "+" for success or "!" and the failure. A line of at most
// PIPE_BUF bytes reaches the parent whole even while several workers write at once.
void report(int fd, int index, const std::optional<QString>& failure)
{
    // A newline ends a report, so those inside the failure text become spaces.
    QByteArray line = QByteArray::number(index) + (failure ? "!" + failure->toUtf8().replace('\n', ' ') : "+");
    line.truncate(PIPE_BUF - 1);
    line.append('\n');
    while (::write(fd, line.constData(), std::size_t(line.size())) < 0 && errno == EINTR) {
    }
}

[[noreturn]] void workerLoop(std::atomic<int>& next, int count, int fd, const PoolTasks& tasks)
{
    tasks.startWorker();
    // The atomic increment gives each index to one worker, and a quick worker simply takes more of
    // them.
    for (int index = next++; index < count; index = next++)
        report(fd, index, tasks.runItem(index));
    // _exit skips the flushing of stdio as well as exit handlers and static destructors inherited
    // from the parent.
    std::fflush(nullptr);
    ::_exit(0);
}

void readReport(const QByteArray& line, const PoolTasks& tasks, std::vector<bool>& ended)
{
    // Looks for "!" first because a failure text may itself contain "+", while a success line has
    // no "!".
    const qsizetype mark = line.indexOf(line.contains('!') ? '!' : '+');
    bool ok = false;
    const int index = line.left(mark).toInt(&ok);
    if (mark < 0 || !ok || index < 0 || index >= int(ended.size()) || ended[std::size_t(index)])
        return;
    ended[std::size_t(index)] = true;
    std::optional<QString> failure;
    if (line[mark] == '!')
        failure = QString::fromUtf8(line.mid(mark + 1));
    tasks.itemEnded(index, failure);
}

// Reads report lines until every worker has closed its end of the pipe.
void collectReports(int fd, const PoolTasks& tasks, std::vector<bool>& ended)
{
    QByteArray pending;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        pending.append(buffer, qsizetype(got));
        // A read may end in the middle of a line; the rest stays in `pending` until more arrives.
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            readReport(pending.left(end), tasks, ended);
            pending.remove(0, end + 1);
        }
    }
}

int startWorkers(int workers, std::atomic<int>& next, int count, const int pipeEnds[2], const PoolTasks& tasks)
{
    // Output still buffered at the fork would be copied into every worker and printed again by
    // each.
    std::fflush(nullptr);
    int started = 0;
    for (; started < workers; ++started) {
        const pid_t pid = ::fork();
        if (pid < 0)
            break;
        if (pid == 0) {
            ::close(pipeEnds[0]);
            workerLoop(next, count, pipeEnds[1], tasks);
        }
    }
    return started;
}

} // namespace

void runInProcesses(int count, int workers, const PoolTasks& tasks)
{
    std::vector<bool> ended(std::size_t(std::max(count, 0)), false);
    // The next item to take, in memory that stays shared across fork.
    void* shared = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    int pipeEnds[2] = {-1, -1};
    if (shared != MAP_FAILED && ::pipe(pipeEnds) == 0) {
        auto* next = new (shared) std::atomic<int>(0);
        startWorkers(std::clamp(workers, 1, std::max(count, 1)), *next, count, pipeEnds, tasks);
        ::close(pipeEnds[1]);
        // The parent's own write end has to be closed by now, or the read would never see the end
        // of the pipe.
        collectReports(pipeEnds[0], tasks, ended);
        ::close(pipeEnds[0]);
        while (::wait(nullptr) > 0 || errno == EINTR) {
        }
    }
    if (shared != MAP_FAILED)
        ::munmap(shared, sizeof(std::atomic<int>));
    // Covers items whose worker died, and all of them if the memory, the pipe or every fork
    // failed.
    for (int index = 0; index < count; ++index) {
        if (!ended[std::size_t(index)])
            tasks.itemEnded(index, QStringLiteral("its conversion stopped unexpectedly"));
    }
}

} // namespace kestrel::convert
