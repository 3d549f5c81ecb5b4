// GDI+ records inside enhanced metafiles: a dual file draws them and skips the fallback they
// stand for, except what follows a GetDC record; a file of GDI+ records only draws them; damage
// hands the rest back to the fallback; metafiles nest within their images; and the corpus's
// GDI+ files look like the render the corpus judged right, region by region.
#include "../EmfWriter.h"
#include "EmfPlusWriter.h"
#include "MetafileTestSupport.h"
#include "picture/emf/EmfDecoder.h"

#include <QDir>
#include <QPaintEngine>
#include <QPainter>
#include <QtTest>

using namespace kestrel;
using namespace kestrel::picture;
using kestrel::picture::test::EmfPlusWriter;
using kestrel::picture::test::EmfWriter;
using kestrel::picture::test::PlusData;
using kestrel::picture::test::meanDifference;
using kestrel::picture::test::near;
using kestrel::picture::test::render;
using W = EmfPlusWriter;

namespace {

const QString corpus = QStringLiteral(KESTREL_CORPUS_DIR "/emf/");
constexpr double kScreenDpi = 96;
// The writer's frame at one pixel per reference device pixel.
const QSize kUnitSize(1200, 900);
constexpr QRgb kRed = 0xFFDC0000;
constexpr QRgb kBlue = 0xFF0000DC;
constexpr QRgb kGreen = 0xFF00A000;
constexpr QRgb kWhite = 0xFFFFFFFF;

// The metafile's comments, one for each of the writer's, between `before` and `after`.
QByteArray withComments(EmfWriter metafile, const EmfPlusWriter& plus)
{
    for (const QByteArray& comment : plus.comments())
        metafile.comment("EMF+" + comment);
    return metafile.bytes();
}

// An image object holding an enhanced metafile.
PlusData metafileImage(const QByteArray& metafile)
{
    return PlusData().u32(W::kVersion).u32(2).u32(4).u32(std::uint32_t(metafile.size())).bytes(metafile);
}

QImage drawn(const QByteArray& bytes, const DecodeLimits& limits = {})
{
    const Result<Picture> picture = decodeEmf(bytes, limits, kScreenDpi);
    if (!picture)
        qFatal("fixture does not decode: %s", qPrintable(picture.error().text));
    return render(picture.value(), kUnitSize);
}

} // namespace

class EmfPlusInMetafileTest : public QObject {
    Q_OBJECT

private slots:
    void dualFileSkipsTheFallbackButAfterGetDc();
    void plusOnlyFileDrawsItsRecords();
    void damageHandsTheRestToTheFallback();
    void metafilesNestWithinImages();
    void nestedImagesShareOnePlaysBudget_data();
    void nestedImagesShareOnePlaysBudget();
    void imageStopsWithThePlayItIsDrawnIn();
    void imagesCountInThePicturesMemory();
    void corpusFile_data();
    void corpusFile();
};

void EmfPlusInMetafileTest::dualFileSkipsTheFallbackButAfterGetDc()
{
    EmfWriter metafile;
    metafile.brush(1, kRed).select(1);
    const EmfPlusWriter header(true);
    metafile.comment("EMF+" + header.comments().front());
    metafile.rectangle(QRect(0, 0, 300, 300)); // the fallback of the next comment's fill
    metafile.comment("EMF+" + EmfPlusWriter::bare().fillRect(QRectF(0, 600, 300, 300), kBlue).record(W::GetDC, 0).comments().front());
    metafile.rectangle(QRect(400, 0, 300, 300)); // what GDI+ left to GDI
    metafile.comment("EMF+" + EmfPlusWriter::bare().fillRect(QRectF(400, 600, 300, 300), kGreen).comments().front());
    metafile.rectangle(QRect(800, 0, 300, 300)); // the fallback again
    const QImage image = drawn(metafile.bytes());
    QVERIFY2(near(image.pixel(150, 150), kWhite), "the fallback before GetDC is drawn");
    QVERIFY(near(image.pixel(150, 750), kBlue));
    QVERIFY2(near(image.pixel(550, 150), kRed), "what follows GetDC is not drawn");
    QVERIFY(near(image.pixel(550, 750), kGreen));
    QVERIFY2(near(image.pixel(950, 150), kWhite), "the fallback after our next record is drawn");
}

void EmfPlusInMetafileTest::plusOnlyFileDrawsItsRecords()
{
    EmfWriter metafile;
    metafile.brush(1, kRed).select(1);
    const QImage image = drawn(withComments(metafile, EmfPlusWriter(false).fillRect(QRectF(100, 100, 200, 200), kBlue)));
    QVERIFY(near(image.pixel(200, 200), kBlue));
}

void EmfPlusInMetafileTest::damageHandsTheRestToTheFallback()
{
    EmfWriter metafile;
    metafile.brush(1, kRed).select(1);
    metafile.comment("EMF+" + EmfPlusWriter(true).fillRect(QRectF(0, 0, 300, 300), kBlue).comments().front());
    EmfPlusWriter lying = EmfPlusWriter::bare();
    lying.raw(W::FillRects, W::kSolidColor, QByteArray(20, '\0'), 4096, 20);
    metafile.comment("EMF+" + lying.comments().front());
    metafile.rectangle(QRect(400, 0, 300, 300));
    const QImage image = drawn(metafile.bytes());
    QVERIFY(near(image.pixel(150, 150), kBlue));
    QVERIFY2(near(image.pixel(550, 150), kRed), "after the damage the fallback is drawn");
}

void EmfPlusInMetafileTest::metafilesNestWithinImages()
{
    // An image holding a metafile of GDI+ records only, drawn into the lower right quarter.
    EmfWriter inner;
    const QByteArray nested = withComments(inner, EmfPlusWriter(false).fillRect(QRectF(0, 0, 1200, 900), kGreen));
    PlusData image;
    image.u32(W::kVersion).u32(2).u32(4).u32(std::uint32_t(nested.size())).bytes(nested);
    EmfPlusWriter outer(false);
    outer.object(W::Image, 0, image)
        .record(W::DrawImage, 0, PlusData().u32(0xFFFFFFFF).u32(2).rect(QRectF(0, 0, 1200, 900)).rect(QRectF(600, 450, 600, 450)));
    const QImage picture = drawn(withComments(EmfWriter(), outer));
    QVERIFY(near(picture.pixel(900, 700), kGreen));
    QVERIFY(near(picture.pixel(300, 200), kWhite));

    // A metafile holding itself, level after level, stops at a depth and draws the rest.
    QByteArray deepest = withComments(EmfWriter(), EmfPlusWriter(false).fillRect(QRectF(0, 0, 100, 100), kBlue));
    for (int level = 0; level < 12; ++level) {
        PlusData holder;
        holder.u32(W::kVersion).u32(2).u32(4).u32(std::uint32_t(deepest.size())).bytes(deepest);
        EmfPlusWriter plus(false);
        plus.fillRect(QRectF(0, 0, 100, 100), kBlue).object(W::Image, 0, holder)
            .record(W::DrawImage, 0, PlusData().u32(0xFFFFFFFF).u32(2).rect(QRectF(0, 0, 1200, 900)).rect(QRectF(0, 0, 1200, 900)));
        deepest = withComments(EmfWriter(), plus);
    }
    QVERIFY(near(drawn(deepest).pixel(50, 50), kBlue));
}

// An image that holds a metafile, padded to a little over 2 KiB by a private comment, that
// fills the left half and draws a small image into the right half.
QByteArray imageInImage()
{
    const QByteArray small = withComments(EmfWriter(), EmfPlusWriter(false).fillRect(QRectF(0, 0, 1200, 900), kGreen));
    EmfWriter padded;
    padded.comment(QByteArray(2048, 'x'));
    EmfPlusWriter plus(false);
    plus.fillRect(QRectF(0, 0, 600, 900), kBlue).object(W::Image, 0, metafileImage(small))
        .record(W::DrawImage, 0, PlusData().u32(0xFFFFFFFF).u32(2).rect(QRectF(0, 0, 1200, 900)).rect(QRectF(600, 0, 600, 900)));
    EmfPlusWriter outer(false);
    outer.object(W::Image, 0, metafileImage(withComments(padded, plus)))
        .record(W::DrawImage, 0, PlusData().u32(0xFFFFFFFF).u32(2).rect(QRectF(0, 0, 1200, 900)).rect(QRectF(0, 0, 1200, 900)));
    return withComments(EmfWriter(), outer);
}

// The images of one play, at every depth, take their bytes (at least a kilobyte each) from a
// budget of a number of times the file's own: the outer image takes about the file's size, so
// a budget of one file leaves too little for the image inside it.
void EmfPlusInMetafileTest::nestedImagesShareOnePlaysBudget_data()
{
    QTest::addColumn<int>("replays");
    QTest::addColumn<QRgb>("left");
    QTest::addColumn<QRgb>("right");
    QTest::newRow("no budget: nothing nested is drawn") << 0 << kWhite << kWhite;
    QTest::newRow("the file's size: the outer image only") << 1 << kBlue << kWhite;
    QTest::newRow("twice the file's size: both") << 2 << kBlue << kGreen;
    QTest::newRow("the default") << DecodeLimits{}.nestedMetafileReplays << kBlue << kGreen;
}

void EmfPlusInMetafileTest::nestedImagesShareOnePlaysBudget()
{
    QFETCH(int, replays);
    QFETCH(QRgb, left);
    QFETCH(QRgb, right);
    const QImage image = drawn(imageInImage(), DecodeLimits{.nestedMetafileReplays = replays});
    QVERIFY(near(image.pixel(300, 450), left));
    QVERIFY(near(image.pixel(900, 450), right));
}

namespace {

// A device that counts the shapes painted on it and asks the play to stop at the first, as a
// viewer does when the picture it is drawing goes.
class StoppingDevice final : public QPaintDevice, private QPaintEngine {
public:
    explicit StoppingDevice(std::stop_source& source) : source_(source) {}
    int shapes = 0;

    QPaintEngine* paintEngine() const override { return const_cast<StoppingDevice*>(this); }

private:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return kUnitSize.width();
        case PdmHeight: return kUnitSize.height();
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        default: return 1;
        }
    }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPath(const QPainterPath&) override { painted(); }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { painted(); }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { painted(); }
    Type type() const override { return User; }
    void painted()
    {
        ++shapes;
        source_.request_stop();
    }

    std::stop_source& source_;
};

} // namespace

// The outer image's fill asks the play to stop: the image inside it, drawn by the next record
// of the outer one's play, is not drawn.
void EmfPlusInMetafileTest::imageStopsWithThePlayItIsDrawnIn()
{
    const Result<Picture> picture = decodeEmf(imageInImage(), DecodeLimits{}, kScreenDpi);
    QVERIFY(picture);
    std::stop_source source;
    StoppingDevice device(source);
    QPainter painter(&device);
    const QRectF whole(QPointF(0, 0), QSizeF(kUnitSize));
    picture->draw(painter, whole, whole, source.get_token());
    painter.end();
    QCOMPARE(device.shapes, 1);
}

// What a picture holds counts its GDI+ images and what a metafile image inside it holds, for
// the loader to take from the memory all open pictures share.
void EmfPlusInMetafileTest::imagesCountInThePicturesMemory()
{
    QImage pixels(100, 100, QImage::Format_ARGB32);
    pixels.fill(kGreen);
    const QByteArray inner = withComments(EmfWriter(), EmfPlusWriter(false).object(W::Image, 1, W::argbImage(pixels)));
    const QByteArray outer = withComments(EmfWriter(), EmfPlusWriter(false).object(W::Image, 0, metafileImage(inner)));
    for (const QByteArray& bytes : {inner, outer}) {
        const Result<Picture> picture = decodeEmf(bytes, DecodeLimits{}, kScreenDpi);
        QVERIFY(picture);
        QCOMPARE(picture->pixelBytes(), 100 * 100 * 4);
    }
}

// The corpus's GDI+ files, each with the area where the render the corpus judged right (or
// the one that drew it) is a fair reference, and how far from it ours may be: a mean
// difference for shapes, images and gradients; for text, whose fonts are substitutes here,
// how much ink it leaves, as a ratio to the reference's.
void EmfPlusInMetafileTest::corpusFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<double>("within");
    QTest::newRow("linear gradients") << "LibreOffice_TestLinearGradient.emf" << "lo" << QRect(0, 0, 576, 288) << 25.0;
    QTest::newRow("tiled texture brush") << "LibreOffice_TileImage.emf" << "ink" << QRect(0, 0, 230, 230) << 15.0;
    QTest::newRow("shapes, pens and brushes") << "test_libuemf_p_ref.emf" << "lo" << QRect(0, 60, 560, 200) << 10.0;
    QTest::newRow("charts' bars") << "LibreOffice_image1.emf" << "lo" << QRect(0, 0, 1195, 609) << 12.0;
    QTest::newRow("bold text") << "LibreOffice_TestDrawString.emf" << "ink" << QRect() << 2.0;
}

void EmfPlusInMetafileTest::corpusFile()
{
    QFETCH(QString, file);
    QFETCH(QString, reference);
    QFETCH(QRect, area);
    QFETCH(double, within);
    const QByteArray bytes = test::readFile(corpus + file);
    const QImage expected(corpus + "ref/" + file + "." + reference + ".png");
    if (bytes.isEmpty() || expected.isNull())
        QSKIP("the shared corpus is not beside the checkout");
    const Result<Picture> picture = decodeEmf(bytes, DecodeLimits{}, kScreenDpi);
    QVERIFY2(picture, qPrintable(picture ? QString() : picture.error().text));
    const QImage ours = render(picture.value(), expected.size());
    QImage blank(expected.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    if (area.isNull()) {
        const double ratio = meanDifference(ours, blank) / meanDifference(blank, expected);
        qInfo("%s: %.2f times the reference's ink", qPrintable(file), ratio);
        QVERIFY2(ratio > 1 / within && ratio < within, qPrintable(QStringLiteral("%1 times the reference's ink").arg(ratio)));
        return;
    }
    const double difference = meanDifference(ours, expected, area);
    const double blankDifference = meanDifference(blank, expected, area);
    qInfo("%s: %.1f from the reference, a blank render %.1f", qPrintable(file), difference, blankDifference);
    QVERIFY2(difference < within && difference < blankDifference,
             qPrintable(QStringLiteral("%1 from the reference, a blank render %2").arg(difference).arg(blankDifference)));
}

QTEST_MAIN(EmfPlusInMetafileTest)
#include "EmfPlusInMetafileTest.moc"
