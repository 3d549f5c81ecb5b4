/*
 * Builds clipboard data from an image control: its picture supplies the pixels, and its Tag names
 * the file whose URL, and for a metafile whose bytes, go along.
 */
#include "viewer/CopyPicture.h"

#include "platform/widgets/ImageControl.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

constexpr qsizetype kEmfSignatureOffset = 40; // dSignature in the header record

// An enhanced metafile's header record carries " EMF" at a fixed place; a Windows metafile has
// none.
QString metafileMimeType(const QByteArray& bytes)
{
    // In a file shorter than 44 bytes, mid returns fewer than four bytes, so the comparison fails
    // and the type is WMF.
    if (bytes.mid(kEmfSignatureOffset, 4) == " EMF")
        return QStringLiteral("image/emf");
    return QStringLiteral("image/wmf");
}

QImage shownImage(const kestrel::ImageControl& image)
{
    const kestrel::picture::Picture& picture = image.Picture();
    if (!picture.isMetafile())
        return picture.image();
    // A stretched metafile is drawn at the control's size in device pixels, any other at its
    // natural size.
    const QSize shown = image.Stretch() ? image.DeviceSize() : picture.naturalSize();
    return picture.rendered(shown, Qt::transparent);
}

} // namespace

QMimeData* PictureMimeData(const kestrel::ImageControl& image)
{
    auto* data = new QMimeData;
    data->setImageData(shownImage(image));
    if (image.Picture().isMetafile()) {
        QFile file(image.Tag);
        // When the file cannot be read, the rendered image and the URL are still offered.
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            data->setData(metafileMimeType(bytes), bytes);
        }
    }
    if (!image.Tag.isEmpty())
        data->setUrls({QUrl::fromLocalFile(image.Tag)});
    return data;
}

void CopyPicture(const kestrel::ImageControl& image)
{
    if (image.Picture().isNull())
        return;
    // The clipboard takes ownership of the data, so nothing is deleted here.
    QGuiApplication::clipboard()->setMimeData(PictureMimeData(image));
}
