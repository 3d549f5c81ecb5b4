#include "picture/bmp/RowBands.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace kestrel::picture {

namespace {

// Starting and joining the threads costs tens of microseconds. On a quiet machine four bands
// beat one core from about 600,000 pixels for 24-bit and RLE8 rows and from a million for
// 1-bit rows, the cheapest (bench/decode's "four bands / one core" at 768, 1024 and 1448
// pixels square: 0.72-1.27 below a million, 0.64-0.71 at it, about 0.5 at two million).
constexpr qint64 kBandsFromPixels = qint64(1) << 20;
// Memory bandwidth, not the cores, bounds the row loops beyond this.
constexpr int kMostBands = 4;

int automaticCount(qint64 pixels)
{
    if (pixels < kBandsFromPixels)
        return 1;
    return std::clamp(int(std::thread::hardware_concurrency()), 1, kMostBands);
}

} // namespace

RowBands::RowBands(qint64 rows, qint64 pixels, int requested, int bandsPerCore)
{
    const qint64 most = std::max<qint64>(rows, 1);
    cores_ = int(std::clamp<qint64>(requested > 0 ? requested : automaticCount(pixels), 1, most));
    const qint64 count = cores_ == 1 ? 1 : std::min<qint64>(qint64(cores_) * std::max(bandsPerCore, 1), most);
    starts_.reserve(std::size_t(count) + 1);
    for (qint64 band = 0; band <= count; ++band)
        starts_.push_back(rows * band / count);
}

void RowBands::run(const std::function<void(int band)>& decode) const
{
    if (count() == 1) { // a small picture: no queue to set up
        decode(0);
        return;
    }
    BandQueue queue(cores_ - 1);
    for (int band = 0; band < count(); ++band)
        queue.release([&decode, band] { decode(band); });
    queue.finish();
}

BandQueue::~BandQueue()
{
    finish();
}

void BandQueue::release(std::function<void()> decode)
{
    {
        const std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(decode));
    }
    released_.notify_one();
    if (int(helpers_.size()) < mostHelpers_)
        addHelper();
}

void BandQueue::addHelper()
{
    try {
        helpers_.emplace_back([this] { serve(); });
    } catch (const std::system_error&) { // no more threads to be had
        mostHelpers_ = int(helpers_.size());
    }
}

void BandQueue::finish()
{
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
    }
    released_.notify_all();
    while (const std::function<void()> decode = take(false))
        decode();
    for (std::thread& helper : helpers_)
        helper.join();
    helpers_.clear();
}

// The next band waiting, or none; a helper waits for one until the queue is closed.
std::function<void()> BandQueue::take(bool wait)
{
    std::unique_lock lock(mutex_);
    if (wait)
        released_.wait(lock, [this] { return closed_ || !waiting_.empty(); });
    if (waiting_.empty())
        return {};
    std::function<void()> decode = std::move(waiting_.front());
    waiting_.pop_front();
    return decode;
}

void BandQueue::serve()
{
    while (const std::function<void()> decode = take(true))
        decode();
}

} // namespace kestrel::picture
