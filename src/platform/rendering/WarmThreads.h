#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrel {

// Threads for jobs that come one after another, such as the strips that scroll steps bring into
// view. A job goes to the thread that went idle last, whose core still holds what the last job
// touched (the picture's records, the rasterizer's buffers); a pool that wakes the thread idle
// longest starts every job on a cold core. A thread is added only while all are busy, up to
// `most`; past that, jobs wait their turn.
class WarmThreads {
public:
    explicit WarmThreads(int most);
    // Lets the running and waiting jobs finish.
    ~WarmThreads();
    WarmThreads(const WarmThreads&) = delete;
    WarmThreads& operator=(const WarmThreads&) = delete;

    void run(std::function<void()> job);
    // The threads that metafile plays share: one for each core.
    static WarmThreads& forPlays();

private:
    struct Worker {
        std::condition_variable wake;
        std::function<void()> job;
        std::thread thread;
    };

    void serve(Worker& worker);

    const int most_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::vector<Worker*> idle_; // the last to go idle at the back
    std::deque<std::function<void()>> waiting_;
    bool ending_ = false;
};

} // namespace kestrel
