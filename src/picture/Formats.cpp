/*
 * Keeps one table row per picture format and answers the questions about formats by walking that
 * table. Recognition tries each row's signature and uses the file name's extension to choose among
 * rows that match. The selector filters, the sentences that list extensions or kinds, and the MIME
 * types come from the same rows, so a new row reaches them without further code. Row order
 * matters: it settles signature ties and sets the order of filters and kind names.
 */
#include "picture/Formats.h"

#include "picture/ani/AniDecoder.h"
#include "picture/ani/AniProperties.h"
#include "picture/bmp/BmpDecoder.h"
#include "picture/bmp/BmpProperties.h"
#include "picture/emf/EmfDecoder.h"
#include "picture/emf/EmfProperties.h"
#include "picture/ico/IcoDecoder.h"
#include "picture/ico/IcoProperties.h"
#include "picture/wmf/WmfDecoder.h"
#include "picture/wmf/WmfProperties.h"

#include <QFileInfo>

#include <algorithm>

namespace kestrel::picture {

namespace {

// Drops the resolution, which a bitmap has no use for, so that the function fits the row's
// `decode` pointer; the metafile decoders take all three arguments and stand in the table
// directly.
Result<Picture> decodeBitmapFile(QByteArrayView bytes, const DecodeLimits& limits, double)
{
    return decodeBitmapPicture(bytes, limits);
}

Result<Picture> decodeIconFile(QByteArrayView bytes, const DecodeLimits& limits, double)
{
    return decodeIcon(bytes, limits);
}

Result<Picture> decodeAniFile(QByteArrayView bytes, const DecodeLimits& limits, double)
{
    return decodeAni(bytes, limits);
}

// Adding a format: its decoder folder, its fuzz target and its row here (see the README's
// Layout for what the desktop must be told).
constexpr PictureFormat kFormats[] = {
    {"bitmap", hasBitmapSignature, decodeBitmapFile, describeBitmap, {{{"bmp", "Bitmap Files"}, {"dib", "DIB Files"}}},
     "image/bmp;image/x-bmp;image/x-ms-bmp;"},
    {"icon", hasIconSignature, decodeIconFile, describeIcon, {{{"ico", "Icon Files"}}},
     "image/vnd.microsoft.icon;image/x-icon;"},
    {"cursor", hasCursorSignature, decodeIconFile, describeIcon, {{{"cur", "Cursor Files"}}}, "image/x-win-bitmap;"},
    {"animated cursor", hasAniSignature, decodeAniFile, describeAni, {{{"ani", "Cursor Files"}}},
     "application/x-navi-animation;", true},
    {"metafile", hasWmfSignature, decodeWmf, describeWmf, {{{"wmf", "Metafiles"}}},
     "image/wmf;image/x-wmf;application/x-msmetafile;", true},
    {"enhanced metafile", hasEmfSignature, decodeEmf, describeEmf, {{{"emf", "Metafiles"}}}, "image/emf;image/x-emf;",
     true},
};

// Each extension of each format, in table order.
template <typename Visit>
void forEachExtension(Visit visit)
{
    for (const PictureFormat& format : kFormats) {
        for (const FormatExtension& extension : format.extensions) {
            // A row has room for three extensions; the slots it leaves unfilled hold null pointers
            // and must not reach a visitor.
            if (extension.extension)
                visit(extension);
        }
    }
}

// The comparison is case-sensitive, so `suffix` must already be lower case and without its dot. An
// empty suffix matches no row.
bool namesFormat(const PictureFormat& format, const QString& suffix)
{
    return std::any_of(format.extensions.begin(), format.extensions.end(), [&](const FormatExtension& extension) {
        return extension.extension && suffix == QLatin1String(extension.extension);
    });
}

// Gathers the patterns across rows, so formats that share a filter end up in one entry: "Cursor
// Files" gives "Cursor Files(*.cur;*.ani)".
QString patternsOfFilter(const char* filter)
{
    QStringList patterns;
    forEachExtension([&](const FormatExtension& extension) {
        // Compared by text, since equal literals in two rows need not share an address.
        if (qstrcmp(extension.filter, filter) == 0)
            patterns << QStringLiteral("*.") + QLatin1String(extension.extension);
    });
    return QLatin1String(filter) + u'(' + patterns.join(u';') + u')';
}

// "a, b and c"
QString inWords(QStringList items, const QString& lastJoin)
{
    // The list must not be empty, as takeLast() needs an item. With the last one removed, the rest
    // are joined by commas: a, b, c with "or" gives "a, b or c", and a single item comes back
    // alone.
    const QString last = items.takeLast();
    return items.isEmpty() ? last : QStringLiteral("%1 %2 %3").arg(items.join(QStringLiteral(", ")), lastJoin, last);
}

} // namespace

std::span<const PictureFormat> pictureFormats() { return kFormats; }

const PictureFormat* recogniseFormat(QByteArrayView bytes, const QString& fileName)
{
    // An empty file name gives an empty suffix, so the first row with a matching signature wins.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const PictureFormat* first = nullptr;
    for (const PictureFormat& format : kFormats) {
        if (!format.hasSignature(bytes))
            continue;
        // Tested after the signature, so an extension cannot select a format whose signature the
        // bytes lack.
        if (namesFormat(format, suffix))
            return &format;
        if (!first)
            first = &format;
    }
    return first;
}

bool namesAPicture(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return std::any_of(std::begin(kFormats), std::end(kFormats),
                       [&](const PictureFormat& format) { return namesFormat(format, suffix); });
}

QString pictureExtensionsInWords()
{
    QStringList extensions;
    forEachExtension([&](const FormatExtension& extension) { extensions << QLatin1String(extension.extension); });
    extensions.sort();
    return inWords(extensions, QStringLiteral("and"));
}

QString pictureKindsInWords()
{
    QStringList names;
    for (const PictureFormat& format : kFormats)
        names << QLatin1String(format.kindName);
    return inWords(names, QStringLiteral("or"));
}

// Seven extensions are visited, but the cursor and metafile filters come up twice, so the
// duplicate check leaves five entries after the first.
QStringList selectorFilters()
{
    QStringList filters{QStringLiteral("All Files(*.*)")};
    forEachExtension([&](const FormatExtension& extension) {
        const QString filter = patternsOfFilter(extension.filter);
        if (!filters.contains(filter))
            filters << filter;
    });
    return filters;
}

// Expects lower case without the dot, and returns an empty string for an unknown extension. The
// text is built as in selectorFilters(), so it equals one of that list's entries.
QString selectorFilterOf(const QString& extension)
{
    QString found;
    forEachExtension([&](const FormatExtension& candidate) {
        if (found.isEmpty() && extension == QLatin1String(candidate.extension))
            found = patternsOfFilter(candidate.filter);
    });
    return found;
}

QStringList pictureMimeTypes()
{
    QStringList types;
    for (const PictureFormat& format : kFormats)
        types << mimeTypesOf(format);
    return types;
}

QStringList mimeTypesOf(const PictureFormat& format)
{
    // Each type ends with ";", so a plain split would add an empty last entry.
    return QString::fromLatin1(format.mimeTypes).split(u';', Qt::SkipEmptyParts);
}

} // namespace kestrel::picture
