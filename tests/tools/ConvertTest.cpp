// The converter as a command: its PNG is exactly what kestrel-render draws, its SVG and PDF parse
// with the picture's size, failures are named while the other files are still written, existing
// files are kept without --force, and a wrong command line is status 2.
#include "ExportedFiles.h"
#include "PictureTestSupport.h"
#include "ToolRun.h"
#include "picture/Loader.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kestrel;

namespace {

// The build passes these paths in as string literals. The two folders end in a slash so that a
// file name can be appended directly.
const QString converter = QStringLiteral(KESTREL_CONVERT_PATH);
const QString renderer = QStringLiteral(KESTREL_RENDER_PATH);
const QString samples = QStringLiteral(KESTREL_SAMPLES_DIR "/");
const QString corpus = QStringLiteral(KESTREL_CORPUS_DIR "/");

// Hidden files are listed too, so a leftover whose name starts with a dot makes a comparison fail.
// Sorting by name gives the expected lists a fixed order.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class ConvertTest : public QObject {
    Q_OBJECT

private slots:
    void pngIsWhatRenderDraws_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("sizeArguments");
        QTest::addColumn<QString>("renderSize"); // empty for the natural size
        QTest::newRow("metafile") << samples + "shapes.wmf" << QStringList() << QString();
        // The converter takes the size as an option, while the renderer takes it as a third plain
        // argument; both columns therefore have to describe the same size.
        QTest::newRow("metafile at a size") << samples + "shapes.wmf" << QStringList{"--size", "500x120"} << "500x120";
        // The sample is 160 x 120, so a scale of 2.5 gives 400 x 300. The renderer is given that
        // result because it is handed a size and not a factor.
        QTest::newRow("bitmap scaled") << samples + "sunset.bmp" << QStringList{"--scale", "2.5"} << "400x300";
        QTest::newRow("icon") << samples + "orange.ico" << QStringList() << QString();
        QTest::newRow("dib") << samples + "tiles.dib" << QStringList() << QString();
        // The corpus may be absent, in which case its rows are left out and the others still run.
        if (QFileInfo::exists(corpus + "wmf/kestrel-text.wmf"))
            QTest::newRow("metafile text") << corpus + "wmf/kestrel-text.wmf" << QStringList() << QString();
        if (QFileInfo::exists(corpus + "emf/LibreOffice_TestDrawString.emf"))
            QTest::newRow("enhanced metafile text") << corpus + "emf/LibreOffice_TestDrawString.emf"
                                                    << QStringList() << QString();
    }
    void pngIsWhatRenderDraws()
    {
        // Converts and renders the same input in two separate processes, writing both PNGs into
        // one temporary folder, and then compares the images pixel by pixel.
        QFETCH(QString, input);
        QFETCH(QStringList, sizeArguments);
        QFETCH(QString, renderSize);
        QTemporaryDir folder;
        const test::ToolRun run = test::runTool(converter, sizeArguments + QStringList{"-o", folder.path(), input});
        // Standard error is compared before the status, so that a failing run shows its message in
        // the test log and not just a number.
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        const QString rendered = folder.filePath("rendered.png");
        QStringList renderArguments{input, rendered};
        if (!renderSize.isEmpty())
            renderArguments << renderSize;
        QCOMPARE(test::runTool(renderer, renderArguments).status, 0);
        // Without --to the converter writes PNG, named after the input without its last suffix:
        // shapes.wmf becomes shapes.png in the folder given by -o.
        const QImage converted(folder.filePath(QFileInfo(input).completeBaseName() + ".png"));
        QVERIFY(!converted.isNull());
        // An empty optional means the images are equal; value_or keeps the message expression
        // valid in that case.
        const std::optional<QString> difference = picture::test::firstDifference(converted, QImage(rendered));
        QVERIFY2(!difference, qPrintable(difference.value_or(QString())));
    }

    void svgAndPdfHaveThePictureSize_data()
    {
        QTest::addColumn<QString>("input");
        // True where the picture is itself a raster, which the SVG can only carry as an embedded
        // image.
        QTest::addColumn<bool>("embedsRaster");
        QTest::newRow("metafile") << samples + "shapes.wmf" << false;
        QTest::newRow("bitmap") << samples + "sunset.bmp" << true;
        if (QFileInfo::exists(corpus + "emf/LibreOffice_TestDrawString.emf"))
            QTest::newRow("enhanced metafile") << corpus + "emf/LibreOffice_TestDrawString.emf" << false;
    }
    void svgAndPdfHaveThePictureSize()
    {
        QFETCH(QString, input);
        QFETCH(bool, embedsRaster);
        // The expected size comes from the loader at 96 pixels per inch, which is what makes a
        // pixel 0.75 points in the page check below.
        const QSize size = picture::loadPicture(input, picture::DecodeLimits{}, 96)->naturalSize();
        QTemporaryDir folder;
        const QString stem = folder.filePath(QFileInfo(input).completeBaseName());
        QCOMPARE(test::runTool(converter, {"--to", "svg", "-o", folder.path(), input}).status, 0);
        // The capital letters are deliberate input: a format name is accepted in either case,
        // while the written suffix stays lower case.
        QCOMPARE(test::runTool(converter, {"--to", "PDF", "-o", folder.path(), input}).status, 0);
        const picture::test::SvgSummary svg = picture::test::parsedSvg(picture::test::readFile(stem + ".svg"));
        QVERIFY(svg.wellFormed);
        // A metafile has to stay vector drawing, so a single embedded image in its SVG would mean
        // that it had been rasterised on the way.
        QCOMPARE(svg.images, embedsRaster ? 1 : 0);
        const QByteArray pdf = picture::test::readFile(stem + ".pdf");
        QCOMPARE(picture::test::pdfPages(pdf), 1);
        // For the 160 x 120 bitmap the view box is "0 0 160 120" and the page measures 120 x 90
        // points.
        QCOMPARE(svg.viewBox, QStringLiteral("0 0 %1 %2").arg(size.width()).arg(size.height()));
        // A page is a whole number of points, 72 an inch.
        QCOMPARE(picture::test::pdfMediaBox(pdf), QSizeF(qRound(size.width() * 0.75), qRound(size.height() * 0.75)));
    }

    void failuresAreNamedAndTheRestWritten()
    {
        QTemporaryDir folder;
        const QString junk = folder.filePath("junk.bmp");
        QFile file(junk);
        // The file has a bitmap's suffix and its two signature bytes but no usable header, so it
        // can be opened and fails only when it is decoded.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("BM but nothing more") > 0);
        file.close();
        const QString missing = folder.filePath("missing.wmf");
        // The output goes to a folder of its own, because junk.bmp lies in the outer one and would
        // turn up in the listing.
        const QString out = folder.filePath("out");
        QVERIFY(QDir().mkpath(out));
        // The two bad inputs stand between the good ones, so sunset.png can only appear if the run
        // goes on after a failure.
        const test::ToolRun run = test::runTool(
            converter, {"--jobs", "2", "-o", out, samples + "shapes.wmf", junk, missing, samples + "sunset.bmp"});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.out, QByteArray()); // no progress line into a pipe
        QCOMPARE(filesIn(out), (QStringList{"shapes.png", "sunset.png"}));
        const QStringList lines = run.errorLines();
        QCOMPARE(lines.size(), 2);
        // With two jobs the failures may be reported in either order, so each line is looked for
        // by its path and not by its position.
        QVERIFY(lines.filter("kestrel-convert: " + junk + ": ").size() == 1);
        QVERIFY(lines.filter("kestrel-convert: " + missing + ": ").size() == 1);
    }

    void existingFilesNeedForce()
    {
        // Runs the same command twice over a file holding "mine": the first run must refuse,
        // mention --force and leave the four bytes alone, and the second, with --force, must
        // replace them with a readable SVG.
        QTemporaryDir folder;
        const QString existing = folder.filePath("shapes.svg");
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("mine") == 4);
        file.close();
        const QStringList arguments{"--to", "svg", "-o", folder.path(), samples + "shapes.wmf"};
        const test::ToolRun kept = test::runTool(converter, arguments);
        QCOMPARE(kept.status, 1);
        QVERIFY(kept.err.contains("--force"));
        QCOMPARE(picture::test::readFile(existing), QByteArray("mine"));
        QCOMPARE(test::runTool(converter, arguments + QStringList{"--force"}).status, 0);
        QVERIFY(picture::test::parsedSvg(picture::test::readFile(existing)).wellFormed);
    }

    void twoFilesOfOneNameDoNotOverwriteEachOther()
    {
        QTemporaryDir folder;
        // The copy shares the base name of sunset.bmp, so both inputs lead to sunset.png. The
        // first input keeps the name, and the second is refused with a message naming the first.
        QVERIFY(QFile::copy(samples + "tiles.dib", folder.filePath("sunset.dib")));
        const test::ToolRun run =
            test::runTool(converter, {"-o", folder.path(), samples + "sunset.bmp", folder.filePath("sunset.dib")});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.errorLines().size(), 1);
        QVERIFY(run.err.contains(("sunset.dib: " + samples + "sunset.bmp writes the same file").toUtf8()));
        // A size of 160 x 120 shows that the PNG came from sunset.bmp and was not replaced by the
        // tiles picture.
        QCOMPARE(QImage(folder.filePath("sunset.png")).size(), QSize(160, 120));
    }

    void wrongCommandLinesAreStatus2_data()
    {
        QTest::addColumn<QStringList>("arguments");
        const QString file = samples + "shapes.wmf";
        // Each row breaks one rule of the command line. Apart from the first, all name a valid
        // input, so the refusal cannot come from the picture.
        QTest::newRow("no file") << QStringList{"--to", "png"};
        QTest::newRow("unknown format") << QStringList{"--to", "gif", file};
        QTest::newRow("unknown option") << QStringList{"--colour", file};
        QTest::newRow("size and scale") << QStringList{"--size", "10x10", "--scale", "2", file};
        QTest::newRow("size without height") << QStringList{"--size", "640", file};
        QTest::newRow("size of zero") << QStringList{"--size", "0x10", file};
        QTest::newRow("negative scale") << QStringList{"--scale", "-1", file};
        QTest::newRow("no jobs") << QStringList{"--jobs", "0", file};
        // An output folder that does not exist counts as a wrong command line, status 2, and not
        // as a failed conversion, status 1.
        QTest::newRow("missing folder") << QStringList{"-o", "/nonexistent/folder", file};
    }
    void wrongCommandLinesAreStatus2()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir folder;
        const test::ToolRun run = test::runTool(converter, arguments, folder.path());
        QCOMPARE(run.status, 2);
        QVERIFY(run.err.startsWith("kestrel-convert: "));
        QVERIFY(run.err.contains("usage: kestrel-convert"));
        // The folder starts out empty, so an empty listing means the refused run left nothing in
        // it, hidden files included.
        QCOMPARE(filesIn(folder.path()), QStringList());
    }
};

QTEST_MAIN(ConvertTest)
#include "ConvertTest.moc"
