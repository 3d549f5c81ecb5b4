// Scrolling an 800 x 600 view of a 4000 x 3000 bitmap, zoomed in twice, by one wheel notch,
// beside repainting the same view (picture and scroll bars) unscrolled; and the memory that zooming and scrolling cost
// (a scaled copy of the picture would be tens of MiB). Set QT_SCALE_FACTOR for another device
// pixel ratio.

#include "platform/widgets/ImageControl.h"
#include "platform/widgets/ScrollingClient.h"
#include "support/PatternPicture.h"
#include "support/RatioReport.h"
#include "viewer/Zoom.h"

#include <QApplication>
#include <QPaintEvent>
#include <QWheelEvent>
#include <QElapsedTimer>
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

    explicit ZoomedView(const QImage& picture, int zoomIns) : image(new ImageControl(client.Canvas()))
    {
        client.resize(kViewSize);
        image->SetPicture(kestrel::picture::Picture::fromImage(picture));
        for (int i = 0; i < zoomIns; ++i)
            ZoomImage(*image, ZoomDirection::In);
        client.show();
        for (int round = 0; round < 1000 && !client.windowHandle()->isExposed(); ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        client.ScrollTo(QPoint(2000, 2000));
        flush();
        image->installEventFilter(&painted);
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

const QImage& picture()
{
    static const QImage image = bench::patternPicture(4000, 3000);
    return image;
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

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    return bench::runWithRatios(argc, argv,
                                {
                                    {"scroll one notch / repaint unscrolled", "ScrollOneNotch", "RepaintUnscrolled", 1.3},
                                });
}
