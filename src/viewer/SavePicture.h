#pragma once

#include "base/Error.h"
#include "picture/export/PictureExport.h"

#include <QString>

class QWidget;

namespace kestrel {
class ImageControl;
}

// The picture the control shows, saved as a file of `format`: a raster at its natural size, a
// metafile at the size it is shown (SVG and PDF keep its vectors).
kestrel::Status SaveShownPicture(const kestrel::ImageControl& image, kestrel::picture::ExportFormat format,
                                 const QString& path);

// The save dialog (PNG for every picture, SVG and PDF for metafiles), which asks before it lets
// a file be replaced, then the saving; a failure is reported with what went wrong.
void SaveAs(const kestrel::ImageControl& image, QWidget* parent);
