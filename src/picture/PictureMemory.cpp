/*
 * Keeps one process-wide count of the bytes that living holds stand for, and compares it with a
 * budget. holdPictureMemory checks a request against what is left, and the hold it returns adds
 * its bytes on construction and subtracts them on destruction, so no caller adjusts the count by
 * hand.
 */
#include "picture/PictureMemory.h"

#include <atomic>

#include <unistd.h>

namespace kestrel::picture {

namespace {

std::atomic<qint64> heldBytes{0};
std::atomic<qint64> testBudget{0};

qint64 physicalMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return qint64(4) << 30; // what a small machine has
    return qint64(pages) * pageSize;
}

} // namespace

class PictureMemoryHold {
public:
    explicit PictureMemoryHold(qint64 bytes) : bytes_(bytes) { heldBytes += bytes_; }
    ~PictureMemoryHold() { heldBytes -= bytes_; }
    // A copy would subtract the same bytes a second time when destroyed; sharing goes through the
    // shared_ptr.
    PictureMemoryHold(const PictureMemoryHold&) = delete;
    PictureMemoryHold& operator=(const PictureMemoryHold&) = delete;

private:
    qint64 bytes_;
};

qint64 pictureMemoryBudget()
{
    static const qint64 share = physicalMemory() / 2;
    const qint64 set = testBudget;
    return set > 0 ? set : share;
}

void setPictureMemoryBudget(qint64 bytes) { testBudget = bytes; }

qint64 pictureMemoryHeld() { return heldBytes; }

qint64 pictureMemoryLeft() { return pictureMemoryBudget() - pictureMemoryHeld(); }

std::shared_ptr<const PictureMemoryHold> holdPictureMemory(qint64 bytes)
{
    if (bytes > pictureMemoryLeft())
        return nullptr;
    return std::make_shared<const PictureMemoryHold>(bytes);
}

Error notEnoughMemory(qint64 width, qint64 height)
{
    // Adding half a MiB before the shift rounds to the nearest: 1.5 MiB held reads as 2.
    const qint64 openMiB = (pictureMemoryHeld() + (qint64(1) << 19)) >> 20;
    return Error::withText(ErrOutOfMemory, QStringLiteral("not enough memory for %1 x %2 pixels (%3 MiB open)")
                                                 .arg(width).arg(height).arg(openMiB));
}

} // namespace kestrel::picture
