#include "frame/MDIForm1.h"
#include "support/ProgramHarness.h"
#include "viewer/ViewerType.h"

#include <QPushButton>
#include <QScreen>
#include <QFile>
#include <QTest>

#include <cmath>

using namespace testing;

// Runs at device pixel ratios 1, 1.25 and 2: pictures are drawn in the screen's own pixels,
// while the frame keeps its layout in logical pixels.
class DeviceScaleTest : public QObject {
    Q_OBJECT

    static double ratio() { return QGuiApplication::primaryScreen()->devicePixelRatio(); }

    // What the frame shows of the picture of `slot`, in device pixels, from the whole frame as
    // the screen gets it (a widget's corner may fall inside a device pixel there). A picture
    // larger than what shows of it is cut off a pixel inside that.
    static QImage shownPicture(SlotNumber slot)
    {
        kestrel::ImageControl& image = *ViewerRegistry::ViewerAt(slot).Image1;
        QWidget* frame = MDIForm1::instance().window();
        const QPointF corner = QPointF(image.mapTo(frame, QPoint(0, 0))) * ratio();
        const QPoint origin(int(std::round(corner.x())), int(std::round(corner.y())));
        QSize size = image.DeviceSize();
        if (const QRect visible = image.visibleRegion().boundingRect(); visible != image.rect()) {
            const QSizeF pixels = QSizeF(visible.size()) * ratio();
            size = size.boundedTo(QSize(int(pixels.width()) - 1, int(pixels.height()) - 1));
        }
        const QImage screen = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage shown = screen.copy(QRect(origin, size));
        shown.setDevicePixelRatio(1);
        return shown;
    }

    // The same picture drawn straight onto a canvas of the viewer's colour at `size`.
    static QImage drawnDirectly(SlotNumber slot, QSize size)
    {
        kestrel::ImageControl& image = *ViewerRegistry::ViewerAt(slot).Image1;
        const QColor background = image.palette().color(QPalette::Window);
        return image.Picture().rendered(size, background).convertToFormat(QImage::Format_RGB32);
    }

    // Every pixel a colour of its own.
    static QImage coded(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb(x * 3, y * 5, 200));
        return image;
    }

private slots:
    void init() { startProgram(); }
    void cleanup() { resetProgram(); }

    void scaleIsInForce()
    {
        const double expected = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
        QCOMPARE(ratio(), expected);
    }

    void naturalSizeIsOnePicturePixelPerDevicePixel()
    {
        const QImage picture = coded(70, 50);
        const SlotNumber slot = openImage(picture);
        QCOMPARE(ViewerRegistry::ViewerAt(slot).Image1->DeviceSize(), QSize(70, 50));
        QCOMPARE(shownPicture(slot), picture);
    }

    void zoomStepsMultiplyFromTheNaturalSize_data()
    {
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<int>("zoomIns");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("one in") << QSize(100, 80) << 1 << QSize(125, 100);
        QTest::newRow("four in, 2.44 device pixels a picture pixel") << QSize(7, 5) << 4 << QSize(17, 12);
    }

    // Enlarged pixels are nearest neighbour in device pixels: sharp, only the picture's own colours.
    void zoomStepsMultiplyFromTheNaturalSize()
    {
        QFETCH(QSize, natural);
        QFETCH(int, zoomIns);
        const QImage picture = coded(natural.width(), natural.height());
        const SlotNumber slot = openImage(picture);
        for (int i = 0; i < zoomIns; ++i)
            QTest::mouseClick(MDIForm1::instance().ZoomIn, Qt::LeftButton);
        QTEST(ViewerRegistry::ViewerAt(slot).Image1->DeviceSize(), "shown");
        const QImage shown = shownPicture(slot);
        QCOMPARE(shown, drawnDirectly(slot, shown.size()));
        QCOMPARE(shown.scaled(natural), picture);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                QCOMPARE(qBlue(shown.pixel(x, y)), 200);
    }

    // Its inches keep their size on the screen, and it is played in the screen's own pixels.
    void metafileIsPlayedAtDeviceResolution()
    {
        const QString path = QStringLiteral(KESTREL_CORPUS_DIR "/wmf/kestrel-arcs.wmf");
        if (!QFile::exists(path))
            QSKIP("the shared corpus is not beside the checkout");
        const SlotNumber slot = ViewerRegistry::AllocateViewerSlot();
        ViewerRegistry::LoadViewer(slot, path);
        kestrel::ImageControl& image = *ViewerRegistry::ViewerAt(slot).Image1;
        const QSize device = image.Picture().naturalSize();
        QCOMPARE(device, QSize(qRound(384 * ratio()), qRound(288 * ratio()))); // 4 x 3 inches
        QCOMPARE(image.DeviceSize(), device);
        settle();
        QTRY_VERIFY(!image.IsRendering());
        const QImage shown = shownPicture(slot);
        QCOMPARE(shown, drawnDirectly(slot, device).copy(shown.rect()));
    }

    void frameLayoutStaysInLogicalPixels()
    {
        MDIForm1& frame = MDIForm1::instance();
        const QSize screen = QGuiApplication::primaryScreen()->size();
        QCOMPARE(frame.window()->width(), qRound(screen.width() * 0.8));
        QCOMPARE(frame.ZoomOut->geometry(), QRect(112, 0, 71, 24));
        QCOMPARE(frame.Picture1->height(), 28);
    }
};

QTEST_MAIN(DeviceScaleTest)
#include "DeviceScaleTest.moc"
