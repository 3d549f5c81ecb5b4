#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrel::picture {

// A picture's rows cut into bands that are decoded at once on several cores. Each band writes
// only its own rows, so the image is the same whatever the number of bands; the pages of a
// fresh image are first touched, and so faulted in, by the cores that fill them.
class RowBands {
public:
    // `requested` cores when positive; otherwise one for a picture too small for threads to
    // pay, and a few above that. With more than one core the rows are cut into `bandsPerCore`
    // bands of the same height for each (never more bands than there are rows): where bands can
    // start only one after the other, a core that is through with one takes the next, so that
    // a core slowed by others' work holds up none of them.
    RowBands(qint64 rows, qint64 pixels, int requested, int bandsPerCore = 1);

    int count() const { return int(starts_.size()) - 1; }
    int cores() const { return cores_; }
    // The first row of `band`; start(count()) is the number of rows.
    qint64 start(int band) const { return starts_[std::size_t(band)]; }

    // Runs `decode` for every band on the cores and returns when all have finished.
    void run(const std::function<void(int band)>& decode) const;

private:
    int cores_ = 1;
    std::vector<qint64> starts_;
};

// Bands decoded as soon as each can start: the thread that owns the queue releases them in
// order, and each of the first `helpers` bands released starts a thread of its own that takes
// bands as they come; the owner takes those still waiting once it has released them all. Where
// no thread can be had, the bands wait for the threads there are, or for the owner.
class BandQueue {
public:
    explicit BandQueue(int helpers) : mostHelpers_(helpers) {}
    BandQueue(const BandQueue&) = delete;
    BandQueue& operator=(const BandQueue&) = delete;
    ~BandQueue();

    void release(std::function<void()> decode);
    // No more bands come: decodes those still waiting and returns when every band has finished.
    void finish();

private:
    std::function<void()> take(bool wait);
    void serve();
    void addHelper();

    int mostHelpers_;
    std::mutex mutex_;
    std::condition_variable released_;
    std::deque<std::function<void()>> waiting_;
    bool closed_ = false;
    std::vector<std::thread> helpers_;
};

} // namespace kestrel::picture
