#include "frame/MDIForm1.h"
#include "picture/PictureMemory.h"
#include "picture/PictureTestSupport.h"
#include "support/ProgramHarness.h"
#include "viewer/ViewerType.h"

#include <QAction>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

using namespace testing;

// Pictures that cost a viewer dearly, opened the way the Open command opens them.
class CostlyPictureTest : public QObject {
    Q_OBJECT

    QTemporaryDir bombs_;

    QString bomb(const QString& name) const { return bombs_.filePath(name); }

    static ViewerType& load(const QString& path)
    {
        const SlotNumber slot = ViewerRegistry::AllocateViewerSlot();
        ViewerRegistry::LoadViewer(slot, path);
        return ViewerRegistry::ViewerAt(slot);
    }

    // The control as it stands on its window's background, as far as the window shows it.
    static QImage shown(const ViewerType& viewer)
    {
        const QRect visible = viewer.Image1->visibleRegion().boundingRect().translated(viewer.Image1->pos());
        return viewer.Image1->parentWidget()->grab(visible).toImage().convertToFormat(QImage::Format_RGB32);
    }

    static QImage expected(const ViewerType& viewer)
    {
        const QColor background = viewer.Image1->parentWidget()->palette().color(QPalette::Window);
        return viewer.Image1->Picture().rendered(viewer.Image1->size(), background).convertToFormat(QImage::Format_RGB32);
    }

    // Antialiased or rescaled outlines come out differently; the colours of everything else
    // match (a picture missing or misplaced differs in far more). Compared where both reach.
    static bool sameWithinEdges(const QImage& first, const QImage& second)
    {
        const QRect common(QPoint(0, 0), first.size().boundedTo(second.size()));
        const QImage a = first.copy(common), b = second.copy(common);
        qint64 differing = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x)
                differing += !kestrel::picture::test::near(a.pixel(x, y), b.pixel(x, y), 8);
        }
        return differing * 20 < qint64(a.width()) * a.height();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(bombs_.isValid());
        QCOMPARE(QProcess::execute(QStringLiteral("python3"), {QStringLiteral(KESTREL_BOMB_SCRIPT), bombs_.path()}), 0);
    }

    void init() { startProgram(); }
    void cleanup()
    {
        resetProgram();
        kestrel::picture::setPictureMemoryBudget(0);
        // A play that was asked to stop ends within a record; a whole play of a bomb takes a minute.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    }

    void aMetafileIsShownWhenItsPlayIsDone()
    {
        ViewerType& viewer = load(QStringLiteral(KESTREL_SAMPLES_DIR "/shapes.wmf"));
        QVERIFY(messages().empty());
        QTRY_VERIFY(!viewer.Image1->IsRendering());
        // The picture's own hourglass is gone; what shows now is the viewer's pointer.
        QVERIFY(!viewer.Image1->testAttribute(Qt::WA_SetCursor));
        QVERIFY(sameWithinEdges(shown(viewer), expected(viewer)));
        QVERIFY(!viewer.Image1->IsRendering()); // the view did not change: the rendering was kept
    }

    void aZoomShowsTheLastRenderingScaledUntilItsOwnIsPlayed()
    {
        ViewerType& viewer = load(QStringLiteral(KESTREL_SAMPLES_DIR "/shapes.wmf"));
        QTRY_VERIFY(!viewer.Image1->IsRendering());
        const QImage before = shown(viewer);
        const QSize naturalSize = viewer.Image1->size();
        QTest::mouseClick(MDIForm1::instance().ZoomOut, Qt::LeftButton);
        const QImage meanwhile = shown(viewer);
        QVERIFY(viewer.Image1->IsRendering());
        const QSize scaledBefore(before.width() * viewer.Image1->width() / naturalSize.width(),
                                 before.height() * viewer.Image1->height() / naturalSize.height());
        QVERIFY(sameWithinEdges(meanwhile, before.scaled(scaledBefore, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        QTRY_VERIFY(!viewer.Image1->IsRendering());
        QVERIFY(sameWithinEdges(shown(viewer), expected(viewer)));
    }

    // The budget has room for two of three 1 MiB pictures: the third is refused, the file after
    // it still opens, and closing a viewer makes room again.
    void picturesPastTheMemoryBudgetWaitForViewersToClose()
    {
        const QString big = bombs_.filePath(QStringLiteral("big.bmp"));
        const QString small = bombs_.filePath(QStringLiteral("small.bmp"));
        QVERIFY(solidImage(512, 512).save(big, "BMP"));
        QVERIFY(solidImage(16, 16).save(small, "BMP"));
        kestrel::picture::setPictureMemoryBudget(qint64(5) << 19);
        ViewerType& first = load(big);
        load(big);
        load(big);
        ViewerType& next = load(small);
        QCOMPARE(messages().size(), std::size_t(1));
        QCOMPARE(messages()[0].text, "Error 7 loading " + big + ": not enough memory for 512 x 512 pixels (2 MiB open)");
        QCOMPARE(next.Caption(), QStringLiteral("small.bmp"));
        first.Unload();
        settle();
        clearMessages();
        QCOMPARE(load(big).Caption(), QStringLiteral("big.bmp"));
        QVERIFY(messages().empty());
    }

    // The bomb plays for a minute and more at its natural size: loading it, other viewers and
    // Close All do not wait for that.
    void aCostlyMetafileHoldsNothingUp()
    {
        ViewerType& costly = load(bomb(QStringLiteral("ellipses-20000.wmf")));
        QVERIFY(messages().empty());
        QVERIFY(costly.Image1->IsRendering());
        QCOMPARE(costly.Image1->cursor().shape(), Qt::WaitCursor);
        QTest::qWait(500); // the play is well under way, and Close All must stop it (see cleanup)
        ViewerType& other = load(QStringLiteral(KESTREL_SAMPLES_DIR "/sunset.bmp"));
        QCOMPARE(other.Caption(), QStringLiteral("sunset.bmp"));
        QVERIFY(costly.Image1->IsRendering());
        other.mnuClose->trigger();
        QVERIFY(!costly.IsLoaded());
        QVERIFY(!other.IsLoaded());
    }
};

QTEST_MAIN(CostlyPictureTest)
#include "CostlyPictureTest.moc"
