// What real encoders write that bends the format, and how much of it the decoder still shows:
// each case a small file of our own made to show the fault, drawn as the pixels it must give.
#include "BitmapWriter.h"
#include "picture/bmp/BmpDecoder.h"

#include <QtTest>

using namespace kestrel;
using namespace kestrel::picture;
using namespace kestrel::picture::test;

namespace {

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out.append(char(value));
    return out;
}

const std::vector<QRgb> redBlue = {qRgb(255, 0, 0), qRgb(0, 0, 255)};

// The picture as letters, top row first, rows separated by "/": R red, B blue, G green, W white,
// "." transparent, "?" anything else.
QString letters(const QImage& image)
{
    QString out;
    for (int y = 0; y < image.height(); ++y) {
        if (y > 0)
            out += u'/';
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0)
                out += u'.';
            else if (pixel == qRgb(255, 0, 0))
                out += u'R';
            else if (pixel == qRgb(0, 0, 255))
                out += u'B';
            else if (pixel == qRgb(0, 255, 0))
                out += u'G';
            else if (pixel == qRgb(255, 255, 255))
                out += u'W';
            else
                out += u'?';
        }
    }
    return out;
}

QString decodedLetters(const QByteArray& file)
{
    const Result<QImage> image = decodeBmp(file, DecodeLimits{});
    return image ? letters(image.value()) : QStringLiteral("refused: ") + image.error().text;
}

// RLE24 exists only in OS/2 2.x headers, where it is compression 4.
DibLayout rle24(QByteArray bits)
{
    return {3, 2, 24, 4, {}, {}, 0, bits, 64};
}

} // namespace

class BmpLenienceTest : public QObject {
    Q_OBJECT

private slots:
    // Each file first overshoots its 3-pixel bottom row by two pixels, then ends the line and
    // fills the top row: the excess is dropped and the next row still lines up.
    void rleRunsPastTheRowEndAreCut_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        const QByteArray blueTopRow8 = bytesOf({0, 0, 3, 1, 0, 1});
        QTest::newRow("RLE8 run") << bmpFile({3, 2, 8, 1, redBlue, {}, 0, bytesOf({5, 0}) + blueTopRow8}) << "BBB/RRR";
        QTest::newRow("RLE8 literal")
            << bmpFile({3, 2, 8, 1, redBlue, {}, 0, bytesOf({0, 5, 0, 0, 0, 1, 1, 0}) + blueTopRow8}) << "BBB/RRR";
        const QByteArray blueTopRow4 = bytesOf({0, 0, 3, 0x11, 0, 1});
        QTest::newRow("RLE4 run") << bmpFile({3, 2, 4, 2, redBlue, {}, 0, bytesOf({5, 0x01}) + blueTopRow4}) << "BBB/RBR";
        QTest::newRow("RLE4 literal")
            << bmpFile({3, 2, 4, 2, redBlue, {}, 0, bytesOf({0, 5, 0x00, 0x01, 0x10, 0}) + blueTopRow4}) << "BBB/RRR";
        const QByteArray blueTopRow24 = bytesOf({0, 0, 3, 255, 0, 0, 0, 1});
        QTest::newRow("RLE24 run") << bmpFile(rle24(bytesOf({5, 0, 0, 255}) + blueTopRow24)) << "BBB/RRR";
        QTest::newRow("RLE24 literal")
            << bmpFile(rle24(bytesOf({0, 5, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 255, 0, 0, 255, 0, 0}) + blueTopRow24))
            << "BBB/RRR";
        QTest::newRow("a second run in a full row draws nothing")
            << bmpFile({3, 2, 8, 1, redBlue, {}, 0, bytesOf({3, 0, 2, 1}) + blueTopRow8}) << "BBB/RRR";
    }

    void rleRunsPastTheRowEndAreCut()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        QCOMPARE(decodedLetters(file), expected);
    }
};

QTEST_GUILESS_MAIN(BmpLenienceTest)
#include "BmpLenienceTest.moc"
