#pragma once

#include "base/Error.h"

#include <QtGlobal>

#include <memory>
#include <vector>

class QImage;

namespace kestrel::picture {

// The memory the decoded pictures hold together, kept within a share of the machine's, so that
// no number of files, each within the picture limit, can fill it. The decoders look before they
// allocate; the loader holds what a picture it hands out takes, until its last copy goes.

// What one picture takes of the budget; destroying it gives that back.
class PictureMemoryHold;

// Half the physical memory, unless a test set a budget of its own.
qint64 pictureMemoryBudget();
// A test's budget in bytes; 0 brings back the share of the physical memory.
void setPictureMemoryBudget(qint64 bytes);
// What the pictures that are open hold now.
qint64 pictureMemoryHeld();
// Whether a picture of that many bytes more would stay within the budget.
bool pictureMemoryFits(qint64 bytes);
// Takes that many bytes of the budget until the last copy of the hold goes; null when they
// would pass it.
std::shared_ptr<const PictureMemoryHold> holdPictureMemory(qint64 bytes);
// Error 7 for a picture that would pass the budget or that memory could not be found for.
Error notEnoughMemory(qint64 width, qint64 height);

// The images a metafile holds (its bitmaps, an enhanced metafile's embedded pictures), each
// taking its bytes of the budget as it is decoded, so that every later look sees them, and
// keeping them while the metafile lasts.
class PictureMemoryHolds {
public:
    // Error 7 when the image would pass the budget; it is then not held.
    Status hold(const QImage& image);

private:
    std::vector<std::shared_ptr<const PictureMemoryHold>> holds_;
};

} // namespace kestrel::picture
