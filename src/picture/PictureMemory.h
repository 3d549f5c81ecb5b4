#pragma once

#include "base/Error.h"

#include <QtGlobal>

#include <memory>

namespace kestrel::picture {

// The memory the decoded pictures hold together, kept within a share of the machine's, so that
// no number of files, each within the picture limit, can fill it. The loader gives the decoders
// what is left of it in their limits, and they look before they allocate; it holds what a picture
// it hands out takes, until its last copy goes.

// What one picture takes of the budget; destroying it gives that back.
class PictureMemoryHold;

// Half the physical memory, unless a test set a budget of its own.
qint64 pictureMemoryBudget();
// A test's budget in bytes; 0 brings back the share of the physical memory.
void setPictureMemoryBudget(qint64 bytes);
// What the pictures that are open hold now.
qint64 pictureMemoryHeld();
// What is left of the budget.
qint64 pictureMemoryLeft();
// Takes that many bytes of the budget until the last copy of the hold goes; null when they
// would pass it.
std::shared_ptr<const PictureMemoryHold> holdPictureMemory(qint64 bytes);
// Error 7 for a picture that would pass the budget or that memory could not be found for.
Error notEnoughMemory(qint64 width, qint64 height);

} // namespace kestrel::picture
