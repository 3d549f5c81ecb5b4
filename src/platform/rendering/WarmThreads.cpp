/*
 * Runs jobs on threads that outlive them. run() gives a job to an idle worker, a new thread or the
 * queue, and serve() is the loop on each thread. One mutex guards the lists, the jobs handed over
 * and the ending flag; it is released while a job runs.
 */
#include "platform/rendering/WarmThreads.h"

#include <QThread>

#include <algorithm>
#include <utility>

namespace kestrel {

// With a limit of 0 no thread would ever start and jobs would queue for ever.
WarmThreads::WarmThreads(int most) : most_(std::max(1, most)) {}

WarmThreads::~WarmThreads()
{
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    for (const std::unique_ptr<Worker>& worker : workers_) {
        worker->wake.notify_one();
        worker->thread.join();
    }
}

WarmThreads& WarmThreads::forPlays()
{
    static WarmThreads threads(QThread::idealThreadCount());
    return threads;
}

void WarmThreads::run(std::function<void()> job)
{
    std::unique_lock lock(mutex_);
    if (idle_.empty() && int(workers_.size()) < most_) {
        auto worker = std::make_unique<Worker>();
        worker->job = std::move(job);
        worker->thread = std::thread([this, started = worker.get()] { serve(*started); });
        workers_.push_back(std::move(worker));
    } else if (idle_.empty()) {
        waiting_.push_back(std::move(job));
    } else {
        Worker* warmest = idle_.back();
        idle_.pop_back();
        warmest->job = std::move(job);
        lock.unlock(); // woken, the worker takes the lock at once
        warmest->wake.notify_one();
    }
}

void WarmThreads::serve(Worker& worker)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // The queue is emptied before a worker goes idle or ends, so the destructor's joins also
        // wait for queued jobs.
        if (!worker.job && !waiting_.empty()) {
            worker.job = std::move(waiting_.front());
            waiting_.pop_front();
        }
        if (worker.job) {
            std::function<void()> job = std::exchange(worker.job, nullptr);
            lock.unlock();
            job();
            job = nullptr; // what it holds goes outside the lock
            lock.lock();
        } else if (ending_) {
            return;
        } else {
            idle_.push_back(&worker);
            // Without the condition, a spurious wakeup would loop round and list this worker as
            // idle twice.
            worker.wake.wait(lock, [&] { return worker.job || ending_; });
        }
    }
}

} // namespace kestrel
