/*
 * Plays a file manager's part by sending drag enter, move and drop events straight to widgets of
 * the frame. Each test builds the mime data, passes it through dragAndDrop and then looks at the
 * viewers, the recorded messages and the mouse pointer. A refused drag ends before the drop, so
 * the tests for refusals expect no viewer. The frame is started afresh for each test, while the
 * temporary folder with its sample files is shared by them.
 */
#include "frame/MDIForm1.h"
#include "support/ProgramHarness.h"
#include "support/RawFile.h"
#include "viewer/ViewerType.h"

#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace testing;

// Files dragged from a file manager onto the frame: the drag events as the window system
// delivers them to the widget under the pointer, the real registry and loader behind them.
class FileDropTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    // Set anew by init for each test, since cleanup resets the program it belongs to.
    MDIForm1* frame = nullptr;

    QString pathOf(const QString& name) const { return QDir(folder.path()).filePath(name); }

    // An entry with "://" in it is taken as a finished URL; others are local paths and become file
    // URLs.
    static QList<QUrl> urlsOf(const QStringList& entries)
    {
        QList<QUrl> urls;
        for (const QString& entry : entries)
            urls << (entry.contains(QStringLiteral("://")) ? QUrl(entry) : QUrl::fromLocalFile(entry));
        return urls;
    }

    // Drags `data` over `target` and drops it there; returns whether the drag was accepted.
    static bool dragAndDrop(QWidget* target, const QMimeData& data, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
    {
        const QPoint middle = target->rect().center();
        // A drag starts with an enter event before its moves, so the target gets both, at the same
        // point in its own coordinates.
        QDragEnterEvent enter(middle, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDragMoveEvent move(middle, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        // The answer to the last move decides: a source gets no drop through to a target that
        // refused it, so none is sent here either.
        if (!move.isAccepted())
            return false;
        // The check after the drop sits in a lambda because a failing QCOMPARE returns without a
        // value, which a function returning bool cannot do. The failure is still recorded against
        // the running test.
        QDropEvent drop(QPointF(middle), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        // A move would let the file manager delete the file it gave us.
        [&] { QCOMPARE(drop.dropAction(), Qt::CopyAction); }();
        // Gives the event loop a turn, so that work queued by the drop can run before the caller
        // looks at the result.
        QTest::qWait(0);
        settle();
        return drop.isAccepted();
    }

    static bool dropUrls(QWidget* target, const QStringList& entries)
    {
        QMimeData data;
        data.setUrls(urlsOf(entries));
        return dragAndDrop(target, data);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QFile::copy(QStringLiteral(KESTREL_SAMPLES_DIR "/sunset.bmp"), pathOf("sunset.bmp")));
        QVERIFY(QFile::copy(QStringLiteral(KESTREL_SAMPLES_DIR "/orange.ico"), pathOf("orange.ico")));
        // A directory with a picture's extension: the name alone cannot tell it from a file, so
        // the frame has to look at the disk.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("pictures.bmp")));
    }

    void init() { frame = &startProgram(); }
    void cleanup() { resetProgram(); }

    void filesDroppedOnTheWorkspaceOpenInTheOrderGiven()
    {
        // The failure stands in the middle to show that the file after it still opens. A single
        // failure is told by its bare error line, without the "of 3 files" heading that a batch
        // with several failures gets.
        QVERIFY(dropUrls(frame->Workspace()->viewport(), {pathOf("orange.ico"), pathOf("missing.ico"), pathOf("sunset.bmp")}));
        QCOMPARE(loadedViewerCaptions(), (QStringList{"orange.ico", "sunset.bmp"}));
        QCOMPARE(messages().size(), std::size_t(1));
        QCOMPARE(messages()[0].text, "Error 53 loading " + pathOf("missing.ico") + ": File not found");
        QCOMPARE(frame->Pointer(), kestrel::MousePointer::Default);
    }

    // A file manager percent-encodes a name's own bytes in the list of URIs it drops.
    void aNameThatIsNotUtf8OpensAsItsBytes()
    {
        QFile sample(pathOf("sunset.bmp"));
        QVERIFY(sample.open(QIODevice::ReadOnly));
        const QByteArray folderBytes = QFile::encodeName(folder.path());
        // The file is made from raw bytes: E9 alone is not valid UTF-8.
        QVERIFY(makeRawFile(folderBytes + "/caf\xe9.bmp", sample.readAll()));
        QMimeData data;
        // The list is written as raw text, one URI closed by CR LF, so that %E9 reaches the frame
        // just as a file manager sends it. The folder part is encoded too, with "/" exempted to
        // keep it a path.
        data.setData(QStringLiteral("text/uri-list"), "file://" + folderBytes.toPercentEncoding("/") + "/caf%E9.bmp\r\n");
        QVERIFY(dragAndDrop(frame->Workspace()->viewport(), data));
        QVERIFY(messages().empty());
        QCOMPARE(loadedViewerCaptions().size(), 1);
        QCOMPARE(ViewerRegistry::ViewerAt(0).Image1->Picture().naturalSize(), QSize(160, 120));
    }

    void aFileDroppedOnAViewerOpensBesideIt()
    {
        // Takes slot 0 under the caption test.bmp, so the dropped file must land in slot 1.
        const SlotNumber first = openImage(solidImage(40, 30));
        // The target is the picture inside the viewer, not the workspace, so files must be
        // accepted there as well and must not replace the picture shown.
        QVERIFY(dropUrls(ViewerRegistry::ViewerAt(first).Image1, {pathOf("sunset.bmp")}));
        QCOMPARE(loadedViewerCaptions(), (QStringList{"test.bmp", "sunset.bmp"}));
        QCOMPARE(ViewerRegistry::ViewerAt(1).Image1->size(), QSize(160, 120));
    }

    void aDirectoryAmongFilesIsPassedOver()
    {
        // Unlike a directory named on the command line, which is reported as error 481, one among
        // dropped files gives no message.
        QVERIFY(dropUrls(frame->Workspace()->viewport(), {pathOf("pictures.bmp"), pathOf("sunset.bmp")}));
        QCOMPARE(loadedViewerCaptions(), QStringList{"sunset.bmp"});
        QVERIFY(messages().empty());
    }

    void dragsWithNothingToOpenAreRefused_data()
    {
        // Each row fills one of the two columns. The last shows that text holding the path of an
        // existing file does not count as a file.
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("text");
        QTest::newRow("a directory") << QStringList{pathOf("pictures.bmp")} << QString();
        QTest::newRow("a web address") << QStringList{"https://example.org/sunset.bmp"} << QString();
        QTest::newRow("plain text naming a file") << QStringList{} << pathOf("sunset.bmp");
    }

    void dragsWithNothingToOpenAreRefused()
    {
        QFETCH(QStringList, urls);
        QFETCH(QString, text);
        QMimeData data;
        // A format is set just when its column has something, so that an empty row entry does not
        // leave an empty list or text in the data.
        if (!urls.isEmpty())
            data.setUrls(urlsOf(urls));
        if (!text.isEmpty())
            data.setText(text);
        QVERIFY(!dragAndDrop(frame->Workspace()->viewport(), data));
        QVERIFY(loadedViewerCaptions().isEmpty());
        QVERIFY(messages().empty());
    }

    // Between files the frame answers its events under the hourglass; no file gives a message.
    void aThousandFilesOpenWithTheFrameLiveBetweenThem()
    {
        // A folder of its own keeps the thousand copies out of the shared one; it is deleted when
        // the test ends.
        QTemporaryDir many;
        QStringList paths;
        for (int index = 0; index < 1000; ++index) {
            paths << QDir(many.path()).filePath(QStringLiteral("%1.bmp").arg(index));
            QVERIFY(QFile::copy(pathOf("sunset.bmp"), paths.back()));
        }
        int ticksUnderTheHourglass = 0;
        QTimer ticker;
        // A timer of 0 ms fires whenever the event loop gets a turn, and the comparison adds 1 if
        // the hourglass is up at that moment. Blocking from the first file to the last would leave
        // the count near zero.
        connect(&ticker, &QTimer::timeout, [&] { ticksUnderTheHourglass += frame->Pointer() == kestrel::MousePointer::Hourglass; });
        ticker.start(0);
        QVERIFY(dropUrls(frame->Workspace()->viewport(), paths));
        ticker.stop();
        QVERIFY(messages().empty());
        // One slot for each file and none skipped; the next check finds the last file in the last
        // slot, so the order held too.
        QCOMPARE(ViewerRegistry::SlotInUse, std::vector<Flag>(1000, FlagTrue));
        QCOMPARE(ViewerRegistry::ViewerAt(999).Caption(), QStringLiteral("999.bmp"));
        // 1000 files have 999 gaps between them, and each gap must let at least one tick through.
        QVERIFY2(ticksUnderTheHourglass >= 999, qPrintable(QString::number(ticksUnderTheHourglass)));
        QCOMPARE(frame->Pointer(), kestrel::MousePointer::Default);
    }

    void nothingIsTakenWhileADialogIsUp()
    {
        QDialog dialog(frame->window());
        // Modal but opened with show, which returns at once, so the test can go on to drop. Events
        // sent directly are not held back by the modal dialog as real input would be, so the
        // refusal has to come from the frame's own handling.
        dialog.setModal(true);
        dialog.show();
        QVERIFY(!dropUrls(frame->Workspace()->viewport(), {pathOf("sunset.bmp")}));
        dialog.hide();
        QVERIFY(loadedViewerCaptions().isEmpty());
    }

    void aDragThatCanOnlyMoveIsRefused()
    {
        QMimeData data;
        data.setUrls(urlsOf({pathOf("sunset.bmp")}));
        // The source offers no copy here, and a copy is the one action dragAndDrop lets a drop end
        // with, so the frame must refuse while the drag is still moving.
        QVERIFY(!dragAndDrop(frame->Workspace()->viewport(), data, Qt::MoveAction));
        QVERIFY(loadedViewerCaptions().isEmpty());
    }
};

QTEST_MAIN(FileDropTest)
#include "FileDropTest.moc"
