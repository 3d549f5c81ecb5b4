// Rows of 8-bit indexes give the same colours with byte permutes as with the portable loop:
// random indexes over palettes of every size (the entries past the palette's end left black, as
// the header reader leaves them) and colours whose four bytes all differ, in rows whose length
// leaves every remainder after the 64-pixel passes, read from and written to unaligned places.
#include "picture/bmp/EightBitRows.h"

#include <QtTest>

#include <random>

using namespace kestrel::picture;

namespace {

std::array<QRgb, 256> randomPalette(std::mt19937& random, int entries)
{
    std::array<QRgb, 256> palette{};
    palette.fill(qRgb(0, 0, 0));
    for (int i = 0; i < entries; ++i)
        palette[std::size_t(i)] = QRgb(random());
    return palette;
}

// The row expanded with `method`, from `offset` bytes into the source and pixels into the target.
std::vector<std::uint32_t> expanded(const EightBitRows& rows, const std::vector<uchar>& source, int offset)
{
    std::vector<std::uint32_t> target(source.size());
    rows.expandRow(source.data() + offset, target.data() + offset, qint64(source.size()) - offset);
    return {target.begin() + offset, target.end()};
}

} // namespace

class EightBitRowsTest : public QObject {
    Q_OBJECT

private slots:
    void bytePermutesGiveThePortableColours_data()
    {
        QTest::addColumn<int>("entries");
        for (int entries : {1, 2, 16, 127, 128, 129, 200, 255, 256})
            QTest::addRow("%d colours", entries) << entries;
    }

    void bytePermutesGiveThePortableColours()
    {
        if (!EightBitRows::bytePermutesAvailable())
            QSKIP("this processor has no AVX-512 byte permutes; the portable loop is the only one");
        QFETCH(int, entries);
        std::mt19937 random{unsigned(entries)};
        const std::array<QRgb, 256> palette = randomPalette(random, entries);
        const EightBitRows portable(palette, EightBitRows::Method::Portable);
        const EightBitRows permutes(palette, EightBitRows::Method::BytePermutes);
        QCOMPARE(permutes.method(), EightBitRows::Method::BytePermutes);
        for (int width : {1, 7, 63, 64, 65, 127, 129, 191, 4001}) {
            std::vector<uchar> source(std::size_t(width) + 3);
            for (uchar& index : source)
                index = uchar(random());
            for (int offset : {0, 3}) {
                const std::vector<std::uint32_t> colours = expanded(portable, source, offset);
                for (std::size_t x = 0; x < colours.size(); ++x)
                    QCOMPARE(colours[x], palette[source[x + std::size_t(offset)]]);
                QCOMPARE(expanded(permutes, source, offset), colours);
            }
        }
    }
};

QTEST_GUILESS_MAIN(EightBitRowsTest)
#include "EightBitRowsTest.moc"
