#pragma once

#include "base/Error.h"
#include "picture/Limits.h"
#include "picture/Picture.h"

#include <QByteArrayView>
#include <QString>

namespace kestrel::picture {

// Reads the file at `path` and decodes it; the kind comes from the bytes, the extension only
// breaks a tie. A metafile's natural size is its frame at `metafileDpi`.
Result<Picture> loadPicture(const QString& path, const DecodeLimits& limits, double metafileDpi);

// Decodes bytes already in memory; `fileName` is only used to break a tie between kinds.
Result<Picture> decodePicture(QByteArrayView bytes, const QString& fileName, const DecodeLimits& limits,
                              double metafileDpi);

// Whether the bytes begin as a metafile does (the first bytes of a file are enough).
bool hasMetafileSignature(QByteArrayView bytes);

} // namespace kestrel::picture
