#pragma once

#include "picture/Limits.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

class QPainter;

namespace kestrel::picture {

class PictureMemoryHold;

// One play of a metafile, shared with the metafile images its records draw at every depth: the
// stop its caller may ask for, and what is left of the bytes those images may cost together.
class MetafilePlay {
public:
    explicit MetafilePlay(std::stop_token stop = {}, qint64 imageBytes = 0)
        : stop_(std::move(stop)), imageBytesLeft_(imageBytes) {}
    const std::stop_token& stop() const { return stop_; }
    // Takes what drawing an image of `bytes` costs from what is left; false, taking nothing,
    // when it costs more.
    bool takeImage(qint64 bytes);

private:
    std::stop_token stop_;
    qint64 imageBytesLeft_;
};

// A metafile after parsing: it plays its records into any rectangle, at that rectangle's
// resolution, so a zoomed metafile stays sharp. A play asked to stop ends after the record it
// is drawing.
class Metafile {
public:
    virtual ~Metafile() = default;
    virtual void play(QPainter& painter, const QRectF& target, MetafilePlay& play) const = 0;
    // The size of the file it was decoded from, and the limits it was decoded with.
    virtual qint64 fileBytes() const = 0;
    virtual const DecodeLimits& limits() const = 0;
    // The bytes of the decoded bitmaps the metafile holds for its playback.
    virtual qint64 bitmapBytes() const { return 0; }
};

// What a picture file held, as the viewer names it: the kind its format's row names ("bitmap",
// "cursor"), and for a raster the bits per pixel it was stored with (0 when the file does not
// say). A picture made in memory is a "bitmap", a "metafile" or an "animated cursor". A file of
// several pictures (an icon's entries) says which one this is, 0 upward in the file's own order.
struct StoredFormat {
    QString kind;
    int bitsPerPixel = 0;
    int entry = 0;
    int entryCount = 1;
};

// An animated cursor's frames, each decoded once, and the order they show in: each step shows
// one frame for a number of jiffies (1/60 s).
struct Animation {
    struct Frame {
        QImage image;
        std::optional<QPoint> hotspot;
    };
    struct Step {
        std::size_t frame = 0;
        int jiffies = 1;
    };
    std::vector<Frame> frames;
    std::vector<Step> steps;
};

// A decoded picture: its natural size in pixels and either a raster image in a paint-ready
// format (RGB32 or premultiplied ARGB32) or a metafile.
class Picture {
public:
    Picture() = default;
    static Picture fromImage(QImage image, std::optional<QPoint> hotspot = std::nullopt);
    static Picture fromMetafile(std::shared_ptr<const Metafile> metafile, QSize naturalSize);
    // Shows the animation's first step; atFrame() gives the others.
    static Picture fromAnimation(std::shared_ptr<const Animation> animation);

    bool isNull() const { return naturalSize_.isEmpty() && !metafile_; }
    QSize naturalSize() const { return naturalSize_; }
    bool isMetafile() const { return metafile_ != nullptr; }
    const QImage& image() const { return image_; }
    std::optional<QPoint> hotspot() const { return hotspot_; }
    const std::shared_ptr<const Animation>& animation() const { return animation_; }
    // The same animated picture showing another of its frames.
    Picture atFrame(std::size_t frame) const;
    // What the decoded pixels take: every frame of an animation, a metafile's bitmaps.
    qint64 pixelBytes() const;
    const StoredFormat& storedFormat() const { return storedFormat_; }
    // A decoder states the depth from the header it decoded by and leaves the kind to the loader,
    // which names it from the format's row.
    void setStoredFormat(StoredFormat format) { storedFormat_ = std::move(format); }
    void setStoredKind(const QString& kind) { storedFormat_.kind = kind; }
    // The file ended before the last row of the pixels it describes; what was there is shown.
    // A file caught while it is being written looks like this.
    bool isCutShort() const { return cutShort_; }
    void setCutShort(bool cutShort) { cutShort_ = cutShort; }
    // What the picture takes of the memory budget, given back when its last copy goes.
    void holdMemory(std::shared_ptr<const PictureMemoryHold> hold) { memory_ = std::move(hold); }

    // Draws the picture scaled to fill `target`. Only `exposed` (painter coordinates) must be
    // covered: a raster draws just the source pixels under it, so the cost follows the exposed
    // area, not the zoom. An enlarged raster shows sharp pixels, a reduced one is smoothed.
    void draw(QPainter& painter, const QRectF& target, const QRectF& exposed, std::stop_token stop = {}) const;
    // Draws the picture whole as an image inside another metafile's play, sharing its stop and
    // its budget: a metafile that costs more than is left of it is not drawn.
    void drawWithin(QPainter& painter, const QRectF& target, MetafilePlay& play) const;
    // The whole picture drawn at `size` onto a canvas of one colour; a metafile's play ends early
    // when `stop` is asked for, leaving what it drew.
    QImage rendered(QSize size, QColor background, std::stop_token stop = {}) const;

private:
    void playClipped(QPainter& painter, const QRectF& target, const QRectF& visible, MetafilePlay& play) const;

    QSize naturalSize_;
    QImage image_;
    std::shared_ptr<const Metafile> metafile_;
    std::shared_ptr<const Animation> animation_;
    std::optional<QPoint> hotspot_;
    StoredFormat storedFormat_;
    bool cutShort_ = false;
    std::shared_ptr<const PictureMemoryHold> memory_;
};

} // namespace kestrel::picture
