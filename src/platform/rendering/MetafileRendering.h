#pragma once

#include "picture/Picture.h"

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QSizeF>

#include <optional>
#include <stop_token>
#include <vector>

class QPainter;

namespace kestrel {

// What a metafile is played for: the size the whole picture is drawn at and the part of it that
// is on the screen, both in the painter's units (a widget's device pixels).
struct MetafileView {
    QSizeF target;
    QRect visible;

    friend bool operator==(const MetafileView&, const MetafileView&) = default;
};

// A part of a view played into an image of its own, and the pixels of it that show: those that
// no later piece of the view shows, so that each pixel is drawn once.
struct MetafilePiece {
    QRect played;
    QRegion shown;
    QImage image;
};

// Plays a metafile off the GUI thread into an image of the part that is visible, so that no
// metafile, however costly its records, holds up the user. The image is kept until the view
// changes; a play the view no longer needs is stopped, and so is one whose owner goes.
class MetafileRendering : public QObject {
    Q_OBJECT
public:
    explicit MetafileRendering(QObject* parent = nullptr);
    ~MetafileRendering() override;

    // Paints what there is for `view`: its image once played, until then the last image scaled
    // to it. A view without an image of its own starts playing.
    void paint(QPainter& painter, const picture::Picture& picture, const MetafileView& view);
    // Starts playing for `view` unless its image is there or on its way: a view known before it
    // is painted (a scroll step about to move what is drawn) is played meanwhile.
    void prepare(const picture::Picture& picture, const MetafileView& view);
    // The picture changed: the images go and a running play stops.
    void reset();
    bool isPlaying() const { return playing_.has_value(); }
    // What the last play drew anew, in the view's device pixels (a scroll step's strip), so that
    // only that needs painting again; null when the picture changed since.
    QRect playedAnew() const { return playedAnew_; }

signals:
    void playingChanged(bool playing);

private:
    using Pieces = std::vector<MetafilePiece>;
    // What is shown for `view` is its pieces, each played for a part of it.
    struct Rendering {
        MetafileView view;
        Pieces pieces;
    };

    void start(const picture::Picture& picture, const MetafileView& view);
    void stop();
    void finished(QFutureWatcher<Pieces>* watcher);

    std::optional<Rendering> shown_;
    std::optional<MetafileView> playing_;
    QRect playingAnew_;
    QRect playedAnew_;
    std::stop_source stopSource_;
    QPointer<QFutureWatcher<Pieces>> watcher_;
};

} // namespace kestrel
