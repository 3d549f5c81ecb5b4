// The thumbnailer run as file managers run it: sizes and text keys, sharp metafiles, rasters
// and animated cursors never enlarged, every failure a status and one line with nothing written, the time limit, and
// the sandbox GNOME runs it in giving the same pixels, text included.
#include "AniWriter.h"
#include "MetafileWriter.h"
#include "PictureTestSupport.h"
#include "ToolRun.h"
#include "picture/Formats.h"
#include "picture/Loader.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestrel;

using kestrel::picture::test::MetafileWriter;

namespace {

// The program under test is started as a separate process from this path, so the tests see only
// its status, its standard error and the files it writes.
const QString thumbnailer = QStringLiteral(KESTREL_THUMBNAILER_PATH);
const QString samples = QStringLiteral(KESTREL_TEST_DATA_DIR "/../../samples/");

// 4 x 3 inches, 384 x 288 at 96 per inch: shapes and a line of text in a named font.
QByteArray textMetafile()
{
    // select takes an object's index in order of creation: the brush is 0 and the font is 1.
    // Creating another object ahead of them would shift both numbers.
    return MetafileWriter()
        .solidBrush(qRgb(30, 90, 200))
        .select(0)
        .ellipse(QRect(100, 100, 500, 400))
        .font(-180, "Times New Roman")
        .select(1)
        .textOut(QPoint(150, 600), "Kestrel thumbnail")
        .bytes();
}

// A failed check in here marks the running test as failed but returns only from this helper.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The keyword of every tEXt chunk, in file order.
QStringList textChunkKeys(const QByteArray& png)
{
    QStringList keys;
    // A PNG starts with an 8-byte signature. Each chunk after it is a 4-byte length, a 4-byte
    // type, the data and a 4-byte checksum, so a chunk takes 12 bytes more than its length. The
    // header chunk at 8 has 13 bytes of data, which puts the next one at 8 + 12 + 13 = 33.
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        // The data of a tEXt chunk is the keyword, a zero byte and then the text, so the part
        // before the first zero is the key.
        if (type == "tEXt")
            keys << QString::fromLatin1(png.mid(at + 8, qsizetype(length)).split('\0').first());
        at += 12 + qsizetype(length);
    }
    return keys;
}

// bwrap as GNOME starts a thumbnailer: /usr read-only and nothing else of the system, the input
// bound under a private /tmp that also takes the output, no network, no HOME, no /etc/fonts.
QStringList sandboxed(const QString& sandboxTmp, const QString& input, const QStringList& command)
{
    // bwrap applies its mounts in the order given. The private /tmp has to come before the input,
    // which is mounted inside it, and before the build folder, which would be hidden if it lay
    // under /tmp. The build folder keeps its own path so that the thumbnailer's path is valid
    // inside too. PATH is set after --clearenv, which would otherwise remove it.
    QStringList arguments = {"--ro-bind", "/usr", "/usr", "--symlink", "usr/lib", "/lib", "--symlink", "usr/lib64",
                             "/lib64", "--symlink", "usr/bin", "/bin", "--symlink", "usr/sbin", "/sbin",
                             "--ro-bind-try", "/etc/ld.so.cache", "/etc/ld.so.cache", "--proc", "/proc", "--dev", "/dev",
                             "--chdir", "/", "--unshare-all", "--die-with-parent", "--clearenv", "--setenv", "PATH",
                             "/usr/bin:/bin", "--bind", sandboxTmp, "/tmp", "--ro-bind", input,
                             "/tmp/gnome-desktop-file-to-thumbnail." + QFileInfo(input).suffix(), "--ro-bind",
                             KESTREL_BUILD_DIR, KESTREL_BUILD_DIR};
    return arguments + command;
}

} // namespace

// The tests share one temporary folder, which fills up as they run, so a test that looks at the
// folder's contents compares them with an earlier listing or uses a folder of its own.
class ThumbnailerTest : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so files written by a _data function are still there when
    // its rows run.
    QTemporaryDir folder_;
    QString metafile_;

    QString path(const QString& name) const { return folder_.filePath(name); }

private slots:
    void initTestCase()
    {
        // This runs before the _data functions, which copy metafile_ into their rows and would
        // otherwise pass on an empty path.
        metafile_ = path("text.wmf");
        writeFile(metafile_, textMetafile());
    }

    // The entry is written out by hand: it must offer exactly the MIME types of the rows offered
    // to other programs.
    void entryOffersTheMetafileFormats()
    {
        const QString entry = QString::fromUtf8(picture::test::readFile(QStringLiteral(KESTREL_THUMBNAILER_ENTRY)));
        // The multiline option lets ^ and $ match at each line, so the key is found anywhere in
        // the entry.
        static const QRegularExpression mimeTypeLine(QStringLiteral("^MimeType=(.*)$"), QRegularExpression::MultilineOption);
        // The list may end in a semicolon; skipping empty parts keeps that from counting as a type
        // without a name.
        QStringList offered = mimeTypeLine.match(entry).captured(1).split(u';', Qt::SkipEmptyParts);
        QStringList metafiles;
        for (const picture::PictureFormat& format : picture::pictureFormats()) {
            if (format.offeredToOtherPrograms)
                metafiles << picture::mimeTypesOf(format);
        }
        // Both lists are sorted because their order does not matter. They are still compared as
        // lists, so a type offered twice in the entry fails the test.
        offered.sort();
        metafiles.sort();
        QCOMPARE(offered, metafiles);
    }

    void metafileIsDrawnAtTheAskedSize_data()
    {
        QTest::addColumn<int>("edge");
        for (int edge : {128, 256, 512, 1024})
            QTest::addRow("%d", edge) << edge;
    }
    void metafileIsDrawnAtTheAskedSize()
    {
        QFETCH(int, edge);
        const QString output = path(QStringLiteral("metafile-%1.png").arg(edge));
        const test::ToolRun run = test::runTool(thumbnailer, {"-s", QString::number(edge), metafile_, output});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, QByteArray());
        const QImage thumbnail(output);
        // The picture is four wide to three high and the asked size limits the longer side: 128
        // gives 128 x 96, and 1024 gives 768 rows.
        QCOMPARE(thumbnail.size(), QSize(edge, edge * 3 / 4));
        // The full list of keys is compared, so an additional text chunk fails as well as a
        // missing one.
        QStringList keys = textChunkKeys(picture::test::readFile(output));
        keys.sort();
        QCOMPARE(keys, (QStringList{"Thumb::Image::Height", "Thumb::Image::Width"}));
        // The keys hold the size of the original picture, 384 x 288, whatever the size of the
        // thumbnail.
        QCOMPARE(thumbnail.text("Thumb::Image::Width"), QStringLiteral("384"));
        QCOMPARE(thumbnail.text("Thumb::Image::Height"), QStringLiteral("288"));
        // Played at the thumbnail's size, not scaled from another raster.
        const picture::Picture picture = picture::loadPicture(metafile_, picture::DecodeLimits{}, 96).value();
        // The expected image is rendered here from the metafile at exactly the thumbnail's size.
        // Drawing at one size and scaling to another would change the edges of shapes and letters
        // and show up as a difference.
        const std::optional<QString> difference =
            picture::test::firstDifference(thumbnail, picture.rendered(thumbnail.size(), Qt::transparent));
        QVERIFY2(!difference, qPrintable(difference.value_or(QString())));
    }

    void rasterIsReducedNeverEnlarged_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("edge");
        QTest::addColumn<QSize>("expected");
        // The bitmap is 160 x 120. Fitting the longer side into 64 scales it by 0.4, which gives
        // 64 x 48.
        QTest::newRow("bitmap reduced") << samples + "sunset.bmp" << 64 << QSize(64, 48);
        // At 48 x 48 the icon is already inside the 256 asked for, so it must keep its size.
        QTest::newRow("icon kept at its size") << samples + "orange.ico" << 256 << QSize(48, 48);
        picture::test::AniLayout cursor;
        cursor.icons = {picture::test::solidCursor(32, qRgb(0, 160, 0))};
        // The cursor is generated, not taken from the samples. Its single 32-pixel image is halved
        // to fit into 16.
        writeFile(path("cursor.ani"), picture::test::aniFile(cursor));
        QTest::newRow("animated cursor reduced") << path("cursor.ani") << 16 << QSize(16, 16);
    }
    void rasterIsReducedNeverEnlarged()
    {
        QFETCH(QString, input);
        QFETCH(int, edge);
        QFETCH(QSize, expected);
        const picture::Picture picture = picture::loadPicture(input, picture::DecodeLimits{}, 96).value();
        const QString output = path(QFileInfo(input).fileName() + ".png");
        QCOMPARE(test::runTool(thumbnailer, {"-s", QString::number(edge), input, output}).status, 0);
        const QImage thumbnail(output);
        QCOMPARE(thumbnail.size(), expected);
        // The width recorded is the picture's own: 160 for the bitmap, although its thumbnail is
        // only 64 wide.
        QCOMPARE(thumbnail.text("Thumb::Image::Width").toInt(), picture.naturalSize().width());
    }

    void failureWritesNothing_data()
    {
        QTest::addColumn<QStringList>("arguments"); // OUT stands for the output path
        QTest::addColumn<int>("status");
        // Keeping 30 bytes gives a file that starts as a metafile and ends too early, while
        // notes.wmf has nothing of a metafile but its suffix.
        writeFile(path("cut.wmf"), textMetafile().left(30));
        writeFile(path("notes.wmf"), "not a picture at all\n");
        QTest::newRow("cut metafile") << QStringList{"-s", "128", path("cut.wmf"), "OUT"} << 1;
        QTest::newRow("not a picture") << QStringList{"-s", "128", path("notes.wmf"), "OUT"} << 1;
        QTest::newRow("missing input") << QStringList{"-s", "128", path("gone.wmf"), "OUT"} << 1;
        QTest::newRow("folder as input") << QStringList{"-s", "128", folder_.path(), "OUT"} << 1;
        // This row names its own output, in a folder that does not exist, so there is no OUT to
        // replace.
        QTest::newRow("output folder missing") << QStringList{"-s", "128", metafile_, path("none/out.png")} << 1;
        // Status 2 is for a wrong command line and 1 for a picture or output that fails. The sizes
        // 0 and 1025 lie just outside the accepted range, whose upper end of 1024 is drawn in the
        // size test above.
        QTest::newRow("size 0") << QStringList{"-s", "0", metafile_, "OUT"} << 2;
        QTest::newRow("size past 1024") << QStringList{"-s", "1025", metafile_, "OUT"} << 2;
        QTest::newRow("no size") << QStringList{metafile_, "OUT"} << 2;
    }
    void failureWritesNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        const QString output = path("failed.png");
        // The anchors make the pattern match only an argument that is exactly OUT, so a temporary
        // path that happens to contain those letters is left as it is.
        arguments.replaceInStrings(QRegularExpression("^OUT$"), output);
        // Other tests leave their files in the shared folder, so the listing is compared before
        // and after instead of being expected to be empty.
        const QStringList before = QDir(folder_.path()).entryList(QDir::Files);
        const test::ToolRun run = test::runTool(thumbnailer, arguments);
        QCOMPARE(run.status, status);
        QCOMPARE(run.errorLines().size(), 1);
        QVERIFY(run.err.startsWith("kestrel-thumbnailer: "));
        QCOMPARE(QDir(folder_.path()).entryList(QDir::Files), before);
    }

    void bombStopsAtTheTimeLimit()
    {
        // 200,000 ellipses that each cover the whole picture: minutes of drawing even at 128 pixels.
        QTemporaryDir bombs;
        writeFile(bombs.filePath("ellipses.wmf"), picture::test::coveringEllipses(200000));
        const QString output = bombs.filePath("bomb.png");
        QElapsedTimer timer;
        timer.start();
        const test::ToolRun run = test::runTool(thumbnailer, {"-s", "1024", bombs.filePath("ellipses.wmf"), output});
        // The 20 seconds cover the whole process, including starting it and reading the file, so
        // they are an upper bound for the test and not the program's own limit.
        QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(run.status, 1);
        QCOMPARE(run.errorLines(), QStringList{"kestrel-thumbnailer: the picture took too long to draw"});
        // The pattern matches bomb.png and also longer names beginning with bomb, such as a
        // partial file left beside it.
        QCOMPARE(QDir(bombs.path()).entryList({"bomb*"}, QDir::Files | QDir::Hidden), QStringList());
    }

    void sandboxGivesTheSamePixels_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("metafile") << metafile_;
        // The path is kept in a variable because it is both checked for existence and used as the
        // row's input.
        const QString emf = QStringLiteral(KESTREL_CORPUS_DIR "/emf/LibreOffice_TestDrawString.emf");
        if (QFileInfo::exists(emf))
            QTest::newRow("enhanced metafile") << emf;
    }
    void sandboxGivesTheSamePixels()
    {
        QFETCH(QString, input);
        const QString bwrap = QStandardPaths::findExecutable("bwrap");
        if (bwrap.isEmpty())
            QSKIP("bwrap is not installed (Debian package bubblewrap): the sandbox cannot be tried");
        QTemporaryDir sandboxTmp;
        // A trial run of /usr/bin/true under the same mounts tells a system that cannot start the
        // sandbox, where the test is skipped, from a thumbnailer that fails inside it.
        if (test::runTool(bwrap, sandboxed(sandboxTmp.path(), input, {"/usr/bin/true"})).status != 0)
            QSKIP("bwrap cannot start here (user namespaces are off, or this is a container without them)");
        // This has to be the same name under which sandboxed() binds the input, because the
        // original path does not exist inside the sandbox.
        const QString bound = "/tmp/gnome-desktop-file-to-thumbnail." + QFileInfo(input).suffix();
        // The sandbox's /tmp is the folder sandboxTmp outside, so /tmp/out.png can be read there
        // as out.png once the run has ended.
        const test::ToolRun run =
            test::runTool(bwrap, sandboxed(sandboxTmp.path(), input, {thumbnailer, "-s", "512", bound, "/tmp/out.png"}));
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        const QString outside = path("outside.png");
        QCOMPARE(test::runTool(thumbnailer, {"-s", "512", input, outside}).status, 0);
        // Both runs ask for 512 pixels and differ only in their surroundings. A font that could
        // not be found without /etc/fonts would change the text and show up as a difference here.
        const std::optional<QString> difference =
            picture::test::firstDifference(QImage(sandboxTmp.filePath("out.png")), QImage(outside));
        QVERIFY2(!difference, qPrintable(difference.value_or(QString())));
    }
};

// This supplies main with an application object. The moc output is included after it because the
// Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(ThumbnailerTest)
#include "ThumbnailerTest.moc"
