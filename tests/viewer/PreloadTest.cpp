// A picture named at start is loaded on another thread while the frame is built: the viewer
// takes that load for the same path once, and reads the file afresh after it or for any other.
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

        preloadPictureFile(first);
        QCOMPARE(colourOf(first), qRgb(255, 0, 0));
        writeBitmap(first, qRgb(0, 255, 0)); // the preload is spent: the file is read again
        QCOMPARE(colourOf(first), qRgb(0, 255, 0));

        preloadPictureFile(first);
        QCOMPARE(colourOf(second), qRgb(0, 0, 255)); // another path drops the preload
        writeBitmap(first, qRgb(255, 255, 255));
        QCOMPARE(colourOf(first), qRgb(255, 255, 255));
    }
};

QTEST_MAIN(PreloadTest)
#include "PreloadTest.moc"
