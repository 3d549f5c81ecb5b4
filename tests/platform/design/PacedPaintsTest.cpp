// A window whose paints are paced is still painted while a long task runs, a frame at a time,
// and everything left to paint is painted the moment the pacing ends.
#include "platform/design/Form.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTest>

using namespace kestrel;

namespace {

class CountedPaints : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

class PlainForm : public Form {
public:
    CountedPaints* canvas = nullptr;

protected:
    QWidget* CreateDesign() override
    {
        auto* window = new QWidget;
        window->resize(200, 100);
        canvas = new CountedPaints;
        canvas->setParent(window);
        canvas->resize(200, 100);
        return window;
    }
};

// A task that changes the window at every step and answers the event loop between steps.
void runSteps(PlainForm& form, int steps)
{
    for (int step = 0; step < steps; ++step) {
        form.canvas->update();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

} // namespace

class PacedPaintsTest : public QObject {
    Q_OBJECT

    PlainForm form;

private slots:
    void init()
    {
        form.Show();
        QVERIFY(QTest::qWaitForWindowExposed(form.window()));
        QCoreApplication::processEvents();
    }

    void cleanup()
    {
        form.PacePaints(false);
        form.Unload();
    }

    void aLongTaskIsPaintedAFrameAtATime()
    {
        form.PacePaints(true);
        form.canvas->paints = 0;
        QElapsedTimer task;
        task.start();
        while (task.elapsed() < 200)
            runSteps(form, 1);
        // About one paint a frame, whatever the number of steps.
        QVERIFY2(form.canvas->paints >= 2, qPrintable(QString::number(form.canvas->paints)));
        QVERIFY2(form.canvas->paints <= task.elapsed() / 16 + 2, qPrintable(QString::number(form.canvas->paints)));
    }

    void endingThePacingPaintsWhatIsLeft()
    {
        form.PacePaints(true);
        runSteps(form, 1);
        form.canvas->paints = 0;
        // Held back, unless the machine took a frame's time since the last paint.
        form.canvas->repaint();
        form.PacePaints(false);
        QCOMPARE(form.canvas->paints, 1);
    }

    void unpacedTheWindowPaintsAtOnce()
    {
        form.canvas->paints = 0;
        form.Refresh();
        QCOMPARE(form.canvas->paints, 1);
    }
};

QTEST_MAIN(PacedPaintsTest)
#include "PacedPaintsTest.moc"
