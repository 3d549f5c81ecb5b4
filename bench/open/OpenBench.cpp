// Opening 1, 10, 100 and 1,000 pictures through the Open command, from the call until the last
// viewer has painted, beside a bare MDI program of our own that shows the same pictures, already
// decoded by the same decoder, in as many plain MDI children. The pictures are small (32 x 32),
// so what grows with their number is the frame's own work, not decoding. Every folder is written
// before any clock runs. Paints per picture count every paint event inside the workspace; memory
// per open picture (640 x 480) is measured in fresh processes, one for each side.

#include "frame/MDIForm1.h"
#include "picture/Picture.h"
#include "picture/bmp/BmpDecoder.h"
#include "platform/design/MessageBox.h"
#include "platform/widgets/TitleBarIcons.h"
#include "registry/ViewerRegistry.h"
#include "selector/FileOpen.h"
#include "support/RatioReport.h"

#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kMemoryPictures = 100;

QByteArray bitmapFile(int width, int height, int seed)
{
    const int stride = (width * 3 + 3) / 4 * 4;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("BM", 2);
    out << quint32(54 + stride * height) << quint32(0) << quint32(54);
    out << quint32(40) << qint32(width) << qint32(height) << quint16(1) << quint16(24) << quint32(0)
        << quint32(stride * height) << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    QByteArray pixels(stride * height, Qt::Uninitialized);
    for (int i = 0; i < pixels.size(); ++i)
        pixels[i] = char((i * 7 + seed * 31) & 255);
    return bytes + pixels;
}

// A folder of pictures named so that the file list sorts them in order.
struct PictureFolder {
    QTemporaryDir dir;
    QStringList paths;

    PictureFolder(int count, QSize size)
    {
        for (int i = 0; i < count; ++i) {
            const QString path = dir.filePath(QStringLiteral("picture%1.bmp").arg(i, 4, 10, QLatin1Char('0')));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(bitmapFile(size.width(), size.height(), i));
            paths << path;
        }
    }
};

constexpr int kPictureCounts[] = {1, 10, 100, 1000};

// One folder for each count, holding exactly that many, so that the File Selector lists what
// the user then selects in full.
PictureFolder& smallPictures(int count)
{
    static std::map<int, std::unique_ptr<PictureFolder>> folders;
    std::unique_ptr<PictureFolder>& folder = folders[count];
    if (!folder)
        folder = std::make_unique<PictureFolder>(count, QSize(32, 32));
    return *folder;
}

// Every paint event that reaches a widget inside an MDI workspace, Kestrel's or the bare one's.
class PaintCounter : public QObject {
public:
    long long paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && insideWorkspace(watched))
            ++paints;
        return false;
    }

private:
    static bool insideWorkspace(QObject* object)
    {
        for (QObject* up = object; up; up = up->parent()) {
            if (qobject_cast<QMdiSubWindow*>(up))
                return true;
        }
        return false;
    }
};

PaintCounter& paintCounter()
{
    static PaintCounter* counter = [] {
        auto* made = new PaintCounter;
        qApp->installEventFilter(made);
        return made;
    }();
    return *counter;
}

// Picks the first `count` files in the File Selector and presses OK, as a user would.
void chooseFilesWhenTheSelectorOpens(int count)
{
    QTimer::singleShot(0, [count] {
        QWidget* dialog = QApplication::activeModalWidget();
        auto* files = dialog ? dialog->findChild<QListWidget*>(QStringLiteral("File1")) : nullptr;
        if (!files)
            return;
        for (int row = 0; row < count && row < files->count(); ++row)
            files->item(row)->setSelected(true);
        dialog->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    });
}

// Each side runs in its own program's style: Kestrel's keeps the title-bar icons it has read (the
// frame sets it as it is made), a bare program has Qt's own.
void takeKestrelsStyle() { kestrel::KeepTitleBarIcons(); }

void takeQtsOwnStyle()
{
    if (auto* kept = qobject_cast<kestrel::TitleBarIconStyle*>(QApplication::style()))
        QApplication::setStyle(QStyleFactory::create(kept->baseStyle()->name()));
}

void showTheFrame()
{
    takeKestrelsStyle();
    ViewerRegistry::AttachFrame(MDIForm1::instance());
    MDIForm1::instance().Show();
}

void openThroughTheOpenCommand(const PictureFolder& folder, int count)
{
    ViewerRegistry::CurrentPath = folder.dir.path();
    chooseFilesWhenTheSelectorOpens(count);
    ViewerRegistry::OpenFiles();
    QCoreApplication::processEvents();
}

void closeEveryViewer()
{
    ViewerRegistry::CloseAllViewers();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void KestrelOpenFiles(benchmark::State& state)
{
    const int count = int(state.range(0));
    showTheFrame();
    QCoreApplication::processEvents();
    long long paints = 0;
    for (auto _ : state) {
        const long long before = paintCounter().paints;
        openThroughTheOpenCommand(smallPictures(count), count);
        paints += paintCounter().paints - before;
        state.PauseTiming();
        closeEveryViewer();
        state.ResumeTiming();
    }
    state.counters["paints_per_picture"] = double(paints) / double(state.iterations()) / count;
}

// The floor: a plain MDI child that paints its picture.
class PictureChild : public QWidget {
public:
    explicit PictureChild(const QImage& image) : image_(image) { resize(image.size()); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, image_); }

private:
    QImage image_;
};

struct BareMdiProgram {
    QMainWindow window;
    QMdiArea* area = new QMdiArea;

    // Shown and on the screen before the clock starts, as Kestrel's frame is.
    BareMdiProgram()
    {
        takeQtsOwnStyle();
        window.setCentralWidget(area);
        window.resize(640, 420);
        window.show();
        while (!window.windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
    }

    // Painted when the event loop next runs, like any child a plain program shows.
    void show(const QImage& image)
    {
        QMdiSubWindow* child = area->addSubWindow(new PictureChild(image));
        child->resize(448, 282);
        child->show();
    }
};

std::vector<QImage> decodedPictures(const PictureFolder& folder, int count)
{
    std::vector<QImage> images;
    for (int i = 0; i < count; ++i) {
        QFile file(folder.paths[i]);
        file.open(QIODevice::ReadOnly);
        images.push_back(kestrel::picture::decodeBmp(file.readAll(), kestrel::picture::DecodeLimits{}).value());
    }
    return images;
}

void BareMdiChildren(benchmark::State& state)
{
    const int count = int(state.range(0));
    long long paints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto program = std::make_unique<BareMdiProgram>();
        const std::vector<QImage> images = decodedPictures(smallPictures(count), count);
        const long long before = paintCounter().paints;
        state.ResumeTiming();
        for (const QImage& image : images)
            program->show(image);
        QCoreApplication::processEvents();
        state.PauseTiming();
        paints += paintCounter().paints - before;
        program.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["paints_per_picture"] = double(paints) / double(state.iterations()) / count;
}

// Run in a child process: the resident memory that 100 open pictures add, per picture.
int measureMemory(const QString& side)
{
    const PictureFolder folder(kMemoryPictures, QSize(640, 480));
    if (side == QLatin1String("kestrel")) {
        showTheFrame();
        QCoreApplication::processEvents();
        const long long before = bench::residentBytes();
        openThroughTheOpenCommand(folder, kMemoryPictures);
        std::printf("%lld\n", (bench::residentBytes() - before) / kMemoryPictures);
    } else {
        BareMdiProgram program;
        QCoreApplication::processEvents();
        const long long before = bench::residentBytes();
        std::vector<QImage> images = decodedPictures(folder, kMemoryPictures);
        for (const QImage& image : images)
            program.show(image);
        QCoreApplication::processEvents();
        std::printf("%lld\n", (bench::residentBytes() - before) / kMemoryPictures);
    }
    return 0;
}

double bytesPerPictureIn(const QString& side)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory-of"), side});
    child.waitForFinished(120000);
    return child.readAllStandardOutput().trimmed().toDouble();
}

void reportMemory()
{
    const double kestrel = bytesPerPictureIn(QStringLiteral("kestrel"));
    const double floor = bytesPerPictureIn(QStringLiteral("floor"));
    bench::printRatio("memory per picture / bare MDI program", kestrel / floor, 1.2);
    std::printf("  (Kestrel %.2f MiB, bare program %.2f MiB per picture)\n", kestrel / 1048576.0, floor / 1048576.0);
}

std::string kestrelRun(int count) { return "KestrelOpenFiles/" + std::to_string(count) + "/min_time:1.000"; }
std::string bareRun(int count) { return "BareMdiChildren/" + std::to_string(count) + "/min_time:1.000"; }

} // namespace

BENCHMARK(KestrelOpenFiles)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BareMdiChildren)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kestrel::setMessageBoxHandler([](const QString& text, int, const QString&) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    });
    if (argc == 3 && QByteArray(argv[1]) == "--memory-of")
        return measureMemory(QString::fromLocal8Bit(argv[2]));
    for (int count : kPictureCounts)
        smallPictures(count);
    paintCounter();
    const int status = bench::runWithRatios(
        argc, argv,
        {
            {"open 1 / bare MDI program", kestrelRun(1), bareRun(1), 1.2},
            {"open 10 / bare MDI program", kestrelRun(10), bareRun(10), 1.2},
            {"open 100 / bare MDI program", kestrelRun(100), bareRun(100), 1.5},
            {"open 1,000 / bare MDI program", kestrelRun(1000), bareRun(1000), 1.5},
            {"open 1,000 / open 100 (linear: 10)", kestrelRun(1000), kestrelRun(100), 12.0},
            {"paints per picture, open 1,000 / open 10", kestrelRun(1000), kestrelRun(10), 1.0,
             "paints_per_picture"},
        });
    reportMemory();
    return status;
}
