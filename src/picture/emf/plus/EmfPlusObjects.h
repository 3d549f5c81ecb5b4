#pragma once

#include "base/Error.h"
#include "picture/Limits.h"
#include "picture/emf/plus/EmfPlusReader.h"
#include "picture/emf/plus/EmfPlusRecords.h"
#include "picture/gdi/GdiBitmaps.h"

#include <functional>

namespace kestrel::picture::emfplus {

// Decodes a metafile carried as an image (an enhanced one: the player of those links us, not
// we it) within the limits given; nothing given means such images are not drawn.
using NestedMetafileDecoder = std::function<Result<Picture>(QByteArrayView bytes, const DecodeLimits& limits)>;

// What decoding objects needs: the limits, the pixel budget their bitmaps share, and the
// decoder of nested enhanced metafiles.
struct ObjectContext {
    const DecodeLimits& limits;
    gdi::BitmapBudget& budget;
    const NestedMetafileDecoder& nestedMetafile;
};

enum class ObjectType { Brush = 1, Pen = 2, Path = 3, Region = 4, Image = 5, Font = 6, StringFormat = 7,
                        ImageAttributes = 8, CustomLineCap = 9 };

// One object from its whole data (continued objects already joined).
PlusObject parseObject(int type, QByteArrayView data, ObjectContext& context);

// The parts objects are made of, each read from where the reader stands.
std::optional<BrushObject> readBrush(PlusReader& reader, ObjectContext& context);
std::optional<QPainterPath> readPath(PlusReader& reader);
// An image object, or the reason it cannot be drawn.
Result<ImageObject> readImage(PlusReader& reader, ObjectContext& context);

} // namespace kestrel::picture::emfplus
