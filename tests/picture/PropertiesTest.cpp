/*
 * Builds small pictures in memory, or reads a sample from disk, and compares the whole list of
 * lines that describePicture returns. A change in the wording, the order or the number of lines
 * therefore fails a case. The table pairs bytes and a file name with the expected lines, and one
 * test function checks each row; the metafile, which comes from the samples folder, has a test of
 * its own.
 */
#include "BitmapWriter.h"
#include "picture/Loader.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTest>

using namespace kestrel::picture;
using namespace kestrel::picture::test;

namespace {

QByteArray pngBytes(QSize size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    image.save(&buffer, "PNG");
    return bytes;
}

// An 8-bit, 2-colour, RLE8 bitmap: the header's stated table and compression show through.
DibLayout rle8Layout()
{
    DibLayout layout;
    layout.width = 4;
    layout.height = 2;
    layout.bitCount = 8;
    layout.compression = 1;
    layout.palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    // Four pixels of index 1, end of line, four of index 0, end of bitmap.
    layout.bits = bytesOf({4, 1, 0, 0, 4, 0, 0, 1});
    return layout;
}

QByteArray sample(const char* name)
{
    // A sample that cannot be opened gives empty bytes, so the fault shows up as a wrong
    // description in the comparison.
    QFile file(QStringLiteral(KESTREL_SAMPLES_DIR "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class PropertiesTest : public QObject {
    Q_OBJECT

private slots:
    void eachKindStatesWhatItsHeadersHold_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected");

        // A row of two 24-bit pixels takes 6 bytes, padded to 8, so two rows need 16. The 12-byte
        // header has no resolution field, hence "not stated".
        QByteArray core = bmpFile(DibLayout{2, 2, 24, 0, {}, {}, 0, QByteArray(16, 0), 12});
        QTest::newRow("core header: no table, no resolution") << core << "a.bmp"
            << QStringList{"Kind: bitmap", "Header: BITMAPCOREHEADER (OS/2 1.x)", "Size: 2 x 2", "Bits per pixel: 24",
                           "Compression: uncompressed", "Colours in the table: 0", "Resolution: not stated"};
        // 2835 pixels per metre times 0.0254 is 72.009, shown as 72 dpi.
        QTest::newRow("RLE8 with a stated table") << bmpFile(rle8Layout()) << "b.bmp"
            << QStringList{"Kind: bitmap", "Header: BITMAPINFOHEADER (version 3)", "Size: 4 x 2", "Bits per pixel: 8",
                           "Compression: RLE8", "Colours in the table: 2",
                           "Resolution: 2835 x 2835 pixels per metre (72 x 72 dpi)"};
        QTest::newRow("headerless DIB") << packedDib(rle8Layout()) << "c.dib"
            << QStringList{"Kind: bitmap without a file header", "Header: BITMAPINFOHEADER (version 3)", "Size: 4 x 2",
                           "Bits per pixel: 8", "Compression: RLE8", "Colours in the table: 2",
                           "Resolution: 2835 x 2835 pixels per metre (72 x 72 dpi)"};
        // In a cursor's directory the two fields after the size hold the hotspot, where an icon
        // has planes and bit depth. A size byte of 0 means 256, as the second entry shows.
        const QByteArray cursor = iconFile({IconImage{16, 16, 3, 4, pngBytes(QSize(16, 16))},
                                            IconImage{0, 0, 128, 100, pngBytes(QSize(256, 256))}},
                                           2);
        QTest::newRow("cursor: every entry with its hotspot") << cursor << "d.cur"
            << QStringList{"Kind: cursor, 2 entries", "Entry 1: 16 x 16, 32-bit, PNG, hotspot 3, 4",
                           "Entry 2: 256 x 256, 32-bit, PNG, hotspot 128, 100"};
        QByteArray pastTheEnd = iconFile({IconImage{8, 8, 1, 32, pngBytes(QSize(8, 8)), 5000}});
        QTest::newRow("icon entry past the end") << pastTheEnd << "e.ico"
            << QStringList{"Kind: icon, 1 entry", "Entry 1: 8 x 8, 32-bit, past the end of the file"};
        // The six bytes state type 1 and 9 entries, and then the file ends before the first entry.
        QTest::newRow("icon directory cut short") << bytesOf({0, 0, 1, 0, 9, 0}) << "f.ico"
            << QStringList{"Kind: icon or cursor", "Directory: the icon directory of 9 entries passes the end of the file"};
        // The name ends in .bmp, yet the bytes decide the kind.
        QTest::newRow("not a picture") << QByteArray("hello") << "g.bmp"
            << QStringList{"Kind: not a bitmap, icon, cursor, animated cursor, metafile or enhanced metafile"};
    }

    void eachKindStatesWhatItsHeadersHold()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QStringList, expected);
        QCOMPARE(describePicture(bytes, name), expected);
    }

    void aMetafileNamesItsFrameRecordsFontsAndBitmaps()
    {
        // The inches are the frame divided by its units: 5760 / 1440 = 4.00 and 4320 / 1440 =
        // 3.00.
        QCOMPARE(describePicture(sample("shapes.wmf"), QStringLiteral("shapes.wmf")),
                 (QStringList{"Kind: Windows metafile, placeable",
                              "Frame: 0, 0 to 5760, 4320 at 1440 units per inch (4.00 x 3.00 inches)", "Records: 18",
                              "Fonts: DejaVu Sans", "Bitmaps: none"}));
    }
};

QTEST_MAIN(PropertiesTest)
#include "PropertiesTest.moc"
