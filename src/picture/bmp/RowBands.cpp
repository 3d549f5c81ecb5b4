#include "picture/bmp/RowBands.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace kestrel::picture {

namespace {

// Starting and joining the threads costs tens of microseconds, and on a machine busy with other
// work the bands wait for the slowest thread to get a core: below about four million pixels (a
// millisecond or two on one core) that costs more than the bands save. bench/decode measures
// the bands against one core just above this size.
constexpr qint64 kBandsFromPixels = qint64(1) << 22;
// Memory bandwidth, not the cores, bounds the row loops beyond this.
constexpr int kMostBands = 4;

int automaticCount(qint64 pixels)
{
    if (pixels < kBandsFromPixels)
        return 1;
    return std::clamp(int(std::thread::hardware_concurrency()), 1, kMostBands);
}

} // namespace

RowBands::RowBands(qint64 rows, qint64 pixels, int requested)
    : rows_(rows), count_(int(std::clamp<qint64>(requested > 0 ? requested : automaticCount(pixels), 1,
                                                 std::max<qint64>(rows, 1))))
{
}

void RowBands::run(const std::function<void(int band)>& decode) const
{
    std::vector<std::thread> helpers;
    helpers.reserve(std::size_t(count_ - 1));
    for (int band = 1; band < count_; ++band) {
        try {
            helpers.emplace_back(decode, band);
        } catch (const std::system_error&) { // no thread to be had: this one decodes the band
            decode(band);
        }
    }
    decode(0);
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace kestrel::picture
