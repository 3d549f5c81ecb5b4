#pragma once

#include "base/Error.h"
#include "picture/Picture.h"

#include <QImage>
#include <QString>

namespace kestrel::thumbnailer {

// The picture as a thumbnail whose longest edge is at most `longestEdge`: a metafile drawn at
// that size, a raster reduced smoothly (never enlarged). It carries the picture's natural size
// in the text keys that file managers read.
QImage thumbnailOf(const picture::Picture& picture, int longestEdge);

// Writes `thumbnail` as a PNG at `path`, through a temporary file beside it, so that nothing is
// left at `path` unless the whole PNG is.
Status writeThumbnail(const QImage& thumbnail, const QString& path);

} // namespace kestrel::thumbnailer
