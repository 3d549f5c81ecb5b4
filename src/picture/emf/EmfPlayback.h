#pragma once

#include "picture/emf/EmfRecords.h"
#include "picture/gdi/GdiPlayer.h"

#include <QByteArrayView>
#include <QRectF>

#include <stop_token>

class QPainter;

namespace kestrel::picture::emf {

// Where an enhanced metafile's frame lies on its reference device, in that device's pixels,
// and how many of them make an inch.
gdi::PlaybackFrame playbackFrame(const EmfHeader& header);

// Plays an enhanced metafile's records onto a painter, the frame filling the target. The GDI+
// records a comment carries are handed to playEmfPlus; while the GDI+ side says so (a dual
// file draws its GDI+ records and skips the GDI fallback that stands for them), the drawing
// records are stepped over and only the state records play.
class EmfPlayer {
public:
    EmfPlayer(const ParsedEmf& emf, QPainter& painter, const QRectF& target);

    void run(const std::stop_token& stop);

    // The GDI+ records of one comment, after its identifier. They are not drawn yet.
    void playEmfPlus(QByteArrayView records);
    void setSkippingEmfDrawing(bool skip) { skippingEmfDrawing_ = skip; }
    gdi::Player& device() { return device_; }

private:
    void play(const Step& step);

    const ParsedEmf& emf_;
    gdi::Player device_;
    bool skippingEmfDrawing_ = false;
};

} // namespace kestrel::picture::emf
