#pragma once

#include <QtGlobal>

#include <cstdlib>
#include <memory>

namespace kestrel::picture {

struct FreeLargeBuffer {
    void operator()(void* buffer) const { std::free(buffer); }
};

// From this size on a buffer is worth huge pages; below it the page faults cost little.
constexpr qint64 kLargeBufferBytes = qint64(8) << 20;

// Room for `bytes` that are about to be written in full, or null when memory runs out; given
// back with std::free. Large buffers are advised onto huge pages where the system offers them:
// filling 36 MB then costs a few dozen page faults instead of nine thousand, which is most of
// what reading a large file or writing a fresh image costs.
void* allocateLargeBuffer(qint64 bytes);

} // namespace kestrel::picture
