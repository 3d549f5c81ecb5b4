#include "platform/rendering/MetafileRendering.h"

#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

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

// Where an image played for one view lands in another: scaled as the picture's size changed.
QRectF placeIn(const MetafileView& played, const MetafileView& view)
{
    const double sx = view.target.width() / played.target.width();
    const double sy = view.target.height() / played.target.height();
    const QRectF visible(played.visible);
    return QRectF(visible.left() * sx, visible.top() * sy, visible.width() * sx, visible.height() * sy);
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
    for (const Piece& piece : shown_->pieces)
        painter.drawImage(placeIn(MetafileView{shown_->view.target, piece.visible}, view), piece.image);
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
    stopSource_ = std::stop_source();
    playing_ = view;
    auto* watcher = new QFutureWatcher<QImage>(this);
    watcher_ = watcher;
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher] { finished(watcher); });
    // A scroll step at the same size keeps the pieces already played and plays the strip that
    // comes into view; the pieces are few, as each step drops those out of view.
    const bool reusable = shown_ && shown_->view.target == view.target && shown_->view.visible.intersects(view.visible)
                          && shown_->pieces.size() < kMostPieces;
    playingKeeps_ = reusable;
    playingAnew_ = reusable ? (QRegion(view.visible) - QRegion(shown_->view.visible)).boundingRect() : view.visible;
    watcher->setFuture(QtConcurrent::run(playPart, picture, view.target, playingAnew_, stopSource_.get_token()));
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

void MetafileRendering::finished(QFutureWatcher<QImage>* watcher)
{
    if (watcher != watcher_)
        return;
    std::vector<Piece> pieces;
    for (const Piece& piece : playingKeeps_ ? shown_->pieces : std::vector<Piece>()) {
        if (piece.visible.intersects(playing_->visible))
            pieces.push_back(piece);
    }
    pieces.push_back({playingAnew_, watcher->result()});
    shown_ = Rendering{*playing_, std::move(pieces)};
    playedAnew_ = playingAnew_;
    watcher->deleteLater();
    watcher_.clear();
    playing_.reset();
    emit playingChanged(false);
}

} // namespace kestrel
