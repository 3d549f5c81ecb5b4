/*
 * Checks the viewer window itself: its designed names, menus and size, where a picture is placed,
 * what a double click does, and how slots and state behave when a viewer closes. Viewers come from
 * the registry, either through an opened picture or as a bare slot that is then shown. A closed
 * viewer's object stays usable, and showing it again must bring back the designed state.
 */
#include "frame/MDIForm1.h"
#include "platform/design/Twips.h"
#include "support/ProgramHarness.h"
#include "viewer/ViewerType.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>

using namespace testing;

class ViewerTest : public QObject {
    Q_OBJECT

    static QStringList itemsOf(QMenu* menu)
    {
        QStringList items;
        // Separators become a dash, so their position in the menu is compared along with the
        // texts.
        for (QAction* action : menu->actions())
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return items;
    }

private slots:
    void init() { startProgram(); }
    void cleanup() { resetProgram(); }

    void designNamesAndMenus()
    {
        // Shown without a picture: a picture's file name changes the Edit command.
        ViewerType& viewer = ViewerRegistry::ViewerAt(ViewerRegistry::AllocateViewerSlot());
        viewer.Show();
        QCOMPARE(viewer.window()->findChild<kestrel::ImageControl*>(QStringLiteral("Image1")), viewer.Image1.data());
        QCOMPARE(itemsOf(viewer.FileMain),
                 (QStringList{"&Open", "&Edit [???]", "&Copy", "Save &As…", "&Print…", "P&roperties…", "-", "E&xit"}));
        // Just the first six entries are compared, so whatever follows them in the window menu
        // does not matter here.
        QCOMPARE(itemsOf(viewer.WindowMain).mid(0, 6), (QStringList{"&Cascade", "Tile &Horizontal", "Tile &Vertical",
                                                                    "&Arrange Icons", "&Minimize All", "C&lose All"}));
        // Entries of the array carry their index in the object name, so index 3 ends in _3.
        QCOMPARE(viewer.WindowArrange[3]->objectName(), QStringLiteral("WindowArrange_3"));
        QCOMPARE(viewer.mnuClose->objectName(), QStringLiteral("mnuClose"));
        QCOMPARE(viewer.SubWindow()->size(), QSize(448, 282));
    }

    void pictureSitsTopLeftAtItsNaturalSize()
    {
        ViewerType& viewer = ViewerRegistry::ViewerAt(openImage(solidImage(100, 80)));
        QCOMPARE(viewer.Image1->geometry(), QRect(0, 0, 100, 80));
        // Width is in twips: at 96 dpi a pixel is 1440 / 96 = 15 of them, so 100 pixels give 1500.
        QCOMPARE(viewer.Image1->Width(), 1500.0);
        QVERIFY(!viewer.Image1->Stretch());
        QCOMPARE(viewer.Image1->BorderStyle(), 0);
    }

    void doubleClickMaximizesAndStaysMaximized_data()
    {
        QTest::addColumn<bool>("onPicture");
        QTest::newRow("on the picture") << true;
        QTest::newRow("beside it") << false;
    }

    void doubleClickMaximizesAndStaysMaximized()
    {
        QFETCH(bool, onPicture);
        // The picture is kept to 20 x 20 so that the point (200, 150) used below lies beside it.
        ViewerType& viewer = ViewerRegistry::ViewerAt(openImage(solidImage(20, 20)));
        QWidget* beside = viewer.window()->findChild<kestrel::ScrollingClient*>()->viewport();
        QWidget* target = onPicture ? static_cast<QWidget*>(viewer.Image1) : beside;
        const QPoint inside = onPicture ? QPoint(5, 5) : QPoint(200, 150);
        QTest::mouseDClick(target, Qt::LeftButton, {}, inside);
        QCOMPARE(viewer.WindowState(), 2);
        // The second double click shows that the action does not toggle back to the normal size.
        QTest::mouseDClick(target, Qt::LeftButton, {}, inside);
        QCOMPARE(viewer.WindowState(), 2);
    }

    void closingGivesBackExactlyItsOwnSlot()
    {
        for (int i = 0; i < 3; ++i)
            openImage(solidImage(4, 4));
        ViewerRegistry::ViewerAt(2).window()->close();
        // Closing the third viewer frees index 2 and leaves the flags of the other two alone.
        QCOMPARE(ViewerRegistry::SlotInUse, (std::vector<Flag>{FlagTrue, FlagTrue, FlagFalse}));
        // The freed slot is used again instead of a fourth being added.
        QCOMPARE(openImage(solidImage(4, 4)), SlotNumber(2));
    }

    void loadedAgainComesBackFromItsDesign()
    {
        ViewerType& viewer = ViewerRegistry::ViewerAt(openImage(solidImage(50, 40), QStringLiteral("/pictures/a.ico")));
        // The properties are moved away from their designed values first, so the checks after
        // showing again cannot pass on something that was never changed.
        viewer.Image1->SetStretch(true);
        viewer.Image1->SetWidth(4000);
        viewer.Image1->SetBorderStyle(1);
        viewer.SetWindowState(2);
        viewer.FileEdit->setText(QStringLiteral("&Edit"));
        viewer.FileEdit->setEnabled(false);
        viewer.WindowMinAll->setText(QStringLiteral("&Restore All"));
        viewer.SetCaption(QStringLiteral("changed"));
        viewer.window()->close();
        // Lets the events left over from closing run before the same object is shown again.
        settle();

        viewer.Show();
        QVERIFY(viewer.Tag.isEmpty());
        QVERIFY(viewer.Caption().isEmpty());
        QCOMPARE(viewer.WindowState(), 0);
        QVERIFY(!viewer.Image1->Stretch());
        QCOMPARE(viewer.Image1->BorderStyle(), 0);
        QCOMPARE(QPointF(viewer.Image1->Left(), viewer.Image1->Top()), QPointF(0, 0));
        // The designed size in twips, which at 15 to a pixel is 81 x 33 pixels, and not the 50 x
        // 40 of the picture shown before.
        QCOMPARE(QSizeF(viewer.Image1->Width(), viewer.Image1->Height()), QSizeF(1215, 495));
        QVERIFY(viewer.Image1->Tag.isEmpty());
        QCOMPARE(viewer.FileEdit->text(), QStringLiteral("&Edit [???]"));
        QVERIFY(viewer.FileEdit->isEnabled());
        QCOMPARE(viewer.WindowMinAll->text(), QStringLiteral("&Minimize All"));
        // Zooming belongs to the frame, so the frame's button is checked too, although the viewer
        // now has no picture's tag or caption.
        QVERIFY(MDIForm1::instance().ZoomIn->isEnabled());
    }
};

QTEST_MAIN(ViewerTest)
#include "ViewerTest.moc"
