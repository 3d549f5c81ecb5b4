// Space and Backspace step a viewer through the pictures of its folder: the real loader, files
// on disk of every kind, a broken one among them, and a file that is no picture at all.
#include "support/ProgramHarness.h"
#include "viewer/ViewerType.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace testing;

// Each test opens one file of a shared folder through ViewerRegistry, sends key presses to the
// viewer's inner widget and then reads the caption, the picture's Tag, the Edit item and the
// reported messages. The folder is filled once in initTestCase() and serves all tests, so a test
// that adds a file has to remove it again. The program itself is started and reset around each
// test and each data row, which is why slot 0 is free when a test begins.
class FolderStepTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

    QString pathOf(const QString& name) const { return QDir(folder.path()).filePath(name); }

    // Returns whatever viewer stands in slot 0, which is the file just opened only while no other
    // viewer is loaded: straight after init(), or once the earlier viewer has been unloaded.
    ViewerType& openFile(const QString& name)
    {
        ViewerRegistry::openPaths({pathOf(name)});
        return ViewerRegistry::ViewerAt(0);
    }

    static void press(ViewerType& viewer, Qt::Key key)
    {
        QTest::keyClick(viewer.window()->findChild<QWidget*>(QStringLiteral("ViewerType")), key);
    }

private slots:
    // In the File Selector's order: arrow.cur, broken.bmp, Cat.BMP, night sky.bmp, orange.ico,
    // shapes.wmf, tiles.dib; notes.txt is no picture.
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        const QString samples = QStringLiteral(KESTREL_SAMPLES_DIR "/");
        for (const char* name : {"arrow.cur", "night sky.bmp", "orange.ico", "shapes.wmf", "tiles.dib"})
            QVERIFY(QFile::copy(samples + QLatin1String(name), pathOf(QLatin1String(name))));
        // The capital C matters: a plain byte order would put Cat.BMP before arrow.cur, while the
        // tests expect it after broken.bmp. The upper-case extension must count as a picture too.
        QVERIFY(QFile::copy(samples + QStringLiteral("sunset.bmp"), pathOf(QStringLiteral("Cat.BMP"))));
        // Both files hold the same bytes, so only the name makes one a broken picture, which is
        // reported, and the other a file to pass over silently.
        for (const char* name : {"broken.bmp", "notes.txt"}) {
            QFile file(pathOf(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("BM not really a bitmap");
        }
    }
    void init() { startProgram(); }
    void cleanup() { resetProgram(); }

    void stepsInNameOrderPastABrokenFileAndRoundTheEnds_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("reportsBroken");
        // One key press makes two moves here: arrow.cur to broken.bmp, which fails and is
        // reported, then on to Cat.BMP.
        QTest::newRow("Space past the broken file") << "arrow.cur" << int(Qt::Key_Space) << "Cat.BMP" << true;
        QTest::newRow("Backspace past the broken file") << "Cat.BMP" << int(Qt::Key_Backspace) << "arrow.cur" << true;
        QTest::newRow("Space over the text file, round the end") << "tiles.dib" << int(Qt::Key_Space) << "arrow.cur" << false;
        QTest::newRow("Backspace round the start") << "arrow.cur" << int(Qt::Key_Backspace) << "tiles.dib" << false;
        QTest::newRow("Space to a metafile") << "orange.ico" << int(Qt::Key_Space) << "shapes.wmf" << false;
    }

    void stepsInNameOrderPastABrokenFileAndRoundTheEnds()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        QFETCH(bool, reportsBroken);
        ViewerType& viewer = openFile(from);
        press(viewer, Qt::Key(key));
        QCOMPARE(viewer.Caption(), to);
        QCOMPARE(viewer.Image1->Tag, pathOf(to));
        // A single caption shows that the step changed the picture in the same viewer and opened
        // no second one.
        QCOMPARE(loadedViewerCaptions(), QStringList{to});
        // The bool becomes the count: exactly one message when broken.bmp lies on the way,
        // otherwise none.
        QCOMPARE(messages().size(), std::size_t(reportsBroken));
        if (reportsBroken)
            QVERIFY(messages().front().text.contains(QStringLiteral(" loading ") + pathOf(QStringLiteral("broken.bmp"))));
    }

    // The Edit item follows the picture shown, and the zoom starts again at natural size.
    void theNextPictureComesAsIfOpened()
    {
        ViewerType& viewer = openFile(QStringLiteral("night sky.bmp"));
        press(viewer, Qt::Key_Plus);
        QVERIFY(viewer.Image1->Stretch());
        // notes.txt sorts between night sky.bmp and orange.ico, so this step and the Backspace
        // below both pass over it.
        press(viewer, Qt::Key_Space);
        QCOMPARE(viewer.Caption(), QStringLiteral("orange.ico"));
        QVERIFY(!viewer.Image1->Stretch());
        QVERIFY(!viewer.FileEdit->isEnabled());
        QCOMPARE(viewer.FileEdit->text(), QStringLiteral("&Edit"));
        press(viewer, Qt::Key_Backspace);
        QVERIFY(viewer.FileEdit->isEnabled());
        QCOMPARE(viewer.FileEdit->text(), QStringLiteral("&Edit night sky.bmp"));
    }

    // A picture alone in its folder stays; one whose file has gone steps from where it stood.
    void aloneOrGone()
    {
        QTemporaryDir lone;
        QVERIFY(QFile::copy(pathOf(QStringLiteral("Cat.BMP")), lone.filePath(QStringLiteral("only.bmp"))));
        ViewerRegistry::openPaths({lone.filePath(QStringLiteral("only.bmp"))});
        ViewerType& viewer = ViewerRegistry::ViewerAt(0);
        press(viewer, Qt::Key_Space);
        QCOMPARE(viewer.Caption(), QStringLiteral("only.bmp"));
        QVERIFY(messages().empty());
        // Frees slot 0, so that openFile() below returns the viewer of gone.ico.
        viewer.Unload();

        QVERIFY(QFile::copy(pathOf(QStringLiteral("orange.ico")), pathOf(QStringLiteral("gone.ico"))));
        ViewerType& other = openFile(QStringLiteral("gone.ico"));
        // Removed only after it was opened. Its name still gives the place to step from: after
        // Cat.BMP and before night sky.bmp, which Space must therefore reach.
        QVERIFY(QFile::remove(pathOf(QStringLiteral("gone.ico"))));
        press(other, Qt::Key_Space);
        QCOMPARE(other.Caption(), QStringLiteral("night sky.bmp"));
    }
};

QTEST_MAIN(FolderStepTest)
#include "FolderStepTest.moc"
