#pragma once

#include <QtGlobal>

#include <functional>
#include <thread>
#include <vector>

namespace kestrel::picture {

// A picture's rows cut into bands that are decoded at once on several cores. Each band writes
// only its own rows, so the image is the same whatever the number of bands; the pages of a
// fresh image are first touched, and so faulted in, by the cores that fill them.
class RowBands {
public:
    // `requested` bands when positive (never more than there are rows); otherwise one band for
    // a picture too small for threads to pay, and a band for each of a few cores above that.
    // Bands of the same height, unless each band can start only once a walk over the data from
    // its start reaches it, at `walkCost` of the cost of decoding the rows it walks: each band
    // is then that much smaller than the one before, so that all finish together.
    RowBands(qint64 rows, qint64 pixels, int requested, double walkCost = 0);

    int count() const { return int(starts_.size()) - 1; }
    // The first row of `band`; start(count()) is the number of rows.
    qint64 start(int band) const { return starts_[std::size_t(band)]; }

    // Runs `decode` for every band, the first on the calling thread and each other on a thread
    // of its own, and returns when all have finished.
    void run(const std::function<void(int band)>& decode) const;

private:
    std::vector<qint64> starts_;
};

// Bands started one at a time, each on a thread of its own, as soon as what it needs is known;
// all have finished once this is gone. Where no thread can be had, the band runs at once on
// the thread that starts it.
class BandThreads {
public:
    BandThreads() = default;
    BandThreads(const BandThreads&) = delete;
    BandThreads& operator=(const BandThreads&) = delete;
    ~BandThreads();

    void start(std::function<void()> decode);

private:
    std::vector<std::thread> threads_;
};

} // namespace kestrel::picture
