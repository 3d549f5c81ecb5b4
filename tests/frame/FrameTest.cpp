/*
 * Runs the real frame with real viewers and checks its layout, menus, toolbar, keys and ways of
 * ending. Input goes in as clicks, key presses and menu triggers; results are read from the
 * widgets, from ViewerRegistry and from the harness, which records message boxes and counts
 * requests to end the program instead of ending it. Two endings are kept apart throughout:
 * quitting asks for the end at once and leaves the viewers loaded, while closing the frame's
 * window unloads each viewer and makes no such request.
 */
#include "frame/About.h"
#include "frame/MDIForm1.h"
#include "platform/design/MessageBox.h"
#include "support/ProgramHarness.h"
#include "viewer/ViewerType.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QFile>
#include <QTest>

using namespace testing;

// For a test with a _data function, init and cleanup run around every row, so each row starts with
// a fresh frame, no viewers and a zero count of end requests.
class FrameTest : public QObject {
    Q_OBJECT

    MDIForm1* frame = nullptr;

    // Reads the bar as it stands now; its contents change with the active viewer. Captions keep
    // their "&" marks.
    QStringList menuBarCaptions() const
    {
        QStringList captions;
        for (QAction* action : static_cast<QMainWindow*>(frame->window())->menuBar()->actions())
            captions << action->text();
        return captions;
    }

private slots:
    void init() { frame = &startProgram(); }
    void cleanup() { resetProgram(); }

    void comesUpAtFourFifthsBySevenTenthsCentred()
    {
        // On a screen of 800 x 600 pixels four fifths of the width is 640 and seven tenths of the
        // height is 420. Centring gives (800 - 640) / 2 = 80 and (600 - 420) / 2 = 90.
        QCOMPARE(frame->window()->geometry(), QRect(80, 90, 640, 420));
        QCOMPARE(frame->Caption(), QStringLiteral("Kestrel"));
        QCOMPARE(frame->WindowState(), 0);
        QVERIFY(!frame->window()->windowIcon().isNull());
    }

    void currentPathIsTheProgramsDirectory()
    {
        QCOMPARE(ViewerRegistry::CurrentPath, QCoreApplication::applicationDirPath());
    }

    void toolbarButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("pixels");
        QTest::addColumn<bool>("enabled");
        // Twips at 15 a pixel: left 0/720/1680/2740/3420, widths 720/960/1065/540/720, height 360.
        QTest::newRow("Open") << "cmdOpen" << "Open" << QRect(0, 0, 48, 24) << true;
        // The zoom buttons start disabled because no viewer is open yet.
        QTest::newRow("Zoom In") << "ZoomIn" << "Zoom In +" << QRect(48, 0, 64, 24) << false;
        QTest::newRow("Zoom Out") << "ZoomOut" << "Zoom Out -" << QRect(112, 0, 71, 24) << false;
        // 2740 / 15 is 182.67 and rounds to 183, which is also where Zoom Out ends: 112 + 71. The
        // gap before Quit is intended: 183 + 36 is 219, and Quit starts at 3420 / 15 = 228.
        QTest::newRow("About") << "cmdAbout" << "?" << QRect(183, 0, 36, 24) << true;
        QTest::newRow("Quit") << "Command1" << "&Quit" << QRect(228, 0, 48, 24) << true;
    }

    void toolbarButtons()
    {
        QFETCH(QString, name);
        // The lookup goes by object name, so renaming a button's object breaks this test even if
        // its caption stays.
        auto* button = frame->window()->findChild<QPushButton*>(name);
        QVERIFY(button);
        QTEST(button->text(), "caption");
        QTEST(button->geometry(), "pixels");
        QTEST(button->isEnabled(), "enabled");
        verifyCaptionFits(*button);
        QCOMPARE(button->parentWidget()->objectName(), QStringLiteral("Picture1"));
    }

    void toolbarStripSpansTheClientWidth()
    {
        // 28 pixels at 15 twips are 420 twips, the same height that FrameDpiTest sees as 35 pixels
        // at 12.
        QCOMPARE(frame->Picture1->height(), 28);
        QCOMPARE(frame->Picture1->width(), frame->window()->width());
        QCOMPARE(frame->Picture1->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
        QCOMPARE(frame->cmdAbout->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(frame->cmdAbout->font().pointSizeF(), 9.75);
        QVERIFY(frame->cmdAbout->font().bold());
    }

    void tabOrderRunsAlongTheStrip()
    {
        QStringList order;
        QWidget* widget = frame->Picture1;
        // The walk starts at the strip itself and takes five steps. The focus chain also holds
        // widgets that refuse focus, so one slipped in between the buttons would show up here.
        for (int i = 0; i < 6; ++i, widget = widget->nextInFocusChain())
            order << widget->objectName();
        QCOMPARE(order, (QStringList{"Picture1", "cmdOpen", "ZoomIn", "ZoomOut", "cmdAbout", "Command1"}));
    }

    // A plain label in the free part of the strip, outside the tab order.
    void pictureInfoStandsRightOfTheButtons()
    {
        QCOMPARE(frame->PictureInfo->parentWidget(), frame->Picture1.data());
        QCOMPARE(frame->PictureInfo->focusPolicy(), Qt::NoFocus);
        QCOMPARE(frame->PictureInfo->textFormat(), Qt::PlainText);
        QVERIFY(frame->PictureInfo->x() > frame->Command1->geometry().right());
        // QRect::right() is x + width - 1, so this says that the label reaches the strip's last
        // pixel column.
        QCOMPARE(frame->PictureInfo->geometry().right(), frame->Picture1->width() - 1);
        QVERIFY(frame->PictureInfo->text().isEmpty());
        // Command1 is the last button in the tab order, so a Tab from it is the step that would
        // enter the label if it took focus.
        frame->Command1->setFocus();
        QTest::keyClick(frame->Command1, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != frame->PictureInfo);
    }

    void pictureInfoNamesSizeKindDepthAndZoom_data()
    {
        // The text is the size in pixels, the kind with its depth where it has one, and the zoom,
        // parted by three spaces. Metafiles show no depth.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("info");
        QTest::newRow("24-bit bitmap") << "bmpsuite/g/rgb24.bmp" << "127 x 64   24-bit bitmap   100%";
        QTest::newRow("4-bit bitmap") << "bmpsuite/g/pal4.bmp" << "127 x 64   4-bit bitmap   100%";
        QTest::newRow("4-bit icon") << "ico/valid/gen-4bpp-21x13.ico" << "21 x 13   4-bit icon   100%";
        QTest::newRow("PNG cursor") << "ico/valid/gen-cur-png-64.cur" << "64 x 64   32-bit cursor   100%";
        QTest::newRow("metafile") << "wmf/kestrel-arcs.wmf" << "384 x 288   metafile   100%";
        QTest::newRow("enhanced metafile") << "emf/wrench.emf" << "224 x 136   enhanced metafile   100%";
    }

    void pictureInfoNamesSizeKindDepthAndZoom()
    {
        QFETCH(QString, file);
        const QString path = QStringLiteral(KESTREL_CORPUS_DIR "/") + file;
        // The corpus lies outside the source tree, so a row without its file is skipped rather
        // than failed.
        if (!QFile::exists(path))
            QSKIP("the shared corpus is not beside the checkout");
        // A slot has to be allocated before a picture can be loaded into it; loading also makes
        // the viewer active, which fills the label.
        ViewerRegistry::LoadViewer(ViewerRegistry::AllocateViewerSlot(), path);
        QTEST(frame->PictureInfo->text(), "info");
    }

    void pictureInfoFollowsTheZoomAndTheActiveViewer()
    {
        const SlotNumber first = openImage(solidImage(4000, 3000));
        ViewerType& viewer = ViewerRegistry::ViewerAt(first);
        QCOMPARE(frame->PictureInfo->text(), QStringLiteral("4000 x 3000   bitmap   100%"));
        QTest::mouseClick(frame->ZoomIn, Qt::LeftButton);
        QCOMPARE(frame->PictureInfo->text(), QStringLiteral("4000 x 3000   bitmap   125%"));
        // One step in and 32 out leave 31 steps out. 1.25^31 is about 1009.7, so the width is
        // about 3.96 pixels and the height 2.97, both still above the limit of one pixel, and no
        // step is refused.
        for (int i = 0; i < 32; ++i)
            QTest::mouseClick(frame->ZoomOut, Qt::LeftButton);
        QCOMPARE(viewer.Image1->DeviceSize(), QSize(4, 3)); // 4000 x 3000 / 1.25^31
        // 100 / 1009.7 is 0.099. Worked out from the rounded size, 4 of 4000 pixels, it would read
        // 0.1, so the zoom must come from the unrounded size.
        QCOMPARE(frame->PictureInfo->text(), QStringLiteral("4000 x 3000   bitmap   0.099%"));
        const SlotNumber second = openImage(solidImage(20, 10));
        QCOMPARE(frame->PictureInfo->text(), QStringLiteral("20 x 10   bitmap   100%"));
        // Activating another viewer must refresh the label without a zoom or a load taking place.
        viewer.Activate();
        QCOMPARE(frame->PictureInfo->text(), QStringLiteral("4000 x 3000   bitmap   0.099%"));
        ViewerRegistry::ViewerAt(second).window()->close();
        ViewerRegistry::ViewerAt(first).window()->close();
        QVERIFY(frame->PictureInfo->text().isEmpty());
    }

    void ownMenuHasOpenSeparatorExit()
    {
        QCOMPARE(menuBarCaptions(), QStringList{"&File"});
        QStringList items;
        for (QAction* action : frame->FileMain->actions())
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(items, (QStringList{"&Open", "-", "E&xit"}));
        // Ctrl+O and Ctrl+Q do work, as openFullScreenAndQuitKeys shows, but they are not set as
        // shortcuts of these items.
        for (QAction* action : frame->FileMain->actions())
            QVERIFY(action->shortcut().isEmpty());
    }

    void viewerMenusStandInTheFrameWhileAViewerIsActive()
    {
        const SlotNumber first = openImage(solidImage(10, 10));
        QCOMPARE(menuBarCaptions(), (QStringList{"&File", "&Window"}));
        // The menus are compared by pointer because the frame's and the viewers' first menus share
        // the caption "&File"; the text could not tell whose menu is in the bar.
        QCOMPARE(static_cast<QMainWindow*>(frame->window())->menuBar()->actions().at(0)->menu(),
                 ViewerRegistry::ViewerAt(first).FileMain.data());
        const SlotNumber second = openImage(solidImage(10, 10));
        QCOMPARE(static_cast<QMainWindow*>(frame->window())->menuBar()->actions().at(0)->menu(),
                 ViewerRegistry::ViewerAt(second).FileMain.data());
        // Closing the active viewer hands the bar to the one that is left, not to the frame's own
        // menu.
        ViewerRegistry::ViewerAt(second).window()->close();
        QCOMPARE(static_cast<QMainWindow*>(frame->window())->menuBar()->actions().at(0)->menu(),
                 ViewerRegistry::ViewerAt(first).FileMain.data());
        ViewerRegistry::ViewerAt(first).window()->close();
        QCOMPARE(menuBarCaptions(), QStringList{"&File"});
        QCOMPARE(static_cast<QMainWindow*>(frame->window())->menuBar()->actions().at(0)->menu(), frame->FileMain.data());
    }

    void zoomButtonsFollowTheViewers()
    {
        const SlotNumber first = openImage(solidImage(10, 10));
        QVERIFY(frame->ZoomIn->isEnabled() && frame->ZoomOut->isEnabled());
        const SlotNumber second = openImage(solidImage(10, 10));
        // The buttons depend on whether some viewer is left, so closing the first of two must not
        // disable them.
        ViewerRegistry::ViewerAt(first).window()->close();
        QVERIFY(frame->ZoomIn->isEnabled() && frame->ZoomOut->isEnabled());
        ViewerRegistry::ViewerAt(second).window()->close();
        QVERIFY(!frame->ZoomIn->isEnabled() && !frame->ZoomOut->isEnabled());
    }

    void quitAndExitEndAtOnceWithoutClosingSteps_data()
    {
        // Four ways to end, named by the object or key used; the test turns each name into the
        // matching input.
        QTest::addColumn<QString>("how");
        QTest::newRow("Quit button") << "Command1";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("File Exit") << "FileExit";
        QTest::newRow("viewer File Exit") << "ViewerExit";
    }

    void quitAndExitEndAtOnceWithoutClosingSteps()
    {
        QFETCH(QString, how);
        const SlotNumber slot = openImage(solidImage(10, 10));
        ViewerType& viewer = ViewerRegistry::ViewerAt(slot);
        if (how == "Command1")
            QTest::mouseClick(frame->Command1, Qt::LeftButton);
        else if (how == "Escape") {
            // Escape is sent to a toolbar button because, with a viewer open, it quits just from
            // there.
            frame->Command1->setFocus();
            QTest::keyClick(frame->Command1, Qt::Key_Escape);
        }
        else if (how == "FileExit")
            frame->FileExit->trigger();
        else
            viewer.FileExit->trigger();
        // The harness counts the request and the program lives on, so the state left behind can be
        // examined. A closing step would have unloaded the viewer, freed its slot and disabled the
        // zoom buttons.
        QCOMPARE(endRequests(), 1);
        QVERIFY(viewer.IsLoaded());
        QCOMPARE(ViewerRegistry::SlotInUse.at(std::size_t(slot)), FlagTrue);
        QVERIFY(frame->ZoomIn->isEnabled());
    }

    // Keys go where the real keyboard would send them: an open menu, else the focus widget.
    static void pressKeys(const QList<QKeyCombination>& keys)
    {
        // The target is looked up again for each key, since the key before it may have opened or
        // closed a menu or moved the focus. Events are processed after each key so that such a
        // change is complete before the next lookup.
        for (const QKeyCombination key : keys) {
            QWidget* target = QApplication::activePopupWidget();
            if (!target)
                target = QApplication::focusWidget();
            if (!target)
                target = QApplication::activeWindow();
            QTest::keyClick(target, key.key(), key.keyboardModifiers());
            QApplication::processEvents();
        }
    }

    // While a viewer is the active child the keyboard is its own, also after a menu was opened
    // and closed with Escape; the frame's own buttons, or no viewer at all, make Escape "&Quit".
    void escapeQuitsOnlyFromTheFrame_data()
    {
        QTest::addColumn<int>("viewers");
        QTest::addColumn<QList<QKeyCombination>>("keys");
        QTest::addColumn<bool>("focusOnButton");
        // The exact number of end requests, so an Escape that quits twice fails as well.
        QTest::addColumn<int>("ends");
        // The first Escape closes the menu, the second leaves the menu bar, the third is a plain
        // Escape again.
        const QList<QKeyCombination> menusThenEscapes{Qt::ALT | Qt::Key_W, Qt::Key_Escape, Qt::ALT | Qt::Key_F,
                                                      Qt::Key_Escape, Qt::Key_Escape, Qt::Key_Escape};
        // Six keys for two menus: the Escape after Alt+W closes that menu, and the last three
        // follow Alt+F. Even the final plain one must reach the viewer and not the Quit button.
        QTest::newRow("viewers, menus opened and closed") << 2 << menusThenEscapes << false << 0;
        QTest::newRow("viewers, just Escape") << 2 << QList<QKeyCombination>{Qt::Key_Escape} << false << 0;
        QTest::newRow("viewers, focus on a toolbar button")
            << 2 << QList<QKeyCombination>{Qt::Key_Escape} << true << 1;
        // The same last three Escapes without a viewer: two are used up by the menu and the menu
        // bar, and the third quits, hence 1 and not 3.
        QTest::newRow("no viewer, menu opened and closed")
            << 0 << QList<QKeyCombination>{Qt::ALT | Qt::Key_F, Qt::Key_Escape, Qt::Key_Escape, Qt::Key_Escape}
            << false << 1;
    }

    void escapeQuitsOnlyFromTheFrame()
    {
        QFETCH(int, viewers);
        QFETCH(QList<QKeyCombination>, keys);
        QFETCH(bool, focusOnButton);
        for (int i = 0; i < viewers; ++i)
            openImage(solidImage(10, 10));
        if (focusOnButton)
            frame->cmdOpen->setFocus();
        pressKeys(keys);
        QTEST(endRequests(), "ends");
    }

    // The window keys reach the frame from the active viewer and from the toolbar alike.
    void closeKeysCloseTheActiveViewer_data()
    {
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<bool>("focusOnButton");
        // Two keys at two places make four rows; the key's own text goes into the row name.
        for (const QKeyCombination key : {Qt::CTRL | Qt::Key_W, Qt::CTRL | Qt::Key_F4}) {
            const QString name = QKeySequence(key).toString();
            QTest::newRow(qPrintable(name + " in the viewer")) << key << false;
            QTest::newRow(qPrintable(name + " on the toolbar")) << key << true;
        }
    }

    void closeKeysCloseTheActiveViewer()
    {
        QFETCH(QKeyCombination, key);
        QFETCH(bool, focusOnButton);
        // Qt warns of an ambiguous shortcut, and runs neither action, when two enabled ones claim
        // the same key. The pattern leaves out the first letter to match the word with or without
        // a capital.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("mbiguous")));
        const SlotNumber first = openImage(solidImage(10, 10));
        const SlotNumber second = openImage(solidImage(10, 10));
        if (focusOnButton)
            frame->cmdAbout->setFocus();
        pressKeys({key});
        // The viewer opened last is the active one and goes first. A closed viewer's object stays
        // in its slot, which is why it can still be asked whether it is loaded.
        QVERIFY(!ViewerRegistry::ViewerAt(second).IsLoaded());
        QVERIFY(ViewerRegistry::ViewerAt(first).IsLoaded());
        pressKeys({key});
        QVERIFY(!ViewerRegistry::ViewerAt(first).IsLoaded());
        // With no viewer left the key must do nothing; above all it must not close the frame or
        // end the program.
        pressKeys({key});
        QCOMPARE(endRequests(), 0);
    }

    void openFullScreenAndQuitKeys()
    {
        openImage(solidImage(10, 10));
        pressKeys({Qt::Key_F11});
        QVERIFY(frame->window()->isFullScreen());
        pressKeys({Qt::Key_F11});
        QVERIFY(!frame->window()->isFullScreen());
        pressKeys({Qt::CTRL | Qt::Key_Q});
        // The request is just counted, so the frame is still there for Ctrl+O below.
        QCOMPARE(endRequests(), 1);
        QString shown;
        // The timer has to be set before the key is pressed: the dialog runs its own event loop
        // and pressKeys does not return until it closes. The title is copied inside the lambda,
        // while the dialog exists; if none came up, it stays empty and the comparison fails.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            shown = dialog ? dialog->windowTitle() : QString();
            if (dialog)
                dialog->close();
        });
        pressKeys({Qt::CTRL | Qt::Key_O});
        QCOMPARE(shown, QStringLiteral("File Selector"));
    }

    // However a toolbar button got the focus, it shows it: with the focus there, Escape quits.
    void toolbarFocusIsVisible()
    {
        // Qt sets this attribute on a window once the keyboard moves the focus, and styles may
        // draw the focus mark just then. Clearing it, and giving the mouse as the reason below,
        // tests the case where the mark would be left out.
        frame->window()->setAttribute(Qt::WA_KeyboardFocusChange, false);
        frame->cmdAbout->clearFocus();
        // The button is drawn to an image without and then with the focus; the two must differ
        // somewhere.
        const QImage without = frame->cmdAbout->grab().toImage();
        frame->cmdAbout->setFocus(Qt::MouseFocusReason);
        QVERIFY(frame->cmdAbout->hasFocus());
        QVERIFY(frame->cmdAbout->grab().toImage() != without);
    }

    void closeBoxClosesEveryViewerThroughItsClosingStep()
    {
        openImage(solidImage(10, 10));
        openImage(solidImage(10, 10));
        // Closing the window is not quitting: each viewer goes through its own closing step, which
        // frees its slot, and no end request is made.
        frame->window()->close();
        QVERIFY(!frame->IsLoaded());
        QCOMPARE(endRequests(), 0);
        QCOMPARE(ViewerRegistry::SlotInUse, (std::vector<Flag>{FlagFalse, FlagFalse}));
        // The viewer objects outlive their windows; it is their loaded state that has to be gone.
        for (const auto& viewer : ViewerRegistry::Viewers)
            QVERIFY(!viewer->IsLoaded());
    }

    void aboutMessageWordForWord()
    {
        QTest::mouseClick(frame->cmdAbout, Qt::LeftButton);
        QCOMPARE(messages().size(), std::size_t(1));
        const RecordedMessage& about = messages().front();
        QCOMPARE(about.title, QStringLiteral("Kestrel 32-bit Version 1.0 (FREEWARE)"));
        QCOMPARE(about.style, int(kestrel::MessageInformation));
        const QStringList lines = about.text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines[0], QStringLiteral("Kestrel 32-bit Version 1.0"));
        QVERIFY(!lines[1].isEmpty() && !lines[2].isEmpty());
        QVERIFY(lines[3].isEmpty());
        QCOMPARE(lines[4], QStringLiteral("Supports the following file types: ani, bmp, cur, dib, emf, ico and wmf."));
        QCOMPARE(lines[5], QStringLiteral("Tip 1: Double-click inside any child window to maximize it."));
        QCOMPARE(lines[6], QStringLiteral("Tip 2: The File Selector (Open) dialog box allows the selection of "
                                          "multiple filenames for opening in one step."));
        QVERIFY(about.text.endsWith(QStringLiteral("one step.")));
        // Exactly one doubled CR LF means exactly one blank line, and "\n\n" would betray a line
        // break written without its CR.
        QVERIFY(!about.text.contains(QStringLiteral("\n\n")) && about.text.count(QStringLiteral("\r\n\r\n")) == 1);
    }

    // The real message box, not the recorder: each of the seven lines on a line of its own.
    void aboutBoxShowsItsLinesAsWritten()
    {
        // An empty handler takes the recorder out, so the click opens a real QMessageBox.
        kestrel::setMessageBoxHandler({});
        int shownLines = 0;
        // Set before the click, because the box blocks in its own event loop and the lambda has to
        // run inside it. If it never gets to measure, shownLines stays 0 and the comparison fails.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            // The object name that QMessageBox gives to the label holding its text.
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label);
            // Height over line spacing gives the number of rows drawn, rounded to absorb small
            // margins. A line that wrapped, or a CR LF shown as two breaks, would make it more
            // than 7.
            shownLines = qRound(double(label->height()) / label->fontMetrics().lineSpacing());
            // Ends the box's event loop, which lets the mouseClick below return.
            box->accept();
        });
        QTest::mouseClick(frame->cmdAbout, Qt::LeftButton);
        QCOMPARE(shownLines, 7);
    }
};

QTEST_MAIN(FrameTest)
#include "FrameTest.moc"
