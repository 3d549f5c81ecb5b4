/*
 * Picture files are opened in a freshly started frame, and the slots, captions, menus, messages
 * and mouse pointer are checked afterwards. Some tests click the frame's Open button and answer
 * the modal dialog from a timer; others skip the dialog and hand a path to LoadViewer() with a
 * slot from AllocateViewerSlot(). The folder of pictures is filled once and shared, while the
 * program is started before and reset after each test and data row.
 */
#include "frame/MDIForm1.h"
#include "platform/design/MessageBox.h"
#include "support/ProgramHarness.h"
#include "viewer/ViewerType.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QStyle>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace testing;
using kestrel::MousePointer;

// The Open command with the real File Selector, the real loader and pictures on disk.
class OpenFilesTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    // Set anew by init() before each test and data row; still null while initTestCase() runs, so
    // the helpers called there must not use it.
    MDIForm1* frame = nullptr;

    QString pathOf(const QString& name) const { return QDir(folder.path()).filePath(name); }

    // QFile::copy() does not overwrite, so each target name can be used once. A failed check
    // leaves only this helper, but as it is recorded during initTestCase(), QtTest then runs none
    // of the tests.
    void copySample(const QString& sample, const QString& name)
    {
        QVERIFY(QFile::copy(QStringLiteral(KESTREL_SAMPLES_DIR "/") + sample, pathOf(name)));
    }

    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(pathOf(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // When the File Selector opens: shows every file, selects the named ones and presses OK,
    // or presses Cancel when no name is given.
    static void answerTheSelector(const QStringList& names)
    {
        // The timer fires in the dialog's own event loop, when the dialog is already the active
        // modal widget. Names are captured by value because the lambda runs after this function
        // has returned.
        QTimer::singleShot(0, [names] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            auto* files = dialog->findChild<QListWidget*>(QStringLiteral("File1"));
            const char* button = names.isEmpty() ? "Command2" : "Command1";
            for (const QString& name : names) {
                const QList<QListWidgetItem*> found = files->findItems(name, Qt::MatchExactly);
                QVERIFY2(!found.isEmpty(), qPrintable(name));
                // Selection adds up over the loop, which needs a list that allows several selected
                // items.
                found.front()->setSelected(true);
            }
            dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        });
    }

    // The order is fixed: the path is set first so that the dialog lists the test folder, and the
    // answer is queued before the click, because the click does not return until the dialog has
    // closed.
    void openThroughTheSelector(const QStringList& names)
    {
        ViewerRegistry::CurrentPath = folder.path();
        answerTheSelector(names);
        QTest::mouseClick(frame->cmdOpen, Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        copySample(QStringLiteral("sunset.bmp"), QStringLiteral("a.bmp"));
        // Begins with the bitmap signature "BM" but has no valid header after it, so it is listed
        // like any bitmap and fails only when loaded.
        writeFile(QStringLiteral("b.bmp"), QByteArray("BM this is no bitmap at all"));
        copySample(QStringLiteral("night sky.bmp"), QStringLiteral("c.bmp"));
        copySample(QStringLiteral("tiles.dib"), QStringLiteral("tiles.dib"));
        copySample(QStringLiteral("orange.ico"), QStringLiteral("orange.ico"));
        copySample(QStringLiteral("arrow.cur"), QStringLiteral("arrow.cur"));
        copySample(QStringLiteral("shapes.wmf"), QStringLiteral("shapes.wmf"));
        copySample(QStringLiteral("sunset.bmp"), QStringLiteral("Mixed.BmP"));
        copySample(QStringLiteral("sunset.bmp"), QStringLiteral("R&D.bmp"));
        copySample(QStringLiteral("sunset.bmp"), QStringLiteral("p[*].bmp"));
    }

    void init() { frame = &startProgram(); }
    void cleanup() { resetProgram(); }

    void aBrokenFileInTheMiddleIsReportedAndGivesItsSlotBack()
    {
        // Starts as Default, so the comparison with Hourglass below also fails if no message was
        // shown at all.
        MousePointer pointerDuringMessage = MousePointer::Default;
        // Runs at the moment the message would be on the screen, which is the only time the
        // pointer during loading can be seen; by the time the command returns it is Default again.
        kestrel::setMessageBoxHandler([&](const QString& text, int style, const QString& title) {
            pointerDuringMessage = frame->Pointer();
            QCOMPARE(style, 48);
            QCOMPARE(title, QStringLiteral("Kestrel"));
            QVERIFY2(text.startsWith(QStringLiteral("Error 483 loading ") + pathOf("b.bmp") + ": "), qPrintable(text));
            clearMessages();
        });
        openThroughTheSelector({"a.bmp", "b.bmp", "c.bmp"});
        QCOMPARE(pointerDuringMessage, MousePointer::Hourglass);
        QCOMPARE(frame->Pointer(), MousePointer::Default);
        // Two entries for three files: a.bmp has slot 0, b.bmp gives its slot back, and c.bmp
        // stands in slot 1 instead of slot 2.
        QCOMPARE(ViewerRegistry::SlotInUse, (std::vector<Flag>{FlagTrue, FlagTrue}));
        QCOMPARE(ViewerRegistry::ViewerAt(0).Caption(), QStringLiteral("a.bmp"));
        QCOMPARE(ViewerRegistry::ViewerAt(1).Caption(), QStringLiteral("c.bmp"));
        QCOMPARE(ViewerRegistry::ViewerAt(1).Image1->Tag, pathOf("c.bmp"));
        QCOMPARE(ViewerRegistry::ViewerAt(1).Tag, QStringLiteral("1"));
        QCOMPARE(ViewerRegistry::ViewerAt(1).Image1->size(), QSize(128, 96));
        // The path was set without a trailing separator; the selector leaves it with one.
        QCOMPARE(ViewerRegistry::CurrentPath, folder.path() + u'/');
        // The broken file took no place in the cascade: the third file sits one step on.
        const int step = frame->Workspace()->style()->pixelMetric(QStyle::PM_TitleBarHeight);
        QCOMPARE(ViewerRegistry::ViewerAt(0).SubWindow()->pos(), QPoint(0, 0));
        // With a title bar 24 pixels high, c.bmp sits at (24, 24); had b.bmp counted, it would be
        // at (48, 48).
        QCOMPARE(ViewerRegistry::ViewerAt(1).SubWindow()->pos(), QPoint(step, step));
    }

    // What the frame shows as the command returns, before the event loop runs again: the top
    // viewer's picture is painted on the screen, and its menus are in the frame's menu bar,
    // although the windows of one list are painted and their menus shown together.
    void thePicturesStandInTheirWindowsWhenTheCommandReturns()
    {
        openThroughTheSelector({"a.bmp", "c.bmp", "Mixed.BmP"});
        QWidget* window = frame->window();
        // Reads the pixels on the screen instead of asking the widgets to draw, so a picture whose
        // paint is still pending would differ. Both images are converted to one format because
        // QImage compares pixels only between like formats.
        const QImage screen = window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        ViewerType& top = ViewerRegistry::ViewerAt(2);
        const QRect shown(top.Image1->mapTo(window, QPoint(0, 0)), top.Image1->size());
        QCOMPARE(screen.copy(shown), top.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32));
        const QList<QAction*> bar = static_cast<QMainWindow*>(window)->menuBar()->actions();
        // Just the top viewer's two menus may be there; menus left by the two viewers beneath it
        // would raise the count.
        QCOMPARE(bar.size(), 2);
        QCOMPARE(bar[0]->menu(), top.FileMain.data());
        QCOMPARE(bar[1]->menu(), top.WindowMain.data());
    }

    void editItemFollowsTheFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("editCaption");
        QTest::addColumn<bool>("enabled");
        // The Edit item goes by the extension, whatever its case: .bmp files get an enabled item
        // that names them, while a .dib gets the bare, disabled one although it opens as well.
        QTest::newRow("bmp") << "a.bmp" << "&Edit a.bmp" << true;
        QTest::newRow("mixed case BMP") << "Mixed.BmP" << "&Edit Mixed.BmP" << true;
        QTest::newRow("dib") << "tiles.dib" << "&Edit" << false;
        QTest::newRow("ico") << "orange.ico" << "&Edit" << false;
        QTest::newRow("cur") << "arrow.cur" << "&Edit" << false;
        QTest::newRow("wmf") << "shapes.wmf" << "&Edit" << false;
    }

    void editItemFollowsTheFileName()
    {
        QFETCH(QString, name);
        // In a fresh program the first slot allocated is 0, hence ViewerAt(0) below.
        ViewerRegistry::LoadViewer(ViewerRegistry::AllocateViewerSlot(), pathOf(name));
        QVERIFY(messages().empty());
        ViewerType& viewer = ViewerRegistry::ViewerAt(0);
        QCOMPARE(viewer.Caption(), name);
        QTEST(viewer.FileEdit->text(), "editCaption");
        QTEST(viewer.FileEdit->isEnabled(), "enabled");
    }

    // Names that the toolkit would read as markup: "&" marks an access key in menu texts and
    // "[*]" is the title's modified-marker placeholder.
    void namesShowAsTheyAre_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("editCaption");
        QTest::addColumn<QString>("listEntry");
        // Doubling makes the menu show one "&"; the single "&" before the 1 stays an access key.
        // The caption is no menu text and must keep the name unchanged.
        QTest::newRow("ampersand") << "R&D.bmp" << "&Edit R&&D.bmp" << "&1 R&&D.bmp";
        QTest::newRow("placeholder") << "p[*].bmp" << "&Edit p[*].bmp" << "&1 p[*].bmp";
    }

    void namesShowAsTheyAre()
    {
        QFETCH(QString, name);
        ViewerRegistry::LoadViewer(ViewerRegistry::AllocateViewerSlot(), pathOf(name));
        ViewerType& viewer = ViewerRegistry::ViewerAt(0);
        QTEST(viewer.FileEdit->text(), "editCaption");
        // No menu is opened here, so the signal is emitted by hand to bring the window list up to
        // date before its last entry is read.
        emit viewer.WindowMain->aboutToShow();
        QTEST(viewer.WindowMain->actions().constLast()->text(), "listEntry");
        QCOMPARE(viewer.Caption(), name);
        // A maximized child's caption is shown in the frame's title bar.
        viewer.SetWindowState(kestrel::StateMaximized);
        // The native window's title is what Qt passes on after handling "[*]", so it shows what
        // the user sees: for the second row, "Kestrel - [p[*].bmp]". The widget's windowTitle()
        // would still hold the text before that handling.
        QCOMPARE(frame->window()->windowHandle()->title(), "Kestrel - [" + name + "]");
    }

    void aPathWithoutSeparatorIsLookedUpInTheCurrentDirectory()
    {
        const QString before = QDir::currentPath();
        QDir::setCurrent(folder.path());
        ViewerRegistry::LoadViewer(ViewerRegistry::AllocateViewerSlot(), QStringLiteral("a.bmp"));
        // Put back before the first check, since a failing check returns at once and would leave
        // later tests in the wrong directory.
        QDir::setCurrent(before);
        QVERIFY(messages().empty());
        ViewerType& viewer = ViewerRegistry::ViewerAt(0);
        QVERIFY(viewer.IsLoaded());
        // The picture loads, yet without a separator in the path the viewer gets no name: the
        // caption stays empty, and the Edit item is off even for a .bmp.
        QVERIFY(viewer.Caption().isEmpty());
        QCOMPARE(viewer.FileEdit->text(), QStringLiteral("&Edit"));
        QVERIFY(!viewer.FileEdit->isEnabled());
    }

    void everyFileFailingLeavesTheZoomButtonsOff()
    {
        ViewerRegistry::LoadViewer(ViewerRegistry::AllocateViewerSlot(), pathOf("b.bmp"));
        ViewerRegistry::LoadViewer(ViewerRegistry::AllocateViewerSlot(), pathOf("missing.bmp"));
        QCOMPARE(messages().size(), std::size_t(2));
        QCOMPARE(messages()[1].text, "Error 53 loading " + pathOf("missing.bmp") + ": File not found");
        QVERIFY(!frame->ZoomIn->isEnabled() && !frame->ZoomOut->isEnabled());
        // One entry after two failures: the first file gave slot 0 back and the second took and
        // returned the same slot, so the list did not grow.
        QCOMPARE(ViewerRegistry::SlotInUse, std::vector<Flag>{FlagFalse});
        QCOMPARE(kestrel::LoadedForms().size(), std::size_t(1));
    }

    void cancellingOpensNothingAndLeavesThePointerAlone()
    {
        // Set to something other than Default on purpose: a cancelled command that reset the
        // pointer, as a completed one does, would be caught here.
        frame->SetPointer(MousePointer::Hourglass);
        openThroughTheSelector({});
        QCOMPARE(frame->Pointer(), MousePointer::Hourglass);
        QVERIFY(ViewerRegistry::SlotInUse.empty());
        QVERIFY(messages().empty());
    }

    void withEverySlotTakenTheFileOpensNowhere()
    {
        // Fills the table directly instead of loading 32768 viewers. Viewers is resized along with
        // it because both are indexed by slot number and must have the same length.
        ViewerRegistry::SlotInUse.assign(std::size_t(ViewerRegistry::kMaxSlots), FlagTrue);
        ViewerRegistry::Viewers.resize(std::size_t(ViewerRegistry::kMaxSlots));
        openThroughTheSelector({"a.bmp"});
        QCOMPARE(messages().size(), std::size_t(1));
        QCOMPARE(messages()[0].text,
                 "Error 490 loading " + pathOf("a.bmp") + ": All 32768 viewer windows are in use");
        // The frame alone remains loaded: with no slot to be had, no viewer may be left behind.
        QCOMPARE(kestrel::LoadedForms().size(), std::size_t(1));
        QCOMPARE(frame->Pointer(), MousePointer::Default);
    }
};

QTEST_MAIN(OpenFilesTest)
#include "OpenFilesTest.moc"
