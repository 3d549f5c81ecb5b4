/*
 * Plays the parsed steps in their order, passing GDI records to the device player and comments to
 * the GDI+ player. After each comment the GDI+ player says whether the GDI drawing records that
 * follow are to be played or skipped; state records play either way.
 */
#include "picture/emf/EmfPlayback.h"

namespace kestrel::picture::emf {

gdi::PlaybackFrame playbackFrame(const EmfHeader& header)
{
    const QRectF& frame = header.frame; // 0.01 mm
    const QSizeF perMm = header.pixelsPerMm;
    // A frame 21000 wide at 4 pixels a millimetre is 840 pixels wide, at 101.6 pixels an inch.
    const QRectF onDevice(frame.left() * perMm.width() / 100, frame.top() * perMm.height() / 100,
                          frame.width() * perMm.width() / 100, frame.height() * perMm.height() / 100);
    return gdi::PlaybackFrame{onDevice, perMm.width() * 25.4, gdi::PlaybackFrame::DeviceUnits};
}

EmfPlayer::EmfPlayer(const ParsedEmf& emf, QPainter& painter, const QRectF& target, MetafilePlay& play)
    : emf_(emf), play_(play), device_(playbackFrame(emf.header), emf.header.handles, emf.limits, painter, target)
{
    if (emf.plus.header)
        plus_.emplace(emf.plus, painter, device_.frameToDevice(), play);
}

void EmfPlayer::run()
{
    for (std::size_t i = 0; i < emf_.steps.size(); ++i) {
        if (play_.stop().stop_requested())
            return;
        device_.setRecordBounds(emf_.bounds[i]);
        play(emf_.steps[i]);
    }
}

void EmfPlayer::playEmfPlus()
{
    if (!plus_)
        return;
    // The comment plays before the question below, as its records may change the answer.
    plus_->playComment(plusComment_++);
    setSkippingEmfDrawing(!plus_->drawsFallback());
}

void EmfPlayer::play(const Step& step)
{
    if (std::holds_alternative<EmfPlusComment>(step)) {
        playEmfPlus();
        return;
    }
    const gdi::Record& record = std::get<gdi::Record>(step);
    if (skippingEmfDrawing_ && gdi::isDrawing(record))
        return;
    device_.play(record);
}

} // namespace kestrel::picture::emf
