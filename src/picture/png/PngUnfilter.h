#pragma once

#include <QtGlobal>

namespace kestrel::picture::png {

// Undoes a row's filter in place. `prior` is the row above, already undone (zeros above the
// first row); `stride` is the distance in bytes between a byte and the one it is paired with
// on its left. Rows of 3- and 4-byte pixels, the common ones, take vector paths, a pixel's
// bytes at a time. False for a filter type the format does not define.
bool unfilterRow(int filter, uchar* row, const uchar* prior, qsizetype length, int stride);

} // namespace kestrel::picture::png
