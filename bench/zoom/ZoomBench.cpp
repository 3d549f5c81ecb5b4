// Painting an 800 x 600 viewer of a 640 x 480 bitmap after 1, 16 and 256 Zoom Ins, beside Qt's
// own scaled drawImage of the same visible region (the floor), and the memory that zooming costs.

#include "platform/design/Twips.h"
#include "platform/widgets/ImageControl.h"
#include "support/PatternPicture.h"
#include "support/RatioReport.h"
#include "viewer/Zoom.h"

#include <QApplication>
#include <QPainter>

#include <memory>

using kestrel::ImageControl;

namespace {

const QSize kViewSize(800, 600);

// A viewer's client area with its picture zoomed in `zoomIns` times.
struct ZoomedView {
    // Declared before image, because members initialise in this order and the image is built with
    // the address of client.
    QWidget client;
    ImageControl* image;

    explicit ZoomedView(int zoomIns) : image(new ImageControl(&client))
    {
        client.resize(kViewSize);
        image->SetPicture(kestrel::picture::Picture::fromImage(bench::patternPicture(640, 480)));
        for (int i = 0; i < zoomIns; ++i)
            ZoomImage(*image, ZoomDirection::In);
    }
};

void KestrelPaint(benchmark::State& state)
{
    // Built before the timed loop, so that up to 256 zoom steps add nothing to the measured time.
    ZoomedView view(int(state.range(0)));
    QImage target(kViewSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.client.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["shown_width"] = view.image->width();
}

void QtScaledDrawImage(benchmark::State& state)
{
    ZoomedView view(int(state.range(0))); // only for the size the zoom reached
    const QImage source = bench::patternPicture(640, 480);
    // The scale comes from the width the zoom reached: at 1280 pixels it is 1280 / 640 = 2, and
    // the visible source is 400 x 300.
    const double scale = view.image->width() / double(source.width());
    const QRectF visibleSource(0, 0, kViewSize.width() / scale, kViewSize.height() / scale);
    QImage target(kViewSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(kViewSize)), source, visibleSource & QRectF(source.rect()));
        benchmark::DoNotOptimize(target.constBits());
    }
}

void MemoryAfterZoomIns(benchmark::State& state)
{
    for (auto _ : state) {
        ZoomedView view(0);
        QImage target(kViewSize, QImage::Format_ARGB32_Premultiplied);
        view.client.render(&target);
        // Taken after one paint of the unzoomed picture, so that what a first paint allocates is
        // not counted as growth.
        const long long before = bench::residentBytes();
        for (int i = 0; i < 30; ++i) {
            ZoomImage(*view.image, ZoomDirection::In);
            // Painted after each of the 30 steps, so that memory taken only when a size is drawn
            // counts too.
            view.client.render(&target);
        }
        state.counters["grown_MiB"] = double(bench::residentBytes() - before) / (1024.0 * 1024.0);
    }
}

} // namespace

// Each Arg becomes part of the benchmark's name, as in KestrelPaint/16. The table in main refers
// to these names, so the two must change together.
BENCHMARK(KestrelPaint)->Arg(1)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(QtScaledDrawImage)->Arg(1)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);
// One pass only: the counter keeps the last pass's value, and a second pass would start in a
// process that has already grown.
BENCHMARK(MemoryAfterZoomIns)->Iterations(1);

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed; a non-empty
    // value from the environment is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    return bench::runWithRatios(argc, argv,
                                {
                                    {"paint after 1 Zoom In / Qt floor", "KestrelPaint/1", "QtScaledDrawImage/1", 1.3},
                                    {"paint after 16 Zoom Ins / Qt floor", "KestrelPaint/16", "QtScaledDrawImage/16", 1.3},
                                    {"paint after 256 Zoom Ins / Qt floor", "KestrelPaint/256", "QtScaledDrawImage/256", 1.3},
                                    {"paint after 16 / after 1 Zoom In", "KestrelPaint/16", "KestrelPaint/1", 1.3},
                                    {"paint after 256 / after 1 Zoom In", "KestrelPaint/256", "KestrelPaint/1", 1.3},
                                });
}
