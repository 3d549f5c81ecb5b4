#pragma once

#include <QPageLayout>
#include <QRectF>
#include <QSizeF>

class QPrinter;
class QWidget;

namespace kestrel {
class ImageControl;
}
namespace kestrel::picture {
class Picture;
}

// How large a picture prints: as large as the page allows, or at its own size (a bitmap at its
// stored resolution, 96 dpi when it states none; a metafile at its frame's size).
enum class PrintScale { FitToPage, NaturalSize };

// The picture's own size in inches; a metafile's natural size is its frame at `metafileDpi`.
QSizeF PrintedInches(const kestrel::picture::Picture& picture, double metafileDpi);

// Where a picture of that many inches lands on a page of `page` printer pixels at `printerDpi`:
// centred, fitted or at its own size.
QRectF PrintedPlace(QSizeF page, QSizeF inches, double printerDpi, PrintScale scale);

// Landscape for a picture wider than tall.
QPageLayout::Orientation PrintOrientation(const kestrel::picture::Picture& picture);

// Prints the picture on one page of `printer`; a metafile is played as vectors at the printer's
// resolution.
void PrintPicture(QPrinter& printer, const kestrel::picture::Picture& picture, PrintScale scale, double metafileDpi);

// The print dialog (with a preview, and the choice of fit or natural size), then the printing.
void PrintShownPicture(const kestrel::ImageControl& image, QWidget* parent);
