#pragma once

#include "base/Error.h"
#include "picture/Limits.h"
#include "picture/Picture.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace kestrel::picture {

// Reads the file at `path` and decodes it; the kind comes from the bytes, the extension only
// breaks a tie. A metafile's natural size is its frame at `metafileDpi`.
Result<Picture> loadPicture(const QString& path, const DecodeLimits& limits, double metafileDpi);

// An icon or cursor file's entry `entry`, 0 upward in the directory's order, in place of the one
// the loader would choose.
Result<Picture> loadPictureEntry(const QString& path, int entry, const DecodeLimits& limits);

// Decodes bytes already in memory; `fileName` is only used to break a tie between kinds.
Result<Picture> decodePicture(QByteArrayView bytes, const QString& fileName, const DecodeLimits& limits,
                              double metafileDpi);

// What a picture file's headers hold, one "Name: value" line each, for the user to read: the
// kind and what its format states (sizes, depths, compression, entries, frame, records...).
QStringList describePicture(QByteArrayView bytes, const QString& fileName);
Result<QStringList> describePictureFile(const QString& path, const DecodeLimits& limits);

} // namespace kestrel::picture
