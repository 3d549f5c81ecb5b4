/*
 * Drives zooming through the running program, by buttons, keys and Ctrl with the wheel, and checks
 * the size the picture is then shown at. A test opens an image, which yields a slot number, sends
 * its input, and finds the viewer again through ViewerRegistry to read its Image1. One step
 * multiplies or divides both sides by 1.25; the sizes are kept as fractions and rounded when
 * shown. The program is started before and reset after each test function and data row, so no slot
 * or zoom carries over.
 */
#include "frame/MDIForm1.h"
#include "support/ProgramHarness.h"
#include "viewer/ViewerType.h"
#include "viewer/Zoom.h"

#include <QScrollBar>
#include <QTest>

using namespace testing;
using kestrel::ImageControl;

// How a row of steps_data is performed; registered as a metatype so the value can travel through a
// test data column and QFETCH.
enum class Input { Buttons, Keys, Keypad };
Q_DECLARE_METATYPE(Input)

class ZoomTest : public QObject {
    Q_OBJECT

    MDIForm1* frame = nullptr;

    static QSize shownSize(SlotNumber slot) { return ViewerRegistry::ViewerAt(slot).Image1->size(); }

    void click(QPushButton* button, int times)
    {
        for (int i = 0; i < times; ++i)
            QTest::mouseClick(button, Qt::LeftButton);
    }

    // "+" is Zoom In, "-" Zoom Out: a click of the button or a key in the active viewer.
    void zoomSteps(const QString& steps, Input input)
    {
        // The keys go to whatever widget has the focus at this moment, so the key rows also rely
        // on openImage leaving the focus in the viewer.
        QWidget* viewer = QApplication::focusWidget();
        for (QChar step : steps) {
            const bool in = step == u'+';
            if (input == Input::Buttons)
                click(in ? frame->ZoomIn : frame->ZoomOut, 1);
            else if (input == Input::Keys)
                QTest::keyClick(viewer, in ? Qt::Key_Plus : Qt::Key_Minus, in ? Qt::ShiftModifier : Qt::NoModifier);
            else
                QTest::keyClick(viewer, in ? Qt::Key_Plus : Qt::Key_Minus, Qt::KeypadModifier);
        }
    }

    // Searches down from the viewer's top-level window, so the slot must hold an open viewer.
    static kestrel::ScrollingClient& clientOf(SlotNumber slot)
    {
        return *ViewerRegistry::ViewerAt(slot).window()->findChild<kestrel::ScrollingClient*>();
    }

    static void controlWheel(QWidget* viewport, QPoint at, int notches)
    {
        // Qt counts wheel turns in eighths of a degree, and 120 is one notch of an ordinary wheel;
        // a positive count zooms in.
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }

private slots:
    void init() { frame = &startProgram(); }
    void cleanup() { resetProgram(); }

    void steps_data()
    {
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<Input>("input");
        const std::pair<const char*, Input> inputs[] = {
            {"buttons", Input::Buttons}, {"keys", Input::Keys}, {"keypad", Input::Keypad}};
        for (const auto& [by, input] : inputs) {
            // Combines the case with the input, giving row names such as "one in by keys", so a
            // failure shows which way of zooming broke.
            const auto row = [by](const char* name) -> QTestData& { return QTest::addRow("%s by %s", name, by); };
            row("one in") << QSize(100, 80) << "+" << QSize(125, 100) << input;
            row("in then out") << QSize(100, 80) << "+-" << QSize(100, 80) << input;
            row("one out") << QSize(100, 80) << "-" << QSize(80, 64) << input;
            // 48 * 1.25^3 is 93.75, shown as 94. Rounding after each step instead of at the end
            // could drift from this.
            row("three in") << QSize(64, 48) << "+++" << QSize(125, 94) << input;
            // Three steps out give 1.536 x 1.024. A fourth would make the height 0.82, below one
            // pixel, so the other seven presses change nothing.
            row("out stops above one pixel") << QSize(3, 2) << "----------" << QSize(2, 1) << input;
            // Three steps in undo the three that took effect, which shows that refused presses are
            // not counted and that the fractions survive at the floor.
            row("back from the floor") << QSize(3, 2) << "----------+++" << QSize(3, 2) << input;
            // 17 steps give 640 * 1.25^17, about 28422; the remaining presses must leave the size
            // alone rather than overflow it.
            row("in stops at the largest size") << QSize(640, 480) << QString(256, u'+') << QSize(28422, 21316) << input;
        }
    }

    void steps()
    {
        QFETCH(QSize, natural);
        QFETCH(QString, steps);
        QFETCH(Input, input);
        const SlotNumber slot = openImage(solidImage(natural.width(), natural.height()));
        zoomSteps(steps, input);
        QTEST(shownSize(slot), "shown");
        // Stretch stays on even for "in then out", where the size is the natural one again; key 0
        // is what turns it off, as naturalSizeAgainAndFit checks.
        QVERIFY(ViewerRegistry::ViewerAt(slot).Image1->Stretch());
    }

    void sizesAreKeptInDoublePrecision()
    {
        const SlotNumber slot = openImage(solidImage(7, 3));
        click(frame->ZoomIn, 1);
        // Width() counts 15 units to the pixel, so the result is 131.25 units or 8.75 pixels; the
        // widget itself can only be a whole 9 x 4.
        QCOMPARE(ViewerRegistry::ViewerAt(slot).Image1->Width(), 7 * 15 * 1.25);
        QCOMPARE(shownSize(slot), QSize(9, 4));
    }

    void onlyTheActiveViewerChanges()
    {
        const SlotNumber first = openImage(solidImage(100, 80));
        const SlotNumber second = openImage(solidImage(100, 80));
        // The viewer opened last is the active one, so this click must reach the second and leave
        // the first unstretched.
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
        // The closed viewer's slot is handed out again. Two steps of zoom left over from the old
        // picture would show here as a size other than 50 x 38 (40 and 37.5, rounded, after one
        // step).
        QCOMPARE(openImage(solidImage(40, 30)), slot);
        click(frame->ZoomIn, 1);
        QCOMPARE(shownSize(slot), QSize(50, 38));
    }

    void buttonsOffOnceNoViewerIsOpen()
    {
        openImage(solidImage(10, 10));
        ViewerRegistry::CloseAllViewers();
        QVERIFY(!frame->ZoomIn->isEnabled());
        QVERIFY(!frame->ZoomOut->isEnabled());
    }

    void naturalSizeAgainAndFit()
    {
        const SlotNumber slot = openImage(solidImage(1000, 500));
        ImageControl& image = *ViewerRegistry::ViewerAt(slot).Image1;
        kestrel::ScrollingClient& client = clientOf(slot);
        const QSize area = client.ClientSize();
        QTest::keyClick(&client, Qt::Key_F);
        // The width limits: all of it fits, no scroll bar shows, the proportions stay.
        QCOMPARE(shownSize(slot).width(), area.width());
        // The picture is twice as wide as high, so its height follows from the fitted width.
        QCOMPARE(shownSize(slot).height(), qRound(area.width() / 2.0));
        settle();
        QVERIFY(!client.horizontalScrollBar()->isVisible() && !client.verticalScrollBar()->isVisible());
        const double fitted = image.Width();
        QTest::keyClick(&client, Qt::Key_Plus, Qt::ShiftModifier);
        // A step in starts from the fitted size, not from the natural one.
        QCOMPARE(image.Width(), fitted * 1.25);
        QTest::keyClick(&client, Qt::Key_0);
        QCOMPARE(shownSize(slot), QSize(1000, 500));
        QVERIFY(!image.Stretch());
        // Plus without Shift must work as well, and it steps from the natural size that key 0
        // restored.
        QTest::keyClick(&client, Qt::Key_Plus);
        QCOMPARE(shownSize(slot), QSize(1250, 625));
        // A small picture grows to fit: the height limits this time.
        image.SetPicture(kestrel::picture::Picture::fromImage(solidImage(10, 20)));
        QTest::keyClick(&client, Qt::Key_F);
        QCOMPARE(shownSize(slot).height(), area.height());
    }

    void controlWheelKeepsThePointUnderThePointer()
    {
        const SlotNumber slot = openImage(solidImage(2000, 1600));
        ImageControl& image = *ViewerRegistry::ViewerAt(slot).Image1;
        kestrel::ScrollingClient& client = clientOf(slot);
        client.ScrollTo(QPoint(300, 200));
        const QPoint pointer(100, 50);
        // Both coordinates are divided by the width because one factor scales both axes: (400,
        // 250) becomes (0.2, 0.125).
        const QPointF underPointer = QPointF(pointer + client.ScrollOffset()) / 2000.0; // as parts of the width
        controlWheel(client.viewport(), pointer, 2);
        QCOMPARE(shownSize(slot), QSize(3125, 2500));
        // At 3125 wide the point lies at (625, 390.625); less the pointer's (100, 50) that is an
        // offset of (525, 341) after rounding.
        QCOMPARE(client.ScrollOffset(), (underPointer * 3125 - QPointF(pointer)).toPoint());
        controlWheel(client.viewport(), pointer, -1);
        QCOMPARE(image.Width(), 2000 * 15 * 1.25);
        QCOMPARE(client.ScrollOffset(), (underPointer * 2500 - QPointF(pointer)).toPoint());
        // Half a notch at a time, as a fine wheel sends it, is still one step a notch.
        QWheelEvent half(QPointF(pointer), client.viewport()->mapToGlobal(QPointF(pointer)), QPoint(), QPoint(0, -60),
                         Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(client.viewport(), &half);
        // The first half notch is only remembered; the second completes the step.
        QCOMPARE(shownSize(slot), QSize(2500, 2000));
        QApplication::sendEvent(client.viewport(), &half);
        QCOMPARE(shownSize(slot), QSize(2000, 1600));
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
        const int middle = shown.width() / 2;
        // One pixel to either side of the middle must be pure black and pure white; smooth scaling
        // would mix greys in here.
        QCOMPARE(QColor(shown.pixel(middle - 1, 2)), QColor(Qt::black));
        QCOMPARE(QColor(shown.pixel(middle + 1, 2)), QColor(Qt::white));
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ZoomTest)
#include "ZoomTest.moc"
