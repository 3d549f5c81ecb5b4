#include "support/ProgramHarness.h"
#include "viewer/ViewerType.h"

#include <QScrollBar>
#include <QTest>

using namespace testing;

class ScrollTest : public QObject {
    Q_OBJECT

    static kestrel::ScrollingClient& clientOf(ViewerType& viewer)
    {
        // Found by object name and dereferenced unchecked: findChild returns null if the name no
        // longer matches.
        return *viewer.window()->findChild<kestrel::ScrollingClient*>(QStringLiteral("ViewerType"));
    }

    // A picture whose every pixel tells its place: red follows x, green follows y.
    static QImage gradient(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        // A colour channel holds 0 to 255, so positions wrap: x = 999 is stored as 231. Positions
        // 256 pixels apart look the same.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, qRgb(x % 256, y % 256, 128));
        return image;
    }

    // The picture pixel shown at a viewport position, read back from the screen.
    static QPoint pictureAt(kestrel::ScrollingClient& client, QPoint position)
    {
        // The result is the position modulo 256. The viewport position serves as an image
        // position, which holds at a device pixel ratio of 1.
        const QRgb shown = client.viewport()->grab().toImage().pixel(position);
        return QPoint(qRed(shown), qGreen(shown));
    }

    // Sent to the viewport, where a wheel event over the picture ends up.
    static void wheel(QWidget* viewport, int notches, Qt::KeyboardModifiers modifiers = {})
    {
        const QPoint at(viewport->width() / 2, viewport->height() / 2);
        // Qt counts 120 units of angle to one notch of a common wheel. Negative notches scroll
        // towards the end of the picture.
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }

    // A mouse event for `widget` (the one the press went to, which keeps the drag) with the
    // pointer at a viewport position: the picture moves under a pointer that stays put.
    static void sendMouse(QWidget* widget, QEvent::Type type, QPoint inViewport, Qt::MouseButton button,
                          Qt::MouseButtons held)
    {
        const QWidget* viewport = widget->window()->findChild<kestrel::ScrollingClient*>()->viewport();
        QMouseEvent event(type, widget->mapFrom(viewport, inViewport), viewport->mapToGlobal(inViewport), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    // Presses the button at `from` and moves the pointer through `path`, viewport positions.
    static void drag(QWidget* widget, QPoint from, const QList<QPoint>& path, Qt::MouseButton button = Qt::LeftButton)
    {
        sendMouse(widget, QEvent::MouseButtonPress, from, button, button);
        for (const QPoint point : path)
            sendMouse(widget, QEvent::MouseMove, point, Qt::NoButton, button);
    }

    static void release(QWidget* widget, QPoint at)
    {
        sendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }

    // Opens a picture `extra` pixels larger than the client area on each side (0 fits exactly).
    static ViewerType& openBeyondTheClientArea(QSize extra)
    {
        // The client area can be measured only once a viewer is open, so a tiny picture opens it
        // and is then replaced by one of the size wanted.
        ViewerType& viewer = ViewerRegistry::ViewerAt(openImage(solidImage(1, 1)));
        const QSize client = clientOf(viewer).ClientSize();
        viewer.Image1->SetPicture(kestrel::picture::Picture::fromImage(
            solidImage(client.width() + extra.width(), client.height() + extra.height())));
        settle();
        return viewer;
    }

private slots:
    void init() { startProgram(); }
    void cleanup() { resetProgram(); }

    void barsShowAsNeededEachSideOnItsOwn_data()
    {
        QTest::addColumn<QSize>("extra");
        QTest::addColumn<bool>("across");
        QTest::addColumn<bool>("upDown");
        QTest::newRow("fits exactly") << QSize(0, 0) << false << false;
        // A bar along the bottom takes height from the viewport. The 100 pixels to spare keep that
        // from calling up the other bar as well.
        QTest::newRow("wider") << QSize(1, -100) << true << false;
        QTest::newRow("taller") << QSize(-100, 1) << false << true;
        QTest::newRow("both") << QSize(1, 1) << true << true;
    }

    void barsShowAsNeededEachSideOnItsOwn()
    {
        QFETCH(QSize, extra);
        ViewerType& viewer = openBeyondTheClientArea(extra);
        kestrel::ScrollingClient& client = clientOf(viewer);
        QTEST(client.horizontalScrollBar()->isVisible(), "across");
        QTEST(client.verticalScrollBar()->isVisible(), "upDown");
        QCOMPARE(viewer.Image1->geometry().topLeft(), QPoint(0, 0));
    }

    void keysScrollToEveryEdge()
    {
        ViewerType& viewer = ViewerRegistry::ViewerAt(openImage(gradient(1000, 700)));
        kestrel::ScrollingClient& client = clientOf(viewer);
        // The client has the focus as soon as the picture is open, without a click. This needs its
        // own check because keyClick sends to the widget it is given.
        QCOMPARE(QApplication::focusWidget(), &client);
        const QPoint lastShown(client.viewport()->width() - 1, client.viewport()->height() - 1);

        QTest::keyClick(&client, Qt::Key_End);
        // End goes to the far corner on both axes. The last pixel of the 1000 x 700 picture is
        // (999, 699), which reads back as (231, 187).
        QCOMPARE(pictureAt(client, lastShown), QPoint(999 % 256, 699 % 256));
        QTest::keyClick(&client, Qt::Key_Home);
        QCOMPARE(pictureAt(client, QPoint(0, 0)), QPoint(0, 0));
        QTest::keyClick(&client, Qt::Key_Down);
        QTest::keyClick(&client, Qt::Key_Right);
        const QPoint step = client.ScrollOffset();
        QVERIFY(step.x() > 0 && step.y() > 0);
        // Compared without a modulo, so a single step has to stay below 256 pixels.
        QCOMPARE(pictureAt(client, QPoint(0, 0)), step);
        QTest::keyClick(&client, Qt::Key_PageDown);
        QCOMPARE(client.ScrollOffset().y(), step.y() + client.verticalScrollBar()->pageStep());
        // The same moves backwards must end exactly at the origin.
        QTest::keyClick(&client, Qt::Key_PageUp);
        QTest::keyClick(&client, Qt::Key_Up);
        QTest::keyClick(&client, Qt::Key_Left);
        QCOMPARE(client.ScrollOffset(), QPoint(0, 0));
    }

    void wheelScrollsDownAndShiftWheelAcross()
    {
        ViewerType& viewer = ViewerRegistry::ViewerAt(openImage(gradient(1000, 700)));
        kestrel::ScrollingClient& client = clientOf(viewer);
        wheel(client.viewport(), -1);
        const int notch = client.ScrollOffset().y();
        QVERIFY(notch > 0);
        QCOMPARE(client.ScrollOffset().x(), 0);
        wheel(client.viewport(), -1, Qt::ShiftModifier);
        // Shift turns the same notch sideways: x moves as far as y did before, and y stays where
        // it was.
        QCOMPARE(client.ScrollOffset(), QPoint(notch, notch));
        QCOMPARE(pictureAt(client, QPoint(0, 0)), QPoint(notch, notch));
        wheel(client.viewport(), 1);
        wheel(client.viewport(), 1, Qt::ShiftModifier);
        QCOMPARE(client.ScrollOffset(), QPoint(0, 0));
    }

    // A left-button drag on the picture moves it with the pointer, as far as it goes; the pointer
    // is an open hand while there is anything to scroll, a closed one while dragging.
    void dragMovesThePictureWithThePointer()
    {
        ViewerType& viewer = ViewerRegistry::ViewerAt(openImage(gradient(1000, 700)));
        kestrel::ScrollingClient& client = clientOf(viewer);
        QWidget* viewport = client.viewport();
        QCOMPARE(viewport->cursor().shape(), Qt::OpenHandCursor);
        client.ScrollTo(QPoint(100, 100));
        const QPoint grabbed(120, 90);
        const QPoint picturePoint = pictureAt(client, grabbed);
        drag(viewer.Image1, grabbed, {QPoint(80, 60), QPoint(70, 50)});
        QCOMPARE(viewport->cursor().shape(), Qt::ClosedHandCursor);
        release(viewer.Image1, QPoint(70, 50));
        QCOMPARE(viewport->cursor().shape(), Qt::OpenHandCursor);
        QCOMPARE(client.ScrollOffset(), QPoint(150, 140));
        QCOMPARE(pictureAt(client, QPoint(70, 50)), picturePoint);
        // Beyond the top-left corner the picture stops at its edge; the right button does not drag.
        drag(viewport, QPoint(10, 10), {QPoint(400, 400)});
        release(viewport, QPoint(400, 400));
        QCOMPARE(client.ScrollOffset(), QPoint(0, 0));
        drag(viewport, QPoint(300, 300), {QPoint(10, 10)}, Qt::RightButton);
        QCOMPARE(client.ScrollOffset(), QPoint(0, 0));
    }

    void smallPictureShowsNoHand()
    {
        ViewerType& viewer = openBeyondTheClientArea(QSize(-20, -20));
        QCOMPARE(clientOf(viewer).viewport()->cursor().shape(), Qt::ArrowCursor);
        QTest::keyClick(&clientOf(viewer), Qt::Key_Plus);
        settle();
        QCOMPARE(clientOf(viewer).viewport()->cursor().shape(), Qt::OpenHandCursor);
    }

    void barsFollowTheZoom()
    {
        // Narrow enough to fit, but only by 20 pixels, so one zoom in passes the edge. With a
        // client 400 wide and a step of 1.25, 380 becomes 475.
        ViewerType& viewer = openBeyondTheClientArea(QSize(-20, -100));
        kestrel::ScrollingClient& client = clientOf(viewer);
        QVERIFY(!client.horizontalScrollBar()->isVisible());
        QTest::keyClick(&client, Qt::Key_Plus);
        settle();
        QVERIFY(client.horizontalScrollBar()->isVisible());
        // Scrolled away from the origin first, so that zooming out has an offset to take back once
        // the picture fits again.
        QTest::keyClick(&client, Qt::Key_End);
        QTest::keyClick(&client, Qt::Key_Minus);
        settle();
        QVERIFY(!client.horizontalScrollBar()->isVisible());
        QCOMPARE(client.ScrollOffset(), QPoint(0, 0));
    }

    // Painting after a scroll covers what came into view, the rest is moved.
    void scrollingPaintsOnlyWhatComesIntoView()
    {
        ViewerType& viewer = ViewerRegistry::ViewerAt(openImage(gradient(1000, 700)));
        kestrel::ScrollingClient& client = clientOf(viewer);
        QRegion painted;
        struct PaintSpy : QObject {
            QRegion* painted;
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    *painted += static_cast<QPaintEvent*>(event)->region();
                // Not consumed, so the control still paints as usual.
                return false;
            }
        } spy;
        spy.painted = &painted;
        settle();                   // the scroll bars laid out
        viewer.window()->repaint(); // and whatever the opening left to paint, painted now
        // Installed only after the pending paints are done, or they would be counted as caused by
        // the scroll. The regions arrive in the control's own coordinates, which move with the
        // picture.
        viewer.Image1->installEventFilter(&spy);
        QTest::keyClick(&client, Qt::Key_Down);
        const int step = client.ScrollOffset().y();
        QTRY_VERIFY(!painted.isEmpty());
        const QRect shown(client.ScrollOffset(), client.viewport()->size());
        // Only the strip at the bottom is new. With a viewport 200 high and a step of 20, rows 20
        // to 219 show, and the strip starts at 219 + 1 - 20 = 200 and is 20 rows high.
        QCOMPARE(painted.boundingRect(), QRect(shown.left(), shown.bottom() + 1 - step, shown.width(), step));
    }
};

QTEST_MAIN(ScrollTest)
#include "ScrollTest.moc"
