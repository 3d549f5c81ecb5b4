/*
 * Drives the Window menu of the image viewers through its own signals and actions, then reads back
 * window states, captions, geometry and the list of open windows. Tests open pictures into
 * numbered slots, starting at slot 0, and look viewers up by slot through one shared registry.
 * That registry and the frame are program-wide, so the program is started before and reset after
 * each test. The list and the caption on opening are read only after aboutToShow has been emitted.
 */
#include "frame/MDIForm1.h"
#include "support/ProgramHarness.h"
#include "viewer/ViewerType.h"

#include <QMdiSubWindow>
#include <QTest>

using namespace testing;

class WindowMenuTest : public QObject {
    Q_OBJECT

    static ViewerType& viewer(SlotNumber slot) { return ViewerRegistry::ViewerAt(slot); }

    // Opens the viewer's Window menu as the user would, then closes it again.
    static QString captionOnOpening(ViewerType& viewer)
    {
        // No menu pops up: emitting the signal runs the connected slots directly, so the caption
        // can be read on the next line.
        emit viewer.WindowMain->aboutToShow();
        return viewer.WindowMinAll->text();
    }

    static void openViewers(int count)
    {
        // The numbered names let the window list tell viewers apart: a count of 3 gives
        // picture0.bmp to picture2.bmp in slots 0 to 2.
        for (int i = 0; i < count; ++i)
            openImage(solidImage(40, 30), QStringLiteral("/pictures/picture%1.bmp").arg(i));
    }

private slots:
    // Qt Test calls init and cleanup around every data row too, so slot numbers start again from 0
    // for each row.
    void init() { startProgram(); }
    void cleanup() { resetProgram(); }

    void captionWhenTheMenuOpens_data()
    {
        // The list index is the slot; the values are 0 for normal, 1 for minimized and 2 for
        // maximized.
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<QString>("caption");
        QTest::newRow("one minimized, two normal") << QList<int>{1, 0, 0} << "&Minimize All";
        QTest::newRow("all minimized") << QList<int>{1, 1, 1} << "&Restore All";
        QTest::newRow("a single maximized viewer") << QList<int>{2} << "&Minimize All";
        QTest::newRow("minimized and maximized") << QList<int>{1, 2} << "&Minimize All";
    }

    // With states 1, 1, 1, opening the menu of slot 0 turns its caption to Restore All, while slot
    // 1 still reads Minimize All because its own menu has not been opened.
    void captionWhenTheMenuOpens()
    {
        QFETCH(QList<int>, states);
        openViewers(int(states.size()));
        for (int slot = 0; slot < states.size(); ++slot)
            viewer(SlotNumber(slot)).SetWindowState(states[slot]);
        QTEST(captionOnOpening(viewer(0)), "caption");
        // Only the menu that was opened changes its caption.
        if (states.size() > 1)
            QCOMPARE(viewer(1).WindowMinAll->text(), QStringLiteral("&Minimize All"));
    }

    void minimizeAllThenRestoreAll()
    {
        openViewers(3);
        // Slots 0, 1 and 2 end up minimized, maximized and normal, so one trigger has to deal with
        // all three states.
        viewer(1).SetWindowState(2);
        viewer(0).SetWindowState(1);
        QCOMPARE(captionOnOpening(viewer(2)), QStringLiteral("&Minimize All"));
        viewer(2).WindowMinAll->trigger();
        // The captions are read here without opening a menu, so the trigger itself must have
        // updated them in all three viewers.
        for (SlotNumber slot : {0, 1, 2}) {
            QCOMPARE(viewer(slot).WindowState(), 1);
            QCOMPARE(viewer(slot).WindowMinAll->text(), QStringLiteral("&Restore All"));
        }
        QCOMPARE(captionOnOpening(viewer(0)), QStringLiteral("&Restore All"));
        viewer(0).WindowMinAll->trigger();
        for (SlotNumber slot : {0, 1, 2}) {
            QCOMPARE(viewer(slot).WindowState(), 0); // the formerly maximized one too
            QCOMPARE(viewer(slot).WindowMinAll->text(), QStringLiteral("&Minimize All"));
        }
    }

    // Qt maximizes the next child it activates while the active one is maximized; Minimize All
    // must still leave every viewer minimized, whichever one was maximized.
    void minimizeAllWithTheActiveViewerMaximized_data()
    {
        QTest::addColumn<int>("maximized");
        QTest::newRow("first") << 0;
        QTest::newRow("middle") << 1;
        QTest::newRow("last") << 2;
    }

    void minimizeAllWithTheActiveViewerMaximized()
    {
        QFETCH(int, maximized);
        openViewers(3);
        ViewerType& chosen = viewer(SlotNumber(maximized));
        chosen.Activate();
        // Maximizes through the mouse event on the image instead of SetWindowState; the viewer is
        // activated first so that the maximized one is also the active one.
        QTest::mouseDClick(chosen.Image1, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(chosen.WindowState(), 2);
        QCOMPARE(captionOnOpening(chosen), QStringLiteral("&Minimize All"));
        chosen.WindowMinAll->trigger();
        settle();
        for (SlotNumber slot : {0, 1, 2})
            QCOMPARE(viewer(slot).WindowState(), 1);
        QCOMPARE(captionOnOpening(chosen), QStringLiteral("&Restore All"));
        chosen.WindowMinAll->trigger();
        settle();
        for (SlotNumber slot : {0, 1, 2})
            QCOMPARE(viewer(slot).WindowState(), 0);
    }

    void windowListNamesEveryViewerAndMarksTheActiveOne()
    {
        openViewers(3);
        viewer(1).Activate();
        emit viewer(1).WindowMain->aboutToShow();
        QStringList entries;
        QString checked;
        // Kept for its size after the menu is opened again; the action pointers in it must not be
        // used from then on.
        const QList<QAction*> actions = viewer(1).WindowMain->actions();
        // The first seven actions are fixed items, so the window entries start at index 7.
        for (QAction* action : actions.mid(7)) {
            entries << action->text();
            if (action->isChecked())
                checked = action->text();
        }
        QCOMPARE(entries, (QStringList{"&1 picture0.bmp", "&2 picture1.bmp", "&3 picture2.bmp"}));
        QCOMPARE(checked, QStringLiteral("&2 picture1.bmp"));
        // Opening the menu again lists each window once (and replaces the entries read above).
        emit viewer(1).WindowMain->aboutToShow();
        QCOMPARE(viewer(1).WindowMain->actions().size(), actions.size());
        // Index 9 is 7 + 2, the third window entry, which belongs to the viewer in slot 2.
        viewer(1).WindowMain->actions().at(9)->trigger();
        QCOMPARE(MDIForm1::instance().ActiveViewer(), &viewer(2));
    }

    // The list is part of the window: a slot used again lists only the windows open now.
    void windowListOfASlotUsedAgain_data()
    {
        QTest::addColumn<bool>("closeAll");
        QTest::newRow("menu only looked at, viewer closed") << false;
        QTest::newRow("closed with Close All") << true;
    }

    void windowListOfASlotUsedAgain()
    {
        QFETCH(bool, closeAll);
        openViewers(1);
        // Fills the list while picture0.bmp is open, so an entry left over from it would show up
        // in the count below.
        emit viewer(0).WindowMain->aboutToShow();
        if (closeAll)
            viewer(0).mnuClose->trigger();
        else
            viewer(0).window()->close();
        settle();
        openImage(solidImage(40, 30), QStringLiteral("/pictures/again.bmp"));
        emit viewer(0).WindowMain->aboutToShow();
        const QList<QAction*> list = viewer(0).WindowMain->actions().mid(7);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first()->text(), QStringLiteral("&1 again.bmp"));
    }

    // The items reach every child of the frame, whichever viewer's menu is used; the layouts
    // themselves are the toolkit layer's and tested there.
    void arrangeItemsArrangeEveryChild()
    {
        openViewers(3);
        QWidget* viewport = MDIForm1::instance().Workspace()->viewport();
        viewer(0).WindowArrange[2]->trigger(); // Tile Vertical
        // Three tiles of full height whose widths add up to the viewport width leave no strip
        // uncovered, however the width is divided.
        int coveredWidth = 0;
        for (SlotNumber slot : {0, 1, 2}) {
            const QRect placed = viewer(slot).SubWindow()->geometry();
            QCOMPARE(placed.top(), 0);
            QCOMPARE(placed.height(), viewport->height());
            coveredWidth += placed.width();
        }
        QCOMPARE(coveredWidth, viewport->width());
        viewer(1).WindowArrange[1]->trigger(); // Tile Horizontal
        for (SlotNumber slot : {0, 1, 2})
            QCOMPARE(viewer(slot).SubWindow()->width(), viewport->width());
        // Arrange Icons needs a minimized window to place. QRect::bottom() is top + height - 1, so
        // a window touching the lower edge of a 600 pixel viewport reports 599.
        viewer(2).SetWindowState(1);
        viewer(2).WindowArrange[3]->trigger(); // Arrange Icons
        QCOMPARE(viewer(2).SubWindow()->geometry().bottom(), viewport->height() - 1);
        viewer(2).WindowArrange[0]->trigger(); // Cascade
        // Compares slots 0 and 1 because slot 2 is still minimized.
        QVERIFY(viewer(0).SubWindow()->pos() != viewer(1).SubWindow()->pos());
    }

    void closeAllFromAnyViewer()
    {
        openViewers(3);
        viewer(1).mnuClose->trigger();
        for (SlotNumber slot : {0, 1, 2})
            QVERIFY(!viewer(slot).IsLoaded());
        // One form stays loaded after the three viewers are gone, so Close All does not unload
        // everything.
        QCOMPARE(kestrel::LoadedForms().size(), std::size_t(1));
    }
};

// Supplies main with a QApplication, which the widgets need. The moc file is included after it
// because a Q_OBJECT class defined in a .cpp file needs its generated code in the same translation
// unit.
QTEST_MAIN(WindowMenuTest)
#include "WindowMenuTest.moc"
