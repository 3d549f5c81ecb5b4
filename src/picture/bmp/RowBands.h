#pragma once

#include <QtGlobal>

#include <functional>

namespace kestrel::picture {

// A picture's rows cut into bands that are decoded at once on several cores. Each band writes
// only its own rows, so the image is the same whatever the number of bands; the pages of a
// fresh image are first touched, and so faulted in, by the cores that fill them.
class RowBands {
public:
    // `requested` bands when positive (never more than there are rows); otherwise one band for
    // a picture too small for threads to pay, and a band for each of a few cores above that.
    RowBands(qint64 rows, qint64 pixels, int requested);

    int count() const { return count_; }
    // The first row of `band`; start(count()) is the number of rows.
    qint64 start(int band) const { return rows_ * band / count_; }

    // Runs `decode` for every band, the first on the calling thread and each other on a thread
    // of its own, and returns when all have finished.
    void run(const std::function<void(int band)>& decode) const;

private:
    qint64 rows_;
    int count_;
};

} // namespace kestrel::picture
