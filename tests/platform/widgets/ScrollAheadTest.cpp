// A zoomed metafile in a scrolling client: a scroll step starts playing the strip it brings into
// view before the step's paint, and for the very view that paint asks for, so that the strip
// is played once. Runs at device pixel ratios 1, 1.25 and 2.
#include "picture/Picture.h"
#include "platform/design/Twips.h"
#include "platform/widgets/ImageControl.h"
#include "platform/widgets/ScrollingClient.h"

#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <mutex>

using namespace kestrel;

namespace {

// A metafile that notes each part of the picture it is played for, in device pixels.
class NotingMetafile : public picture::Metafile {
public:
    void play(QPainter& painter, const QRectF& target, picture::MetafilePlay&) const override
    {
        const QPoint corner = (-painter.worldTransform().map(QPointF(0, 0))).toPoint();
        {
            std::lock_guard lock(mutex_);
            parts_.push_back(QRect(corner, QSize(painter.device()->width(), painter.device()->height())));
        }
        painter.fillRect(target, Qt::darkCyan);
    }

    qint64 fileBytes() const override { return 0; }
    const picture::DecodeLimits& limits() const override { return limits_; }

    std::vector<QRect> takeParts() const
    {
        std::lock_guard lock(mutex_);
        return std::exchange(parts_, {});
    }

private:
    picture::DecodeLimits limits_;
    mutable std::mutex mutex_;
    mutable std::vector<QRect> parts_;
};

} // namespace

class ScrollAheadTest : public QObject {
    Q_OBJECT
private slots:
    void aStepPlaysItsStripOnceFromBeforeItsPaint_data()
    {
        QTest::addColumn<QPoint>("step");
        QTest::newRow("down") << QPoint(0, 40);
        QTest::newRow("right") << QPoint(30, 0);
        QTest::newRow("up") << QPoint(0, -35);
        QTest::newRow("left") << QPoint(-25, 0);
    }

    void aStepPlaysItsStripOnceFromBeforeItsPaint()
    {
        QFETCH(QPoint, step);
        const auto metafile = std::make_shared<NotingMetafile>();
        ScrollingClient client;
        client.resize(320, 240);
        auto* image = new ImageControl(client.Canvas());
        image->SetPicture(picture::Picture::fromMetafile(metafile, QSize(100, 100)));
        image->SetStretch(true);
        image->SetWidth(pixelsToTwipsX(1000));
        image->SetHeight(pixelsToTwipsY(900));
        client.show();
        QVERIFY(QTest::qWaitForWindowExposed(&client));
        client.ScrollTo(QPoint(300, 300));
        QTRY_VERIFY(!image->IsRendering());
        QTest::qWait(20);
        QVERIFY(!image->IsRendering());
        metafile->takeParts();

        client.ScrollTo(client.ScrollOffset() + step);
        QVERIFY(image->IsRendering()); // before any paint
        QTRY_VERIFY(!image->IsRendering());
        QTest::qWait(20); // a paint that asked for another view would have started its own play
        QVERIFY(!image->IsRendering());
        const std::vector<QRect> parts = metafile->takeParts();
        QCOMPARE(parts.size(), std::size_t(1));
        const double ratio = client.devicePixelRatioF();
        const QSize viewport = client.viewport()->size() * ratio;
        const QSize strip = parts.front().size();
        const QSize across = step.x() == 0 ? QSize(strip.width(), viewport.height()) : QSize(viewport.width(), strip.height());
        QCOMPARE(across, viewport);
        const int deep = std::abs(step.x() + step.y());
        QVERIFY2(std::min(strip.width(), strip.height()) <= deep * ratio + 2, qPrintable(QString::number(deep * ratio)));
    }
};

QTEST_MAIN(ScrollAheadTest)
#include "ScrollAheadTest.moc"
