// Small files of our own that attack the decoders where a careless one breaks: sizes that
// would allocate gigabytes, runs and offsets that point outside the data. Each must fail with
// a clear error; a few lawful oddities must decode to exactly the right pixels.
#include "BitmapWriter.h"
#include "PngWriter.h"
#include "picture/bmp/BmpDecoder.h"
#include "picture/ico/IcoDecoder.h"

#include <QBuffer>
#include <QtEndian>
#include <QtTest>

using namespace kestrel;
using namespace kestrel::picture;
using namespace kestrel::picture::test;

namespace {

// Picks the entry point under test: a whole .bmp file, a packed DIB without file header, or an
// icon file.
enum class Decoder { Bmp, Dib, Icon };

// Compression 1 with a two-colour palette, where index 0 is red and 1 is blue. In the bits, a pair
// is a run length and an index; a leading 0 makes the second byte a code: 0 ends the row, 1 ends
// the bitmap, 2 is a delta with two more bytes, and 3 or more is a literal of that many pixels.
DibLayout rle8(std::int32_t width, std::int32_t height, QByteArray bits)
{
    return {width, height, 8, 1, {qRgb(255, 0, 0), qRgb(0, 0, 255)}, {}, 0, bits};
}

// Reduces the decoders' differing result types to the error alone, so one table can drive all
// three. An empty optional means that the bytes were decoded.
std::optional<Error> decodeError(Decoder decoder, const QByteArray& bytes)
{
    switch (decoder) {
    case Decoder::Bmp: {
        const Result<QImage> image = decodeBmp(bytes, DecodeLimits{});
        return image ? std::nullopt : std::optional(image.error());
    }
    case Decoder::Dib: {
        const Result<QImage> image = decodeDib(bytes, DecodeLimits{});
        return image ? std::nullopt : std::optional(image.error());
    }
    case Decoder::Icon: {
        const Result<Picture> picture = decodeIcon(bytes, DecodeLimits{});
        return picture ? std::nullopt : std::optional(picture.error());
    }
    }
    return std::nullopt;
}

// The directory entry says 16 x 16 whatever the DIB claims, so the two can disagree. The DIB's
// height counts the colour rows and the mask rows together and is thus twice the picture's: 32 for
// a 16-pixel icon.
QByteArray iconWithDib(const DibLayout& layout, std::int64_t offset = -1)
{
    return iconFile({IconImage{16, 16, 1, 32, packedDib(layout), offset}});
}

// A 2 x 1 PNG stream, red then half-transparent blue, written by Qt.
QByteArray smallPng()
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 0, 255, 128));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The 12 bytes are the chunk's length, type and checksum around its 13 bytes of data, so the next
// chunk starts at 33.
constexpr qsizetype kPngHeaderEnd = 8 + 12 + 13; // signature, then the header chunk

// The small stream claiming another size in a header chunk with a sound checksum.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray png = smallPng();
    // The header data follows 8 bytes of signature, 4 of length and 4 of type. Width is its first
    // big-endian word and height the second. The chunk is built anew so that its checksum matches;
    // otherwise the decoder could refuse it for the checksum and never reach the size. The pixel
    // data stays that of 2 x 1.
    QByteArray header = png.mid(16, 13);
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    return png.left(8) + pngChunk("IHDR", header) + png.mid(kPngHeaderEnd);
}

// Zeros in the directory stand for 256 x 256, which no stream used here matches; the size has to
// come from the PNG itself.
QByteArray iconWithPng(const QByteArray& png) { return iconFile({IconImage{0, 0, 1, 32, png, -1}}); }

} // namespace

// Lets a test data column hold the enum. The macro specialises a Qt template, so it stands outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Decoder)

class HostileFilesTest : public QObject {
    Q_OBJECT

private slots:
    // Each row pins the exact message as well as the number, since many kinds of damage share
    // ErrCorruptPicture and only the text shows which check refused the file.
    void failsWithAClearError_data()
    {
        QTest::addColumn<Decoder>("decoder");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");

        // The limit is 16384 squared; 40000 squared is 1.6 billion, claimed by a file of 54 bytes.
        QTest::newRow("huge dimensions in a tiny file")
            << Decoder::Bmp << bmpFile({40000, 40000, 24, 0, {}, {}, 0, {}}) << int(ErrPictureTooLarge)
            << "40000 x 40000 pixels is more than the 268435456 pixels allowed";
        // 256 million pixels stay under the limit, so the size check lets this through. A row
        // needs 16000 bytes and only 10 are there, hence 0 whole rows.
        QTest::newRow("allowed dimensions, pixels missing")
            << Decoder::Bmp << bmpFile({16000, 16000, 8, 0, {qRgb(0, 0, 0)}, {}, 0, QByteArray(10, 0)})
            << int(ErrCorruptPicture) << "the pixel data stops after 0 of 16000 rows";
        // RLE damage is refused only before any pixel is set.
        QTest::newRow("RLE8 run after the last row")
            << Decoder::Bmp << bmpFile(rle8(4, 1, bytesOf({0, 0, 5, 1}))) << int(ErrCorruptPicture)
            << "RLE8 data goes on past the last row";
        // The first pair ends the only row; then 0, 4 announces four pixels, packed two to a byte,
        // for a row that does not exist.
        QTest::newRow("RLE4 literal after the last row")
            << Decoder::Bmp << bmpFile({3, 1, 4, 2, {qRgb(0, 0, 0)}, {}, 0, bytesOf({0, 0, 0, 4, 0x12, 0x34})})
            << int(ErrCorruptPicture) << "RLE4 data goes on past the last row";
        // The delta moves 0 right and 5 rows on, in a bitmap of two rows.
        QTest::newRow("RLE8 delta below the last row")
            << Decoder::Bmp << bmpFile(rle8(2, 2, bytesOf({0, 2, 0, 5}))) << int(ErrCorruptPicture)
            << "RLE8 delta moves past the last row from row 0";
        QTest::newRow("RLE8 literal cut short")
            << Decoder::Bmp << bmpFile(rle8(8, 1, bytesOf({0, 6}))) << int(ErrCorruptPicture)
            << "RLE8 literal is cut short in row 0";
        // The row end moves on to row 1, where the data stops without the pair 0, 1.
        QTest::newRow("RLE8 of line ends only, without an end-of-bitmap code")
            << Decoder::Bmp << bmpFile(rle8(2, 2, bytesOf({0, 0}))) << int(ErrCorruptPicture)
            << "RLE8 data ends without its end-of-bitmap code in row 1";
        // The 58 bytes are 14 of file header, 40 of information header and 4 of pixels.
        QTest::newRow("pixel offset past the end")
            << Decoder::Bmp << bmpFile({1, 1, 24, 0, {}, {}, 0, QByteArray(4, 0)}, 5000) << int(ErrCorruptPicture)
            << "the pixel data offset 5000 lies past the end of the file (58 bytes)";
        // The header claims a million colours, 4 MB of table, while only 4 bytes follow it.
        QTest::newRow("colour table larger than the file")
            << Decoder::Dib << packedDib({1, 1, 8, 0, {}, {}, 1000000, QByteArray(4, 0)}) << int(ErrCorruptPicture)
            << "the colour table of 1000000 entries passes the end of the data";
        // 0x0F0F has two runs, bits 0 to 3 and 8 to 11. The other two masks are single runs, so
        // the message must name the first.
        QTest::newRow("colour mask of scattered bits")
            << Decoder::Dib << packedDib({1, 1, 16, 3, {}, {0x0F0F, 0x00F0, 0xF000}, 0, QByteArray(4, 0)})
            << int(ErrCorruptPicture) << "colour mask 0x00000f0f is not one run of bits";
        QTest::newRow("header of no known size")
            << Decoder::Dib << QByteArray(4, 0) << int(ErrInvalidPicture) << "a bitmap header of 0 bytes is of no known version";
        // The file is 6 + 16 bytes of directory, 40 of header, 1024 of colour and 64 of mask: 1150
        // in all. The image itself is sound, so only the offset can be at fault.
        QTest::newRow("icon directory pointing outside the file")
            << Decoder::Icon << iconWithDib({16, 32, 32, 0, {}, {}, 0, QByteArray(16 * 16 * 4 + 64, 0)}, 1 << 20)
            << int(ErrCorruptPicture) << "icon image 1 starts at offset 1048576, past the end of the file (1150 bytes)";
        // Byte 4 is the low byte of the entry count. Five entries would take 80 bytes after the 6
        // that exist.
        QTest::newRow("icon directory longer than the file")
            << Decoder::Icon << iconFile({}).replace(4, 1, "\x05") << int(ErrCorruptPicture)
            << "the icon directory of 5 entries passes the end of the file";
        // The chunk states a length of 0x7FFFFFFF, the largest signed 32-bit value, so adding it
        // to a position in 32 bits would overflow.
        QTest::newRow("PNG chunk longer than the file")
            << Decoder::Icon
            << iconFile({IconImage{16, 16, 1, 32, QByteArray("\x89PNG\r\n\x1a\n\x7f\xff\xff\xffIHDR", 16) + QByteArray(20, 0), -1}})
            << int(ErrCorruptPicture) << "a chunk of the embedded PNG stream passes its end";
        QTest::newRow("PNG entry of more pixels than allowed")
            << Decoder::Icon << iconWithPng(pngClaiming(20000, 20000)) << int(ErrPictureTooLarge)
            << "the embedded PNG picture of 20000 x 20000 pixels is larger than 268435456 pixels";
        QTest::newRow("PNG entry wider than any allowed picture")
            << Decoder::Icon << iconWithPng(pngClaiming(0x7FFFFFFF, 1)) << int(ErrPictureTooLarge)
            << "the embedded PNG picture is larger than 268435456 pixels";
        // Byte 29 is the first of the header chunk's checksum, after 16 bytes of lead-in and 13 of
        // data. Damage to this chunk is fatal, unlike damage to an ancillary one, which
        // pngEntryPastADamagedAncillaryChunk covers.
        QTest::newRow("PNG entry with a damaged header checksum")
            << Decoder::Icon << iconWithPng(smallPng().replace(29, 1, "\x55")) << int(ErrCorruptPicture)
            << "the embedded PNG stream is damaged: invalid chunk checksum";
        // The stored height of 60000 is halved before the check, so the message speaks of 30000
        // rows.
        QTest::newRow("icon image of huge dimensions")
            << Decoder::Icon << iconWithDib({30000, 60000, 32, 0, {}, {}, 0, QByteArray(64, 0)}) << int(ErrPictureTooLarge)
            << "30000 x 30000 pixels is more than the 268435456 pixels allowed";
    }

    void failsWithAClearError()
    {
        QFETCH(Decoder, decoder);
        QFETCH(QByteArray, bytes);
        QFETCH(int, number);
        QFETCH(QString, text);
        const std::optional<Error> error = decodeError(decoder, bytes);
        // Has to come before the comparisons, which read through the optional. The text is
        // compared ahead of the number so that a mismatch reports the wording.
        QVERIFY2(error, "decoded a file that must be refused");
        QCOMPARE(error->text, text);
        QCOMPARE(error->number, number);
    }

    // Pixels an RLE bitmap never writes are transparent; a complete one needs no alpha.
    void rlePixelsLeftOutAreTransparent()
    {
        // Bottom row: red, then a delta over one pixel, then blue; top row ends at once.
        const Result<QImage> skipped = decodeBmp(bmpFile(rle8(3, 2, bytesOf({1, 0, 0, 2, 1, 0, 1, 1, 0, 0, 0, 1}))), DecodeLimits{});
        QVERIFY(skipped);
        QCOMPARE(skipped->format(), QImage::Format_ARGB32_Premultiplied);
        // The first stored row is the bottom one, so it is at y = 1 in the image.
        QCOMPARE(skipped->pixel(0, 1), qRgb(255, 0, 0));
        QCOMPARE(skipped->pixel(1, 1), 0u);
        QCOMPARE(skipped->pixel(2, 1), qRgb(0, 0, 255));
        QCOMPARE(skipped->pixel(0, 0), 0u);

        // A run of two blue pixels fills the whole row before the end code, so nothing is left out
        // and the format carries no alpha.
        const Result<QImage> complete = decodeBmp(bmpFile(rle8(2, 1, bytesOf({2, 1, 0, 1}))), DecodeLimits{});
        QVERIFY(complete);
        QCOMPARE(complete->format(), QImage::Format_RGB32);
        QCOMPARE(complete->pixel(1, 0), qRgb(0, 0, 255));
    }

    // Every value of a bit field of any width becomes round(v * 255 / max): the top value is full
    // intensity and nothing is merely shifted. Covers each arithmetic and table path.
    void bitFieldsWidenWithRounding_data()
    {
        QTest::addColumn<int>("bitCount");
        QTest::addColumn<int>("fieldWidth");
        // Narrow fields are tried in full, from 2 values at one bit to 256 at eight.
        for (int width = 1; width <= 8; ++width)
            QTest::addRow("16-bit pixels, %d-bit red", width) << 16 << width;
        QTest::newRow("16-bit pixels, 11-bit red") << 16 << 11;
        QTest::newRow("32-bit pixels, 5-bit red") << 32 << 5;
        QTest::newRow("32-bit pixels, 16-bit red") << 32 << 16;
        QTest::newRow("32-bit pixels, 20-bit red") << 32 << 20;
    }

    void bitFieldsWidenWithRounding()
    {
        QFETCH(int, bitCount);
        QFETCH(int, fieldWidth);
        const std::uint32_t max = (1u << fieldWidth) - 1;
        // At least 2, for a one-bit field, so the division by values - 1 below is never by zero.
        const int values = int(std::min<std::uint32_t>(max + 1, 4096));
        QByteArray bits;
        for (int i = 0; i < values; ++i) {
            // Spread the sampled values over the whole range when the field has more than 4096.
            const std::uint32_t value = std::uint32_t(std::uint64_t(i) * max / (values - 1));
            if (bitCount == 16)
                putU16(bits, std::uint16_t(value));
            else
                putU32(bits, value);
        }
        while (bits.size() % 4)
            bits.append(char(0));
        // One row with one pixel per sample. Compression 3 reads the masks; green and blue are
        // given empty ones, so only red carries data.
        const Result<QImage> image =
            decodeDib(packedDib({values, 1, std::uint16_t(bitCount), 3, {}, {max, 0, 0}, 0, bits}), DecodeLimits{});
        QVERIFY2(image, qPrintable(image ? QString() : image.error().text));
        for (int i = 0; i < values; ++i) {
            // Must stay the same formula as in the loop that wrote the pixels. Up to 12 bits it
            // yields i itself; a 16-bit field is sampled about every 16 values, and the last
            // sample is always max.
            const std::uint64_t value = std::uint64_t(i) * max / (values - 1);
            // Adding max / 2 rounds to nearest. In a 5-bit field, 16 gives (4080 + 15) / 31 = 132
            // and 31 gives 255, where a plain shift by three would give 128 and 248.
            QCOMPARE(qRed(image->pixel(i, 0)), int((value * 255 + max / 2) / max));
        }
    }

    // A damaged checksum on an ancillary chunk costs that chunk only, as it did with Qt's reader;
    // the pixels arrive premultiplied.
    void pngEntryPastADamagedAncillaryChunk()
    {
        const QByteArray png = smallPng();
        // The extra chunk goes in right after the header chunk, so the decoder has to get past it
        // to reach the pixels.
        const QByteArray damaged = png.left(kPngHeaderEnd) + pngChunk("tEXt", "Comment\0x", true) + png.mid(kPngHeaderEnd);
        const Result<Picture> picture = decodeIcon(iconWithPng(damaged), DecodeLimits{});
        QVERIFY2(picture, picture ? "" : qPrintable(picture.error().text));
        QCOMPARE(picture->image().format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(picture->image().pixel(0, 0), qRgba(255, 0, 0, 255));
        QCOMPARE(picture->image().pixel(1, 0), qPremultiply(qRgba(0, 0, 255, 128)));
    }

    // Rows are stored bottom-up unless the height is negative; an index past a short palette is black.
    void packedDibRowsAndShortPalette()
    {
        // Two rows of two indexes, each padded to four bytes: 0, 1 and then 5, 0. Index 5 lies
        // outside the two-colour palette. Entry 0 is a dark grey, not black, so falling back to it
        // would not pass for the expected black.
        const QByteArray bits = bytesOf({0, 1, 0, 0, 5, 0, 0, 0});
        const Result<QImage> bottomUp = decodeDib(packedDib({2, 2, 8, 0, {qRgb(9, 9, 9), qRgb(200, 100, 50)}, {}, 0, bits}), DecodeLimits{});
        QVERIFY(bottomUp);
        QCOMPARE(bottomUp->pixel(1, 1), qRgb(200, 100, 50));
        QCOMPARE(bottomUp->pixel(0, 0), qRgb(0, 0, 0));
        const Result<QImage> topDown = decodeDib(packedDib({2, -2, 8, 0, {qRgb(9, 9, 9), qRgb(200, 100, 50)}, {}, 0, bits}), DecodeLimits{});
        QVERIFY(topDown);
        // With the negative height the same first stored row is now at y = 0.
        QCOMPARE(topDown->pixel(1, 0), qRgb(200, 100, 50));
    }
};

// The decoders work on bytes and QImage here, so no GUI application is started.
QTEST_GUILESS_MAIN(HostileFilesTest)
#include "HostileTest.moc"
