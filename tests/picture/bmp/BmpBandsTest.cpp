// Large bitmaps are decoded in bands of rows on several threads: whatever the number of bands,
// the image (or the refusal) is the one a single pass gives. Run-length data is the hard case:
// ends of line and deltas carry the cursor across band edges, and codes after the end-of-bitmap
// code must not be played by a later band.
#include "BitmapWriter.h"
#include "picture/bmp/BmpDecoder.h"

#include <QtTest>

#include <random>

using namespace kestrel;
using namespace kestrel::picture;
using namespace kestrel::picture::test;

namespace {

std::vector<QRgb> palette(int entries)
{
    std::vector<QRgb> colours;
    for (int i = 0; i < entries; ++i)
        colours.push_back(qRgb(i * 37 % 256, i * 91 % 256, 255 - i * 53 % 256));
    return colours;
}

QByteArray patternBytes(qsizetype size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed * 131 + (i >> 5)) & 0xFF);
    return bytes;
}

// A stream of run-length codes of every kind, valid or not: runs and literals that overshoot
// the row, ends of line, deltas over several rows (some out of the picture), an end of bitmap
// followed by more codes, and data that stops mid-code.
QByteArray randomRleCodes(std::mt19937& random, int width, int bitsPerPixel)
{
    QByteArray codes;
    const auto pick = [&](int most) { return int(random() % unsigned(most + 1)); };
    const int count = 20 + pick(200);
    for (int i = 0; i < count; ++i) {
        const int kind = pick(99);
        if (kind < 45) {
            codes.append(char(1 + pick(width + 4))).append(char(pick(255)));
            if (bitsPerPixel == 24)
                codes.append(char(pick(255))).append(char(pick(255)));
        } else if (kind < 70) {
            const int pixels = 3 + pick(width);
            const int bytes = (pixels * bitsPerPixel + 7) / 8;
            codes.append(char(0)).append(char(pixels)).append(patternBytes(bytes + bytes % 2, i));
        } else if (kind < 85) {
            codes.append(char(0)).append(char(0));
        } else if (kind < 97) {
            codes.append(char(0)).append(char(2)).append(char(pick(width / 2))).append(char(pick(4)));
        } else {
            codes.append(char(0)).append(char(1));
        }
    }
    return codes.first(codes.size() - pick(3));
}

// The decoded pixels, or the refusal's text: what must not depend on the number of bands.
QString outcome(const QByteArray& file, int bands)
{
    DecodeLimits limits;
    limits.decodeBands = bands;
    const Result<QImage> image = decodeBmp(file, limits);
    if (!image)
        return QStringLiteral("refused: ") + image.error().text;
    const QImage& pixels = image.value();
    const QByteArray bytes(reinterpret_cast<const char*>(pixels.constBits()), pixels.sizeInBytes());
    return QStringLiteral("%1 x %2, format %3, %4")
        .arg(pixels.width()).arg(pixels.height()).arg(int(pixels.format()))
        .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
}

DibLayout uncompressed(int width, int height, int bitCount, qsizetype keptBytes = -1)
{
    const qsizetype stride = (qsizetype(width) * bitCount + 31) / 32 * 4;
    const QByteArray bits = patternBytes(stride * std::abs(height), bitCount);
    const std::vector<std::uint32_t> masks = bitCount == 16 ? std::vector<std::uint32_t>{0xF800, 0x07E0, 0x001F}
                                                            : std::vector<std::uint32_t>{};
    return {width, height, std::uint16_t(bitCount), bitCount == 16 ? 3u : 0u,
            bitCount <= 8 ? palette(1 << bitCount) : std::vector<QRgb>{}, masks, 0,
            keptBytes < 0 ? bits : bits.first(keptBytes)};
}

} // namespace

class BmpBandsTest : public QObject {
    Q_OBJECT

private slots:
    void uncompressedRowsDecodeAlikeInBands_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("24-bit bottom-up") << bmpFile(uncompressed(37, 29, 24));
        QTest::newRow("24-bit top-down") << bmpFile(uncompressed(37, -29, 24));
        QTest::newRow("1-bit") << bmpFile(uncompressed(45, 23, 1));
        QTest::newRow("4-bit") << bmpFile(uncompressed(45, 23, 4));
        QTest::newRow("8-bit") << bmpFile(uncompressed(45, 23, 8));
        QTest::newRow("16-bit bit fields") << bmpFile(uncompressed(31, 23, 16));
        // The rows missing from a file cut short lie in more than one band.
        QTest::newRow("cut short after 5 of 29 rows") << bmpFile(uncompressed(37, 29, 24, 5 * 112 + 40));
        QTest::newRow("fewer rows than bands") << bmpFile(uncompressed(40, 3, 24));
    }

    void uncompressedRowsDecodeAlikeInBands()
    {
        QFETCH(QByteArray, file);
        const QString single = outcome(file, 1);
        QVERIFY2(!single.startsWith(u"refused"), qPrintable(single));
        for (int bands : {2, 3, 4, 7, 16})
            QCOMPARE(outcome(file, bands), single);
    }

    void runLengthCodesPlayAlikeInBands_data()
    {
        QTest::addColumn<int>("bitsPerPixel");
        QTest::newRow("RLE8") << 8;
        QTest::newRow("RLE4") << 4;
        QTest::newRow("RLE24") << 24;
    }

    // Many random streams over a small picture, so that band edges fall inside deltas, ends of
    // line, skipped rows and the rows after an early end, and the refusals are compared as well.
    void runLengthCodesPlayAlikeInBands()
    {
        QFETCH(int, bitsPerPixel);
        std::mt19937 random(20270101u + unsigned(bitsPerPixel));
        int decoded = 0;
        for (int round = 0; round < 400; ++round) {
            const int width = 5 + int(random() % 30);
            const int height = 2 + int(random() % 24);
            const QByteArray codes = randomRleCodes(random, width, bitsPerPixel);
            const std::uint32_t compression = bitsPerPixel == 8 ? 1u : bitsPerPixel == 4 ? 2u : 4u;
            const QByteArray file = bmpFile({width, height, std::uint16_t(bitsPerPixel), compression,
                                             bitsPerPixel == 24 ? std::vector<QRgb>{} : palette(1 << bitsPerPixel), {}, 0,
                                             codes, bitsPerPixel == 24 ? 64u : 40u});
            const QString single = outcome(file, 1);
            decoded += !single.startsWith(u"refused");
            for (int bands : {2, 3, 5, 8})
                QVERIFY2(outcome(file, bands) == single, qPrintable(QStringLiteral("round %1, %2 bands").arg(round).arg(bands)));
        }
        QVERIFY2(decoded > 100, "too few of the random streams decode to test the bands");
    }

    // RLE24, whose runs read their colour after the count, with a delta across the band edge.
    static void rle24PlaysAlikeInBands()
    {
        const QByteArray codes = bytesOf({3, 10, 20, 30, 0, 0, 0, 2, 1, 4, 0, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 1});
        const QByteArray file = bmpFile({4, 8, 24, 4, {}, {}, 0, codes, 64});
        const QString single = outcome(file, 1);
        QVERIFY2(!single.startsWith(u"refused"), qPrintable(single));
        for (int bands : {2, 3, 4, 8})
            QCOMPARE(outcome(file, bands), single);
    }

    // Left to the picture's size, a large bitmap is decoded in bands and a small one in one pass;
    // both must give what one pass gives.
    static void largePicturesChooseTheirBandsAlike()
    {
        const QByteArray large = bmpFile(uncompressed(2100, 2000, 24));
        QCOMPARE(outcome(large, 0), outcome(large, 1));
        std::mt19937 random(7);
        QByteArray codes;
        for (int row = 0; row < 2000; ++row)
            codes += randomRleCodes(random, 2100, 8).replace(QByteArray("\x00\x01", 2), QByteArray("\x00\x00", 2));
        const QByteArray runLength = bmpFile({2100, 2000, 8, 1, palette(256), {}, 0, codes});
        QCOMPARE(outcome(runLength, 0), outcome(runLength, 1));
    }
};

QTEST_GUILESS_MAIN(BmpBandsTest)
#include "BmpBandsTest.moc"
