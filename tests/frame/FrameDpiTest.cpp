#include "frame/MDIForm1.h"
#include "support/ProgramHarness.h"

#include <QPushButton>
#include <QTest>

// At 120 dpi a pixel is 12 twips: nothing may assume 15.
class FrameDpiTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testing::resetProgram(); }

    void sizesFollowTheScreensDpi()
    {
        MDIForm1& frame = testing::startProgram();
        // 1000 x 750 pixels is 12000 x 9000 twips: 9600 x 6300 twips at 1200, 1350.
        QCOMPARE(frame.window()->geometry(), QRect(100, 113, 800, 525));
        QCOMPARE(frame.ZoomOut->geometry(), QRect(140, 0, 89, 30));
        QCOMPARE(frame.Picture1->height(), 35);
        for (QPushButton* button : frame.Picture1->findChildren<QPushButton*>())
            testing::verifyCaptionFits(*button);
    }
};

QTEST_MAIN(FrameDpiTest)
#include "FrameDpiTest.moc"
