#pragma once

#include "base/Error.h"
#include "picture/Limits.h"
#include "picture/Picture.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>
#include <span>

namespace kestrel::picture {

// A file name extension and the File Selector filter that lists it. Formats may share a
// filter: its patterns are then those of every row that names it, in table order.
struct FormatExtension {
    const char* extension = nullptr; // lower case, without the dot
    const char* filter = nullptr;    // the filter's text before its patterns: "Bitmap Files"
};

// One picture format, everything the program knows of it in one row.
struct PictureFormat {
    // What the toolbar calls a picture of this format: "24-bit bitmap", "metafile".
    const char* kindName;
    // Whether the file's first bytes are this format's.
    bool (*hasSignature)(QByteArrayView bytes);
    // A metafile's natural size is its frame at `metafileDpi`; a decoder states the depth it
    // read from the same headers it decoded by.
    Result<Picture> (*decode)(QByteArrayView bytes, const DecodeLimits& limits, double metafileDpi);
    // What the file's headers hold, one "Name: value" line each, for the Properties.
    QStringList (*describe)(QByteArrayView bytes);
    std::array<FormatExtension, 3> extensions;
    // As the desktop entry lists them, each followed by ";".
    const char* mimeTypes;
    // A format other programs have no reader of their own for (metafiles, animated cursors): the
    // formats the thumbnailer entry and the Qt image plugin offer. Bitmaps, icons and cursors stay
    // with those programs' own readers.
    bool offeredToOtherPrograms = false;
};

// The formats, in the order their signatures are tried.
std::span<const PictureFormat> pictureFormats();

// The format of the bytes: the first whose signature they have, unless the extension of
// `fileName` names another of those they have. Null when none is theirs.
const PictureFormat* recogniseFormat(QByteArrayView bytes, const QString& fileName);

// Whether a file's name ends as a picture of one of the formats does, in any letter case.
bool namesAPicture(const QString& fileName);

// Every extension of every format, sorted, as a sentence lists them: "bmp, cur, dib, ico and wmf".
QString pictureExtensionsInWords();
// Every kind name in table order, as a choice: "bitmap, icon, cursor or metafile".
QString pictureKindsInWords();
// The File Selector's filters, in table order after "All Files(*.*)": "Bitmap Files(*.bmp)".
QStringList selectorFilters();
// The filter that lists files of this extension.
QString selectorFilterOf(const QString& extension);
// Every MIME type of every format, in table order.
QStringList pictureMimeTypes();
// The MIME types of one format, in the row's order.
QStringList mimeTypesOf(const PictureFormat& format);

} // namespace kestrel::picture
