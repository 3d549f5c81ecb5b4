#pragma once

#include "picture/Picture.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace kestrel {
class ImageControl;
}

// Plays an animated picture on an image control: each step's frame, for the step's time, over
// and over. The frames were decoded once, with the picture; a step only hands one to the control.
class AnimationPlayer : public QObject {
    Q_OBJECT
public:
    explicit AnimationPlayer(kestrel::ImageControl& image);

    // Starts the picture's animation from its first step; a still picture stops the playing.
    void play(const kestrel::picture::Picture& picture);
    // The frame shown, while an animation plays.
    std::optional<std::size_t> shownFrame() const;

private:
    void showStep(std::size_t step);
    void nextStep();

    QPointer<kestrel::ImageControl> image_;
    kestrel::picture::Picture picture_;
    std::size_t step_ = 0;
    QTimer timer_;
};
