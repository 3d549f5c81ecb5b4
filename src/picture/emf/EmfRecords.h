#pragma once

#include "picture/Limits.h"
#include "picture/emf/plus/EmfPlusParser.h"
#include "picture/gdi/GdiRecords.h"

#include <QByteArray>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <variant>
#include <vector>

// An enhanced metafile after parsing: its header and its records, each checked once.
namespace kestrel::picture::emf {

struct EmfHeader {
    QRect bounds;         // what the records draw, in reference device pixels (corners, inclusive)
    QRectF frame;         // the picture's frame in 0.01 mm, normalised
    QSizeF pixelsPerMm;   // of the reference device
    int handles = 0;      // the object table's size, slot 0 being the metafile itself
};

// The data of a comment record that carries GDI+ records, after its identifier, until the
// GDI+ parser has taken what it needs from it.
struct EmfPlusComment {
    QByteArray records;
};

using Step = std::variant<gdi::Record, EmfPlusComment>;

struct ParsedEmf {
    EmfHeader header;
    std::vector<Step> steps;
    std::vector<QRectF> bounds; // each step's geometry, as gdi::geometryBounds gives it
    int walkedRecords = 0; // the end record and every record before it, drawn or not
    int drawingRecords = 0;
    int plusComments = 0;
    QString damage; // what stopped the walk before its end record, empty for a sound file
    qint64 bitmapBytes = 0; // what the decoded bitmaps hold, while the metafile lasts
    emfplus::Document plus; // the comments' GDI+ records, in the order of the comments
    DecodeLimits limits; // what it was parsed with, which bound its playback too
    qint64 fileBytes = 0;
};

} // namespace kestrel::picture::emf
