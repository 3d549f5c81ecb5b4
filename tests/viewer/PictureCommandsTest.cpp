/*
 * Drives the viewer's picture commands by keys, actions and mouse moves, and checks what they
 * leave on the clipboard, in the frame's label, in the messages and in the control. Several tests
 * write a small icon or cursor into a temporary folder, open it with openFile(), send keys with
 * press() and read the outcome from label() or messages(). Entries and frames each have a colour
 * of their own, so a single pixel tells which one is shown. The program is started anew for each
 * test, while the folder serves the whole class.
 */
#include "AniWriter.h"
#include "frame/MDIForm1.h"
#include "support/ProgramHarness.h"
#include "viewer/ViewerType.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace testing;
using namespace kestrel::picture::test;

namespace {

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    // The buffer writes straight into the byte array, which holds the whole PNG once save()
    // returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage filled(int side, QColor colour)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Three entries in the directory's order: 16, 48 and 32 pixels, each of its own colour. The
// viewer first shows the largest, the second entry.
QByteArray threeEntryIcon()
{
    return iconFile({IconImage{16, 16, 1, 32, pngBytes(filled(16, Qt::red))},
                     IconImage{48, 48, 1, 32, pngBytes(filled(48, Qt::green))},
                     IconImage{32, 32, 1, 32, pngBytes(filled(32, Qt::blue))}});
}

// Overwrites a file of the same name, which the damaged icon test relies on. A failed or short
// write ends the run through qFatal, because QVERIFY returns without a value and cannot be used in
// a function that must return one.
QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

// The slot has to be allocated before the load. The viewer is activated at the end, since the
// tests go on to use the frame's label and zoom commands.
ViewerType& openFile(const QString& path)
{
    const SlotNumber slot = ViewerRegistry::AllocateViewerSlot();
    ViewerRegistry::LoadViewer(slot, path);
    ViewerType& viewer = ViewerRegistry::ViewerAt(slot);
    viewer.Activate();
    return viewer;
}

// Sends the key to the scrolling client inside the viewer's window, so the viewer must be loaded
// by then.
void press(ViewerType& viewer, int key, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(viewer.window()->findChild<kestrel::ScrollingClient*>(), Qt::Key(key), modifiers);
}

QString label() { return MDIForm1::instance().PictureInfo->text(); }

} // namespace

class PictureCommandsTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;

private slots:
    void init() { startProgram(); }
    void cleanup() { resetProgram(); }

    void copyPutsTheRasterItsFileAndNoMetafileOnTheClipboard()
    {
        QImage picture(3, 2, QImage::Format_ARGB32);
        picture.fill(qRgba(30, 144, 255, 255));
        // One fully transparent pixel shows that the copy keeps alpha; an opaque picture would
        // match even after being flattened.
        picture.setPixel(2, 1, qRgba(0, 0, 0, 0));
        const QString path = writeFile(folder_, QStringLiteral("copied.ico"), iconFile({IconImage{3, 2, 1, 32, pngBytes(picture)}}));
        ViewerType& viewer = openFile(path);
        press(viewer, Qt::Key_C, Qt::ControlModifier);

        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data->hasImage());
        // QImages of different formats compare unequal, so the copy is first brought to the
        // picture's own format.
        const QImage copied = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(copied, picture);
        QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
        QVERIFY(!data->hasFormat(QStringLiteral("image/wmf")));
    }

    void copyOfAMetafileCarriesItsBytesAndItsZoomedDrawing()
    {
        const QString path = QStringLiteral(KESTREL_SAMPLES_DIR "/shapes.wmf");
        ViewerType& viewer = openFile(path);
        const QSize natural = viewer.Image1->Picture().naturalSize();
        // Zooms before copying, so that the drawn size differs from the natural one and the checks
        // can tell them apart.
        MDIForm1::instance().ZoomIn_Click();
        viewer.FileCopy->trigger();

        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The metafile goes along as the file's bytes, unchanged by the zoom; only the image
        // beside it is drawn at the zoomed size, on a transparent ground.
        QCOMPARE(data->data(QStringLiteral("image/wmf")), file.readAll());
        const QImage drawn = qvariant_cast<QImage>(data->imageData());
        QCOMPARE(drawn.size(), viewer.Image1->DeviceSize());
        QVERIFY(drawn.width() > natural.width());
        QCOMPARE(drawn, viewer.Image1->Picture().rendered(drawn.size(), Qt::transparent));
    }

    void entriesStepInTheDirectorysOrderAndRoundAtTheEnds()
    {
        ViewerType& viewer = openFile(writeFile(folder_, QStringLiteral("three.ico"), threeEntryIcon()));
        QCOMPARE(label(), QStringLiteral("entry 2 of 3   48 x 48   32-bit icon   100%"));
        // Leaves 100% on purpose: the 100% after the next key shows that stepping to another entry
        // drops the zoom.
        MDIForm1::instance().ZoomIn_Click();

        press(viewer, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(label(), QStringLiteral("entry 3 of 3   32 x 32   32-bit icon   100%"));
        QVERIFY(!viewer.Image1->Stretch());
        QCOMPARE(viewer.Image1->Picture().image().pixel(0, 0), qRgb(0, 0, 255));
        // Goes round from entry 3 to entry 1; the two steps back then lead from 1 to 3 and on to
        // 2.
        press(viewer, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(label(), QStringLiteral("entry 1 of 3   16 x 16   32-bit icon   100%"));
        press(viewer, Qt::Key_PageUp, Qt::ControlModifier);
        press(viewer, Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(label(), QStringLiteral("entry 2 of 3   48 x 48   32-bit icon   100%"));
        QVERIFY(messages().empty());
    }

    void anEntryThatFailsIsReportedAndTheShownOneStays()
    {
        QByteArray icon = threeEntryIcon();
        const QString path = writeFile(folder_, QStringLiteral("damaged.ico"), icon);
        ViewerType& viewer = openFile(path);
        // An icon file starts with a 6-byte header and 16 bytes for each directory entry, here 6 +
        // 3 x 16 = 54, and the pictures follow. The cut keeps the red and green PNGs whole and 20
        // bytes of the blue one, so the directory still lists entry 3 but its picture breaks off.
        icon.truncate(6 + 3 * 16 + pngBytes(filled(16, Qt::red)).size() + pngBytes(filled(48, Qt::green)).size() + 20);
        // The file is damaged only after it was opened whole: entry 2 is already on show, and the
        // step to entry 3 has to meet the cut.
        writeFile(folder_, QStringLiteral("damaged.ico"), icon);

        press(viewer, Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(messages().size(), std::size_t(1));
        QVERIFY2(messages()[0].text.startsWith(QStringLiteral("Error 483 showing entry 3 of 3: ")), qPrintable(messages()[0].text));
        QCOMPARE(viewer.Image1->Picture().naturalSize(), QSize(48, 48));
    }

    void theLabelReadsThePixelUnderThePointerUntilItLeaves()
    {
        QImage picture = solidImage(40, 30, QColor(0x1E, 0x90, 0xFF));
        // The one pixel of another colour, placed where the zoomed mouse move below must land.
        picture.setPixel(21, 13, qRgb(1, 2, 3));
        ViewerType& viewer = ViewerRegistry::ViewerAt(openImage(picture));
        viewer.Activate();
        QTest::mouseMove(viewer.Image1, QPoint(5, 7));
        QCOMPARE(label(), QStringLiteral("40 x 30   bitmap   100%   x 5 y 7   #1E90FF  alpha 255"));
        // Zoomed to twice the size, the pointer's control pixel is half that in the picture.
        viewer.Image1->SetStretch(true);
        viewer.Image1->SetWidth(viewer.Image1->Width() * 2);
        viewer.Image1->SetHeight(viewer.Image1->Height() * 2);
        // 43 / 2 = 21.5 and 27 / 2 = 13.5 are cut to 21 and 13, the pixel set above; rounding up
        // would read the blue around it.
        QTest::mouseMove(viewer.Image1, QPoint(43, 27));
        QVERIFY2(label().endsWith(QStringLiteral("x 21 y 13   #010203  alpha 255")), qPrintable(label()));
        // Sent directly, so the check does not depend on moving the pointer away. Size, kind and
        // zoom stay in the label; the pixel part goes.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(viewer.Image1, &leave);
        QCOMPARE(label(), QStringLiteral("40 x 30   bitmap   200%"));
    }

    void theMetafileLabelHasCoordinatesOnly()
    {
        ViewerType& viewer = openFile(QStringLiteral(KESTREL_SAMPLES_DIR "/shapes.wmf"));
        QTest::mouseMove(viewer.Image1, QPoint(3, 4));
        // Ending at the y value proves that no colour follows it; the size in front is left
        // unchecked.
        QVERIFY2(label().endsWith(QStringLiteral("metafile   100%   x 3 y 4")), qPrintable(label()));
    }

    void keyBCyclesWhatShowsBehindTransparentPixels()
    {
        QImage picture(16, 16, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        ViewerType& viewer = ViewerRegistry::ViewerAt(openImage(picture));
        // Taken before the first key press, to compare with what the fourth press brings back.
        const QRgb window = viewer.Image1->grab().toImage().pixel(0, 0);
        // Each call presses B once and so moves one backdrop on, which fixes the order of the
        // checks below: squares, black, white, window. The two pixels lie 8 apart, in squares of
        // different shades, and are equal on a plain backdrop.
        const auto shown = [&] {
            press(viewer, Qt::Key_B);
            const QImage grabbed = viewer.Image1->grab().toImage();
            return std::pair(grabbed.pixel(0, 0), grabbed.pixel(8, 0));
        };
        const auto [squareA, squareB] = shown();
        QVERIFY(squareA != squareB);
        QCOMPARE(shown(), std::pair(qRgb(0, 0, 0), qRgb(0, 0, 0)));
        QCOMPARE(shown(), std::pair(qRgb(255, 255, 255), qRgb(255, 255, 255)));
        QCOMPARE(shown(), std::pair(window, window));
        // Each viewer keeps its own.
        ViewerType& other = ViewerRegistry::ViewerAt(openImage(picture));
        // Four presses brought the first viewer back to the window's colour; this fifth one sets
        // it apart from the other viewer again.
        press(viewer, Qt::Key_B);
        QCOMPARE(other.Image1->CurrentBackdrop(), kestrel::ImageControl::Backdrop::Window);
    }

    void anAnimatedCursorPlaysItsSteps()
    {
        AniLayout layout;
        layout.icons = {solidCursor(8, qRgb(255, 0, 0)), solidCursor(8, qRgb(0, 255, 0)), solidCursor(8, qRgb(0, 0, 255))};
        // The sequence counts icons from 0, and the label names the icon, counted from 1, not the
        // step: 0, 2, 1 plays as frame 1 red, frame 3 blue, frame 2 green. An order other than the
        // icons' own shows that the sequence is followed.
        layout.sequence = {0, 2, 1};
        // ANI rates are in sixtieths of a second, so each step lasts a tenth of a second, long
        // enough for the polling QTRY_COMPARE to catch it.
        layout.rates = {6, 6, 6};
        ViewerType& viewer = openFile(writeFile(folder_, QStringLiteral("moving.ani"), aniFile(layout)));
        QCOMPARE(label(), QStringLiteral("frame 1 of 3   8 x 8   32-bit animated cursor   100%"));
        QTRY_COMPARE(label(), QStringLiteral("frame 3 of 3   8 x 8   32-bit animated cursor   100%"));
        QCOMPARE(viewer.Image1->Picture().image().pixel(0, 0), qRgb(0, 0, 255));
        // The zoom holds from frame to frame.
        MDIForm1::instance().ZoomIn_Click();
        QTRY_COMPARE(label(), QStringLiteral("frame 2 of 3   8 x 8   32-bit animated cursor   125%"));
        QCOMPARE(viewer.Image1->Picture().image().pixel(0, 0), qRgb(0, 255, 0));
        // After the last step the play starts over with the first, still at 125%.
        QTRY_COMPARE(label(), QStringLiteral("frame 1 of 3   8 x 8   32-bit animated cursor   125%"));
    }

    void propertiesShowWhatTheFileHolds()
    {
        const QString path = writeFile(folder_, QStringLiteral("three.ico"), threeEntryIcon());
        ViewerType& viewer = openFile(path);
        press(viewer, Qt::Key_Return, Qt::AltModifier);
        QCOMPARE(messages().size(), std::size_t(1));
        QCOMPARE(messages()[0].title, QStringLiteral("three.ico"));
        QCOMPARE(messages()[0].style, 64);
        const QStringList lines = messages()[0].text.split(QLatin1Char('\n'));
        QCOMPARE(lines.mid(0, 3), (QStringList{QStringLiteral("Path: ") + path,
                                               QStringLiteral("File size: %1 bytes").arg(threeEntryIcon().size()),
                                               QStringLiteral("Kind: icon, 3 entries")}));
        // Three lines about the file and one for each of the three entries make six, which puts
        // entry 2 at index 3 + 1 = 4. Checking the count first keeps that index within the list.
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[4], QStringLiteral("Entry 2: 48 x 48, 32-bit, PNG"));
    }
};

QTEST_MAIN(PictureCommandsTest)
#include "PictureCommandsTest.moc"
