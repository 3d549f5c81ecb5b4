// The arrangements on a bare workspace whose viewport is 600 x 400 pixels. The Fusion style gives
// title bars of 24 pixels, minimized windows of 196 x 24 and a least size of 120 x 28, so that
// the rectangles below are exact.
#include "platform/widgets/MdiArrange.h"
#include "platform/widgets/MdiWorkspace.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>

#include <memory>

using namespace kestrel;

namespace {

const QRect kArea(0, 0, 600, 400);
const QRect kUnchanged;

} // namespace

class MdiArrangeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tiles_data();
    void tiles();
    void tilesOpenMoreStacksRatherThanOverlap_data();
    void tilesOpenMoreStacksRatherThanOverlap();
    void cascade_data();
    void cascade();
    void minimizedStayIconsAndMaximizedAreRestored_data();
    void minimizedStayIconsAndMaximizedAreRestored();
    void arrangeIcons_data();
    void arrangeIcons();
    void iconsStayPutWhenQtLinesThemUpAgain();
    void scrolledAreaIsArrangedFromItsOrigin_data();
    void scrolledAreaIsArrangedFromItsOrigin();
    void onlyIconsOrNoWindows_data();
    void onlyIconsOrNoWindows();
    void unknownCodeChangesNothing_data();
    void unknownCodeChangesNothing();

private:
    // Opens windows 0 .. count - 1 at scattered places, activated in that order, then makes
    // `current` the current one. Their stacking is then 0, 1, ... with `current` on top.
    void openWindows(int count, int current);
    void arrangeAndSettle(int code);
    QList<QRect> geometries() const;
    QList<int> stackingOfOpenWindows() const;
    void verifyGeometries(const QList<QRect>& expected, const QList<QRect>& before) const;

    std::unique_ptr<MdiWorkspace> area_;
    QList<QMdiSubWindow*> windows_;
    QMdiSubWindow* hidden_ = nullptr;
    QRect hiddenGeometry_;
};

void MdiArrangeTest::initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

void MdiArrangeTest::init()
{
    area_ = std::make_unique<MdiWorkspace>();
    area_->setFrameShape(QFrame::NoFrame);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->resize(kArea.size());
    area_->show();
    QVERIFY(QTest::qWaitForWindowExposed(area_.get()));

    // Every case carries a hidden window (as a closed viewer is) that no arrangement may touch.
    hidden_ = area_->addSubWindow(new QWidget);
    hidden_->setAttribute(Qt::WA_DeleteOnClose, false);
    hidden_->setGeometry(50, 60, 170, 110);
    hidden_->show();
    hidden_->hide();
    hiddenGeometry_ = hidden_->geometry();
}

void MdiArrangeTest::cleanup()
{
    const QRect hiddenNow = hidden_->geometry();
    const bool stillHidden = hidden_->isHidden();
    windows_.clear();
    area_.reset();
    QCOMPARE(hiddenNow, hiddenGeometry_);
    QVERIFY(stillHidden);
}

void MdiArrangeTest::openWindows(int count, int current)
{
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* window = area_->addSubWindow(new QWidget);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setWindowTitle(QStringLiteral("w%1").arg(i));
        window->setGeometry(10 + 37 * i, 5 + 23 * i, 200, 150);
        window->show();
        windows_.append(window);
    }
    for (QMdiSubWindow* window : windows_)
        area_->setActiveSubWindow(window);
    if (count > 0)
        area_->setActiveSubWindow(windows_[current]);
}

// Scroll bars come and go from queued events, and Qt lines icons up again when the viewport
// changes size: the result is only final once those have run.
void MdiArrangeTest::arrangeAndSettle(int code)
{
    ArrangeChildren(*area_, ArrangeCode(code)); // the rows hold codes as numbers
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

QList<QRect> MdiArrangeTest::geometries() const
{
    QList<QRect> rects;
    for (const QMdiSubWindow* window : windows_)
        rects.append(window->geometry());
    return rects;
}

QList<int> MdiArrangeTest::stackingOfOpenWindows() const
{
    QList<int> order;
    for (QMdiSubWindow* window : area_->subWindowList(MdiWorkspace::StackingOrder)) {
        if (window != hidden_ && !window->isMinimized())
            order.append(int(windows_.indexOf(window)));
    }
    return order;
}

// A null rectangle in `expected` stands for "where it was before".
void MdiArrangeTest::verifyGeometries(const QList<QRect>& expected, const QList<QRect>& before) const
{
    QCOMPARE(windows_.size(), expected.size());
    for (int i = 0; i < windows_.size(); ++i) {
        const QRect want = expected[i].isNull() ? before[i] : expected[i];
        if (windows_[i]->geometry() != want)
            qWarning() << "window" << i << "is at" << windows_[i]->geometry() << "instead of" << want;
        QCOMPARE(windows_[i]->geometry(), want);
    }
}

void MdiArrangeTest::tiles_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("raised");
    QTest::addColumn<QList<QRect>>("expected");

    QTest::newRow("horizontal: one window takes the whole area")
        << int(ArrangeTileHorizontal) << 1 << 0 << -1 << QList<QRect>{kArea};
    QTest::newRow("horizontal: two halves, the current one on top")
        << int(ArrangeTileHorizontal) << 2 << 0 << -1
        << QList<QRect>{{0, 0, 600, 200}, {0, 200, 600, 200}};
    QTest::newRow("horizontal: three, the spare pixel to the first band")
        << int(ArrangeTileHorizontal) << 3 << 2 << -1
        << QList<QRect>{{0, 267, 600, 133}, {0, 134, 600, 133}, {0, 0, 600, 134}};
    QTest::newRow("horizontal: five, the current one first, then the stack from the top down")
        << int(ArrangeTileHorizontal) << 5 << 2 << -1
        << QList<QRect>{{0, 320, 600, 80}, {0, 240, 600, 80}, {0, 0, 600, 80}, {0, 160, 600, 80},
                        {0, 80, 600, 80}};
    QTest::newRow("horizontal: seven, one spare pixel over seven bands")
        << int(ArrangeTileHorizontal) << 7 << 6 << -1
        << QList<QRect>{{0, 343, 600, 57}, {0, 286, 600, 57}, {0, 229, 600, 57}, {0, 172, 600, 57},
                        {0, 115, 600, 57}, {0, 58, 600, 57}, {0, 0, 600, 58}};
    QTest::newRow("horizontal: one raised over the current one still comes after it")
        << int(ArrangeTileHorizontal) << 3 << 0 << 2
        << QList<QRect>{{0, 0, 600, 134}, {0, 267, 600, 133}, {0, 134, 600, 133}};
    QTest::newRow("vertical: one window takes the whole area")
        << int(ArrangeTileVertical) << 1 << 0 << -1 << QList<QRect>{kArea};
    QTest::newRow("vertical: two halves, the current one on the left")
        << int(ArrangeTileVertical) << 2 << 0 << -1
        << QList<QRect>{{0, 0, 300, 400}, {300, 0, 300, 400}};
    QTest::newRow("vertical: three thirds")
        << int(ArrangeTileVertical) << 3 << 2 << -1
        << QList<QRect>{{400, 0, 200, 400}, {200, 0, 200, 400}, {0, 0, 200, 400}};
    QTest::newRow("vertical: five, the current one first, then the stack from the top down")
        << int(ArrangeTileVertical) << 5 << 2 << -1
        << QList<QRect>{{480, 0, 120, 400}, {360, 0, 120, 400}, {0, 0, 120, 400}, {240, 0, 120, 400},
                        {120, 0, 120, 400}};
    // 600 / 120 lets five windows stand in a row: six take two rows, shared out evenly.
    QTest::newRow("vertical: six, one too many for a row, in two rows of three")
        << int(ArrangeTileVertical) << 6 << 5 << -1
        << QList<QRect>{{400, 200, 200, 200}, {200, 200, 200, 200}, {0, 200, 200, 200},
                        {400, 0, 200, 200}, {200, 0, 200, 200}, {0, 0, 200, 200}};
}

void MdiArrangeTest::tiles()
{
    QFETCH(int, code);
    QFETCH(int, count);
    QFETCH(int, current);
    QFETCH(int, raised);
    QFETCH(QList<QRect>, expected);
    openWindows(count, current);
    if (raised >= 0)
        windows_[raised]->raise(); // as Qt does to each window it restores

    arrangeAndSettle(code);

    verifyGeometries(expected, {});
    QCOMPARE(area_->currentSubWindow(), windows_[current]);
}

void MdiArrangeTest::tilesOpenMoreStacksRatherThanOverlap_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("count");

    // 400 / 28 lets fourteen windows stand in a column, 600 / 120 five in a row.
    QTest::newRow("horizontal: thirty windows in three columns") << int(ArrangeTileHorizontal) << 30;
    QTest::newRow("horizontal: fifteen windows, one too many for a column")
        << int(ArrangeTileHorizontal) << 15;
    QTest::newRow("vertical: twelve windows in three rows") << int(ArrangeTileVertical) << 12;
    QTest::newRow("vertical: eleven windows, the last row shorter") << int(ArrangeTileVertical) << 11;
}

void MdiArrangeTest::tilesOpenMoreStacksRatherThanOverlap()
{
    QFETCH(int, code);
    QFETCH(int, count);
    openWindows(count, 0);

    arrangeAndSettle(code);

    qint64 coveredPixels = 0;
    for (int i = 0; i < count; ++i) {
        const QRect rect = windows_[i]->geometry();
        QVERIFY2(kArea.contains(rect), qPrintable(QStringLiteral("window %1 leaves the area").arg(i)));
        QVERIFY(rect.width() >= windows_[i]->minimumSizeHint().width());
        QVERIFY(rect.height() >= windows_[i]->minimumSizeHint().height());
        for (int j = 0; j < i; ++j)
            QVERIFY2(!rect.intersects(windows_[j]->geometry()), qPrintable(QStringLiteral("%1 overlaps %2").arg(i).arg(j)));
        coveredPixels += qint64(rect.width()) * rect.height();
    }
    QCOMPARE(coveredPixels, qint64(kArea.width()) * kArea.height());
}

void MdiArrangeTest::cascade_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("raised");
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<QList<int>>("stacking");

    // Each window one title bar (24 pixels) further down and right, all 480 x 280 so that six
    // steps fit in 600 x 400; stacking is bottom to top.
    QTest::newRow("one window at the corner") << 1 << 0 << -1 << QList<int>{0} << QList<int>{0};
    QTest::newRow("three, the current one last and on top")
        << 3 << 0 << -1 << QList<int>{2, 0, 1} << QList<int>{1, 2, 0};
    QTest::newRow("three, one raised over the current one goes back under it")
        << 3 << 0 << 2 << QList<int>{2, 0, 1} << QList<int>{1, 2, 0};
    QTest::newRow("five in one run")
        << 5 << 4 << -1 << QList<int>{0, 1, 2, 3, 4} << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("eight: a new run after six steps")
        << 8 << 7 << -1 << QList<int>{0, 1, 2, 3, 4, 5, 0, 1} << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
}

void MdiArrangeTest::cascade()
{
    QFETCH(int, count);
    QFETCH(int, current);
    QFETCH(int, raised);
    QFETCH(QList<int>, steps);
    QFETCH(QList<int>, stacking);
    openWindows(count, current);
    if (raised >= 0)
        windows_[raised]->raise(); // as Qt does to each window it restores

    arrangeAndSettle(ArrangeCascade);

    QList<QRect> expected;
    for (int step : steps)
        expected.append(QRect(24 * step, 24 * step, 480, 280));
    verifyGeometries(expected, {});
    QCOMPARE(stackingOfOpenWindows(), stacking);
    QCOMPARE(area_->currentSubWindow(), windows_[current]);
}

void MdiArrangeTest::minimizedStayIconsAndMaximizedAreRestored_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QRect>("maximizedOne");
    QTest::addColumn<QRect>("normalOne");

    // The icon row (24 pixels) stays free: the open windows share 600 x 376. In the cascade
    // six steps still fit, so the windows are 480 x 256.
    QTest::newRow("cascade") << int(ArrangeCascade) << QRect(24, 24, 480, 256) << QRect(0, 0, 480, 256);
    QTest::newRow("tile horizontal") << int(ArrangeTileHorizontal) << QRect(0, 0, 600, 188)
                                     << QRect(0, 188, 600, 188);
    QTest::newRow("tile vertical") << int(ArrangeTileVertical) << QRect(0, 0, 300, 376)
                                   << QRect(300, 0, 300, 376);
}

void MdiArrangeTest::minimizedStayIconsAndMaximizedAreRestored()
{
    QFETCH(int, code);
    QFETCH(QRect, maximizedOne);
    QFETCH(QRect, normalOne);
    openWindows(3, 1);
    windows_[0]->showMinimized();
    windows_[0]->move(300, 100); // dragged away from the row where Qt put it
    windows_[1]->showMaximized();
    QCOMPARE(area_->currentSubWindow(), windows_[1]);

    arrangeAndSettle(code);

    QVERIFY(windows_[0]->isMinimized());
    QVERIFY(!windows_[1]->isMaximized());
    QVERIFY(!windows_[1]->isMinimized());
    verifyGeometries({QRect(0, 376, 196, 24), maximizedOne, normalOne}, {});
    QCOMPARE(area_->currentSubWindow(), windows_[1]);
}

void MdiArrangeTest::arrangeIcons_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("minimized");
    QTest::addColumn<int>("maximized");
    QTest::addColumn<QList<QRect>>("expected");

    // Icons go in the order the windows were made, whatever the order they were minimized in;
    // three 196-pixel icons fill a 600-pixel row.
    QTest::newRow("two icons along the bottom, the open window left where it is")
        << 3 << QList<int>{2, 0} << -1
        << QList<QRect>{{0, 376, 196, 24}, kUnchanged, {196, 376, 196, 24}};
    QTest::newRow("a full row wraps upward")
        << 5 << QList<int>{0, 1, 2, 3, 4} << -1
        << QList<QRect>{{0, 376, 196, 24}, {196, 376, 196, 24}, {392, 376, 196, 24},
                        {0, 352, 196, 24}, {196, 352, 196, 24}};
    QTest::newRow("a maximized window stays maximized")
        << 2 << QList<int>{0} << 1 << QList<QRect>{{0, 376, 196, 24}, kUnchanged};
    QTest::newRow("no icons: nothing moves") << 2 << QList<int>{} << -1 << QList<QRect>{kUnchanged, kUnchanged};
}

void MdiArrangeTest::arrangeIcons()
{
    QFETCH(int, count);
    QFETCH(QList<int>, minimized);
    QFETCH(int, maximized);
    QFETCH(QList<QRect>, expected);
    openWindows(count, count - 1);
    for (int index : minimized)
        windows_[index]->showMinimized();
    if (maximized >= 0)
        windows_[maximized]->showMaximized();
    for (int index : minimized)
        windows_[index]->move(20 * index, 30 * index); // dragged about
    const QList<QRect> before = geometries();

    arrangeAndSettle(ArrangeIcons);

    verifyGeometries(expected, before);
    for (int index : minimized)
        QVERIFY(windows_[index]->isMinimized());
    if (maximized >= 0)
        QVERIFY(windows_[maximized]->isMaximized());
}

// Qt lines the icons up by itself on every minimize, restore and resize; if ours went in another
// order or place, the icons would jump about the next time the user does any of these.
void MdiArrangeTest::iconsStayPutWhenQtLinesThemUpAgain()
{
    openWindows(4, 0);
    for (int index : {3, 1, 2})
        windows_[index]->showMinimized();
    windows_[1]->move(250, 40);
    windows_[2]->move(10, 200);
    windows_[3]->move(90, 90);
    arrangeAndSettle(ArrangeIcons);
    const QList<QRect> ours = geometries();

    area_->resize(kArea.width(), kArea.height() - 100);
    QCoreApplication::processEvents();

    for (int index : {1, 2, 3})
        QCOMPARE(windows_[index]->geometry(), ours[index].translated(0, -100));
}

void MdiArrangeTest::scrolledAreaIsArrangedFromItsOrigin_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<QRect>>("expected");

    QTest::newRow("cascade") << int(ArrangeCascade)
                             << QList<QRect>{{24, 24, 480, 280}, {0, 0, 480, 280}};
    QTest::newRow("tile horizontal") << int(ArrangeTileHorizontal)
                                     << QList<QRect>{{0, 0, 600, 200}, {0, 200, 600, 200}};
    QTest::newRow("tile vertical") << int(ArrangeTileVertical)
                                   << QList<QRect>{{0, 0, 300, 400}, {300, 0, 300, 400}};
}

// A window dragged past the corner gives the area scroll bars; once arranged, nothing needs them,
// and the windows must fill the whole viewport they leave behind, not the smaller one.
void MdiArrangeTest::scrolledAreaIsArrangedFromItsOrigin()
{
    QFETCH(int, code);
    QFETCH(QList<QRect>, expected);
    openWindows(2, 0);
    windows_[1]->move(700, 500);
    QCoreApplication::processEvents();
    QTRY_VERIFY(area_->horizontalScrollBar()->isVisible());
    area_->horizontalScrollBar()->setValue(area_->horizontalScrollBar()->maximum());
    area_->verticalScrollBar()->setValue(area_->verticalScrollBar()->maximum());

    arrangeAndSettle(code);

    QTRY_VERIFY(!area_->horizontalScrollBar()->isVisible());
    QVERIFY(!area_->verticalScrollBar()->isVisible());
    QCOMPARE(area_->viewport()->size(), kArea.size());
    verifyGeometries(expected, {});
}

void MdiArrangeTest::onlyIconsOrNoWindows_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("count");

    for (int code : {ArrangeCascade, ArrangeTileHorizontal, ArrangeTileVertical, ArrangeIcons}) {
        QTest::addRow("code %d, no windows", code) << code << 0;
        QTest::addRow("code %d, only icons", code) << code << 2;
    }
}

// Nothing open to arrange: every arrangement still lines up the icons, and none fails.
void MdiArrangeTest::onlyIconsOrNoWindows()
{
    QFETCH(int, code);
    QFETCH(int, count);
    openWindows(count, 0);
    for (QMdiSubWindow* window : windows_) {
        window->showMinimized();
        window->move(300, 50);
    }

    arrangeAndSettle(code);

    const QList<QRect> icons{{0, 376, 196, 24}, {196, 376, 196, 24}};
    verifyGeometries(icons.mid(0, count), {});
}

void MdiArrangeTest::unknownCodeChangesNothing_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("-1") << -1;
    QTest::newRow("4") << 4;
}

void MdiArrangeTest::unknownCodeChangesNothing()
{
    QFETCH(int, code);
    openWindows(3, 0);
    windows_[1]->showMinimized();
    windows_[1]->move(100, 100);
    windows_[2]->showMaximized();
    const QList<QRect> before = geometries();

    arrangeAndSettle(code);

    verifyGeometries({kUnchanged, kUnchanged, kUnchanged}, before);
    QVERIFY(windows_[2]->isMaximized());
}

QTEST_MAIN(MdiArrangeTest)
#include "MdiArrangeTest.moc"
