#pragma once

#include "base/Error.h"
#include "picture/Limits.h"

#include <QByteArrayView>
#include <QImage>

#include <memory>
#include <optional>

namespace kestrel::picture::gdi {

// Bitmaps decoded for one metafile share one pixel budget, so that a small file of many
// highly compressed bitmaps cannot make the player hold gigabytes, and the memory the limits
// leave, which the metafile then holds while it lasts. A bitmap past that memory fails the
// whole metafile, as a bitmap file past it fails.
class BitmapBudget {
public:
    explicit BitmapBudget(const DecodeLimits& limits)
        : remaining_(limits.metafileBitmapPixels), memoryBytes_(limits.memoryBytes) {}
    qint64 remaining() const { return outOfMemory_ ? 0 : remaining_; }
    // What one bitmap's pixels may take of memory.
    qint64 memoryBytes() const { return memoryBytes_; }
    void spend(qint64 pixels) { remaining_ -= pixels; }
    // Spends the image's pixels and its bytes of memory; false, with Error 7 kept, when they
    // pass what is left.
    bool take(const QImage& image);
    // Spends what a picture decoded within the budget holds, for as long as the metafile lasts;
    // false, spending nothing, when it passes what is left. The metafile goes on without it.
    bool hold(qint64 pixels, qint64 bytes);
    void failWith(Error outOfMemory) { outOfMemory_ = std::move(outOfMemory); }
    // Error 7 once a bitmap found no room in memory.
    const std::optional<Error>& outOfMemory() const { return outOfMemory_; }
    // What the bitmaps taken hold.
    qint64 heldBytes() const { return heldBytes_; }

private:
    void keep(qint64 pixels, qint64 bytes);

    qint64 remaining_;
    qint64 memoryBytes_;
    qint64 heldBytes_ = 0;
    std::optional<Error> outOfMemory_;
};

struct DecodedDib {
    std::shared_ptr<const QImage> image;
    bool bottomUp = true; // the file's first row is the picture's bottom one
};

// A packed DIB (information header, colour table, bits), or nothing when it cannot be decoded
// within the budget.
std::optional<DecodedDib> decodeRecordDib(QByteArrayView dib, BitmapBudget& budget);

// Whether bytes start like a DIB information header rather than a device-dependent bitmap.
bool startsWithDibHeader(QByteArrayView bytes);

// A device-dependent bitmap: its 10-byte header with the bits right after it (`bitsOffset`
// bytes on), or nothing when its depth is not one of 1, 16, 24 or 32 or it is cut short.
std::optional<QImage> decodeBitmap16(QByteArrayView bitmap, qsizetype bitsOffset, BitmapBudget& budget);

} // namespace kestrel::picture::gdi
