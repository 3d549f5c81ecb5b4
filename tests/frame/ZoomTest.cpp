/*
 * Clicks the main form's two zoom buttons in a running program and checks the size at which the
 * active viewer shows its picture. Each test opens in-memory pictures, gets back their slot
 * numbers, clicks, then reads the image control of a slot through ViewerRegistry. One click
 * multiplies or divides the size by 1.25. The program is started before and reset after every test
 * and every data row, so slots and zoom never carry over.
 */
#include "frame/MDIForm1.h"
#include "frame/Zoom.h"
#include "support/ProgramHarness.h"
#include "viewer/ViewerType.h"

#include <QTest>

using namespace testing;

class ZoomTest : public QObject {
    Q_OBJECT

    MDIForm1* frame = nullptr;

    static QSize shownSize(SlotNumber slot) { return ViewerRegistry::ViewerAt(slot).Image1->size(); }

    void click(QPushButton* button, int times)
    {
        for (int i = 0; i < times; ++i)
            QTest::mouseClick(button, Qt::LeftButton);
    }

    // "+" clicks Zoom In, "-" Zoom Out.
    void clickSteps(const QString& steps)
    {
        for (QChar step : steps)
            click(step == u'+' ? frame->ZoomIn : frame->ZoomOut, 1);
    }

private slots:
    void init() { frame = &startProgram(); }
    void cleanup() { resetProgram(); }

    void steps_data()
    {
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("one in") << QSize(100, 80) << "+" << QSize(125, 100);
        QTest::newRow("in then out") << QSize(100, 80) << "+-" << QSize(100, 80);
        QTest::newRow("one out") << QSize(100, 80) << "-" << QSize(80, 64);
        // 64 x 48 times 1.25 cubed is 125 x 93.75, and the height rounds up to 94.
        QTest::newRow("three in") << QSize(64, 48) << "+++" << QSize(125, 94);
        // Only three of the ten clicks count: 3 x 2 shrinks to 1.536 x 1.024, and a fourth would
        // take the height to 0.82.
        QTest::newRow("out stops above one pixel") << QSize(3, 2) << "----------" << QSize(2, 1);
        // Clicks refused at the floor leave no debt, so three steps in undo the three that
        // counted.
        QTest::newRow("back from the floor") << QSize(3, 2) << "----------+++" << QSize(3, 2);
        // 17 steps count, 1.25 to the 17th being about 44.409; the other 239 clicks change
        // nothing.
        QTest::newRow("in stops at the largest size") << QSize(640, 480) << QString(256, u'+') << QSize(28422, 21316);
    }

    void steps()
    {
        QFETCH(QSize, natural);
        QFETCH(QString, steps);
        const SlotNumber slot = openImage(solidImage(natural.width(), natural.height()));
        clickSteps(steps);
        QTEST(shownSize(slot), "shown");
        QVERIFY(ViewerRegistry::ViewerAt(slot).Image1->Stretch());
    }

    void sizesAreKeptInDoublePrecision()
    {
        const SlotNumber slot = openImage(solidImage(7, 3));
        click(frame->ZoomIn, 1);
        // The control holds 15 units per pixel, so 131.25 must survive unrounded; only the shown
        // size rounds, 8.75 x 3.75 to 9 x 4.
        QCOMPARE(ViewerRegistry::ViewerAt(slot).Image1->Width(), 7 * 15 * 1.25);
        QCOMPARE(shownSize(slot), QSize(9, 4));
    }

    void onlyTheActiveViewerChanges()
    {
        const SlotNumber first = openImage(solidImage(100, 80));
        const SlotNumber second = openImage(solidImage(100, 80));
        click(frame->ZoomIn, 1);
        QCOMPARE(shownSize(second), QSize(125, 100));
        QCOMPARE(shownSize(first), QSize(100, 80));
        QVERIFY(!ViewerRegistry::ViewerAt(first).Image1->Stretch());
        ViewerRegistry::ViewerAt(first).Activate();
        click(frame->ZoomOut, 1);
        QCOMPARE(shownSize(first), QSize(80, 64));
        QCOMPARE(shownSize(second), QSize(125, 100));
    }

    void reloadedViewerStartsFromTheNaturalSize()
    {
        const SlotNumber slot = openImage(solidImage(100, 80));
        click(frame->ZoomIn, 2);
        ViewerRegistry::ViewerAt(slot).window()->close();
        QCOMPARE(openImage(solidImage(40, 30)), slot);
        click(frame->ZoomIn, 1);
        // 37.5 rounds up to 38. Two steps left over from the closed picture would show about 78 x
        // 59 instead.
        QCOMPARE(shownSize(slot), QSize(50, 38));
    }

    void buttonsOffOnceNoViewerIsOpen()
    {
        openImage(solidImage(10, 10));
        ViewerRegistry::CloseAllViewers();
        QVERIFY(!frame->ZoomIn->isEnabled());
        QVERIFY(!frame->ZoomOut->isEnabled());
    }

    // Enlarged pixels stay sharp squares; a metafile is not involved here.
    void enlargedPixelsStaySharp()
    {
        QImage checker(2, 1, QImage::Format_RGB32);
        checker.setPixel(0, 0, qRgb(0, 0, 0));
        checker.setPixel(1, 0, qRgb(255, 255, 255));
        const SlotNumber slot = openImage(checker);
        click(frame->ZoomIn, 10); // 2 x 1 becomes about 19 x 9
        const QImage shown = ViewerRegistry::ViewerAt(slot).Image1->grab().toImage();
        // The colours meet near x = 9.3, so columns 8 and 10 lie just either side; smooth scaling
        // would blend them to grey.
        const int middle = shown.width() / 2;
        QCOMPARE(QColor(shown.pixel(middle - 1, 2)), QColor(Qt::black));
        QCOMPARE(QColor(shown.pixel(middle + 1, 2)), QColor(Qt::white));
    }
};

QTEST_MAIN(ZoomTest)
#include "ZoomTest.moc"
