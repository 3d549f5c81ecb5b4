// Opening 1, 10 and 100 pictures (640 x 480, 24-bit) through the Open command, from the call
// until the last viewer has painted, beside a bare MDI program of our own that shows the same
// pictures, already decoded by the same decoder, in as many plain MDI children. Memory per open
// picture is measured in fresh processes, one for each side.

#include "frame/MDIForm1.h"
#include "platform/MessageBox.h"
#include "picture/Picture.h"
#include "picture/bmp/BmpDecoder.h"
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
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <memory>

namespace {

constexpr int kMostPictures = 100;

QByteArray bitmapFile(int seed)
{
    const int width = 640, height = 480, stride = width * 3;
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

    PictureFolder()
    {
        for (int i = 0; i < kMostPictures; ++i) {
            const QString path = dir.filePath(QStringLiteral("picture%1.bmp").arg(i, 3, 10, QLatin1Char('0')));
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(bitmapFile(i));
            paths << path;
        }
    }
};

PictureFolder& folder()
{
    static PictureFolder pictures;
    return pictures;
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

void openThroughTheOpenCommand(int count)
{
    ViewerRegistry::CurrentPath = folder().dir.path();
    chooseFilesWhenTheSelectorOpens(count);
    ViewerRegistry::OpenFiles();
    QCoreApplication::processEvents();
}

void KestrelOpenFiles(benchmark::State& state)
{
    MDIForm1::instance().Show();
    for (auto _ : state) {
        openThroughTheOpenCommand(int(state.range(0)));
        state.PauseTiming();
        ViewerRegistry::CloseAllViewers();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["open_at_end"] = double(ViewerRegistry::SlotInUse.size());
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

std::vector<QImage> decodedPictures(int count)
{
    std::vector<QImage> images;
    for (int i = 0; i < count; ++i) {
        QFile file(folder().paths[i]);
        file.open(QIODevice::ReadOnly);
        images.push_back(kestrel::picture::decodeBmp(file.readAll(), kestrel::picture::DecodeLimits{}).value());
    }
    return images;
}

void BareMdiChildren(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto program = std::make_unique<BareMdiProgram>();
        const std::vector<QImage> images = decodedPictures(int(state.range(0)));
        state.ResumeTiming();
        for (const QImage& image : images)
            program->show(image);
        QCoreApplication::processEvents();
        state.PauseTiming();
        program.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

// Run in a child process: the resident memory that 100 open pictures add, per picture.
int measureMemory(const QString& side)
{
    folder();
    if (side == QLatin1String("kestrel")) {
        MDIForm1::instance().Show();
        QCoreApplication::processEvents();
        const long long before = bench::residentBytes();
        openThroughTheOpenCommand(kMostPictures);
        std::printf("%lld\n", (bench::residentBytes() - before) / kMostPictures);
    } else {
        BareMdiProgram program;
        QCoreApplication::processEvents();
        const long long before = bench::residentBytes();
        std::vector<QImage> images = decodedPictures(kMostPictures);
        for (const QImage& image : images)
            program.show(image);
        QCoreApplication::processEvents();
        std::printf("%lld\n", (bench::residentBytes() - before) / kMostPictures);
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
    std::printf("%-58s %10.3f %8.2f  %s\n", "memory per picture / bare MDI program", kestrel / floor, 1.2,
                kestrel / floor <= 1.2 ? "met" : "MISSED");
    std::printf("  (Kestrel %.2f MiB, bare program %.2f MiB per picture)\n", kestrel / 1048576.0, floor / 1048576.0);
}

} // namespace

BENCHMARK(KestrelOpenFiles)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BareMdiChildren)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(1.0);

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
    const int status = bench::runWithRatios(argc, argv,
                                            {
                                                {"open 1 / bare MDI program", "KestrelOpenFiles/1/min_time:1.000", "BareMdiChildren/1/min_time:1.000", 1.2},
                                                {"open 10 / bare MDI program", "KestrelOpenFiles/10/min_time:1.000", "BareMdiChildren/10/min_time:1.000", 1.2},
                                                {"open 100 / bare MDI program", "KestrelOpenFiles/100/min_time:1.000", "BareMdiChildren/100/min_time:1.000", 1.2},
                                            });
    reportMemory();
    return status;
}
