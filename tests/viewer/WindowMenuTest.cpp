#include "frame/MDIForm1.h"
#include "support/ProgramHarness.h"
#include "viewer/ViewerType.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

using namespace testing;

class WindowMenuTest : public QObject {
    Q_OBJECT

    static ViewerType& viewer(SlotNumber slot) { return ViewerRegistry::ViewerAt(slot); }

    // Opens the viewer's Window menu as the user would, then closes it again.
    static QString captionOnOpening(ViewerType& viewer)
    {
        emit viewer.WindowMain->aboutToShow();
        return viewer.WindowMinAll->text();
    }

    static void openViewers(int count)
    {
        for (int i = 0; i < count; ++i)
            openImage(solidImage(40, 30), QStringLiteral("/pictures/picture%1.bmp").arg(i));
    }

private slots:
    void init() { startProgram(); }
    void cleanup() { resetProgram(); }

    void captionWhenTheMenuOpens_data()
    {
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<QString>("caption");
        QTest::newRow("one minimized, two normal") << QList<int>{1, 0, 0} << "&Minimize All";
        QTest::newRow("all minimized") << QList<int>{1, 1, 1} << "&Restore All";
        QTest::newRow("a single maximized viewer") << QList<int>{2} << "&Minimize All";
        QTest::newRow("minimized and maximized") << QList<int>{1, 2} << "&Minimize All";
    }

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
        viewer(1).SetWindowState(2);
        viewer(0).SetWindowState(1);
        QCOMPARE(captionOnOpening(viewer(2)), QStringLiteral("&Minimize All"));
        viewer(2).WindowMinAll->trigger();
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

    void windowListNamesEveryViewerAndMarksTheActiveOne()
    {
        openViewers(3);
        viewer(1).Activate();
        emit viewer(1).WindowMain->aboutToShow();
        QStringList entries;
        QString checked;
        const QList<QAction*> actions = viewer(1).WindowMain->actions();
        for (QAction* action : actions.mid(7)) {
            entries << action->text();
            if (action->isChecked())
                checked = action->text();
        }
        QCOMPARE(entries, (QStringList{"&1 picture0.bmp", "&2 picture1.bmp", "&3 picture2.bmp"}));
        QCOMPARE(checked, QStringLiteral("&2 picture1.bmp"));
        // Opening the menu again lists each window once.
        emit viewer(1).WindowMain->aboutToShow();
        QCOMPARE(viewer(1).WindowMain->actions().size(), actions.size());
        actions.at(9)->trigger();
        QCOMPARE(MDIForm1::instance().ActiveViewer(), &viewer(2));
    }

    // The items reach every child of the frame, whichever viewer's menu is used; the layouts
    // themselves are the toolkit layer's and tested there.
    void arrangeItemsArrangeEveryChild()
    {
        openViewers(3);
        QWidget* viewport = MDIForm1::instance().Workspace()->viewport();
        viewer(0).WindowArrange[2]->trigger(); // Tile Vertical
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
        viewer(2).SetWindowState(1);
        viewer(2).WindowArrange[3]->trigger(); // Arrange Icons
        QCOMPARE(viewer(2).SubWindow()->geometry().bottom(), viewport->height() - 1);
        viewer(2).WindowArrange[0]->trigger(); // Cascade
        QVERIFY(viewer(0).SubWindow()->pos() != viewer(1).SubWindow()->pos());
    }

    void closeAllFromAnyViewer()
    {
        openViewers(3);
        viewer(1).mnuClose->trigger();
        for (SlotNumber slot : {0, 1, 2})
            QVERIFY(!viewer(slot).IsLoaded());
        QCOMPARE(kestrel::LoadedForms().size(), std::size_t(1));
    }
};

QTEST_MAIN(WindowMenuTest)
#include "WindowMenuTest.moc"
