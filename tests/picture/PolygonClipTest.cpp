// Cutting a polygon to a rectangle leaves every pixel inside the rectangle filled as before,
// under either fill rule, however the polygon crosses or winds round it.
#include "picture/PolygonClip.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace kestrel::picture;

namespace {

// Spans x 100 to 300 and y 100 to 250, within the 400 x 350 canvas of filled(), so a polygon can
// cross any side in view.
const QRectF kArea(100, 100, 200, 150);

QImage filled(const QPolygonF& polygon, Qt::FillRule rule)
{
    QImage image(400, 350, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Without a pen only the fill is drawn; an outline would also trace the edges that the cut
    // adds along the rectangle.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(polygon, rule);
    return image;
}

// The pixels well inside the area, where the cut cannot move an edge.
QImage inside(const QImage& image)
{
    return image.copy(kArea.toRect().adjusted(1, 1, -1, -1));
}

// The turns run the same way, so two of them give a winding number of 2: odd-even leaves the
// middle white, winding paints it black. A cut that merged the turns would change the odd-even
// picture.
QPolygonF around(const QRectF& box, int turns)
{
    QPolygonF polygon;
    for (int i = 0; i < turns; ++i)
        polygon << box.topLeft() << box.topRight() << box.bottomRight() << box.bottomLeft();
    return polygon;
}

} // namespace

class PolygonClipTest : public QObject {
    Q_OBJECT

private slots:
    void fillsTheSamePixelsInside_data()
    {
        QTest::addColumn<QPolygonF>("polygon");
        QTest::newRow("a star across every side")
            << QPolygonF({{200, -400}, {420, 420}, {-300, -50}, {700, -50}, {-20, 420}});
        QTest::newRow("a ring round the area twice") << around(QRectF(-3000, -3000, 7000, 7000), 2);
        QTest::newRow("spikes far out on both sides")
            << QPolygonF({{-5000, 120}, {150, 130}, {160, 5000}, {170, 140}, {5000, 150}, {180, 160}, {190, -5000}, {200, 170}});
        QTest::newRow("inside, untouched") << QPolygonF({{120, 120}, {280, 130}, {200, 240}});
        QTest::newRow("outside, enclosing nothing") << QPolygonF({{-50, -50}, {50, -50}, {50, 50}});
    }

    void fillsTheSamePixelsInside()
    {
        QFETCH(QPolygonF, polygon);
        const QPolygonF clipped = clipPolygonToRect(polygon, kArea);
        // An empty result passes this loop, as it may for a polygon wholly outside; the margin of
        // 1e-9 absorbs rounding in the computed crossing points.
        for (const QPointF& point : clipped)
            QVERIFY(kArea.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(point));
        for (Qt::FillRule rule : {Qt::OddEvenFill, Qt::WindingFill})
            QCOMPARE(inside(filled(clipped, rule)), inside(filled(polygon, rule)));
    }
};

QTEST_GUILESS_MAIN(PolygonClipTest)
#include "PolygonClipTest.moc"
