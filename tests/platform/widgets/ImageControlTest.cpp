/*
 * Gives an ImageControl one picture, stretched, unstretched or empty, and counts the Changed
 * signals that follow.
 */
#include "picture/Picture.h"
#include "platform/widgets/ImageControl.h"

#include <QSignalSpy>
#include <QTest>

using namespace kestrel;

// Whoever follows the control (the toolbar's label) hears of each new picture once.
class ImageControlTest : public QObject {
    Q_OBJECT
private slots:
    void aNewPictureIsToldOnce_data()
    {
        QTest::addColumn<bool>("stretched");
        QTest::addColumn<bool>("empty");
        QTest::newRow("at its natural size") << false << false;
        QTest::newRow("stretched") << true << false;
        QTest::newRow("no picture") << false << true;
    }

    void aNewPictureIsToldOnce()
    {
        QFETCH(bool, stretched);
        QFETCH(bool, empty);
        QWidget parent;
        ImageControl image(&parent);
        image.SetStretch(stretched);
        QImage pixels(30, 20, QImage::Format_RGB32);
        pixels.fill(Qt::red);
        // Attached after SetStretch, so only signals from SetPicture are counted.
        QSignalSpy changes(&image, &ImageControl::Changed);
        image.SetPicture(empty ? picture::Picture() : picture::Picture::fromImage(pixels));
        QCOMPARE(changes.size(), 1);
        // Unstretched, the control takes the size of its picture, 30 by 20. The other rows leave
        // the size unchecked, but an empty picture must still be announced.
        if (!stretched && !empty)
            QCOMPARE(image.size(), QSize(30, 20));
    }
};

QTEST_MAIN(ImageControlTest)
#include "ImageControlTest.moc"
