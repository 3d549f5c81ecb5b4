/*
 * Checks that an open viewer follows its file when something else rewrites, replaces, truncates,
 * deletes or renames it. Each test starts with a red 40 x 30 bitmap shown in slot 0, changes the
 * file on disk and then polls for the new colour, which also runs the event loop that delivers the
 * change. Where nothing should happen, the test waits a fixed time instead and checks that the old
 * state is still there. The folder is shared by all the tests, so extra files are removed or
 * renamed over the picture before a test ends.
 */
#include "frame/MDIForm1.h"
#include "platform/system/FileWatch.h"
#include "support/ProgramHarness.h"
#include "viewer/ViewerType.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace testing;

// A viewer's file changed by other programs on the real file system, the way editors and paint
// programs save.
class ReloadTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    MDIForm1* frame = nullptr;
    // The file shown in slot 0, written afresh by init() and removed by cleanup().
    QString path;

    QString pathOf(const QString& name) const { return QDir(folder.path()).filePath(name); }

    // Encodes the bitmap in memory rather than straight to disk, so that a test can write just
    // part of it.
    static QByteArray bitmapBytes(QSize size, QColor colour)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        solidImage(size.width(), size.height(), colour).save(&buffer, "BMP");
        return bytes;
    }

    static void writeFile(const QString& name, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
    {
        // WriteOnly empties an existing file first, while Append keeps what is there. The file is
        // closed on return, so the bytes have reached the file system before the caller starts
        // waiting.
        QFile file(name);
        QVERIFY(file.open(mode));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    ViewerType& viewer() const { return ViewerRegistry::ViewerAt(0); }
    // One pixel is enough because every test picture is a single solid colour.
    QColor shownColour() const { return viewer().Image1->Picture().image().pixelColor(0, 0); }
    QSize naturalSize() const { return viewer().Image1->Picture().naturalSize(); }

    // Long enough for a change to have been noticed and read, had it been going to be.
    static void waitPastAReload() { QTest::qWait(600); }

private slots:
    void init()
    {
        frame = &startProgram();
        path = pathOf(QStringLiteral("picture.bmp"));
        writeFile(path, bitmapBytes({40, 30}, Qt::red));
        ViewerRegistry::openPaths({path});
        // Makes sure the start is red, since later checks take red to mean that nothing was
        // reloaded.
        QCOMPARE(shownColour(), QColor(Qt::red));
    }

    void cleanup()
    {
        resetProgram();
        QFile::remove(path);
    }

    void aRewriteOfTheSameSizeKeepsTheZoom()
    {
        frame->ZoomIn->click();
        // Taken after the zoom, so the reloaded picture has to fill the enlarged box and not its
        // natural 40 x 30.
        const QRect zoomed = viewer().Image1->geometry();
        writeFile(path, bitmapBytes({40, 30}, Qt::blue));
        QTRY_COMPARE_WITH_TIMEOUT(shownColour(), QColor(Qt::blue), 1000);
        QCOMPARE(viewer().Image1->geometry(), zoomed);
        QVERIFY(viewer().Image1->Stretch());
        QVERIFY(messages().empty());
    }

    void aPictureOfAnotherSizeStartsAgainAtItsNaturalSize_data()
    {
        QTest::addColumn<bool>("byRename");
        QTest::newRow("rewritten in place") << false;
        QTest::newRow("replaced by rename") << true;
    }

    void aPictureOfAnotherSizeStartsAgainAtItsNaturalSize()
    {
        QFETCH(bool, byRename);
        frame->ZoomIn->click();
        const QString written = byRename ? pathOf("picture.bmp.tmp") : path;
        writeFile(written, bitmapBytes({50, 20}, Qt::green));
        // std::rename replaces an existing target in one step on POSIX systems, so the path is
        // never missing. QFile::rename would refuse, because the target exists.
        if (byRename)
            QCOMPARE(std::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()), 0);
        QTRY_COMPARE_WITH_TIMEOUT(shownColour(), QColor(Qt::green), 1000);
        // The new picture's own 50 x 20 pixels show that the earlier zoom was dropped.
        QCOMPARE(viewer().Image1->geometry(), QRect(0, 0, 50, 20));
        QVERIFY(!viewer().Image1->Stretch());
        QCOMPARE(viewer().Caption(), QStringLiteral("picture.bmp"));
    }

    // After a replacement the watch is on the new file: its own changes still arrive.
    void changesKeepArrivingAfterEachReplacement()
    {
        const QString written = pathOf("picture.bmp.tmp");
        // No colour equals the one shown before it, starting from red, so a comparison cannot pass
        // on a picture left from the previous round.
        const QColor colours[] = {Qt::blue, Qt::green, Qt::yellow};
        for (const QColor& colour : colours) {
            writeFile(written, bitmapBytes({40, 30}, colour));
            // QFile::rename does not overwrite, so the old file goes first. Unlike the std::rename
            // case, the path is missing for a moment.
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::rename(written, path));
            QTRY_COMPARE_WITH_TIMEOUT(shownColour(), colour, 1000);
        }
        // This one is written in place, onto the file that the third replacement put there.
        writeFile(path, bitmapBytes({40, 30}, Qt::black));
        QTRY_COMPARE_WITH_TIMEOUT(shownColour(), QColor(Qt::black), 1000);
    }

    // A writer that never pauses for long (here every 50 ms for 3 s, the colour changing half
    // way) still has its file shown again while it goes on.
    void aFileThatKeepsChangingIsShownWhileItChanges()
    {
        QSet<QRgb> shownWhileWriting;
        QElapsedTimer writing;
        writing.start();
        while (writing.elapsed() < 3000) {
            const QColor colour = writing.elapsed() < 1500 ? QColor(Qt::blue) : QColor(Qt::green);
            writeFile(path, bitmapBytes({40, 30}, colour));
            // The wait spaces the writes and also runs the event loop, without which no change
            // could be noticed.
            QTest::qWait(50);
            // Colours are collected inside the loop, so a reload that held off until the writing
            // stopped would leave just red in the set.
            shownWhileWriting.insert(shownColour().rgb());
        }
        QVERIFY(shownWhileWriting.contains(QColor(Qt::blue).rgb()));
        QVERIFY(shownWhileWriting.contains(QColor(Qt::green).rgb()));
        QVERIFY(messages().empty());
    }

    // Truncated, then written in two steps with a pause between them.
    void aHalfWrittenFileKeepsTheOldPictureUntilTheNextChange_data()
    {
        QTest::addColumn<int>("firstPart");
        QTest::newRow("nothing written yet") << 0;
        QTest::newRow("header only") << 54;
        // Each row is 40 x 3 = 120 bytes, already a multiple of 4 and so without padding. That
        // makes 54 + 1800 = 1854 of the 3654 bytes.
        QTest::newRow("half the rows") << 54 + 40 * 3 * 15;
    }

    void aHalfWrittenFileKeepsTheOldPictureUntilTheNextChange()
    {
        QFETCH(int, firstPart);
        const QByteArray whole = bitmapBytes({40, 30}, Qt::blue);
        // With a first part of 0 this still empties the file, which is the change being tested.
        writeFile(path, whole.left(firstPart));
        waitPastAReload();
        QCOMPARE(shownColour(), QColor(Qt::red));
        QCOMPARE(naturalSize(), QSize(40, 30));
        // The rest starts exactly where the first part ended, so the file finally equals the whole
        // bitmap.
        writeFile(path, whole.mid(firstPart), QIODevice::Append);
        QTRY_COMPARE_WITH_TIMEOUT(shownColour(), QColor(Qt::blue), 1000);
        QVERIFY(messages().empty());
    }

    void aDeletedFileKeepsItsPictureAndOneWrittenInItsPlaceShows()
    {
        QVERIFY(QFile::remove(path));
        waitPastAReload();
        QCOMPARE(shownColour(), QColor(Qt::red));
        // Losing the file must not close the viewer either.
        QVERIFY(viewer().IsLoaded());
        writeFile(path, bitmapBytes({40, 30}, Qt::blue));
        QTRY_COMPARE_WITH_TIMEOUT(shownColour(), QColor(Qt::blue), 1000);
        QVERIFY(messages().empty());
    }

    // As editors that keep a backup save: the old file is renamed away, a new one written.
    void aFileRenamedAwayAndWrittenAgainShows()
    {
        QVERIFY(QFile::rename(path, pathOf("picture.bmp~")));
        writeFile(path, bitmapBytes({40, 30}, Qt::blue));
        QTRY_COMPARE_WITH_TIMEOUT(shownColour(), QColor(Qt::blue), 1000);
        // cleanup() removes just the main picture, so the backup is deleted here.
        QFile::remove(pathOf("picture.bmp~"));
    }

    void oneWatchPerFileDroppedWithItsLastViewer()
    {
        const QString other = pathOf(QStringLiteral("other.bmp"));
        writeFile(other, bitmapBytes({10, 10}, Qt::red));
        // init() already shows path in slot 0, so these two go to slots 1 and 2 and path now has
        // two viewers but one watch.
        ViewerRegistry::openPaths({path, other});
        QCOMPARE(kestrel::FileWatch::watchedPaths(), (QStringList{path, other}));
        ViewerRegistry::ViewerAt(0).Unload();
        // Slot 1 still shows path, so its watch has to outlive the first viewer.
        QCOMPARE(kestrel::FileWatch::watchedPaths(), (QStringList{path, other}));
        ViewerRegistry::ViewerAt(1).Unload();
        QCOMPARE(kestrel::FileWatch::watchedPaths(), QStringList{other});
        ViewerRegistry::CloseAllViewers();
        QVERIFY(kestrel::FileWatch::watchedPaths().isEmpty());
        QFile::remove(other);
    }

    // A change that arrives after its viewer has closed reaches no one.
    void aClosedViewerIsLeftAlone()
    {
        viewer().Unload();
        writeFile(path, bitmapBytes({40, 30}, Qt::blue));
        waitPastAReload();
        // Unloading leaves the viewer object in its slot, so it can still be asked about its
        // state.
        QVERIFY(!viewer().IsLoaded());
        QCOMPARE(kestrel::LoadedForms().size(), std::size_t(1));
    }
};

QTEST_MAIN(ReloadTest)
#include "ReloadTest.moc"
