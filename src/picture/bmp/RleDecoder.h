#pragma once

#include "base/Error.h"
#include "picture/bmp/DibHeader.h"
#include "picture/bmp/PixelCanvas.h"

namespace kestrel::picture {

struct RleOutcome {
    bool leftUndefined = false; // some pixels were skipped by a delta, end of line or early end
};

// Plays RLE4, RLE8 or RLE24 data onto a premultiplied ARGB32 canvas. Pixels the data never
// writes become transparent. A run, delta or literal that passes the end of its row or of the
// picture is an error that names the row.
Result<RleOutcome> decodeRle(const DibHeader& header, PixelCanvas& canvas);

} // namespace kestrel::picture
