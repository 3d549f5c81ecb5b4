/*
 * Turns the bytes of an icon or cursor file into lines of text, reading headers but decoding no
 * picture. The directory is read first; if that fails, its error text becomes the second line of
 * the answer, so the caller gets lines either way. Otherwise a heading is followed by one line for
 * each listed entry, in stored order.
 */
#include "picture/ico/IcoProperties.h"

#include "picture/EmbeddedImage.h"
#include "picture/ico/IcoDecoder.h"

#include <algorithm>

namespace kestrel::picture {

namespace {

// A directory may list 65535 entries; a message box shows the first ones and counts the rest.
constexpr std::size_t kEntriesListed = 64;

QString describeEntry(QByteArrayView fileBytes, const IconDirectory& directory, std::size_t index)
{
    const IconDirEntry& entry = directory.entries[index];
    // Reading the directory does not check where an entry's image starts, and a slice must begin
    // within the bytes, so this is settled before the PNG test.
    const bool inside = entry.imageOffset < std::uint64_t(fileBytes.size());
    const QString storage = !inside ? QStringLiteral("past the end of the file")
                            : isPngStream(fileBytes.sliced(entry.imageOffset)) ? QStringLiteral("PNG")
                                                                                : QStringLiteral("BMP");
    // The sides are the directory's, while the depth comes from the image's own header when that
    // can be read.
    QString line = QStringLiteral("Entry %1: %2 x %3, %4-bit, %5")
                       .arg(index + 1).arg(entry.width).arg(entry.height)
                       .arg(entryShape(fileBytes, directory, entry).depth).arg(storage);
    if (directory.isCursor)
        line += QStringLiteral(", hotspot %1, %2").arg(entry.planes).arg(entry.bitCount);
    return line;
}

} // namespace

QStringList describeIcon(QByteArrayView fileBytes)
{
    const Result<IconDirectory> directory = readIconDirectory(fileBytes);
    if (!directory)
        return {QStringLiteral("Kind: icon or cursor"), QStringLiteral("Directory: %1").arg(directory.error().text)};
    const std::size_t count = directory->entries.size();
    QStringList lines{QStringLiteral("Kind: %1, %2 %3")
                          .arg(directory->isCursor ? QStringLiteral("cursor") : QStringLiteral("icon"))
                          .arg(count)
                          .arg(count == 1 ? QStringLiteral("entry") : QStringLiteral("entries"))};
    // With 70 entries, 64 lines follow the heading and a last line counts the other 6.
    for (std::size_t index = 0; index < std::min(count, kEntriesListed); ++index)
        lines << describeEntry(fileBytes, directory.value(), index);
    if (count > kEntriesListed)
        lines << QStringLiteral("... and %1 more entries").arg(count - kEntriesListed);
    return lines;
}

} // namespace kestrel::picture
