// A metafile played for the part of it on the screen: a scroll step copies what the last play
// already holds and plays only the strip it brings into view, and the play passes over records
// whose geometry lies outside what it draws. Either way the pixels are those a whole play gives.
#include "MetafileWriter.h"
#include "picture/Loader.h"
#include "platform/rendering/MetafileRendering.h"

#include <QPainter>
#include <QtTest>

using namespace kestrel;
using kestrel::picture::test::MetafileWriter;

namespace {

QByteArray corpusBytes(const char* name)
{
    QFile file(QStringLiteral(KESTREL_CORPUS_DIR "/wmf/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::optional<picture::Picture> corpusMetafile(const char* name)
{
    const Result<picture::Picture> loaded =
        picture::loadPicture(QStringLiteral(KESTREL_CORPUS_DIR "/wmf/") + QLatin1String(name), {}, 96);
    return loaded ? std::optional(loaded.value()) : std::nullopt;
}

// What `rendering` shows for `view` once its play has finished.
QImage shownFor(MetafileRendering& rendering, const picture::Picture& picture, const MetafileView& view)
{
    QImage shown(view.visible.size(), QImage::Format_ARGB32_Premultiplied);
    for (int round = 0; round < 2; ++round) { // the first paint starts the play, the second shows it
        if (round == 1 && !QTest::qWaitFor([&] { return !rendering.isPlaying(); }, 20000))
            return {};
        shown.fill(Qt::transparent);
        QPainter painter(&shown);
        painter.translate(-view.visible.topLeft());
        rendering.paint(painter, picture, view);
    }
    return shown;
}

// The largest difference of any channel of any pixel; images of another size differ by 255.
int largestDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 255;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

} // namespace

class MetafileRenderingTest : public QObject {
    Q_OBJECT

private slots:
    void scrollStepsShowWhatAFreshPlayShows_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QPoint>("step");
        for (const char* file : {"wmf2canvas-tiger.wmf", "wmf2canvas-tiger2.wmf"}) {
            QTest::addRow("%s down", file) << file << QPoint(0, 48);
            QTest::addRow("%s left", file) << file << QPoint(-48, 0);
            QTest::addRow("%s diagonally", file) << file << QPoint(31, -17);
            QTest::addRow("%s past the whole view", file) << file << QPoint(0, 700);
        }
    }

    void scrollStepsShowWhatAFreshPlayShows()
    {
        QFETCH(QString, file);
        QFETCH(QPoint, step);
        const std::optional<picture::Picture> picture = corpusMetafile(qPrintable(file));
        if (!picture)
            QSKIP("the shared corpus is not beside the checkout");
        const QSizeF target = QSizeF(picture->naturalSize()) * 16;
        const MetafileView first{target, QRect(QPoint(2000, 1500), QSize(640, 480))};
        const MetafileView scrolled{target, first.visible.translated(step)};
        MetafileRendering rendering;
        QVERIFY(!shownFor(rendering, *picture, first).isNull());
        MetafileRendering fresh;
        const QImage expected = shownFor(fresh, *picture, scrolled);
        QVERIFY(!expected.isNull());
        QCOMPARE(shownFor(rendering, *picture, scrolled), expected);
    }

    // Back over what was shown, across, and on in one direction past the most pieces a view
    // keeps: each pixel is drawn once (twice would darken the antialiased edges of a picture
    // with nothing behind it), and the pieces merged stay as they were played.
    void runsOfStepsShowWhatAFreshPlayShows_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("an outlined ellipse on nothing")
            << MetafileWriter().solidPen(qRgb(0, 0, 120), 3).select(0).solidBrush(qRgb(200, 0, 0)).select(1)
                   .ellipse(QRect(10, 10, 380, 280)).bytes();
        QTest::newRow("polygons") << corpusBytes("wmf2canvas-tiger.wmf");
    }

    void runsOfStepsShowWhatAFreshPlayShows()
    {
        QFETCH(QByteArray, bytes);
        if (bytes.isEmpty())
            QSKIP("the shared corpus is not beside the checkout");
        const Result<picture::Picture> picture = picture::decodePicture(bytes, QStringLiteral("run.wmf"), {}, 96);
        QVERIFY(picture);
        const QSizeF target = QSizeF(picture->naturalSize()) * 4;
        QList<QPoint> steps = {{0, 48}, {0, -48}, {31, 17}, {-31, -17}, {-20, 0}, {20, 0}};
        steps.append(QList<QPoint>(24, QPoint(0, 20)));
        MetafileView view{target, QRect(QPoint(100, 60), QSize(640, 480))};
        MetafileRendering rendering;
        QVERIFY(!shownFor(rendering, picture.value(), view).isNull());
        for (const QPoint& step : steps) {
            view.visible.translate(step);
            MetafileRendering fresh;
            const int difference = largestDifference(shownFor(rendering, picture.value(), view),
                                                     shownFor(fresh, picture.value(), view));
            QVERIFY2(difference <= 3, qPrintable(QStringLiteral("%1 at %2, %3").arg(difference).arg(view.visible.x()).arg(view.visible.y())));
        }
    }

    // The whole picture drawn without a view of its own passes over nothing; each part played
    // for a view, over the records that miss it, must match its piece of that. Edges drawn
    // under a clip may round a step or two apart; a record left out would differ far more.
    void partsPlayedAloneMatchTheWholePicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QRect>>("parts");
        const QList<QRect> spread = {QRect(0, 0, 97, 61), QRect(600, 430, 120, 7), QRect(1100, 800, 50, 90)};
        QTest::newRow("polygons") << corpusBytes("wmf2canvas-tiger.wmf") << spread;
        QTest::newRow("polypolygons and polylines") << corpusBytes("wmf2canvas-tiger2.wmf") << spread;
        // A square whose shape ends at x = 288 on the device, its 58-pixel pen 29 pixels beyond:
        // only the pen reaches the parts right of the shape.
        const QByteArray widePen =
            MetafileWriter().solidPen(qRgb(0, 0, 255), 60).select(0).rectangle(QRect(100, 100, 200, 200)).bytes();
        QTest::newRow("a wide pen reaching past its shape") << widePen << QList<QRect>{{300, 80, 40, 240}, {290, 0, 30, 98}};
    }

    void partsPlayedAloneMatchTheWholePicture()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QRect>, parts);
        if (bytes.isEmpty())
            QSKIP("the shared corpus is not beside the checkout");
        const Result<picture::Picture> picture = picture::decodePicture(bytes, QStringLiteral("part.wmf"), {}, 96);
        QVERIFY(picture);
        const QSize size = picture->naturalSize() * 3;
        const QImage whole = picture->rendered(size, Qt::transparent);
        for (const QRect& part : parts) {
            MetafileRendering rendering;
            const QImage played = shownFor(rendering, picture.value(), MetafileView{QSizeF(size), part});
            QVERIFY2(largestDifference(played, whole.copy(part)) <= 3,
                     qPrintable(QStringLiteral("at %1, %2").arg(part.x()).arg(part.y())));
        }
    }
};

QTEST_MAIN(MetafileRenderingTest)
#include "MetafileRenderingTest.moc"
