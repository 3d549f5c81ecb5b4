// Icons whose directory and image header disagree with what their data holds, each a small
// file of our own that shows the fault.
#include "BitmapWriter.h"
#include "picture/ico/IcoDecoder.h"

#include <QtTest>

using namespace kestrel;
using namespace kestrel::picture;
using namespace kestrel::picture::test;

namespace {

constexpr int kSide = 16;

// A 16 x 16 24-bit image and its AND mask, stored bottom-up: the bottom row blue, the others
// red, and the top-left pixel masked out.
QByteArray imageAndMask()
{
    QByteArray colour;
    for (int row = 0; row < kSide; ++row) {
        const QRgb pixel = row == 0 ? qRgb(0, 0, 255) : qRgb(255, 0, 0);
        const char bgr[] = {char(qBlue(pixel)), char(qGreen(pixel)), char(qRed(pixel))};
        for (int x = 0; x < kSide; ++x)
            colour.append(bgr, 3);
    }
    QByteArray mask(kSide * 4, 0);
    mask[(kSide - 1) * 4] = char(0x80);
    return colour + mask;
}

} // namespace

class IcoLenienceTest : public QObject {
    Q_OBJECT

private slots:
    // The directory height and the header height are equal: either the writer forgot to double
    // the header's, or the directory doubled its own too. The data tells which.
    void equalHeightsAreDecidedByTheData_data()
    {
        QTest::addColumn<int>("directoryHeight");
        QTest::addColumn<int>("headerHeight");
        QTest::newRow("both doubled") << 2 * kSide << 2 * kSide;
        QTest::newRow("neither doubled") << kSide << kSide;
        QTest::newRow("as the format says") << kSide << 2 * kSide;
    }

    void equalHeightsAreDecidedByTheData()
    {
        QFETCH(int, directoryHeight);
        QFETCH(int, headerHeight);
        const QByteArray dib = packedDib({kSide, headerHeight, 24, 0, {}, {}, 0, imageAndMask()});
        const Result<Picture> picture =
            decodeIcon(iconFile({IconImage{kSide, std::uint8_t(directoryHeight), 1, 24, dib, -1}}), DecodeLimits{});
        QVERIFY2(picture, qPrintable(picture ? QString() : picture.error().text));
        QCOMPARE(picture->naturalSize(), QSize(kSide, kSide));
        const QImage& image = picture->image();
        QCOMPARE(image.pixel(0, 0), 0u);
        QCOMPARE(image.pixel(1, 0), qRgb(255, 0, 0));
        QCOMPARE(image.pixel(0, kSide - 1), qRgb(0, 0, 255));
    }
};

QTEST_GUILESS_MAIN(IcoLenienceTest)
#include "IcoLenienceTest.moc"
