#pragma once

#include "base/Error.h"
#include "picture/Limits.h"
#include "picture/Picture.h"

#include <QByteArrayView>

#include <cstdint>
#include <vector>

namespace kestrel::picture {

// One ICONDIRENTRY as stored. For a cursor, planes and bitCount hold the hotspot.
struct IconDirEntry {
    int width = 0;  // 0 in the file means 256; stored here as 256
    int height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t bytesInRes = 0;
    std::uint32_t imageOffset = 0;
};

struct IconDirectory {
    bool isCursor = false;
    std::vector<IconDirEntry> entries;
};

// Whether the file starts as an icon directory (type 1) or a cursor directory (type 2) does.
bool hasIconSignature(QByteArrayView fileBytes);
bool hasCursorSignature(QByteArrayView fileBytes);

// Size and depth of an entry as its own image header states them; the directory is the fallback
// when the header cannot be read.
struct EntryShape {
    qint64 pixels = 0;
    int depth = 0;
};
EntryShape entryShape(QByteArrayView fileBytes, const IconDirectory& directory, const IconDirEntry& entry);

// An .ico or .cur file: the largest entry, then the deepest. A cursor keeps its hotspot; the
// picture carries the depth the shown entry's header states.
Result<Picture> decodeIcon(QByteArrayView fileBytes, const DecodeLimits& limits);

// The directory, checked to lie inside the file.
Result<IconDirectory> readIconDirectory(QByteArrayView fileBytes);

// One entry of the directory, in BMP or PNG form; its stored format names the kind and the entry.
Result<Picture> decodeIconEntry(QByteArrayView fileBytes, const IconDirectory& directory, std::size_t index,
                                const DecodeLimits& limits);

} // namespace kestrel::picture
