// What real encoders write that bends the format, and how much of it the decoder still shows:
// each case a small file of our own made to show the fault, drawn as the pixels it must give.
#include "BitmapWriter.h"
#include "picture/bmp/BmpDecoder.h"

#include <QtTest>

using namespace kestrel;
using namespace kestrel::picture;
using namespace kestrel::picture::test;

namespace {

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

QByteArray pixels32(std::initializer_list<std::uint32_t> values)
{
    QByteArray out;
    for (std::uint32_t value : values)
        putU32(out, value);
    return out;
}

// 32-bit bit fields with an alpha mask, in a v4 header, which holds the masks.
DibLayout alphaBitfields32(QByteArray bits)
{
    return {2, 1, 32, 3, {}, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, 0, bits, 108};
}

// The file with its colours-used field cleared, so that its table's size is implied by its depth.
QByteArray withImpliedTable(QByteArray file)
{
    return file.replace(14 + 32, 4, QByteArray(4, 0));
}

} // namespace

class BmpLenienceTest : public QObject {
    Q_OBJECT

private slots:
    void decodesAsTheWriterMeant_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        rleRunsPastTheRowEndAreCut();
        truncatedBitmapsShowTheRowsThatAreThere();
        pixelOffsetInsideTheColourTable();
        alphaZeroEverywhereIsOpaque();
        headerlessDibs();
    }

    void decodesAsTheWriterMeant()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        QCOMPARE(decodedLetters(file), expected);
    }

    // Damage ends an RLE stream where it is: the pixels set before it are drawn, the rest are
    // transparent, and the picture is marked cut short. Each file is 3 x 2, its bottom row first.
    void damagedRleDrawsWhatIsThere_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        const auto rle8 = [](QByteArray bits) { return bmpFile({3, 2, 8, 1, redBlue, {}, 0, bits}); };
        const auto rle4 = [](QByteArray bits) { return bmpFile({3, 2, 4, 2, redBlue, {}, 0, bits}); };
        QTest::newRow("RLE8 delta cut short") << rle8(bytesOf({3, 0, 0, 2, 1})) << ".../RRR";
        QTest::newRow("RLE8 literal cut short") << rle8(bytesOf({0, 3, 1, 1})) << ".../BB.";
        QTest::newRow("RLE8 delta past the row's end") << rle8(bytesOf({1, 0, 0, 2, 5, 0, 2, 1})) << ".../R..";
        QTest::newRow("RLE8 delta past the last row") << rle8(bytesOf({2, 0, 0, 2, 0, 3, 1, 1})) << ".../RR.";
        QTest::newRow("RLE8 data after the last row")
            << rle8(bytesOf({3, 0, 0, 0, 3, 1, 0, 0, 2, 0, 0, 1})) << "BBB/RRR";
        QTest::newRow("RLE8 without its end-of-bitmap code") << rle8(bytesOf({3, 0, 0, 0, 1, 1})) << "B../RRR";
        QTest::newRow("RLE4 literal cut short") << rle4(bytesOf({0, 5, 0x01})) << ".../RB.";
        QTest::newRow("RLE4 delta past the last row") << rle4(bytesOf({3, 0x01, 0, 2, 0, 2})) << ".../RBR";
        QTest::newRow("RLE24 run colour cut short") << bmpFile(rle24(bytesOf({2, 0, 0, 255, 0, 0, 1, 0}))) << ".../RR.";
        QTest::newRow("RLE24 literal cut short") << bmpFile(rle24(bytesOf({0, 3, 0, 0, 255, 255, 0}))) << ".../R..";
    }

    void damagedRleDrawsWhatIsThere()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        QCOMPARE(decodedLetters(file), expected);
        bool cutShort = false;
        QVERIFY(decodeBmp(file, DecodeLimits{}, &cutShort));
        QVERIFY(cutShort);
    }

private:
    // Each file first overshoots its 3-pixel bottom row by two pixels, then ends the line and
    // fills the top row: the excess is dropped and the next row still lines up.
    static void rleRunsPastTheRowEndAreCut()
    {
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

    // Rows are stored bottom-up (top-down with a negative height); those the data holds in full
    // are drawn, the rest are transparent.
    static void truncatedBitmapsShowTheRowsThatAreThere()
    {
        const QByteArray twoRows = bytesOf({0, 0, 0, 0, 1, 1, 0, 0});
        QTest::newRow("8 bits, bottom-up") << bmpFile({2, 3, 8, 0, redBlue, {}, 0, twoRows}) << "../BB/RR";
        QTest::newRow("8 bits, top-down") << bmpFile({2, -3, 8, 0, redBlue, {}, 0, twoRows}) << "RR/BB/..";
        QTest::newRow("a row without its padding is whole")
            << bmpFile({2, 3, 8, 0, redBlue, {}, 0, twoRows.first(6)}) << "../BB/RR";
        QTest::newRow("a row cut inside is left out")
            << bmpFile({2, 3, 8, 0, redBlue, {}, 0, twoRows.first(5)}) << "../../RR";
        QTest::newRow("24 bits") << bmpFile({1, 2, 24, 0, {}, {}, 0, bytesOf({255, 0, 0, 0})}) << "./B";
        QTest::newRow("bit fields")
            << bmpFile({2, 2, 32, 3, {}, {0xFF0000, 0xFF00, 0xFF}, 0, pixels32({0xFF0000, 0xFF})}) << "../RB";
        QTest::newRow("no whole row is refused")
            << bmpFile({2, 3, 8, 0, redBlue, {}, 0, twoRows.first(1)}) << "refused: the pixel data stops after 0 of 3 rows";
    }

    // A pixel offset that points into the header or the colour table is a writer forgetting the
    // table: the pixels follow it.
    static void pixelOffsetInsideTheColourTable()
    {
        const QByteArray indexes = bytesOf({1, 0, 1, 0});
        const DibLayout stated{4, 1, 8, 0, {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0)}, {}, 0, indexes};
        QTest::newRow("at the header's end") << bmpFile(stated, 14 + 40) << "BRBR";
        QTest::newRow("inside the table") << bmpFile(stated, 14 + 40 + 4) << "BRBR";
        QTest::newRow("inside the header") << bmpFile(stated, 14 + 20) << "BRBR";
        // A core header's table is implied by the depth.
        const DibLayout implied{4, 1, 1, 0, redBlue, {}, 0, bytesOf({0x50, 0, 0, 0}), 12};
        QTest::newRow("at a core header's end") << bmpFile(implied, 14 + 12) << "RBRB";
        // An implied table cut at a whole entry is an old writer's short table; one byte short of
        // its end is a wrong offset, and the pixels follow the whole table.
        QTest::newRow("short table ending at a whole entry")
            << bmpFile({2, 1, 4, 0, redBlue, {}, 0, bytesOf({0x01, 0, 0, 0}), 12}) << "RB";
        std::vector<QRgb> sixteen(16, qRgb(0, 255, 0));
        sixteen[0] = qRgb(255, 0, 0);
        sixteen[1] = qRgb(0, 0, 255);
        const QByteArray fourBit = bytesOf({0x01, 0, 0, 0});
        QTest::newRow("offset inside the last three-byte entry")
            << bmpFile({2, 1, 4, 0, sixteen, {}, 0, fourBit, 12}, 14 + 12 + 16 * 3 - 1) << "RB";
        QTest::newRow("offset inside the last four-byte entry")
            << withImpliedTable(bmpFile({2, 1, 4, 0, sixteen, {}, 0, fourBit}, 14 + 40 + 16 * 4 - 1)) << "RB";
    }

    // Alpha that is zero everywhere means the writer had none: such a picture is opaque.
    static void alphaZeroEverywhereIsOpaque()
    {
        QTest::newRow("32-bit bit fields, alpha all 0")
            << bmpFile(alphaBitfields32(pixels32({0x00FF0000, 0x000000FF}))) << "RB";
        QTest::newRow("32-bit bit fields, one pixel opaque")
            << bmpFile(alphaBitfields32(pixels32({0xFFFF0000, 0x000000FF}))) << "R.";
        QTest::newRow("16-bit 5-5-5-1, alpha all 0")
            << bmpFile({2, 1, 16, 3, {}, {0x7C00, 0x03E0, 0x001F, 0x8000}, 0, bytesOf({0x00, 0x7C, 0x1F, 0x00}), 56})
            << "RB";
        QTest::newRow("32-bit uncompressed ignores its fourth byte")
            << bmpFile({2, 1, 32, 0, {}, {}, 0, pixels32({0x80FF0000, 0x000000FF})}) << "RB";
    }

    // A .dib file is often the information header and what follows, without a file header.
    static void headerlessDibs()
    {
        for (std::uint32_t headerSize : {12, 40, 52, 56, 108, 124}) {
            QTest::addRow("headerless, %u-byte header", headerSize)
                << packedDib({2, 1, 1, 0, redBlue, {}, 0, bytesOf({0x40, 0, 0, 0}), headerSize}) << "RB";
        }
        QTest::newRow("headerless, bit fields in a v5 header")
            << packedDib({2, 1, 32, 3, {}, {0xFF0000, 0xFF00, 0xFF}, 0, pixels32({0xFF0000, 0xFF}), 124}) << "RB";
        const QByteArray planesZero = packedDib({2, 1, 1, 0, redBlue, {}, 0, bytesOf({0x40, 0, 0, 0})}).replace(12, 1, QByteArray(1, 0));
        QTest::newRow("headerless, no plane") << planesZero << "refused: the file does not start with a bitmap signature";
        const QByteArray os2 = packedDib({2, 1, 1, 0, redBlue, {}, 0, bytesOf({0x40, 0, 0, 0}), 64});
        QTest::newRow("headerless, OS/2 header") << os2 << "refused: the file does not start with a bitmap signature";
    }
};

QTEST_GUILESS_MAIN(BmpLenienceTest)
#include "BmpLenienceTest.moc"
