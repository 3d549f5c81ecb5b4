#pragma once

#include "platform/system/Volumes.h"

#include <vector>

namespace kestrel {

// The host's volumes from one pass over its mount table, kernel interfaces left out. No volume
// is asked anything (not even its size): a stalled network mount would block the question, and
// the dialog with it.
std::vector<Volume> hostVolumes();

} // namespace kestrel
