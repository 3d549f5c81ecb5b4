// The workspace's own bookkeeping: activation, the maximized state carried to the next child,
// and children taken out of painting while another covers them exactly.
#include "platform/widgets/MdiArrange.h"
#include "platform/widgets/MdiWorkspace.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace kestrel;

using Uncovering = std::function<void(MdiWorkspace&, QMdiSubWindow* cover, QMdiSubWindow* covered)>;
// Lets a test row carry the function: addColumn() and QFETCH store and fetch values by their meta
// type.
Q_DECLARE_METATYPE(Uncovering)

class MdiWorkspaceTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { area_.reset(); }

    void activationMovesFromTheOldChildToTheNew();
    void maximizedStateCarriesToTheNextChildUnlessHeldOff();
    void controlTabStepsThroughTheChildren();
    void exactlyCoveredChildComesBack_data();
    void exactlyCoveredChildComesBack();

private:
    QMdiSubWindow* open(const QRect& geometry);

    std::unique_ptr<MdiWorkspace> area_;
};

void MdiWorkspaceTest::init()
{
    area_ = std::make_unique<MdiWorkspace>();
    // The row that minimizes the covered child depends on this height: a 24-pixel icon at the
    // bottom of 400 pixels has its top at 376.
    area_->resize(600, 400);
    area_->show();
    QVERIFY(QTest::qWaitForWindowExposed(area_.get()));
}

// The child opened last is the current one and on top. Qt sets WA_DeleteOnClose on the frames it
// makes itself; clearing it keeps the returned pointer valid after a close. The workspace owns the
// child, so cleanup() frees it.
QMdiSubWindow* MdiWorkspaceTest::open(const QRect& geometry)
{
    QMdiSubWindow* window = area_->addSubWindow(new QWidget);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setGeometry(geometry);
    window->show();
    area_->setActiveSubWindow(window);
    return window;
}

void MdiWorkspaceTest::activationMovesFromTheOldChildToTheNew()
{
    QSignalSpy activated(area_.get(), &MdiWorkspace::subWindowActivated);
    QMdiSubWindow* first = open({0, 0, 200, 150});
    QMdiSubWindow* second = open({30, 30, 200, 150});
    QMdiSubWindow* third = open({60, 60, 200, 150});
    area_->setActiveSubWindow(first);

    QCOMPARE(area_->currentSubWindow(), first);
    QVERIFY(first->windowState() & Qt::WindowActive);
    for (QMdiSubWindow* other : {second, third})
        QVERIFY(!(other->windowState() & Qt::WindowActive));
    QCOMPARE(area_->subWindowList(MdiWorkspace::StackingOrder).last(), first);
    // Without an argument the list is in the order of opening, which activation leaves alone; only
    // the stacking order changes.
    QCOMPARE(area_->subWindowList(), (QList<QMdiSubWindow*>{first, second, third}));
    // Three openings and the return to the first child. Showing a child and then activating it
    // must therefore raise one signal, not two.
    QCOMPARE(activated.size(), 4);

    // The current child goes when it is hidden; the frame chooses the next itself.
    first->hide();
    QCOMPARE(area_->currentSubWindow(), nullptr);
}

void MdiWorkspaceTest::maximizedStateCarriesToTheNextChildUnlessHeldOff()
{
    QMdiSubWindow* first = open({0, 0, 200, 150});
    QMdiSubWindow* second = open({30, 30, 200, 150});
    QMdiSubWindow* third = open({60, 60, 200, 150});
    third->showMaximized();

    // The maximized state moves over: the new child takes it and the old one gives it up.
    area_->setActiveSubWindow(second);
    QVERIFY(second->isMaximized());
    QVERIFY(!third->isMaximized());

    // With this option the state stays where it was: "second" remains maximized at full viewport
    // size although it is no longer current.
    area_->setOption(MdiWorkspace::DontMaximizeSubWindowOnActivation, true);
    area_->setActiveSubWindow(first);
    QVERIFY(!first->isMaximized());
    QVERIFY(second->isMaximized());
    QCOMPARE(second->size(), area_->viewport()->size());
}

// Ctrl+Tab in the order opened and round the end, Ctrl+Shift+Tab back; a child covered exactly
// by another is stepped to as well.
void MdiWorkspaceTest::controlTabStepsThroughTheChildren()
{
    QMdiSubWindow* first = open({0, 0, 200, 150});
    QMdiSubWindow* second = open({30, 30, 200, 150});
    // Same rectangle as "first", which is therefore taken out of view; stepping to it must bring
    // it back.
    QMdiSubWindow* third = open({0, 0, 200, 150});
    QVERIFY(!first->isVisible());
    // Key sequences trigger shortcuts only in the active window, so the test waits for activation
    // before it presses any.
    area_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(area_.get()));

    const auto press = [this](QKeyCombination keys) { QTest::keySequence(area_.get(), QKeySequence(keys)); };
    // "third" is current, so the first step forward wraps round the end to "first"; the last step
    // back below wraps the other way. Qt reports Shift+Tab as Key_Backtab, hence the key used
    // there.
    press(Qt::CTRL | Qt::Key_Tab);
    QCOMPARE(area_->currentSubWindow(), first);
    QVERIFY(first->isVisible());
    press(Qt::CTRL | Qt::Key_Tab);
    QCOMPARE(area_->currentSubWindow(), second);
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab);
    QCOMPARE(area_->currentSubWindow(), first);
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab);
    QCOMPARE(area_->currentSubWindow(), third);
}

void MdiWorkspaceTest::exactlyCoveredChildComesBack_data()
{
    QTest::addColumn<Uncovering>("uncover");
    // Where the covered child must be once it is back in view. A null rectangle makes the test
    // compare with the cover's geometry instead, so the row that deletes the cover has to give a
    // real place.
    QTest::addColumn<QRect>("coveredAfter");
    const QRect place(20, 20, 200, 150);

    // Coming back into view activates nothing and changes no stacking.
    QTest::newRow("the cover moves")
        << Uncovering([](MdiWorkspace& area, QMdiSubWindow* cover, QMdiSubWindow*) {
               cover->move(100, 100);
               QCOMPARE(area.currentSubWindow(), cover);
               QCOMPARE(area.subWindowList(MdiWorkspace::StackingOrder).last(), cover);
           })
        << place;
    QTest::newRow("the cover is minimized")
        << Uncovering([](MdiWorkspace&, QMdiSubWindow* cover, QMdiSubWindow*) { cover->showMinimized(); }) << place;
    QTest::newRow("the cover closes")
        << Uncovering([](MdiWorkspace&, QMdiSubWindow* cover, QMdiSubWindow*) { cover->hide(); }) << place;
    QTest::newRow("the cover is deleted")
        << Uncovering([](MdiWorkspace&, QMdiSubWindow* cover, QMdiSubWindow*) { delete cover; }) << place;
    QTest::newRow("the covered one is activated")
        << Uncovering([](MdiWorkspace& area, QMdiSubWindow*, QMdiSubWindow* covered) { area.setActiveSubWindow(covered); })
        << place;
    // As an icon the child no longer shares the cover's rectangle, so it must show although the
    // cover has not moved.
    QTest::newRow("the covered one is minimized")
        << Uncovering([](MdiWorkspace&, QMdiSubWindow*, QMdiSubWindow* covered) { covered->showMinimized(); })
        << QRect(0, 376, 196, 24);
    // A null place: the arrangement gives the covered one a place of its own.
    QTest::newRow("tile vertically")
        << Uncovering([](MdiWorkspace& area, QMdiSubWindow*, QMdiSubWindow*) { ArrangeChildren(area, ArrangeTileVertical); })
        << QRect();
}

void MdiWorkspaceTest::exactlyCoveredChildComesBack()
{
    QFETCH(Uncovering, uncover);
    QFETCH(QRect, coveredAfter);
    const QRect place(20, 20, 200, 150);
    QMdiSubWindow* covered = open(place);
    // Starts at x = 250, past the right edge of the others at 220, and must stay visible
    // throughout: only a child with exactly the same rectangle is hidden.
    QMdiSubWindow* beside = open({250, 20, 200, 150});
    QMdiSubWindow* cover = open(place);
    QVERIFY(!covered->isVisible());
    QVERIFY(beside->isVisible());
    // A covered child is out of view but still counts as one of the workspace's children.
    QCOMPARE(area_->subWindowList().size(), 3);

    uncover(*area_, cover, covered);

    // The test runs no event loop after uncover(), so the child must be visible again by the time
    // that step returns.
    QVERIFY(covered->isVisible());
    if (coveredAfter.isNull())
        QVERIFY(!covered->geometry().intersects(cover->geometry()));
    else
        QCOMPARE(covered->geometry(), coveredAfter);
}

QTEST_MAIN(MdiWorkspaceTest)
#include "MdiWorkspaceTest.moc"
