/*
 * Saves the picture a control shows, either straight to a given path or through a dialog that asks
 * for one. The table of choices is read both ways: it supplies the filters the dialog offers, and
 * it turns the filter picked there back into the export format. SaveAs joins the two and reports a
 * failed save.
 */
#include "viewer/SavePicture.h"

#include "platform/design/MessageBox.h"
#include "platform/system/PathRules.h"
#include "platform/widgets/ImageControl.h"

#include <QAbstractFileIconProvider>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>

using kestrel::picture::ExportFormat;

namespace {

// The filter text is also the key by which the format is found again, so each text must be unique.
struct SaveChoice {
    ExportFormat format;
    const char* filter;
};

// PNG stands first because the dialog starts on its first filter, and the suggested name and
// suffix are PNG too.
constexpr SaveChoice kChoices[] = {
    {ExportFormat::Png, "PNG image (*.png)"},
    {ExportFormat::Svg, "SVG drawing (*.svg)"},
    {ExportFormat::Pdf, "PDF document (*.pdf)"},
};

QStringList filtersFor(const kestrel::picture::Picture& picture)
{
    QStringList filters;
    for (const SaveChoice& choice : kChoices) {
        if (picture.isMetafile() || choice.format == ExportFormat::Png)
            filters << QLatin1String(choice.filter);
    }
    return filters;
}

ExportFormat formatOfFilter(const QString& filter)
{
    for (const SaveChoice& choice : kChoices) {
        if (filter == QLatin1String(choice.filter))
            return choice.format;
    }
    // An unknown or empty filter falls back to PNG, which every picture can be saved as.
    return ExportFormat::Png;
}

// Names and icons from the file's name and kind alone. Qt's default reads the first bytes of
// every file the dialog lists, and a named pipe or a device there never answers: the dialog,
// and the program with it, would hang.
class NameOnlyIconProvider : public QAbstractFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override
    {
        return QAbstractFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir())
            return QStringLiteral("Folder");
        return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
    }
};

// Qt's own dialog, the same on every desktop; the extension follows the chosen type.
QFileDialog* saveDialog(const kestrel::ImageControl& image, QWidget* parent)
{
    const QFileInfo shown(image.Tag);
    auto* dialog = new QFileDialog(parent, QStringLiteral("Save As"), shown.absolutePath());
    dialog->setObjectName(QStringLiteral("SaveAsDialog"));
    // This must come before the icon provider is set, since a native dialog would not take it.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // The dialog does not own its provider, so a static one serves every dialog and outlives each.
    static NameOnlyIconProvider nameOnly;
    dialog->setIconProvider(&nameOnly);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilters(filtersFor(image.Picture()));
    dialog->setDefaultSuffix(QStringLiteral("png"));
    // Only the last extension is replaced: "plan.v2.wmf" is offered as "plan.v2.png".
    dialog->selectFile(shown.completeBaseName() + QStringLiteral(".png"));
    // The default suffix goes only to names typed without one, so it has to change with the
    // filter.
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString& filter) {
        dialog->setDefaultSuffix(kestrel::picture::exportExtension(formatOfFilter(filter)));
    });
    return dialog;
}

} // namespace

kestrel::Status SaveShownPicture(const kestrel::ImageControl& image, ExportFormat format, const QString& path)
{
    const kestrel::picture::Picture& picture = image.Picture();
    // The zoom of a raster never reaches the file; the control's size counts only for a stretched
    // metafile.
    const QSize size = picture.isMetafile() && image.Stretch() ? image.DeviceSize() : picture.naturalSize();
    return kestrel::picture::savePicture(picture, size, format, path);
}

void SaveAs(const kestrel::ImageControl& image, QWidget* parent)
{
    if (image.Picture().isNull())
        return;
    // Deleted on return, rather than kept under its parent until the window closes.
    std::unique_ptr<QFileDialog> dialog(saveDialog(image, parent));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    const QString path = dialog->selectedFiles().constFirst();
    // The chosen filter decides the format, not the extension in the path.
    const kestrel::Status saved = SaveShownPicture(image, formatOfFilter(dialog->selectedNameFilter()), path);
    // Name and error text go in through one arg call, so a "%3" within the file's name is not
    // taken for a place to fill.
    if (!saved)
        kestrel::MsgBox(QStringLiteral("Error %1 saving %2: %3")
                            .arg(saved.error().number)
                            .arg(kestrel::fileNameOf(path, kestrel::nativePathStyle()), saved.error().text),
                        kestrel::MessageWarning);
}
