/*
 * Prints a picture on one page by turning its natural size into inches, the inches into printer
 * pixels, and those into a centred rectangle to draw in. The dialog's preview and the final print
 * both go through PrintPicture with the scale chosen on the options tab, so they share one layout.
 */
#include "viewer/PrintPicture.h"

#include "picture/Picture.h"
#include "platform/design/Twips.h"
#include "platform/widgets/ImageControl.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Turns the dots per metre that QImage keeps into dots per inch: 3780 * 0.0254 is about 96.
constexpr double kMetresPerInch = 0.0254;

// The print dialog's own tab: the scale, and a preview of the page as it will print.
class PrintOptions : public QWidget {
public:
    PrintOptions(QPrinter& printer, const kestrel::picture::Picture& picture) : printer_(printer), picture_(picture)
    {
        setObjectName(QStringLiteral("PrintOptions"));
        setWindowTitle(QStringLiteral("Picture"));
        auto* layout = new QVBoxLayout(this);
        fit_ = new QRadioButton(QStringLiteral("&Fit to the page"), this);
        fit_->setObjectName(QStringLiteral("FitToPage"));
        fit_->setChecked(true);
        auto* natural = new QRadioButton(QStringLiteral("&Natural size"), this);
        natural->setObjectName(QStringLiteral("NaturalSize"));
        auto* preview = new QPushButton(QStringLiteral("Pre&view…"), this);
        preview->setObjectName(QStringLiteral("Preview"));
        connect(preview, &QPushButton::clicked, this, &PrintOptions::showPreview);
        layout->addWidget(fit_);
        layout->addWidget(natural);
        layout->addWidget(preview);
        layout->addStretch();
    }

    // Radio buttons under one parent exclude each other, so fit_ alone tells which of the two is
    // chosen.
    PrintScale scale() const { return fit_->isChecked() ? PrintScale::FitToPage : PrintScale::NaturalSize; }

private:
    void showPreview()
    {
        QPrintPreviewDialog preview(&printer_, this);
        // The preview may ask for its page more than once, so each request draws it anew on the
        // printer handed in.
        connect(&preview, &QPrintPreviewDialog::paintRequested, this,
                [this](QPrinter* printer) { PrintPicture(*printer, picture_, scale(), kestrel::screenDotsPerInch()); });
        preview.exec();
    }

    // Both are borrowed: PrintShownPicture declares the printer and the picture before the dialog,
    // so they outlive its use of this tab.
    QPrinter& printer_;
    const kestrel::picture::Picture& picture_;
    QRadioButton* fit_ = nullptr;
};

} // namespace

QSizeF PrintedInches(const kestrel::picture::Picture& picture, double metafileDpi)
{
    const QSizeF natural(picture.naturalSize());
    if (picture.isMetafile())
        return natural / metafileDpi;
    const QImage& image = picture.image();
    // Each axis uses its own resolution, so a picture with unequal ones keeps its proportions on
    // paper.
    return QSizeF(natural.width() / (image.dotsPerMeterX() * kMetresPerInch),
                  natural.height() / (image.dotsPerMeterY() * kMetresPerInch));
}

QRectF PrintedPlace(QSizeF page, QSizeF inches, double printerDpi, PrintScale scale)
{
    // For example, 4 by 2 inches at 600 dpi is 2400 by 1200 pixels. On a page of 4800 by 6600 the
    // natural size lands at (1200, 2700); fitting takes the smaller of the ratios 2 and 5.5,
    // giving 4800 by 2400 at (0, 2100). An empty size is not scaled, as the ratios would divide by
    // zero.
    QSizeF size = inches * printerDpi;
    if (scale == PrintScale::FitToPage && !size.isEmpty())
        size *= std::min(page.width() / size.width(), page.height() / size.height());
    return QRectF(QPointF((page.width() - size.width()) / 2, (page.height() - size.height()) / 2), size);
}

QPageLayout::Orientation PrintOrientation(const kestrel::picture::Picture& picture)
{
    const QSize natural = picture.naturalSize();
    return natural.width() > natural.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

void PrintPicture(QPrinter& printer, const kestrel::picture::Picture& picture, PrintScale scale, double metafileDpi)
{
    QPainter painter(&printer);
    const QSizeF page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    const QRectF place = PrintedPlace(page, PrintedInches(picture, metafileDpi), printer.resolution(), scale);
    picture.draw(painter, place, place);
}

void PrintShownPicture(const kestrel::ImageControl& image, QWidget* parent)
{
    // A copy, because the dialog runs an event loop in which a change of the file can put another
    // picture on the control.
    const kestrel::picture::Picture picture = image.Picture();
    if (picture.isNull())
        return;
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog is made, so that it opens with this orientation and the user can still
    // change it.
    printer.setPageOrientation(PrintOrientation(picture));
    QPrintDialog dialog(&printer, parent);
    auto* options = new PrintOptions(printer, picture);
    dialog.setOptionTabs({options});
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintPicture(printer, picture, options->scale(), kestrel::screenDotsPerInch());
}
