#pragma once

#include "base/Error.h"
#include "picture/Picture.h"

#include <QSize>
#include <QString>
#include <QStringView>

#include <optional>

class QIODevice;

namespace kestrel::picture {

// The formats a picture is saved in: PNG for every kind; SVG and PDF keep a metafile's vectors
// and text, and hold a bitmap's pixels as an embedded raster.
enum class ExportFormat { Png, Svg, Pdf };

// The format a name or file extension stands for ("png", "SVG", "pdf"), if any.
std::optional<ExportFormat> exportFormatNamed(QStringView name);
// The file extension of a format, without the dot.
QString exportExtension(ExportFormat format);

// Draws `picture` at `size` in `format` onto `device`: a PNG of that many pixels (transparent
// where the picture draws nothing), or an SVG or PDF page of that size, a pixel being 1/96 inch.
Status writePicture(const Picture& picture, QSize size, ExportFormat format, QIODevice& device);

// The same into the file at `path`, through a temporary file beside it that replaces `path` only
// once everything is written: a failure leaves no half-written file and any old one as it was.
// Whether an existing file may be replaced is the caller's question.
Status savePicture(const Picture& picture, QSize size, ExportFormat format, const QString& path);

} // namespace kestrel::picture
