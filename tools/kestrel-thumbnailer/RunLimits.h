#pragma once

#include <QByteArray>

namespace kestrel::thumbnailer {

// A file manager runs the thumbnailer with nothing to time it out or bound its memory, so it
// bounds itself: past the time limit it removes any output it was writing, says so in one line
// and exits; past the memory cap allocations fail, and the load reports that as usual.
void limitTimeAndMemory(int seconds, long long addressSpaceBytes);

// The temporary file being written, removed if the time runs out before it is renamed; an
// empty name when there is none.
void setPartialOutput(const QByteArray& nativePath);

} // namespace kestrel::thumbnailer
