// PNG streams of every colour type and depth, interlaced or not, drawn as Qt's own reader draws
// them; damaged ones refused with the damage named; damage that leaves the picture whole
// passed over.
#include "PngWriter.h"
#include "picture/EmbeddedImage.h"

#include <QtTest>

using namespace kestrel;
using namespace kestrel::picture;
using namespace kestrel::picture::test;

namespace {

// Builds small PNG streams from computed samples, decodes them as embedded images and checks the
// result in three ways: against Qt's own reader, against an expected error, and against the
// decoding of an undamaged stream. Each stream starts from a layout that fixes its size, colour
// type, samples and transparency. Damage is then done at one of three levels: in the layout, in
// the rows or their compressed form, or by adding and cutting whole chunks of the finished stream.
enum class Transparency { None, Key, PaletteAlpha };

constexpr qint64 kNoMemoryLimit = std::numeric_limits<qint64>::max();

// Allows 2^28 = 268435456 pixels, just above the 16000 * 16000 = 256000000 of the large picture in
// refusesDamageWithItsName(), which therefore has to fail for its data and not for its size.
Result<QImage> decoded(const QByteArray& png) { return decodeEmbeddedImage(png, "png", qint64(1) << 28, kNoMemoryLimit); }

// At 8 bits this gives 200 entries, not 256, so the palette is shorter than the range of the
// index; at 4 bits it gives all 16.
int paletteEntries(int depth) { return std::min(1 << depth, 200); }

// A picture of 13 x 11 pixels, so that interlacing leaves passes partly empty and rows end
// inside a byte, whose samples change from pixel to pixel; where a colour is transparent it
// is the one of the pixel at (1, 0).
PngLayout pictureOf(int colourType, int depth, bool interlaced, Transparency transparency)
{
    PngLayout layout;
    layout.width = 13;
    layout.height = 11;
    layout.bitDepth = depth;
    layout.colourType = colourType;
    layout.interlaced = interlaced;
    // Keeps each palette index inside the palette: at 8 bits the largest is 199. For the other
    // colour types it is the full range, 65535 at 16 bits.
    const int largest = colourType == 3 ? paletteEntries(depth) - 1 : (1 << depth) - 1;
    // The limit is captured by value because the function outlives this call inside the layout. At
    // (1, 0), channel 0 gives 7919 + 31 = 7950, which is 7950 % 256 = 14 at 8 bits and 2 at 2
    // bits. No term is negative, so the remainder is a valid sample.
    layout.sample = [largest](int x, int y, int channel) { return (x * 7919 + y * 104729 + channel * 15485863 + (x ^ y) * 31) % (largest + 1); };
    if (colourType == 3) {
        // The conversion to char wraps at 256: entry 7 has red 259 - 256 = 3. As 37 is odd, red
        // does not repeat within 256 entries, so no two entries share a colour and a wrong index
        // shows.
        for (int i = 0; i < paletteEntries(depth); ++i)
            layout.palette.append(char(i * 37)).append(char(255 - i * 11)).append(char(i * 91));
    }
    if (transparency == Transparency::PaletteAlpha) {
        // Covers 101 of 200 entries at 8 bits, and both entries at 1 bit. PNG treats palette
        // entries beyond the end of this list as opaque, so the 8-bit case tests that as well.
        for (int i = 0; i < paletteEntries(depth) / 2 + 1; ++i)
            layout.transparency.append(char(i * 67));
    }
    // Writes two bytes per channel, high byte first, whatever the bit depth. The value 7950 of a
    // 16-bit grey picture becomes 0x1F 0x0E, and the value 2 of a 2-bit one becomes 0x00 0x02.
    for (int channel = 0; transparency == Transparency::Key && channel < pngChannels(colourType); ++channel) {
        const int value = layout.sample(1, 0, channel);
        layout.transparency.append(char(value >> 8)).append(char(value));
    }
    return layout;
}

// Expects images of equal size, since only the first one's bounds are used; the caller compares
// the sizes first. The four shifts cover blue, green, red and alpha.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (int shift : {0, 8, 16, 24})
                largest = std::max(largest, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
        }
    }
    return largest;
}

PngLayout smallRgba() { return pictureOf(6, 8, false, Transparency::None); }

QByteArray withoutImageData(const PngLayout& layout)
{
    // Just the PNG signature, the header and the end chunk, so each part is well formed and only
    // the image data is lacking.
    return QByteArray("\x89PNG\r\n\x1a\n") + pngHeader(layout) + pngChunk("IEND", {});
}

QByteArray withChunkBeforeImageData(const QByteArray& png, const QByteArray& chunk)
{
    // A chunk starts with a length of four bytes before its type, hence the step back from "IDAT".
    // The stream has to contain image data, or there is no place to insert at.
    const qsizetype imageData = png.indexOf("IDAT") - 4;
    return png.left(imageData) + chunk + png.mid(imageData);
}

} // namespace

Q_DECLARE_METATYPE(Transparency)

class PngDecodeTest : public QObject {
    Q_OBJECT

private slots:
    // Samples of 16 bits keep their high byte where Qt rounds, and premultiplying 16-bit
    // alpha rounds apart by one more: those may differ by 2; every other kind is exact.
    void drawsEveryKindAsQtDoes_data()
    {
        QTest::addColumn<int>("colourType");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("interlaced");
        QTest::addColumn<Transparency>("transparency");
        const auto row = [](int type, int depth, bool interlaced, Transparency transparency, const char* what) {
            // Puts all the parameters into the row's name, so a failure tells which kind of
            // picture it was.
            QTest::addRow("type %d, %d bits%s, %s", type, depth, interlaced ? ", interlaced" : "", what)
                << type << depth << interlaced << transparency;
        };
        for (int depth : {1, 2, 4, 8, 16})
            row(0, depth, false, Transparency::None, "grey");
        row(0, 2, false, Transparency::Key, "grey with a transparent value");
        row(0, 16, true, Transparency::Key, "grey with a transparent value");
        // Qt's reader draws RGB of 16 bits with a transparent colour wrongly: the grey row of
        // 16 bits and the RGB row of 8 take that path instead.
        row(2, 8, false, Transparency::Key, "RGB with a transparent colour");
        for (int depth : {8, 16}) {
            row(2, depth, false, Transparency::None, "RGB");
            row(4, depth, false, Transparency::None, "grey and alpha");
            row(6, depth, false, Transparency::None, "RGBA");
            row(6, depth, true, Transparency::None, "RGBA");
        }
        // Only the 2-bit palette is interlaced in this loop; the 1-bit one is interlaced below,
        // together with alpha.
        for (int depth : {1, 2, 4, 8})
            row(3, depth, depth == 2, Transparency::None, "palette");
        row(3, 8, false, Transparency::PaletteAlpha, "palette, the first half of it with alpha");
        row(3, 1, true, Transparency::PaletteAlpha, "palette, the first half of it with alpha");
    }

    void drawsEveryKindAsQtDoes()
    {
        QFETCH(int, colourType);
        QFETCH(int, depth);
        QFETCH(bool, interlaced);
        QFETCH(Transparency, transparency);
        const QByteArray png = pngStream(pictureOf(colourType, depth, interlaced, transparency));
        const Result<QImage> ours = decoded(png);
        QVERIFY2(ours, qPrintable(ours ? QString() : ours.error().text));
        // Types 4 and 6 have an alpha channel, and the others become transparent only through a
        // key or palette alpha. The decoder must choose its format by the same rule, so opaque
        // pictures come out as RGB32.
        const bool transparent = colourType == 4 || colourType == 6 || transparency != Transparency::None;
        const QImage::Format format = transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        QCOMPARE(ours->format(), format);
        // Brings Qt's image into the same format, so that both sides are premultiplied alike
        // before their channels are compared.
        const QImage qt = QImage::fromData(png, "PNG").convertToFormat(format);
        QCOMPARE(ours->size(), qt.size());
        QVERIFY(largestDifference(ours.value(), qt) <= (depth == 16 ? 2 : 0));
        // The key was taken from the pixel at (1, 0). Premultiplied, a fully transparent pixel has
        // no colour left either, so all 32 bits are zero.
        if (transparency == Transparency::Key)
            QCOMPARE(ours->pixel(1, 0), 0u);
    }

    void refusesDamageWithItsName_data()
    {
        QTest::addColumn<QByteArray>("png");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        const QString damaged = QStringLiteral("the embedded PNG stream is damaged: ");
        PngLayout unknownFilter = smallRgba();
        // The format defines filter types 0 to 4. Row 0 stays valid, so the message has to name
        // the row that is really at fault.
        unknownFilter.filter = [](int, int row) { return row == 1 ? 5 : 0; };
        const QByteArray rows = pngImageRows(smallRgba());
        QByteArray badChecksum = zlibStream(rows);
        // A zlib stream ends with its checksum, so flipping one bit of the last byte leaves the
        // compressed data itself intact.
        badChecksum[badChecksum.size() - 1] = char(badChecksum.back() ^ 1);
        PngLayout huge = smallRgba();
        // A row of this width takes 16000 * 4 + 1 = 64001 bytes, so the 100 bytes supplied further
        // down do not fill even the first one.
        huge.width = huge.height = 16000;
        PngLayout wrongDepth = smallRgba();
        // RGB exists only with 8 or 16 bits per sample, so the header alone is enough to refuse
        // the stream, whatever its rows hold.
        wrongDepth.colourType = 2;
        wrongDepth.bitDepth = 4;
        PngLayout withoutPalette = pictureOf(3, 4, false, Transparency::None);
        withoutPalette.palette.clear();

        QTest::newRow("a row filter of no known type") << pngStream(unknownFilter) << int(ErrCorruptPicture)
                                                       << damaged + "row 1 has a filter of unknown type 5";
        QTest::newRow("rows cut short") << pngStream(smallRgba(), zlibStream(rows.chopped(3))) << int(ErrCorruptPicture)
                                        << "the embedded PNG stream is cut short";
        QTest::newRow("image data failing its checksum") << pngStream(smallRgba(), badChecksum) << int(ErrCorruptPicture)
                                                         << damaged + "its image data does not inflate or fails its checksum";
        // The counterpart of the row with a little extra data in
        // drawsWhatDamageLeavesWhole_data(): 5 spare bytes are passed over there, but 10000 are
        // refused.
        QTest::newRow("far more image data than rows") << pngStream(smallRgba(), zlibStream(rows + QByteArray(10000, 0)))
                                                       << int(ErrCorruptPicture) << damaged + "its image data holds more than its rows";
        QTest::newRow("no image data") << withoutImageData(smallRgba()) << int(ErrCorruptPicture) << damaged + "it holds no image data";
        QTest::newRow("palette colours without a palette") << pngStream(withoutPalette) << int(ErrCorruptPicture)
                                                           << damaged + "its palette chunk is missing or of 0 bytes";
        // The capital first letter marks a chunk as critical in PNG, so a reader that does not
        // know it may not skip it.
        QTest::newRow("a critical chunk of no known type")
            << withChunkBeforeImageData(pngStream(smallRgba()), pngChunk("ABCD", "x")) << int(ErrCorruptPicture)
            << damaged + "it holds a critical chunk of unknown type \"ABCD\"";
        QTest::newRow("a depth its colour type does not have") << pngStream(wrongDepth, zlibStream(rows)) << int(ErrCorruptPicture)
                                                               << damaged + "its header states a bit depth of 4 for colour type 2";
        // 16000 x 16000 is within the pixel limit: a gigabyte would be allocated for nothing.
        QTest::newRow("a large picture from a few bytes") << pngStream(huge, zlibStream(QByteArray(100, 0))) << int(ErrCorruptPicture)
                                                          << "the embedded PNG stream is cut short";
    }

    void refusesDamageWithItsName()
    {
        QFETCH(QByteArray, png);
        QFETCH(int, number);
        QFETCH(QString, text);
        const Result<QImage> image = decoded(png);
        QVERIFY(!image);
        QCOMPARE(image.error().text, text);
        QCOMPARE(image.error().number, number);
    }

    // What the damage cannot reach is drawn as the sound stream it names is.
    void drawsWhatDamageLeavesWhole_data()
    {
        QTest::addColumn<QByteArray>("png");
        QTest::addColumn<QByteArray>("sound");
        const PngLayout layout = smallRgba();
        const QByteArray sound = pngStream(layout);
        const QByteArray rows = zlibStream(pngImageRows(layout));
        const PngLayout palette = pictureOf(3, 8, false, Transparency::None);
        // Taken at its word, the chunk would make the first three palette entries transparent. The
        // expected picture is the palette without transparency, so the chunk has to be dropped
        // whole.
        const QByteArray damagedAlpha = withChunkBeforeImageData(pngStream(palette), pngChunk("tRNS", QByteArray(3, 0), true));

        QTest::newRow("a damaged ancillary chunk") << damagedAlpha << pngStream(palette);
        // An empty end chunk is 12 bytes long: four each for length, type and checksum. Cutting
        // them off leaves a stream that stops right after its image data.
        QTest::newRow("a damaged chunk after the image data") << sound.chopped(12) + pngChunk("IEND", {}, true) << sound;
        QTest::newRow("the end chunk missing") << sound.chopped(12) << sound;
        // The cut falls inside the two-byte zlib header, so the chunks must be joined as one
        // stream and cannot be inflated one by one.
        QTest::newRow("image data over two chunks, the first of one byte")
            << withChunkBeforeImageData(pngStream(layout, rows.mid(1)), pngChunk("IDAT", rows.left(1))) << sound;
        QTest::newRow("a little data past the last row") << pngStream(layout, zlibStream(pngImageRows(layout) + "extra")) << sound;
    }

    void drawsWhatDamageLeavesWhole()
    {
        QFETCH(QByteArray, png);
        QFETCH(QByteArray, sound);
        const Result<QImage> image = decoded(png);
        QVERIFY2(image, qPrintable(image ? QString() : image.error().text));
        // The expected picture comes from the same decoder; that it draws these two kinds
        // correctly is shown by drawsEveryKindAsQtDoes().
        QCOMPARE(image.value(), decoded(sound).value());
    }
};

QTEST_MAIN(PngDecodeTest)
#include "PngDecodeTest.moc"
