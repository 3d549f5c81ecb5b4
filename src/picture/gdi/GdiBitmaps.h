#pragma once

#include "base/Error.h"
#include "picture/PictureMemory.h"

#include <QByteArrayView>
#include <QImage>

#include <memory>
#include <optional>

namespace kestrel::picture::gdi {

// Bitmaps decoded for one metafile share one pixel budget, so that a small file of many
// highly compressed bitmaps cannot make the player hold gigabytes, and each is held in the
// memory budget with the metafile's other pictures. A bitmap past the memory budget fails
// the whole metafile, as a bitmap file past it fails.
class BitmapBudget {
public:
    // Without `memory` the caller holds the bitmaps' memory itself.
    explicit BitmapBudget(qint64 pixels, PictureMemoryHolds* memory = nullptr) : remaining_(pixels), memory_(memory) {}
    qint64 remaining() const { return outOfMemory_ ? 0 : remaining_; }
    void spend(qint64 pixels) { remaining_ -= pixels; }
    // Spends the image's pixels and holds its memory; false when the memory budget has no room.
    bool take(const QImage& image);
    void failWith(Error outOfMemory) { outOfMemory_ = std::move(outOfMemory); }
    // Error 7 once a bitmap found no room in the memory budget.
    const std::optional<Error>& outOfMemory() const { return outOfMemory_; }

private:
    qint64 remaining_;
    PictureMemoryHolds* memory_;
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
