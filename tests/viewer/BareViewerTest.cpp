/*
 * Checks that viewers work inside a plain BareFrame, and that commands reaching past one viewer
 * come out of it as signals. Each test gets a fresh frame from init(), and showViewer() puts
 * viewers with a one-colour picture into it. The tests own their viewers through local pointers,
 * so these are gone before cleanup() unloads the frame they were built on.
 */
#include "picture/Picture.h"
#include "platform/widgets/ScrollingClient.h"
#include "support/BareFrame.h"
#include "viewer/ViewerType.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using testing::BareFrame;

// Viewers in a frame that is not the program's: the viewer needs nothing above it.
class BareViewerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<BareFrame> frame;

    std::unique_ptr<ViewerType> showViewer(QSize pictureSize)
    {
        auto viewer = std::make_unique<ViewerType>(*frame);
        viewer->Show();
        QImage image(pictureSize, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        viewer->Image1->SetPicture(kestrel::picture::Picture::fromImage(image));
        return viewer;
    }

private slots:
    void init()
    {
        frame = std::make_unique<BareFrame>();
        frame->Show();
    }

    void cleanup()
    {
        frame->Unload();
        frame.reset();
    }

    void zoomKeysChangeTheirOwnViewer()
    {
        const std::unique_ptr<ViewerType> first = showViewer(QSize(40, 30));
        const std::unique_ptr<ViewerType> second = showViewer(QSize(40, 30));
        // The keys go to the scrolling client in the first viewer's window; the second viewer, of
        // the same size, would show a key that acted on both.
        auto* client = first->window()->findChild<kestrel::ScrollingClient*>();
        QTest::keyClick(client, Qt::Key_Plus, Qt::ShiftModifier);
        // One zoom step is a factor of 1.25: 40 becomes 50, and 30 becomes 37.5, which is rounded
        // to 38.
        QCOMPARE(first->Image1->size(), QSize(50, 38));
        QCOMPARE(second->Image1->size(), QSize(40, 30));
        QTest::keyClick(client, Qt::Key_Minus);
        QCOMPARE(first->Image1->size(), QSize(40, 30));
        first->Unload();
        second->Unload();
    }

    // Open and Close All act on every viewer, so the viewer only asks for them; its closing step
    // tells whoever keeps its slot, while its Tag still names it.
    void commandsBeyondTheViewerAreAskedFor()
    {
        const std::unique_ptr<ViewerType> viewer = showViewer(QSize(4, 4));
        QSignalSpy opens(viewer.get(), &ViewerType::OpenRequested);
        QSignalSpy closeAlls(viewer.get(), &ViewerType::CloseAllRequested);
        viewer->FileOpen->trigger();
        viewer->mnuClose->trigger();
        QCOMPARE(opens.size(), 1);
        QCOMPARE(closeAlls.size(), 1);
        // With only the spies listening, neither request closes anything.
        QVERIFY(viewer->IsLoaded());
        viewer->Tag = QStringLiteral("7");
        QString tagWhileClosing;
        // Copies the Tag while the signal is being sent, the only moment that shows what a
        // listener would read.
        connect(viewer.get(), &ViewerType::Closing, this, [&] { tagWhileClosing = viewer->Tag; });
        viewer->window()->close();
        QCOMPARE(tagWhileClosing, QStringLiteral("7"));
        QVERIFY(!viewer->IsLoaded());
    }
};

QTEST_MAIN(BareViewerTest)
#include "BareViewerTest.moc"
