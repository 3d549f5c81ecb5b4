#pragma once

#include "picture/emf/EmfRecords.h"
#include "picture/emf/plus/EmfPlusPlayer.h"
#include "picture/gdi/GdiPlayer.h"

#include <QByteArrayView>
#include <QRectF>

class QPainter;

namespace kestrel::picture::emf {

// Where an enhanced metafile's frame lies on its reference device, in that device's pixels,
// and how many of them make an inch.
gdi::PlaybackFrame playbackFrame(const EmfHeader& header);

// Plays an enhanced metafile's records onto a painter, the frame filling the target. The GDI+
// records a comment carries are played by the GDI+ player, in the reference device's pixels;
// while it says so (a dual file draws its GDI+ records and skips the GDI fallback that stands
// for them, except what follows a GetDC record), the drawing records are stepped over and
// only the state records play. The play is the caller's: it may be asked to stop, and the
// metafile images the GDI+ records draw share its budget.
class EmfPlayer {
public:
    EmfPlayer(const ParsedEmf& emf, QPainter& painter, const QRectF& target, MetafilePlay& play);

    void run();

    // The GDI+ records of the next comment that carries them.
    void playEmfPlus();
    void setSkippingEmfDrawing(bool skip) { skippingEmfDrawing_ = skip; }
    gdi::Player& device() { return device_; }

private:
    void play(const Step& step);

    const ParsedEmf& emf_;
    MetafilePlay& play_;
    gdi::Player device_;
    std::optional<emfplus::Player> plus_; // for a file with GDI+ records
    int plusComment_ = 0;
    bool skippingEmfDrawing_ = false;
};

} // namespace kestrel::picture::emf
