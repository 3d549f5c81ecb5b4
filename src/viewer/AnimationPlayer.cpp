/*
 * Steps an animated picture through its frames: play shows step 0, and each step shown arms a
 * single-shot timer whose timeout shows the next, wrapping to the first.
 */
#include "viewer/AnimationPlayer.h"

#include "platform/widgets/ImageControl.h"

#include <algorithm>
#include <limits>

AnimationPlayer::AnimationPlayer(kestrel::ImageControl& image) : QObject(&image), image_(&image)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &AnimationPlayer::nextStep);
}

void AnimationPlayer::play(const kestrel::picture::Picture& picture)
{
    // A timeout still pending from the previous picture would call nextStep, which needs an
    // animation in picture_.
    timer_.stop();
    picture_ = picture.animation() ? picture : kestrel::picture::Picture();
    if (picture_.isNull())
        return;
    showStep(0);
}

std::optional<std::size_t> AnimationPlayer::shownFrame() const
{
    if (picture_.isNull())
        return std::nullopt;
    return picture_.animation()->steps[step_].frame;
}

void AnimationPlayer::showStep(std::size_t step)
{
    step_ = step;
    const kestrel::picture::Animation::Step& shown = picture_.animation()->steps[step];
    if (image_)
        image_->SetPicture(picture_.atFrame(shown.frame));
    // At 60 jiffies a second, 6 jiffies give 100 ms; the 64-bit product and the cap keep a long
    // step within int.
    if (picture_.animation()->steps.size() > 1)
        timer_.start(int(std::min<qint64>(qint64(shown.jiffies) * 1000 / 60, std::numeric_limits<int>::max())));
}

void AnimationPlayer::nextStep() { showStep((step_ + 1) % picture_.animation()->steps.size()); }
