#pragma once

#include "base/Error.h"
#include "picture/bmp/DibHeader.h"
#include "picture/bmp/PixelCanvas.h"
#include "picture/bmp/RowBands.h"

namespace kestrel::picture {

struct RleOutcome {
    bool leftUndefined = false; // some pixels were skipped by a delta, end of line or early end
};

// Plays RLE4, RLE8 or RLE24 data onto a premultiplied ARGB32 canvas. Pixels the data never
// writes become transparent. A run or literal that passes the end of its row is cut at the row's
// end; one after the last row, or a delta that leaves the picture, is an error that names the row.
// With more than one band, a first pass over the codes checks them all and finds where each
// band's rows start; the bands are then played at once.
Result<RleOutcome> decodeRle(const DibHeader& header, PixelCanvas& canvas, const RowBands& bands);

} // namespace kestrel::picture
