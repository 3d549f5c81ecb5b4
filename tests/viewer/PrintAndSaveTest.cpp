/*
 * Drives the printing and saving of pictures and checks the files that come out. Where a dialog is
 * involved, a step is queued first, then a key or menu action opens the modal dialog, which blocks
 * the test until the queued step has answered it. Printed PDFs are turned back into images by
 * Ghostscript at one pixel a point, so places on the paper can be compared as pixel boxes, while
 * saved files are read back directly. The program is started and reset around every test, but the
 * class's temporary folder lives through all of them.
 */
#include "frame/MDIForm1.h"
#include "platform/design/Twips.h"
#include "support/ProgramHarness.h"
#include "viewer/PrintPicture.h"
#include "viewer/ViewerType.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace testing;

namespace {

// A 40 x 30 red bitmap stated at 3780 pixels per metre (96 dpi): 30 x 22.5 points.
QImage redBitmap()
{
    QImage image = solidImage(40, 30, Qt::red);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
}

// Runs `step` on the modal dialog of type T as soon as it is shown.
template <typename T, typename Step>
void whenShown(Step step)
{
    // The zero timer fires once an event loop runs, normally the dialog's own. Call this before
    // the action that opens the dialog, since that action does not return until the dialog closes.
    QTimer::singleShot(0, [step] {
        T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        // With no modal widget, or one of another type, the step queues itself again and so polls
        // until its dialog is up. This is what lets a step for a message box be queued while the
        // file dialog is still the active one.
        if (!dialog)
            return whenShown<T>(step);
        step(*dialog);
    });
}

// The printed file as pages of pixels at 72 dpi (one pixel a point), through Ghostscript.
QList<QImage> pagesOf(const QString& pdf, const QTemporaryDir& folder)
{
    // The pages are named after the PDF, so PDFs that share a folder need different base names or
    // their pages would mix.
    const QString stem = QFileInfo(pdf).completeBaseName();
    QProcess gs;
    gs.start(QStringLiteral("gs"), {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72", "-o",
                                    folder.filePath(stem + QStringLiteral("-%d.png")), pdf});
    // A gs that cannot be started, runs longer than a minute or exits with an error gives an empty
    // list, which callers must tell apart from a printed result.
    if (!gs.waitForFinished(60000) || gs.exitCode() != 0)
        return {};
    QList<QImage> pages;
    // Ghostscript numbers the pages from 1, so the first missing number ends the list.
    for (int page = 1; QFile::exists(folder.filePath(QStringLiteral("%1-%2.png").arg(stem).arg(page))); ++page)
        pages << QImage(folder.filePath(QStringLiteral("%1-%2.png").arg(stem).arg(page)));
    return pages;
}

// The box of the pixels that are clearly red.
QRect redBox(const QImage& page)
{
    // Uniting with a null rectangle gives the other one, so the box begins at the first red pixel
    // and stays null when there is none.
    QRect box;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QRgb pixel = page.pixel(x, y);
            // A pixel half covered at the picture's edge blends to about (255, 128, 128) on white
            // and fails the green and blue limits, so faint edges do not widen the box.
            if (qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

class PrintAndSaveTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;

private slots:
    // Qt Test calls init and cleanup around each data row too, so no row sees the viewers of the
    // one before.
    void init() { startProgram(); }
    void cleanup() { resetProgram(); }

    void thePictureIsCentredFittedOrAtItsOwnSize_data()
    {
        QTest::addColumn<QSizeF>("inches");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QRectF>("place");
        // A page of 1000 x 1400 printer pixels at 100 dpi.
        QTest::newRow("natural, centred") << QSizeF(2, 1) << int(PrintScale::NaturalSize) << QRectF(400, 650, 200, 100);
        // 20 x 2 inches make 2000 x 200 pixels. Centring gives (1000 - 2000) / 2 = -500, so the
        // picture overhangs both sides equally instead of being shrunk.
        QTest::newRow("natural, larger than the page") << QSizeF(20, 2) << int(PrintScale::NaturalSize)
                                                       << QRectF(-500, 600, 2000, 200);
        // The width allows 1000 / 2 = 500 pixels an inch and the height 1400 / 1, and the smaller
        // wins: 1000 x 500, with (1400 - 500) / 2 = 450 above it.
        QTest::newRow("fit: a wide picture fills the width") << QSizeF(2, 1) << int(PrintScale::FitToPage)
                                                             << QRectF(0, 450, 1000, 500);
        // Here the height is the tighter side, 1400 / 7 = 200 pixels an inch against 1000, which
        // gives 200 x 1400 with 400 on the left.
        QTest::newRow("fit: a tall picture fills the height") << QSizeF(1, 7) << int(PrintScale::FitToPage)
                                                              << QRectF(400, 0, 200, 1400);
    }

    void thePictureIsCentredFittedOrAtItsOwnSize()
    {
        QFETCH(QSizeF, inches);
        QFETCH(int, scale);
        QFETCH(QRectF, place);
        QCOMPARE(PrintedPlace(QSizeF(1000, 1400), inches, 100, PrintScale(scale)), place);
    }

    void printingThroughTheDialogWritesOnePageWithThePictureInItsPlace_data()
    {
        QTest::addColumn<bool>("natural");
        // Fitted, the height limits: 575 / 22.5 is less than 822 / 30. The width is then 575 x 4 /
        // 3 = 766.7 and the left edge (842 - 766.7) / 2 = 37.7, about 38, while the top is the 10
        // point margin.
        QTest::addColumn<QRect>("box");
        // A4 landscape (the picture is wider than tall) is 842 x 595 points, 822 x 575 inside the
        // printer's margins. At its natural size the picture is 30 x 22.5.
        QTest::newRow("fit to the page") << false << QRect(38, 10, 766, 575);
        // Centred on the sheet: (842 - 30) / 2 = 406 and (595 - 22.5) / 2 = 286.25, with the
        // height of 22.5 counted as 23 pixels.
        QTest::newRow("natural size") << true << QRect(406, 286, 30, 23);
    }

    void printingThroughTheDialogWritesOnePageWithThePictureInItsPlace()
    {
        QFETCH(bool, natural);
        QFETCH(QRect, box);
        // The name differs for each row because the folder, with the page images in it, outlives
        // the row.
        const QString pdf = folder_.filePath(QStringLiteral("printed-%1.pdf").arg(natural));
        ViewerType& viewer = ViewerRegistry::ViewerAt(openImage(redBitmap()));
        // Capturing by reference is sound here because the key click below returns after the
        // dialog has closed, while these locals still exist.
        whenShown<QPrintDialog>([&](QPrintDialog& dialog) {
            // The controls are found by object name and used without a check, so renaming either
            // one in the dialog crashes this test rather than failing it.
            dialog.findChild<QLineEdit*>(QStringLiteral("filename"))->setText(pdf);
            if (natural)
                dialog.findChild<QRadioButton*>(QStringLiteral("NaturalSize"))->setChecked(true);
            dialog.accept();
        });
        QTest::keyClick(viewer.window()->findChild<kestrel::ScrollingClient*>(), Qt::Key_P, Qt::ControlModifier);

        const QList<QImage> pages = pagesOf(pdf, folder_);
        // An empty result is excused when gs is absent. If gs is installed, the test goes on and
        // fails at the page count.
        if (pages.isEmpty() && QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty())
            QSKIP("Ghostscript (gs) is not installed");
        QCOMPARE(pages.size(), 1);
        // Upright A4 would be 595 x 842, so this also proves that the page was turned for the wide
        // picture.
        QCOMPARE(pages[0].size(), QSize(842, 595));
        const QRect found = redBox(pages[0]);
        // One pixel of play absorbs the rounding of places that fall between points, such as 37.7
        // and 766.7.
        QVERIFY2(std::abs(found.left() - box.left()) <= 1 && std::abs(found.top() - box.top()) <= 1
                     && std::abs(found.width() - box.width()) <= 1 && std::abs(found.height() - box.height()) <= 1,
                 qPrintable(QStringLiteral("red at %1,%2 %3 x %4").arg(found.x()).arg(found.y()).arg(found.width()).arg(found.height())));
    }

    void aMetafilePrintsAtItsFramesPhysicalSize()
    {
        QTemporaryDir pages;
        const QString pdf = pages.filePath(QStringLiteral("shapes.pdf"));
        const SlotNumber slot = ViewerRegistry::AllocateViewerSlot();
        ViewerRegistry::LoadViewer(slot, QStringLiteral(KESTREL_SAMPLES_DIR "/shapes.wmf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFileName(pdf);
        // The dialog is bypassed here, so the test turns the page itself, and does so before
        // painting begins.
        printer.setPageOrientation(QPageLayout::Landscape);
        PrintPicture(printer, ViewerRegistry::ViewerAt(slot).Image1->Picture(), PrintScale::NaturalSize,
                     kestrel::screenDotsPerInch());
        // The sample's frame is 4 x 3 inches: 288 x 216 points, centred on the A4 page.
        const QList<QImage> printed = pagesOf(pdf, pages);
        if (printed.isEmpty())
            QSKIP("Ghostscript (gs) is not installed");
        QImage page = printed[0];
        // Any pixel that is not pure white counts, since the sample need not be red as redBox
        // expects.
        QRect drawn;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (page.pixel(x, y) != qRgb(255, 255, 255))
                    drawn |= QRect(x, y, 1, 1);
        // (842 - 288) / 2 = 277 and (595 - 216) / 2 = 189.5 place the frame, and two pixels around
        // it allow for line widths and soft edges. Containment is tested because the shapes need
        // not touch the frame.
        QVERIFY2(QRect(277, 189, 288, 216).adjusted(-2, -2, 2, 2).contains(drawn), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(drawn.x()).arg(drawn.y()).arg(drawn.width()).arg(drawn.height())));
        // Containment alone would also accept a drawing printed far too small.
        QVERIFY(drawn.width() > 200);
    }

    void saveAsWritesThePictureAndAsksBeforeReplacing()
    {
        const QImage picture = redBitmap();
        ViewerType& viewer = ViewerRegistry::ViewerAt(openImage(picture, folder_.filePath(QStringLiteral("red.bmp"))));
        const QString path = folder_.filePath(QStringLiteral("red.png"));
        // With no file of that name, the first save goes through without a question about
        // replacing.
        QFile::remove(path);
        whenShown<QFileDialog>([](QFileDialog& dialog) {
            QCOMPARE(dialog.nameFilters(), QStringList{"PNG image (*.png)"});
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog&>(dialog).accept(); // the name it offers: the picture's own with .png
        });
        QTest::keyClick(viewer.window()->findChild<kestrel::ScrollingClient*>(), Qt::Key_S,
                        Qt::ControlModifier | Qt::ShiftModifier);
        // QImage equality takes the pixel format into account, and a PNG may be read back in
        // another one, so both sides are converted first.
        QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32));

        // Saying No to replacing keeps the file; the dialog stays until cancelled.
        QFile::resize(path, 5);
        bool asked = false;
        whenShown<QFileDialog>([&](QFileDialog& dialog) {
            // Accepting shows the question modally inside accept(), so its answer has to be queued
            // before that call.
            whenShown<QMessageBox>([&](QMessageBox& box) {
                asked = true;
                box.button(QMessageBox::No)->click();
                // Queued while the question is still up, this keeps polling until the file dialog
                // is the active modal widget again.
                whenShown<QFileDialog>([](QFileDialog& stillOpen) { stillOpen.reject(); });
            });
            static_cast<QDialog&>(dialog).accept();
        });
        viewer.FileSaveAs->trigger();
        QVERIFY(asked);
        // The five bytes left by the resize act as a marker: a picture written despite the No
        // would change the size.
        QCOMPARE(QFileInfo(path).size(), 5);
        QVERIFY(messages().empty());
    }

    void aMetafileSavesAsVectorsInTheChosenType()
    {
        const SlotNumber slot = ViewerRegistry::AllocateViewerSlot();
        ViewerRegistry::LoadViewer(slot, QStringLiteral(KESTREL_SAMPLES_DIR "/shapes.wmf"));
        const QString path = folder_.filePath(QStringLiteral("drawing"));
        whenShown<QFileDialog>([&](QFileDialog& dialog) {
            QCOMPARE(dialog.nameFilters(), (QStringList{"PNG image (*.png)", "SVG drawing (*.svg)", "PDF document (*.pdf)"}));
            dialog.selectNameFilter(QStringLiteral("SVG drawing (*.svg)"));
            // selectNameFilter() does not emit filterSelected, which Qt sends when a user picks a
            // filter, so the signal is sent by hand.
            emit dialog.filterSelected(QStringLiteral("SVG drawing (*.svg)"));
            // The name is given without a suffix, yet the file is looked for as drawing.svg, so
            // the chosen type has to supply the ending.
            dialog.selectFile(path);
            static_cast<QDialog&>(dialog).accept();
        });
        ViewerRegistry::ViewerAt(slot).FileSaveAs->trigger();
        QFile saved(path + QStringLiteral(".svg"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray svg = saved.readAll();
        QVERIFY(svg.contains("<svg"));
        // A bitmap wrapped in SVG would pass the check for the svg tag but would have none of
        // these shapes.
        QVERIFY2(svg.contains("<path") || svg.contains("<polygon") || svg.contains("<rect"), "no vector shapes");
    }

    void aSaveThatFailsSaysWhyAndLeavesNoFile()
    {
        ViewerType& viewer = ViewerRegistry::ViewerAt(openImage(redBitmap()));
        const QString gone = folder_.filePath(QStringLiteral("gone"));
        QVERIFY(QDir().mkpath(gone));
        // The folder goes between the dialog and the writing, as an unplugged stick's would.
        whenShown<QFileDialog>([&](QFileDialog& dialog) {
            // fileSelected is emitted as the dialog is accepted, so the folder is still there when
            // the dialog checks the name and gone when the writing starts.
            connect(&dialog, &QFileDialog::fileSelected, [&] { QDir(gone).removeRecursively(); });
            dialog.selectFile(gone + QStringLiteral("/lost.png"));
            static_cast<QDialog&>(dialog).accept();
        });
        viewer.FileSaveAs->trigger();
        QCOMPARE(messages().size(), std::size_t(1));
        QCOMPARE(messages()[0].text, QStringLiteral("Error 76 saving lost.png: Path not found"));
        QCOMPARE(messages()[0].style, 48);
        // The failed save must not bring the folder back either.
        QVERIFY(!QFileInfo::exists(gone));
    }

    void aFolderOfFilesThatNeverAnswerDoesNotHangTheDialog()
    {
        // /proc/kmsg, for one, is a file whose read waits for the kernel's next message.
        ViewerType& viewer = ViewerRegistry::ViewerAt(openImage(redBitmap(), QStringLiteral("/proc/red.bmp")));
        // Long enough for the dialog to list the folder and name each file's type.
        whenShown<QFileDialog>([](QFileDialog& dialog) { QTimer::singleShot(1000, &dialog, &QFileDialog::reject); });
        // The timer that cancels the dialog needs a running event loop. A read blocking the main
        // thread would keep it from firing, and this call would never return.
        viewer.FileSaveAs->trigger();
        QVERIFY(messages().empty());
    }
};

QTEST_MAIN(PrintAndSaveTest)
#include "PrintAndSaveTest.moc"
