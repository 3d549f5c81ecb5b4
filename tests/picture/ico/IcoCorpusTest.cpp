// Every icon and cursor of the shared corpus with the outcome its README asks of it.
#include "PictureTestSupport.h"
#include "picture/ico/IcoDecoder.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace kestrel;
using namespace kestrel::picture;

namespace {

// Decodes the icon and cursor files named in a table and holds each result against the outcome
// listed for it: equal to a reference image, merely decoded, or refused. The table feeds one data
// function, which a second test reuses to decode the same files under very small limits. Where
// every entry is to be checked, the bytes are read again as a directory and decoded entry by
// entry. The files lie in a folder fixed at compile time; when it is absent, the whole run is
// skipped.
enum Outcome {
    Match,           // the entry shown equals one of the references
    MatchEveryEntry, // besides, every entry decodes and equals one of the references
    // For example, a 5-bit 3 widens to 24 by replication (3 << 3 | 3 >> 2), but to 25 by rounding
    // 3 * 255 / 31 = 24.7.
    Near,            // within 1 per channel: the reference widens 5-bit channels by bit
                     // replication, we round
    Decodes,         // decodes safely; there is no reference to compare with
    Reject,          // fails with an error number from the picture range
};

struct Row {
    // Relative to the corpus folder; it also serves as the name of the test row, so a failure
    // names its file.
    const char* file;
    Outcome outcome;
    // Relative to the corpus folder, and empty for Decodes and Reject, which compare with no
    // image.
    QStringList references;
    // Compared exactly, so std::nullopt demands that a decoded icon reports no hotspot at all. For
    // Reject rows it is not looked at.
    std::optional<QPoint> hotspot; // where the shown cursor image points
};

// The macro has to expand to a string literal, since it is joined with "/ico/" at compile time.
// The closing slash is needed because file names are appended as they are.
const QString corpus = QStringLiteral(KESTREL_CORPUS_DIR "/ico/");

const std::vector<Row>& rows()
{
    // Built on the first call and kept until the program ends, so the reference returned and the
    // rows read through it stay valid.
    static const std::vector<Row> table = {
        {"valid/smile.ico", Match, {"ref/smile.ico.png"}, std::nullopt},
        {"valid/bmp-24bpp-mask.ico", Match, {"ref/bmp-24bpp-mask.ico.png"}, std::nullopt},
        {"valid/bmp-32bpp-alpha.ico", Match, {"ref/bmp-32bpp-alpha.ico.png"}, std::nullopt},
        {"valid/png-32bpp-alpha.ico", Match, {"ref/png-32bpp-alpha.ico.png"}, std::nullopt},
        {"valid/png_rgb8.ico", Match, {"ref/png_rgb8.ico.png"}, std::nullopt},
        {"valid/bmp_0rgb_with_and_mask.ico", Match, {"ref/bmp_0rgb_with_and_mask.ico.png"}, std::nullopt},
        {"valid/bmp-32bpp-conflicting-and-mask.ico", Match, {"ref/bmp-32bpp-conflicting-and-mask.ico.png"}, std::nullopt},
        {"valid/multiple_entries_with_different_bit_depth.ico", Match, {"ref/multiple_entries_with_different_bit_depth.ico.png"}, std::nullopt},
        {"valid/bmp_v5_with_icc.ico", Match, {"ref/bmp_v5_with_icc.ico.png"}, std::nullopt},
        {"valid/multiple-sizes-with-same-bpp.ico", MatchEveryEntry, {"ref/multiple-sizes-with-same-bpp.ico.0.png", "ref/multiple-sizes-with-same-bpp.ico.1.png", "ref/multiple-sizes-with-same-bpp.ico.2.png", "ref/multiple-sizes-with-same-bpp.ico.3.png"}, std::nullopt},
        {"valid/gen-1bpp-32x32.ico", Match, {"ref/gen-1bpp-32x32.ico.png"}, std::nullopt},
        {"valid/gen-4bpp-21x13.ico", Match, {"ref/gen-4bpp-21x13.ico.png"}, std::nullopt},
        {"valid/gen-24bpp-13x7.ico", Match, {"ref/gen-24bpp-13x7.ico.png"}, std::nullopt},
        {"valid/gen-16bpp-32x32.ico", Near, {"ref/gen-16bpp-32x32.ico.png"}, std::nullopt},
        {"valid/gen-32bpp-alpha-32x32.ico", Match, {"ref/gen-32bpp-alpha-32x32.ico.png"}, std::nullopt},
        {"valid/gen-bmp32-256.ico", Match, {"ref/gen-bmp32-256.ico.png"}, std::nullopt},
        {"valid/gen-png-256.ico", Match, {"ref/gen-png-256.ico.png"}, std::nullopt},
        {"valid/gen-multi.ico", MatchEveryEntry, {"ref/gen-multi.ico.0.png", "ref/gen-multi.ico.1.png", "ref/gen-multi.ico.2.png", "ref/gen-multi.ico.3.png"}, std::nullopt},
        {"valid/gen-xor-invert.ico", Match, {"ref/gen-xor-invert.ico.0.png", "ref/gen-xor-invert.ico.1.png"}, std::nullopt},
        {"valid/gen-cur-1bpp-32x32.cur", Match, {"ref/gen-cur-1bpp-32x32.cur.png"}, QPoint(5, 3)},
        {"valid/gen-cur-32bpp-multi.cur", MatchEveryEntry, {"ref/gen-cur-32bpp-multi.cur.0.png", "ref/gen-cur-32bpp-multi.cur.1.png"}, QPoint(47, 47)},
        {"valid/gen-cur-png-64.cur", Match, {"ref/gen-cur-png-64.cur.png"}, QPoint(32, 32)},
        {"malformed/lenient-bpp.ico", Match, {"ref/lenient-bpp.ico.png"}, std::nullopt},
        {"malformed/bmp-32bpp-biWidth=biHeight=0.ico", Match, {"ref/bmp-32bpp-biWidth=biHeight=0.ico.png"}, std::nullopt},
        {"malformed/bmp-biHeight=1.ico", Match, {"ref/bmp-biHeight=1.ico.png"}, std::nullopt},
        {"malformed/truncated_mask_32bpp.ico", Match, {"ref/truncated_mask_32bpp.ico.png"}, std::nullopt},
        {"malformed/malformed_maskless.ico", Decodes, {}, std::nullopt},
        {"malformed/Bad_smile-incorrect-image-length.ico", Decodes, {}, std::nullopt},
        {"malformed/crash-981fee302fe0fc543ee48292cc3d6ace7e97e633.ico", Reject, {}, std::nullopt},
        {"malformed/oom-0d0085eb7f66ea55d9119206235cd29e089b9140.ico", Reject, {}, std::nullopt},
        {"malformed/oss-fuzz-testcase-63357.ico", Reject, {}, std::nullopt},
        {"malformed/gen-dir-mismatch.ico", Match, {"ref/gen-dir-mismatch.ico.png"}, std::nullopt},
        {"malformed/gen-empty.ico", Reject, {}, std::nullopt},
        {"malformed/gen-count0.ico", Reject, {}, std::nullopt},
        {"malformed/gen-truncated-dir.ico", Reject, {}, std::nullopt},
        {"malformed/gen-count-huge.ico", Reject, {}, std::nullopt},
        {"malformed/gen-offset-past-eof.ico", Reject, {}, std::nullopt},
        {"malformed/gen-size-past-eof.ico", Reject, {}, std::nullopt},
        {"malformed/gen-dib-header-size.ico", Reject, {}, std::nullopt},
        {"malformed/gen-palette-overrun.ico", Reject, {}, std::nullopt},
        {"malformed/gen-png-truncated.ico", Reject, {}, std::nullopt},
    };
    return table;
}

} // namespace

// Lets the optional pass through addColumn() and QFETCH, which need a type known to Qt's meta-type
// system. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<QPoint>)

class IcoCorpusTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() keeps the other test functions from running, so a missing
        // corpus does not appear as a failure of each file.
        if (!QDir(corpus).exists())
            QSKIP("the shared corpus is not beside the checkout");
    }

    void decodesAsTheCorpusExpects_data()
    {
        QTest::addColumn<QString>("file");
        // Carried as an int because Outcome is not declared as a meta-type; being an unscoped
        // enum, it still compares directly with the fetched value.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("references");
        QTest::addColumn<std::optional<QPoint>>("hotspot");
        for (const Row& row : rows()) {
            QTest::newRow(row.file) << corpus + row.file << int(row.outcome) << test::inFolder(corpus, row.references) << row.hotspot;
        }
    }

    void decodesAsTheCorpusExpects()
    {
        QFETCH(QString, file);
        QFETCH(int, outcome);
        QFETCH(QStringList, references);
        QFETCH(std::optional<QPoint>, hotspot);
        const QByteArray bytes = test::readFile(file);
        const Result<Picture> picture = decodeIcon(bytes, DecodeLimits{});
        // A refused file has no picture to look at, so this branch returns before anything below
        // reaches into the result. The error must also belong to the picture range: a failure with
        // some other number does not count as a refusal.
        if (outcome == Reject) {
            QVERIFY2(!picture, "decoded a file that must be refused");
            QVERIFY2(test::isPictureError(picture.error()), qPrintable(picture.error().text));
            return;
        }
        // The message may be evaluated even when the check holds, so error() is asked for only
        // when there is no picture.
        QVERIFY2(picture, qPrintable(picture ? QString() : picture.error().text));
        QVERIFY(test::isPaintReady(picture->image().format()));
        QCOMPARE(picture->hotspot(), hotspot);
        // By now the pixel format and the hotspot have been checked, which is all that can be
        // asked without a reference.
        if (outcome == Decodes)
            return;
        QString why;
        // The last argument is the difference allowed per channel: 1 for Near, and 0 for Match and
        // MatchEveryEntry.
        QVERIFY2(test::matchesOneOf(picture->image(), references, why, outcome == Near ? 1 : 0), qPrintable(why));
        // Stays the last step: a failed check inside verifyEveryEntry() returns from that helper
        // only, and any code placed after the call would still run.
        if (outcome == MatchEveryEntry)
            verifyEveryEntry(bytes, references);
    }

    // Declares all four columns although the test fetches only the file. The Reject rows come
    // along too, and may fail here as well.
    void staysWithinATinyPixelLimit_data() { decodesAsTheCorpusExpects_data(); }

    void staysWithinATinyPixelLimit()
    {
        QFETCH(QString, file);
        // Both outcomes are accepted: a picture that fits the limit, or an error. Only running out
        // of memory is not, since the limit has to stop the decoder before an allocation does.
        const auto image = decodeIcon(test::readFile(file), test::kTinyLimits);
        if (image)
            QVERIFY(test::withinTinyLimit(image->naturalSize()));
        else
            QVERIFY2(image.error().number != ErrOutOfMemory, qPrintable(image.error().text));
    }

private:
    void verifyEveryEntry(const QByteArray& bytes, const QStringList& references)
    {
        const Result<IconDirectory> directory = readIconDirectory(bytes);
        QVERIFY(directory);
        for (std::size_t i = 0; i < directory->entries.size(); ++i) {
            // Goes by index through the directory just read, so entries that decodeIcon() did not
            // choose to show are decoded too.
            const Result<Picture> entry = decodeIconEntry(bytes, directory.value(), i, DecodeLimits{});
            QVERIFY2(entry, qPrintable(entry ? QString() : entry.error().text));
            QString why;
            // An entry may equal any of the references, so their order in the table need not
            // follow the directory. The message carries the index because all entries share one
            // test row.
            QVERIFY2(test::matchesOneOf(entry->image(), references, why), qPrintable(QStringLiteral("entry %1: %2").arg(i).arg(why)));
        }
    }
};

// A core application is enough, as the images are only decoded and compared in memory.
QTEST_GUILESS_MAIN(IcoCorpusTest)
#include "IcoCorpusTest.moc"
