#pragma once

#include "picture/wmf/WmfParser.h"

#include <QRectF>

class QPainter;

namespace kestrel::picture::wmf {

// Where the picture lies in the metafile's own coordinates (the placeable bounds, the window the
// file sets up, or what it draws) and how many of those units make an inch.
struct PlaybackFrame {
    QRectF frame;
    double unitsPerInch = 96;
};

// Replays the records onto `painter` with `frame` filling `target`. The painter comes back in
// the state it was given in.
void playRecords(const ParsedMetafile& metafile, const PlaybackFrame& frame, QPainter& painter, const QRectF& target);

} // namespace kestrel::picture::wmf
