/*
 * Describes a picture file as text and shows it in a message box, reading the file itself rather
 * than the picture in memory.
 */
#include "viewer/PictureProperties.h"

#include "picture/Loader.h"
#include "platform/design/MessageBox.h"
#include "platform/system/PathRules.h"
#include "platform/widgets/ImageControl.h"

#include <QFileInfo>

using namespace kestrel;

QString PropertiesText(const QString& path)
{
    const Result<QStringList> described = picture::describePictureFile(path, picture::DecodeLimits{});
    // A failed read still gives text, so the box shows the error where the headers would stand.
    if (!described)
        return QStringLiteral("Path: %1\nError %2: %3").arg(path).arg(described.error().number).arg(described.error().text);
    const QStringList lines = QStringList{QStringLiteral("Path: %1").arg(path),
                                          QStringLiteral("File size: %1 bytes").arg(QFileInfo(path).size())}
                              + described.value();
    return lines.join(QLatin1Char('\n'));
}

void ShowProperties(const ImageControl& image)
{
    // Tag is the path of the picture's file; without one no box appears.
    if (image.Tag.isEmpty())
        return;
    MsgBox(PropertiesText(image.Tag), MessageInformation, fileNameOf(image.Tag, nativePathStyle()));
}
