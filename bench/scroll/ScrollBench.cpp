// Scrolling an 800 x 600 view of a 4000 x 3000 bitmap, zoomed in twice, by one wheel notch,
// beside repainting the same view (picture and scroll bars) unscrolled; and the memory that zooming and scrolling cost
// (a scaled copy of the picture would be tens of MiB). Then a metafile (the corpus's tiger) zoomed
// to 1455% in a 1600 x 1000 view, a maximized viewer's: one notch, until the picture is on the
// screen, beside playing the strip it brings into view alone, and beside playing the whole view
// again as a step used to; and notch after notch one way beside playing their strips alone. Set QT_SCALE_FACTOR for another device pixel ratio.

#include "picture/Loader.h"
#include "platform/widgets/ImageControl.h"
#include "platform/widgets/ScrollingClient.h"
#include "support/PatternPicture.h"
#include "support/RatioReport.h"
#include "viewer/Zoom.h"

#include <QApplication>
#include <QPaintEvent>
#include <QWheelEvent>
#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <QWindow>

using kestrel::ImageControl;
using kestrel::ScrollingClient;

namespace {

const QSize kViewSize(800, 600);

// The picture's own painting: how many pixels and how long, to show what each way repaints.
class PaintMeter : public QObject {
public:
    long long pixels = 0;
    long long nanoseconds = 0;

    void report(benchmark::State& state) const
    {
        state.counters["picture_px"] = double(pixels) / double(state.iterations());
        state.counters["picture_us"] = double(nanoseconds) / 1000.0 / double(state.iterations());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        for (const QRect& rect : static_cast<QPaintEvent*>(event)->region())
            pixels += qint64(rect.width()) * rect.height();
        QElapsedTimer timer;
        timer.start();
        watched->event(event); // the paint itself, timed
        nanoseconds += timer.nsecsElapsed();
        return true;
    }
};

// A viewer's client area on the screen, its picture zoomed in `zoomIns` times.
struct ZoomedView {
    ScrollingClient client;
    ImageControl* image;
    PaintMeter painted;

    ZoomedView(const kestrel::picture::Picture& picture, int zoomIns, QSize size = kViewSize)
        : image(new ImageControl(client.Canvas()))
    {
        client.resize(size);
        image->SetPicture(picture);
        for (int i = 0; i < zoomIns; ++i)
            ZoomImage(*image, ZoomDirection::In);
        client.show();
        for (int round = 0; round < 1000 && !client.windowHandle()->isExposed(); ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        client.ScrollTo(QPoint(2000, 2000));
        flush();
        settle();
        image->installEventFilter(&painted);
    }

    // Waits for a metafile's play to finish and shows its result.
    void settle()
    {
        while (image->IsRendering())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        flush();
    }

    // Paints what is pending now and hands it to the screen, as the window's next update would.
    void flush()
    {
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&client, &request);
    }

    // The picture and both scroll bars, as a scroll repaints the bars too.
    void repaintAll()
    {
        image->update();
        client.horizontalScrollBar()->update();
        client.verticalScrollBar()->update();
    }

    void wheel(int notches)
    {
        const QPointF at(kViewSize.width() / 2.0, kViewSize.height() / 2.0);
        QWheelEvent event(at, client.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(client.viewport(), &event);
    }
};

kestrel::picture::Picture picture()
{
    static const QImage image = bench::patternPicture(4000, 3000);
    return kestrel::picture::Picture::fromImage(image);
}

const QSize kMaximizedView(1600, 1000);
constexpr int kMetafileZoomIns = 12; // 1.25 to the 12th: 1455%

const kestrel::picture::Picture& tiger()
{
    static const kestrel::picture::Picture metafile = [] {
        const kestrel::Result<kestrel::picture::Picture> loaded = kestrel::picture::loadPicture(
            QStringLiteral(KESTREL_CORPUS_DIR "/wmf/wmf2canvas-tiger2.wmf"), {}, 96);
        return loaded ? loaded.value() : kestrel::picture::Picture();
    }();
    return metafile;
}

void ScrollMetafileOneNotch(benchmark::State& state)
{
    if (!tiger().isMetafile()) {
        state.SkipWithError("the corpus is not beside the checkout");
        return;
    }
    ZoomedView view(tiger(), kMetafileZoomIns, kMaximizedView);
    int direction = -1;
    for (auto _ : state) {
        view.wheel(direction);
        view.flush();
        view.settle();
        direction = -direction;
    }
}

constexpr int kNotchesOneWay = 12;
constexpr int kRunsApart = 2500; // device pixels between where runs begin: nothing played is kept

// Notch after notch down, as a reader goes through a page, so that the pieces played for the
// view pile up; every twelve notches (untimed) the view jumps to where the next run begins,
// by turns two places far apart.
void ScrollMetafileNotchesOneWay(benchmark::State& state)
{
    if (!tiger().isMetafile()) {
        state.SkipWithError("the corpus is not beside the checkout");
        return;
    }
    ZoomedView view(tiger(), kMetafileZoomIns, kMaximizedView);
    const QPoint start = view.client.ScrollOffset();
    const QPoint apart(0, int(kRunsApart / view.client.devicePixelRatioF()));
    int notch = 0;
    for (auto _ : state) {
        if (notch++ % kNotchesOneWay == 0) {
            state.PauseTiming();
            view.client.ScrollTo(notch / kNotchesOneWay % 2 ? start + apart : start);
            view.flush();
            view.settle();
            state.ResumeTiming();
        }
        view.wheel(-1);
        view.flush();
        view.settle();
    }
}

// The metafile played into images of the given parts of the zoomed view in turn, as a view's
// play draws them.
void playPartsAlone(benchmark::State& state, const std::vector<QRect>& parts)
{
    if (!tiger().isMetafile()) {
        state.SkipWithError("the corpus is not beside the checkout");
        return;
    }
    ZoomedView view(tiger(), kMetafileZoomIns, kMaximizedView);
    const QSizeF target(view.image->DeviceSize());
    std::size_t next = 0;
    for (auto _ : state) {
        const QRect& part = parts[next++ % parts.size()];
        QImage image(part.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(-part.topLeft());
        tiger().draw(painter, QRectF(QPointF(0, 0), target), QRectF(part));
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The view's part of the picture in device pixels, before and after a notch down.
std::pair<QRect, QRect> viewBeforeAndAfterANotch()
{
    ZoomedView view(tiger(), kMetafileZoomIns, kMaximizedView);
    const double ratio = view.client.devicePixelRatio();
    const auto visible = [&] {
        return QRect(view.client.ScrollOffset() * ratio, view.client.viewport()->size() * ratio);
    };
    const QRect before = visible();
    view.wheel(-1);
    return {before, visible()};
}

// The strips that notches down and up bring into view.
void PlayStripAlone(benchmark::State& state)
{
    const auto [before, after] = viewBeforeAndAfterANotch();
    const QRect down = QRect(QPoint(after.left(), before.bottom() + 1), after.bottomRight());
    const QRect up = QRect(before.topLeft(), QPoint(before.right(), after.top() - 1));
    playPartsAlone(state, {down, up});
}

// The strips those notches bring into view, one after another.
void PlayStripsOneWay(benchmark::State& state)
{
    const auto [before, after] = viewBeforeAndAfterANotch();
    const int step = after.top() - before.top();
    std::vector<QRect> strips;
    for (const int apart : {0, kRunsApart}) {
        for (int notch = 0; notch < kNotchesOneWay; ++notch)
            strips.push_back(QRect(after.left(), before.bottom() + 1 + apart + notch * step, after.width(), step));
    }
    playPartsAlone(state, strips);
}

void PlayWholeView(benchmark::State& state)
{
    const auto [before, after] = viewBeforeAndAfterANotch();
    playPartsAlone(state, {after, before});
}

void ScrollOneNotch(benchmark::State& state)
{
    ZoomedView view(picture(), 2);
    int direction = -1;
    for (auto _ : state) {
        view.wheel(direction);
        view.flush();
        direction = -direction;
    }
    view.painted.report(state);
}

void RepaintUnscrolled(benchmark::State& state)
{
    ZoomedView view(picture(), 2);
    for (auto _ : state) {
        view.repaintAll();
        view.flush();
    }
    view.painted.report(state);
}

void MemoryWhileZoomingAndScrolling(benchmark::State& state)
{
    for (auto _ : state) {
        ZoomedView view(picture(), 0);
        const long long before = bench::residentBytes();
        for (int i = 0; i < 12; ++i) {
            ZoomImage(*view.image, ZoomDirection::In);
            view.wheel(-1);
            view.flush();
        }
        state.counters["grown_MiB"] = double(bench::residentBytes() - before) / (1024.0 * 1024.0);
    }
}

} // namespace

BENCHMARK(ScrollOneNotch)->Unit(benchmark::kMicrosecond);
BENCHMARK(RepaintUnscrolled)->Unit(benchmark::kMicrosecond);
BENCHMARK(MemoryWhileZoomingAndScrolling)->Iterations(1);
BENCHMARK(ScrollMetafileOneNotch)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlayStripAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScrollMetafileNotchesOneWay)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlayStripsOneWay)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlayWholeView)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    return bench::runWithRatios(argc, argv,
                                {
                                    {"scroll one notch / repaint unscrolled", "ScrollOneNotch", "RepaintUnscrolled", 1.3},
                                    {"metafile notch / its strip played alone", "ScrollMetafileOneNotch", "PlayStripAlone", 1.2},
                                    {"metafile notch / the whole view played", "ScrollMetafileOneNotch", "PlayWholeView", 0.5},
                                    {"metafile notches one way / their strips played alone", "ScrollMetafileNotchesOneWay",
                                     "PlayStripsOneWay", 1.2},
                                });
}
