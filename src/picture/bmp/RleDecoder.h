#pragma once

#include "base/Error.h"
#include "picture/bmp/DibHeader.h"
#include "picture/bmp/PixelCanvas.h"
#include "picture/bmp/RowBands.h"

namespace kestrel::picture {

struct RleOutcome {
    bool leftUndefined = false; // some pixels were skipped by a delta, end of line or early end
    bool cutShort = false;      // the data was damaged or ended without its end-of-bitmap code
};

// Plays RLE4, RLE8 or RLE24 data onto a premultiplied ARGB32 canvas. Pixels the data never
// writes become transparent. A run or literal that passes the end of its row is cut at the row's
// end. Damage (a code cut short, data after the last row, a delta that leaves the picture, no
// end-of-bitmap code) ends the play: what was drawn before it stays and the picture is cut short.
// Damage before any pixel was set is an error that names the row.
// With more than one band, one walk over the codes checks them all; each band is handed to the
// other cores as soon as the walk reaches its rows, and the walk draws the last band, then helps
// with those still waiting.
// Bands of RLE data start one after the other, as the walk over the codes reaches them, so the
// rows are cut into several bands for each core, and a core takes the next band waiting once it
// is through with one: the cores finish together, even where one of them is slowed by other work.
constexpr int kRleBandsPerCore = 8;

Result<RleOutcome> decodeRle(const DibHeader& header, PixelCanvas& canvas, const RowBands& bands);

} // namespace kestrel::picture
