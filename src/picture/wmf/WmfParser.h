#pragma once

#include "base/Error.h"
#include "picture/Limits.h"
#include "picture/gdi/GdiRecords.h"

#include <QByteArrayView>
#include <QRectF>

#include <optional>
#include <vector>

namespace kestrel::picture::wmf {

using namespace gdi;

// The first word of a placeable metafile, before the plain header.
inline constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;

struct PlaceableHeader {
    QRectF bounds;    // logical units, normalised
    int unitsPerInch; // 0 when the file leaves it out
};

struct ParsedMetafile {
    std::optional<PlaceableHeader> placeable;
    int objectSlots = 0;
    std::vector<Record> records;
    // What each record's geometry covers, in logical units and before any pen, so that a play
    // for part of the picture passes over what lies elsewhere; null where the record alone does
    // not say (text, regions, lines from the current position, state).
    std::vector<QRectF> bounds;
    int drawingRecords = 0;
    int walkedRecords = 0; // every record before the end record, kept or not
    QString damage; // what stopped the walk before its end record, empty for a sound file
    qint64 bitmapBytes = 0; // what the decoded bitmaps hold, while the metafile lasts
    DecodeLimits limits; // what it was parsed with, which bound its playback too
    qint64 fileBytes = 0;
};

// Checks the headers and walks the records by their own sizes up to the end record, the end of
// the file or the first record that cannot be walked over. Refuses only bytes that are no
// metafile at all, and with Error 7 one whose bitmaps pass the memory the limits give. The
// bitmaps the records carry share the limits' metafile bitmap pixels and that memory; the
// metafile keeps the limits for its playback.
Result<ParsedMetafile> parseWmf(QByteArrayView bytes, const DecodeLimits& limits);

} // namespace kestrel::picture::wmf
