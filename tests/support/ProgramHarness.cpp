/*
 * Runs the program's frame inside a test process and gives tests ways to open pictures and look at
 * the result. startProgram installs handlers that write message boxes and end requests into two
 * file-level records, which messages and endRequests read back. Since the frame is a single shared
 * instance, a test pairs startProgram with resetProgram so that no window or handler carries over
 * into the next one.
 */
#include "support/ProgramHarness.h"

#include "frame/MDIForm1.h"
#include "picture/Picture.h"
#include "platform/design/Environment.h"
#include "platform/design/MessageBox.h"
#include "viewer/ViewerType.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace testing {

namespace {

std::vector<RecordedMessage> recorded;
int endCount = 0;

} // namespace

MDIForm1& startProgram()
{
    recorded.clear();
    endCount = 0;
    kestrel::setMessageBoxHandler([](const QString& text, int style, const QString& title) {
        recorded.push_back({text, style, title});
    });
    kestrel::setEndProgramHandler([] { ++endCount; });
    MDIForm1& frame = MDIForm1::instance();
    ViewerRegistry::AttachFrame(frame);
    frame.Show();
    // Keys reach the frame only while it is the active window.
    frame.window()->activateWindow();
    if (!QTest::qWaitForWindowActive(frame.window()))
        qWarning("the frame did not become the active window");
    return frame;
}

void resetProgram()
{
    // The viewers go before the frame, and settle then runs their pending deletions while the
    // recording handlers are still installed, so a message raised during the teardown is recorded
    // and not shown.
    ViewerRegistry::ResetForTests();
    MDIForm1::instance().Unload();
    settle();
    kestrel::setMessageBoxHandler({});
    kestrel::setEndProgramHandler({});
}

const std::vector<RecordedMessage>& messages() { return recorded; }
void clearMessages() { recorded.clear(); }
int endRequests() { return endCount; }

SlotNumber openImage(const QImage& image, const QString& path)
{
    const SlotNumber slot = ViewerRegistry::AllocateViewerSlot();
    ViewerRegistry::ShowPicture(slot, kestrel::picture::Picture::fromImage(image), path);
    return slot;
}

QImage solidImage(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

QStringList loadedViewerCaptions()
{
    QStringList captions;
    for (const auto& viewer : ViewerRegistry::Viewers) {
        if (viewer && viewer->IsLoaded())
            captions << viewer->Caption();
    }
    return captions;
}

void verifyCaptionFits(const QPushButton& button)
{
    constexpr int kRoomEachSide = 2;
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    const QRect contents = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    const int captionWidth = button.fontMetrics().boundingRect(button.text()).width();
    // A caption 60 px wide needs contents of at least 64 px.
    QVERIFY2(captionWidth + 2 * kRoomEachSide <= contents.width(),
             qPrintable(QStringLiteral("%1: caption %2 px in %3 px").arg(button.text()).arg(captionWidth).arg(contents.width())));
}

void settle()
{
    // processEvents does not deliver deferred deletions by itself, so they are sent explicitly
    // first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace testing
