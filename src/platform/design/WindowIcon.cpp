/*
 * Reads an icon file whole and gathers its decoded entries into one QIcon, which can then choose
 * among them by size.
 */
#include "platform/design/WindowIcon.h"

#include "picture/ico/IcoDecoder.h"

#include <QFile>
#include <QPixmap>

namespace kestrel {

QIcon windowIconFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const Result<picture::IconDirectory> directory = picture::readIconDirectory(bytes);
    if (!directory)
        return {};
    QIcon icon;
    for (std::size_t index = 0; index < directory.value().entries.size(); ++index) {
        const Result<picture::Picture> entry = picture::decodeIconEntry(bytes, directory.value(), index, {});
        // An entry that fails to decode is skipped and the others still count; if none decodes,
        // the icon stays null.
        if (entry)
            icon.addPixmap(QPixmap::fromImage(entry.value().image()));
    }
    return icon;
}

} // namespace kestrel
