// Every bitmap of the shared test suite with the outcome its README asks of it: the good and the
// questionable ones must equal their reference renders, the invalid ones must fail cleanly.
#include "PictureTestSupport.h"
#include "picture/bmp/BmpDecoder.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace kestrel;
using namespace kestrel::picture;

namespace {

// Passed through the test table as an int and compared with these values in
// decodesAsTheSuiteExpects.
enum Outcome {
    Match,   // decodes and equals one of the references
    Near,    // within 1 per channel of the reference: fields wider than 8 bits, which the
             // suite's renderer narrowed by truncating where we round
    Decodes, // decodes safely; there is no reference to compare with
    Reject,  // fails with an error number from the picture range
};

// One file and what is asked of it. Paths are relative to the corpus folder. Match and Near need
// at least one reference and accept a match with any of those listed; Decodes and Reject leave the
// list empty, since they return before references are compared.
struct Row {
    const char* file;
    Outcome outcome;
    QStringList references;
};

// Ends in a slash because file names are appended to it directly.
const QString corpus = QStringLiteral(KESTREL_CORPUS_DIR "/bmpsuite/");

// The table behind both tests, built on the first call and kept for the whole run. The folder of a
// file does not settle its outcome: several under b/ must still equal a reference, such as
// b/badfilesize.bmp, and q/pal1huffmsb.bmp must be refused. Several references mean that more than
// one rendering is accepted, as for the run-length files that leave pixels unset.
const std::vector<Row>& rows()
{
    static const std::vector<Row> table = {
        {"g/pal1.bmp", Match, {"html/pal1.png"}},
        {"g/pal1wb.bmp", Match, {"html/pal1.png"}},
        {"g/pal1bg.bmp", Match, {"html/pal1bg.png"}},
        {"q/pal1p1.bmp", Match, {"html/pal1p1.png"}},
        {"q/pal2.bmp", Match, {"html/pal2.png"}},
        {"q/pal2color.bmp", Match, {"html/pal2color.png"}},
        {"g/pal4.bmp", Match, {"html/pal4.png"}},
        {"g/pal4gs.bmp", Match, {"html/pal4gs.png"}},
        {"g/pal4rle.bmp", Match, {"html/pal4.png"}},
        {"q/pal4rletrns.bmp", Match, {"html/pal4rletrns.png", "html/pal4rletrns-0.png", "html/pal4rletrns-b.png"}},
        {"q/pal4rlecut.bmp", Match, {"html/pal4rlecut.png", "html/pal4rlecut-0.png", "html/pal4rlecut-b.png"}},
        {"g/pal8.bmp", Match, {"html/pal8.png"}},
        {"g/pal8-0.bmp", Match, {"html/pal8.png"}},
        {"g/pal8gs.bmp", Match, {"html/pal8gs.png"}},
        {"g/pal8rle.bmp", Match, {"html/pal8.png"}},
        {"q/pal8rletrns.bmp", Match, {"html/pal8rletrns.png", "html/pal8rletrns-0.png", "html/pal8rletrns-b.png"}},
        {"q/pal8rlecut.bmp", Match, {"html/pal8rlecut.png", "html/pal8rlecut-0.png", "html/pal8rlecut-b.png"}},
        {"g/pal8w126.bmp", Match, {"html/pal8w126.png"}},
        {"g/pal8w125.bmp", Match, {"html/pal8w125.png"}},
        {"g/pal8w124.bmp", Match, {"html/pal8w124.png"}},
        {"g/pal8topdown.bmp", Match, {"html/pal8.png"}},
        {"q/pal8offs.bmp", Match, {"html/pal8.png"}},
        {"q/pal8oversizepal.bmp", Match, {"html/pal8.png"}},
        {"g/pal8nonsquare.bmp", Match, {"html/pal8nonsquare-e.png", "html/pal8nonsquare-v.png"}},
        {"g/pal8os2.bmp", Match, {"html/pal8.png"}},
        {"q/pal8os2-sz.bmp", Match, {"html/pal8.png"}},
        {"q/pal8os2-hs.bmp", Match, {"html/pal8.png"}},
        {"q/pal8os2sp.bmp", Match, {"html/pal8.png"}},
        {"q/pal8os2v2.bmp", Match, {"html/pal8.png"}},
        {"q/pal8os2v2-16.bmp", Match, {"html/pal8.png"}},
        {"q/pal8os2v2-sz.bmp", Match, {"html/pal8.png"}},
        {"q/pal8os2v2-40sz.bmp", Match, {"html/pal8.png"}},
        {"q/rgb24rle24.bmp", Match, {"html/pal8.png"}},
        {"q/pal1huffmsb.bmp", Reject, {}},
        {"g/pal8v4.bmp", Match, {"html/pal8.png"}},
        {"g/pal8v5.bmp", Match, {"html/pal8.png"}},
        {"g/rgb16.bmp", Match, {"html/rgb16.png"}},
        {"g/rgb16bfdef.bmp", Match, {"html/rgb16.png"}},
        {"g/rgb16-565.bmp", Match, {"html/rgb16-565.png"}},
        {"g/rgb16-565pal.bmp", Match, {"html/rgb16-565.png"}},
        {"q/rgb16faketrns.bmp", Match, {"html/rgb16.png", "html/rgb16faketrns.png"}},
        {"q/rgb16-231.bmp", Match, {"html/rgb16-231.png"}},
        {"q/rgb16-3103.bmp", Match, {"html/rgb16-3103.png"}},
        {"q/rgba16-4444.bmp", Match, {"html/rgba16-4444.png"}},
        {"q/rgba16-5551.bmp", Match, {"html/rgba16-5551.png"}},
        {"q/rgba16-1924.bmp", Match, {"html/rgba16-1924.png"}},
        {"g/rgb24.bmp", Match, {"html/rgb24.png"}},
        {"g/rgb24pal.bmp", Match, {"html/rgb24.png"}},
        {"q/rgb24largepal.bmp", Match, {"html/rgb24.png"}},
        {"q/rgb24prof.bmp", Match, {"html/rgb24.png"}},
        {"q/rgb24lprof.bmp", Match, {"html/rgb24.png"}},
        {"q/rgb24jpeg.bmp", Match, {"html/rgb24.jpg"}},
        {"q/rgb24png.bmp", Match, {"html/rgb24.png"}},
        {"g/rgb32.bmp", Match, {"html/rgb24.png"}},
        {"g/rgb32bfdef.bmp", Match, {"html/rgb24.png"}},
        {"g/rgb32bf.bmp", Match, {"html/rgb24.png"}},
        {"q/rgb32h52.bmp", Match, {"html/rgb24.png"}},
        {"q/rgb32-xbgr.bmp", Match, {"html/rgb24.png"}},
        {"q/rgb32fakealpha.bmp", Match, {"html/rgb24.png", "html/fakealpha.png"}},
        {"q/rgb32-111110.bmp", Near, {"html/rgb24.png"}},
        {"q/rgb32-7187.bmp", Match, {"html/rgb32-7187.png"}},
        {"q/rgba32-1.bmp", Match, {"html/rgba32.png"}},
        {"q/rgba32-2.bmp", Match, {"html/rgba32.png"}},
        {"q/rgba32-1010102.bmp", Match, {"html/rgba32-1010102.png"}},
        {"q/rgba32-81284.bmp", Match, {"html/rgba32-81284.png"}},
        {"q/rgba32-61754.bmp", Match, {"html/rgba32-61754.png"}},
        {"q/rgba32abf.bmp", Match, {"html/rgba32.png"}},
        {"q/rgba32h56.bmp", Match, {"html/rgba32.png"}},
        {"q/rgba64.bmp", Near, {"html/rgba32.png"}},
        {"x/ba-bm.bmp", Reject, {}},
        {"b/badbitcount.bmp", Reject, {}},
        {"b/badbitssize.bmp", Match, {"html/pal1.png"}},
        {"b/baddens1.bmp", Match, {"html/pal1.png"}},
        {"b/baddens2.bmp", Match, {"html/pal1.png"}},
        {"b/badfilesize.bmp", Match, {"html/pal1.png"}},
        {"b/badheadersize.bmp", Reject, {}},
        {"b/badpalettesize.bmp", Reject, {}},
        {"b/badplanes.bmp", Match, {"html/pal1.png"}},
        {"b/badrle4.bmp", Decodes, {}}, // the pixels before the overrun
        {"b/badrle4bis.bmp", Decodes, {}}, // the pixels before the overrun
        {"b/badrle4ter.bmp", Decodes, {}}, // the pixels before the overrun
        {"b/badrle.bmp", Decodes, {}}, // the pixels before the overrun
        {"b/badrlebis.bmp", Decodes, {}}, // the pixels before the overrun
        {"b/badrleter.bmp", Decodes, {}}, // the pixels before the overrun
        {"b/badwidth.bmp", Reject, {}},
        {"b/pal8badindex.bmp", Decodes, {}},
        {"b/reallybig.bmp", Reject, {}},
        {"b/rgb16-880.bmp", Match, {"html/rgb16-880.png"}},
        {"b/rletopdown.bmp", Decodes, {}},
        {"b/shortfile.bmp", Decodes, {}}, // the rows that are there
    };
    return table;
}

} // namespace

// Runs each file of the table twice: once under the default limits, against the outcome stated for
// it, and once under very small limits, where only the size of the result or the kind of refusal
// matters.
class BmpCorpusTest : public QObject {
    Q_OBJECT

private slots:
    // Skipping here skips every test of the class. Without it, a checkout that lacks the corpus
    // would fail on each row with an empty file.
    void initTestCase()
    {
        if (!QDir(corpus).exists())
            QSKIP("the shared corpus is not beside the checkout");
    }

    void decodesAsTheSuiteExpects_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("references");
        for (const Row& row : rows()) {
            // The file's path serves as the row's name, so a failure tells which bitmap it was.
            // References get the corpus folder put in front, like the file itself.
            QTest::newRow(row.file) << corpus + row.file << int(row.outcome) << test::inFolder(corpus, row.references);
        }
    }

    void decodesAsTheSuiteExpects()
    {
        QFETCH(QString, file);
        QFETCH(int, outcome);
        QFETCH(QStringList, references);
        const QByteArray bytes = test::readFile(file);
        // Must come before decoding: a missing file reads as empty bytes, which the decoder would
        // refuse, and a Reject row would then pass without having tested anything.
        QVERIFY2(!bytes.isEmpty(), qPrintable(file));
        const Result<QImage> image = decodeBmp(bytes, DecodeLimits{});
        // Refusals are settled first, because the checks below need an image. The error must also
        // be a picture error, so a failure of some other kind does not count as a proper refusal.
        if (outcome == Reject) {
            QVERIFY2(!image, "decoded a file that must be refused");
            QVERIFY2(test::isPictureError(image.error()), qPrintable(image.error().text));
            return;
        }
        // The message takes the error's text only when there is no image, as a successful result
        // has no error to read.
        QVERIFY2(image, qPrintable(image ? QString() : image.error().text));
        // Asked of Decodes rows too: even a damaged bitmap must come out in a format ready for
        // painting.
        QVERIFY(test::isPaintReady(image->format()));
        if (outcome == Decodes)
            return;
        QString why;
        // Near allows for rounding against truncation. A 10-bit value of 3 is 3 * 255 / 1023 =
        // 0.75, which rounds to 1, while dropping its two low bits gives 0. For Match the pixels
        // must be equal.
        const int tolerance = outcome == Near ? 1 : 0;
        QVERIFY2(test::matchesOneOf(image.value(), references, why, tolerance), qPrintable(why));
    }

    // Qt Test finds a test's rows by the _data suffix, so this forwards to the same table. The
    // outcome and reference columns come along unused.
    void staysWithinATinyPixelLimit_data() { decodesAsTheSuiteExpects_data(); }

    // Either result is fine here, also for files that decode under the default limits. An image
    // must fit the tiny limit, and a refusal must not be for lack of memory, since that would mean
    // the decoder tried to allocate the picture before checking its size against the limit.
    // b/reallybig.bmp is among the files tried.
    void staysWithinATinyPixelLimit()
    {
        QFETCH(QString, file);
        // The bytes are not checked for being empty here; the test above already fails on a file
        // that cannot be read.
        const auto image = decodeBmp(test::readFile(file), test::kTinyLimits);
        if (image)
            QVERIFY(test::withinTinyLimit(image->size()));
        else
            QVERIFY2(image.error().number != ErrOutOfMemory, qPrintable(image.error().text));
    }
};

// Decoding into a QImage and comparing pixels needs no GUI application, so the test also runs on
// machines without a display.
QTEST_GUILESS_MAIN(BmpCorpusTest)
#include "BmpCorpusTest.moc"
