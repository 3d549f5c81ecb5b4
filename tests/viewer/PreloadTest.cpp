// A picture named at start is read on another thread while the application starts and decoded
// while the frame is built: the viewer takes that load for the same path once, and reads the
// file afresh after it or for any other.
#include "BitmapWriter.h"
#include "viewer/PictureFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestrel::picture::test;

namespace {

// A 1 x 1 bitmap of one colour.
void writeBitmap(const QString& path, QRgb colour)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const char pixel[] = {char(qBlue(colour)), char(qGreen(colour)), char(qRed(colour)), 0};
    file.write(bmpFile({1, 1, 24, 0, {}, {}, 0, QByteArray(pixel, 4)}));
}

QRgb colourOf(const QString& path)
{
    const kestrel::Result<kestrel::picture::Picture> picture = loadPictureFile(path);
    return picture ? picture->image().pixel(0, 0) : 0;
}

} // namespace

class PreloadTest : public QObject {
    Q_OBJECT

private slots:
    void aPreloadServesItsPathOnce()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath("first.bmp");
        const QString second = dir.filePath("second.bmp");
        writeBitmap(first, qRgb(255, 0, 0));
        writeBitmap(second, qRgb(0, 0, 255));

        {
            PicturePreload preload(first);
            preload.decodeForScreen();
            QCOMPARE(colourOf(first), qRgb(255, 0, 0));
            writeBitmap(first, qRgb(0, 255, 0)); // the preload is spent: the file is read again
            QCOMPARE(colourOf(first), qRgb(0, 255, 0));
        }
        {
            PicturePreload preload(first);
            QCOMPARE(colourOf(second), qRgb(0, 0, 255)); // another path gives the preload up
            writeBitmap(first, qRgb(255, 255, 255));
            QCOMPARE(colourOf(first), qRgb(255, 255, 255));
        }
        {
            PicturePreload preload(first); // taken before the screen was given: decoded for it then
            QCOMPARE(colourOf(first), qRgb(255, 255, 255));
        }
    }

    // A metafile waits for the screen's dpi, which the load gives where the start did not.
    void aMetafileDecodesAtTheScreensDpi()
    {
        const QString path = QStringLiteral(KESTREL_SAMPLES_DIR "/shapes.wmf");
        const kestrel::Result<kestrel::picture::Picture> direct = loadPictureFile(path);
        QVERIFY(direct);
        for (const bool screenGiven : {true, false}) {
            PicturePreload preload(path);
            if (screenGiven)
                preload.decodeForScreen();
            const kestrel::Result<kestrel::picture::Picture> preloaded = loadPictureFile(path);
            QVERIFY(preloaded);
            QCOMPARE(preloaded->naturalSize(), direct->naturalSize());
        }
    }

    // A start that hands its files over, or ends on a usage error, neither decodes nor waits.
    void aPreloadNeverTakenIsGivenUp()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("picture.bmp");
        writeBitmap(path, qRgb(255, 0, 0));
        { PicturePreload preload(path); }
        {
            PicturePreload preload(path);
            preload.decodeForScreen();
        }
        writeBitmap(path, qRgb(0, 255, 0));
        QCOMPARE(colourOf(path), qRgb(0, 255, 0));
    }

    void aMissingFileIsReportedAsWithoutAPreload()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("missing.bmp");
        const kestrel::Result<kestrel::picture::Picture> unloaded = loadPictureFile(path);
        PicturePreload preload(path);
        preload.decodeForScreen();
        const kestrel::Result<kestrel::picture::Picture> preloaded = loadPictureFile(path);
        QVERIFY(!unloaded && !preloaded);
        QCOMPARE(preloaded.error().text, unloaded.error().text);
        QCOMPARE(preloaded.error().number, unloaded.error().number);
    }
};

QTEST_MAIN(PreloadTest)
#include "PreloadTest.moc"
