#include "platform/rendering/MetafileRendering.h"

#include "platform/rendering/WarmThreads.h"

#include <QPainter>
#include <QPromise>

#include <memory>

namespace kestrel {

namespace {

// Runs on a worker thread: everything it touches is its own or shared read-only. The picture
// drawn at `target` size, `part` of it alone in an image of its own: the rasterizer then works
// over that part only, not over everything under the shapes that reach into it.
QImage playPart(const picture::Picture& picture, const QSizeF& target, const QRect& part, std::stop_token stop)
{
    if (stop.stop_requested())
        return {};
    QImage image(part.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(-part.topLeft());
    picture.draw(painter, QRectF(QPointF(0, 0), target), QRectF(part), stop);
    return image;
}

using Pieces = std::vector<MetafilePiece>;

// A view holds at most this many pieces; past it they are merged into one.
constexpr std::size_t kMostPieces = 16;

// What the pieces show of `visible`.
QRegion shownOf(const Pieces& pieces, const QRect& visible)
{
    QRegion shown;
    for (const MetafilePiece& piece : pieces)
        shown += piece.shown.intersected(visible);
    return shown;
}

// The pixels of the pieces that lie in `visible`, copied as they are into one piece.
MetafilePiece merged(const Pieces& pieces, const QRect& visible)
{
    const QRegion shown = shownOf(pieces, visible);
    const QRect bounds = shown.boundingRect();
    QImage image(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const MetafilePiece& piece : pieces) {
        for (const QRect& rect : piece.shown.intersected(visible))
            painter.drawImage(rect.topLeft() - bounds.topLeft(), piece.image, rect.translated(-piece.played.topLeft()));
    }
    return {bounds, shown, image};
}

// Runs on a worker thread: `part` played to go after the pieces kept from the last view,
// which are merged into one first when they are too many.
Pieces playPieces(const picture::Picture& picture, const QSizeF& target, const QRect& part, Pieces kept,
                  const QRect& visible, std::stop_token stop)
{
    QImage image = playPart(picture, target, part, stop);
    if (stop.stop_requested())
        return {};
    if (kept.size() + 1 > kMostPieces) {
        MetafilePiece one = merged(kept, visible);
        if (!one.image.isNull())
            kept = {std::move(one)};
    }
    kept.push_back({part, QRegion(part), std::move(image)});
    return kept;
}

// The pieces that show something of `visible`, each less what `anew` is to show.
Pieces keptFor(const Pieces& pieces, const QRect& visible, const QRect& anew)
{
    Pieces kept;
    for (const MetafilePiece& piece : pieces) {
        const QRegion shown = piece.shown.subtracted(QRegion(anew));
        if (shown.intersects(visible))
            kept.push_back({piece.played, shown, piece.image});
    }
    return kept;
}

// Where a rectangle of a view played at size `played` lands in `view`: scaled as the picture's
// size changed.
QRectF placeIn(const QSizeF& played, const QRect& rect, const MetafileView& view)
{
    const double sx = view.target.width() / played.width();
    const double sy = view.target.height() / played.height();
    return QRectF(rect.left() * sx, rect.top() * sy, rect.width() * sx, rect.height() * sy);
}

} // namespace

MetafileRendering::MetafileRendering(QObject* parent) : QObject(parent) {}

MetafileRendering::~MetafileRendering() { stop(); }

void MetafileRendering::paint(QPainter& painter, const picture::Picture& picture, const MetafileView& view)
{
    if (view.visible.isEmpty() || view.target.isEmpty())
        return;
    prepare(picture, view);
    if (!shown_)
        return;
    for (const MetafilePiece& piece : shown_->pieces) {
        for (const QRect& rect : piece.shown)
            painter.drawImage(placeIn(shown_->view.target, rect, view), piece.image, rect.translated(-piece.played.topLeft()));
    }
}

void MetafileRendering::prepare(const picture::Picture& picture, const MetafileView& view)
{
    const bool shownFits = shown_ && shown_->view == view;
    if (!shownFits && playing_ != view && !view.visible.isEmpty() && !view.target.isEmpty())
        start(picture, view);
}

void MetafileRendering::reset()
{
    const bool wasPlaying = isPlaying();
    stop();
    shown_.reset();
    playedAnew_ = QRect();
    if (wasPlaying)
        emit playingChanged(false);
}

void MetafileRendering::start(const picture::Picture& picture, const MetafileView& view)
{
    const bool wasPlaying = isPlaying();
    stop();
    // A scroll step at the same size keeps the pieces already played and plays what they leave
    // out (the strip that comes into view); each step drops the pieces out of view.
    const Pieces last = shown_ && shown_->view.target == view.target ? shown_->pieces : Pieces();
    const QRect anew = (QRegion(view.visible) - shownOf(last, view.visible)).boundingRect();
    Pieces kept = keptFor(last, view.visible, anew);
    if (anew.isEmpty()) { // back over what is played already
        shown_ = Rendering{view, std::move(kept)};
        if (wasPlaying)
            emit playingChanged(false);
        return;
    }
    stopSource_ = std::stop_source();
    playing_ = view;
    playingAnew_ = anew;
    auto* watcher = new QFutureWatcher<Pieces>(this);
    watcher_ = watcher;
    connect(watcher, &QFutureWatcher<Pieces>::finished, this, [this, watcher] { finished(watcher); });
    auto promise = std::make_shared<QPromise<Pieces>>();
    watcher->setFuture(promise->future());
    promise->start();
    // The strips of a scroll play one after another on the thread that played the last one.
    WarmThreads::forPlays().run(
        [promise, picture, view, anew, kept = std::move(kept), stop = stopSource_.get_token()]() mutable {
            promise->addResult(playPieces(picture, view.target, anew, std::move(kept), view.visible, stop));
            promise->finish();
        });
    if (!wasPlaying)
        emit playingChanged(true);
}

// The play that was asked to stop finishes on its own thread; nobody waits for it or reads it.
void MetafileRendering::stop()
{
    stopSource_.request_stop();
    if (watcher_)
        watcher_->deleteLater();
    watcher_.clear();
    playing_.reset();
}

void MetafileRendering::finished(QFutureWatcher<Pieces>* watcher)
{
    if (watcher != watcher_)
        return;
    shown_ = Rendering{*playing_, watcher->result()};
    playedAnew_ = playingAnew_;
    watcher->deleteLater();
    watcher_.clear();
    playing_.reset();
    emit playingChanged(false);
}

} // namespace kestrel
