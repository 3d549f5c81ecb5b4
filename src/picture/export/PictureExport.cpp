#include "picture/export/PictureExport.h"

#include "picture/Limits.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>


namespace kestrel::picture {

namespace {

// Pages are laid out in pixels of 1/96 inch, the resolution metafile sizes are given at.
constexpr double kPixelsPerInch = 96;
// The PDF is drawn at a finer grid than its page's pixels, so that coordinates a metafile
// rounds to its device's pixels keep their precision.
constexpr int kPdfResolution = 1200;

Status drawnInto(QPainter& painter, const Picture& picture, const QRectF& target)
{
    if (!painter.isActive())
        return Error::withText(ErrPathFileAccess, QStringLiteral("the output cannot be drawn on"));
    picture.draw(painter, target, target);
    if (!painter.end())
        return Error::withText(ErrPathFileAccess, QStringLiteral("the output could not be completed"));
    return {};
}

Status writePng(const Picture& picture, QSize size, QIODevice& device)
{
    const qint64 maxPixels = DecodeLimits{}.pixels;
    if (qint64(size.width()) * size.height() > maxPixels)
        return Error::withText(ErrPictureTooLarge, QStringLiteral("%1 x %2 pixels is more than the %3 pixels allowed")
                                                        .arg(size.width()).arg(size.height()).arg(maxPixels));
    const QImage canvas = picture.rendered(size, Qt::transparent);
    if (canvas.isNull())
        return Error::fromNumber(ErrOutOfMemory);
    QImageWriter writer(&device, "png");
    if (!writer.write(canvas))
        return Error::withText(ErrPathFileAccess, writer.errorString());
    return {};
}

Status writeSvg(const Picture& picture, QSize size, QIODevice& device)
{
    QSvgGenerator generator;
    generator.setOutputDevice(&device);
    generator.setResolution(int(kPixelsPerInch));
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    QPainter painter(&generator);
    return drawnInto(painter, picture, QRectF(QPointF(0, 0), QSizeF(size)));
}

Status writePdf(const Picture& picture, QSize size, QIODevice& device)
{
    QPdfWriter writer(&device);
    writer.setCreator(QStringLiteral("Kestrel"));
    const QSizeF inches = QSizeF(size) / kPixelsPerInch;
    writer.setPageSize(QPageSize(inches, QPageSize::Inch, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(kPdfResolution);
    QPainter painter(&writer);
    // A PDF page is a whole number of points: the picture fills the page as rounded, rather than
    // leave a strip of less than a point or lose one.
    return drawnInto(painter, picture, QRectF(0, 0, writer.width(), writer.height()));
}

// Qt reports a full disk as a resource error; everything else that stops a write is an access
// error, with Qt's own words for what went wrong.
Error saveError(const QSaveFile& file, const QString& path)
{
    if (file.error() == QFileDevice::ResourceError)
        return Error::fromNumber(ErrDiskFull);
    if (!QFileInfo(path).absoluteDir().exists())
        return Error::fromNumber(ErrPathNotFound);
    return Error::withText(ErrPathFileAccess, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

} // namespace

std::optional<ExportFormat> exportFormatNamed(QStringView name)
{
    for (ExportFormat format : {ExportFormat::Png, ExportFormat::Svg, ExportFormat::Pdf}) {
        if (name.compare(exportExtension(format), Qt::CaseInsensitive) == 0)
            return format;
    }
    return std::nullopt;
}

QString exportExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Png: return QStringLiteral("png");
    case ExportFormat::Svg: return QStringLiteral("svg");
    case ExportFormat::Pdf: return QStringLiteral("pdf");
    }
    return {};
}

Status writePicture(const Picture& picture, QSize size, ExportFormat format, QIODevice& device)
{
    if (size.isEmpty())
        return Error::withText(ErrInvalidPicture, QStringLiteral("a picture of %1 x %2 pixels cannot be saved")
                                                      .arg(size.width()).arg(size.height()));
    switch (format) {
    case ExportFormat::Png: return writePng(picture, size, device);
    case ExportFormat::Svg: return writeSvg(picture, size, device);
    case ExportFormat::Pdf: return writePdf(picture, size, device);
    }
    return Error::fromNumber(ErrInvalidPicture);
}

Status savePicture(const Picture& picture, QSize size, ExportFormat format, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return saveError(file, path);
    if (Status written = writePicture(picture, size, format, file); !written) {
        file.cancelWriting();
        return written;
    }
    if (!file.commit())
        return saveError(file, path);
    return {};
}

} // namespace kestrel::picture
