// Undoing the row filters, vector paths included, against the format's byte-by-byte definition.
#include "PngWriter.h"
#include "picture/png/PngUnfilter.h"

#include <QRandomGenerator>
#include <QtTest>

#include <vector>

using namespace kestrel::picture::png;
using namespace kestrel::picture::test;

namespace {

std::vector<uchar> randomBytes(QRandomGenerator& random, qsizetype length)
{
    std::vector<uchar> bytes(static_cast<std::size_t>(length));
    for (uchar& byte : bytes)
        byte = uchar(random.bounded(256));
    return bytes;
}

std::vector<uchar> unfilteredByDefinition(int filter, std::vector<uchar> row, const std::vector<uchar>& above, int stride)
{
    for (std::size_t i = 0; i < row.size(); ++i) {
        const bool first = i < std::size_t(stride);
        row[i] = uchar(row[i] + pngPredictor(filter, first ? 0 : row[i - stride], above[i], first ? 0 : above[i - stride]));
    }
    return row;
}

} // namespace

class PngUnfilterTest : public QObject {
    Q_OBJECT

private slots:
    // Every filter type for every distance between paired bytes a picture can have (1 to 8),
    // on random rows of one pixel, a few pixels and many. The rows are allocated to their
    // exact length, so that a read or write past a row's end shows under the sanitizers.
    void undoesEachFilterAsDefined_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("stride");
        static const char* const kNames[] = {"none", "sub", "up", "average", "paeth"};
        for (int filter = 0; filter < 5; ++filter) {
            for (int stride = 1; stride <= 8; ++stride)
                QTest::addRow("%s, %d-byte pixels", kNames[filter], stride) << filter << stride;
        }
    }

    void undoesEachFilterAsDefined()
    {
        QFETCH(int, filter);
        QFETCH(int, stride);
        QRandomGenerator random(quint32(filter * 16 + stride));
        for (qsizetype pixels : {1, 2, 5, 64, 257}) {
            const std::vector<uchar> above = randomBytes(random, pixels * stride);
            const std::vector<uchar> filtered = randomBytes(random, pixels * stride);
            std::vector<uchar> row = filtered;
            QVERIFY(unfilterRow(filter, row.data(), above.data(), qsizetype(row.size()), stride));
            QVERIFY2(row == unfilteredByDefinition(filter, filtered, above, stride), qPrintable(QString::number(pixels)));
        }
    }

    void refusesTypesTheFormatDoesNotDefine()
    {
        std::vector<uchar> row(12, 1);
        const std::vector<uchar> above(12, 2);
        for (int filter : {5, 127, 255}) {
            QVERIFY(!unfilterRow(filter, row.data(), above.data(), 12, 4));
            QCOMPARE(row, std::vector<uchar>(12, 1));
        }
    }
};

QTEST_APPLESS_MAIN(PngUnfilterTest)
#include "PngUnfilterTest.moc"
