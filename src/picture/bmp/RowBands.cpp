#include "picture/bmp/RowBands.h"

#include <algorithm>
#include <cmath>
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

RowBands::RowBands(qint64 rows, qint64 pixels, int requested, double walkCost)
{
    const int count = int(std::clamp<qint64>(requested > 0 ? requested : automaticCount(pixels), 1, std::max<qint64>(rows, 1)));
    // Band k holds (1 - walkCost)^k of the first band's rows, and at least one row.
    const double shrink = 1 - walkCost;
    const auto walkedStart = [&](int band) {
        const double share = (1 - std::pow(shrink, band)) / (1 - std::pow(shrink, count));
        return band + qint64(double(rows - count) * share);
    };
    starts_.reserve(std::size_t(count) + 1);
    for (int band = 0; band < count; ++band)
        starts_.push_back(walkCost > 0 ? walkedStart(band) : rows * band / count);
    starts_.push_back(rows);
}

void RowBands::run(const std::function<void(int band)>& decode) const
{
    BandThreads helpers;
    for (int band = 1; band < count(); ++band)
        helpers.start([&decode, band] { decode(band); });
    decode(0);
}

BandThreads::~BandThreads()
{
    for (std::thread& thread : threads_)
        thread.join();
}

void BandThreads::start(std::function<void()> decode)
{
    try {
        threads_.emplace_back(decode);
    } catch (const std::system_error&) { // no thread to be had
        decode();
    }
}

} // namespace kestrel::picture
