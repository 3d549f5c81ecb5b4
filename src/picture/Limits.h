#pragma once

#include <QtGlobal>

#include <cstddef>
#include <limits>

namespace kestrel::picture {

// How much one decode may cost. The defaults are what a desktop viewer can afford; a test or a
// fuzzer passes smaller ones to reach the refusals with small inputs.
struct DecodeLimits {
    // No picture of more pixels than this is decoded: 268,435,456 pixels, 1 GiB at 32 bits.
    qint64 pixels = qint64(1) << 28;
    // What the decoded pixels may take of memory. The loader gives what is left of the budget of
    // the pictures open (PictureMemory.h); a decoder called alone is bounded by its pixels only.
    qint64 memoryBytes = std::numeric_limits<qint64>::max();
    // No picture the decoders accept needs a file this large; reading stops well before memory does.
    qint64 fileBytes = qint64(1) << 30;
    // A directory may list thousands of entries; trying each that fails would let one file keep
    // the decoder busy for minutes.
    std::size_t iconEntriesTried = 8;
    // Bitmaps decoded for one metafile share one pixel budget, so that a small file of many
    // highly compressed bitmaps cannot make the player hold gigabytes; together they may hold a
    // quarter of what a single raster picture may.
    qint64 metafileBitmapPixels = (qint64(1) << 28) / 4;
    // An animated cursor's frames, each decoded and kept, and the steps that show them. Real ones
    // have tens of frames; a header claiming millions is refused before anything is decoded.
    std::size_t animationFrames = 4096;
    std::size_t animationSteps = 65536;
    // The saved states a metafile's player keeps (of its device context, and the saves and
    // containers of GDI+ records); a save past them is not kept. Real files nest a few levels.
    int metafileSavedStates = 1024;
    // The slots of a metafile's object table, whatever its header declares or its records name:
    // more than any real file uses, few enough that a hostile index cannot make a huge table.
    int metafileObjectSlots = 65536;
    // How far text may be stretched or squeezed across, either way, by a font's stated width or
    // by a mapping's proportions: beyond it glyphs are slivers.
    double metafileTextStretch = 16;
    // The largest glyphs a metafile's text asks the font engine for, in device pixels: larger
    // ones are beyond any screen, and a hostile height would ask for absurd sizes.
    int metafileFontPixels = 8192;
    // The metafile images one play of a metafile draws, at every depth, may together hold this
    // many times the metafile's own bytes, each counted whole every time it is drawn; past that
    // they are not drawn. A file draws the images it carries once or a few times; images that
    // draw images, each many times over, would multiply the work of a play past any bound.
    int nestedMetafileReplays = 16;
    // Large bitmaps are decoded in bands of rows on several cores; 0 lets the picture's size
    // choose how many, a positive number asks for that many bands whatever the size.
    int decodeBands = 0;
};

} // namespace kestrel::picture
