// The metafile player against the shared corpus (every file plays or is refused cleanly, and
// looks like at least one of the reference renders), the project-made files by what their
// pictures must show, hostile fixtures of our own, sharpness when enlarged, and fixtures of our
// own for what the device context decides: fonts and their substitutes, symbol fonts, dash
// patterns, justification, raster operations and stretch modes.
#include "MetafileWriter.h"
#include "MetafileTestSupport.h"
#include "picture/wmf/WmfDecoder.h"
#include "picture/gdi/GdiText.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QPainter>
#include <QRawFont>
#include <QtTest>

#include <map>

using namespace kestrel;
using namespace kestrel::picture;
using kestrel::picture::test::MetafileWriter;
using kestrel::picture::test::near;
using kestrel::picture::test::render;
using kestrel::picture::test::share;

// Lets QVariant carry DecodeLimits, which the data column in smallerLimitsBoundThePlay_data()
// needs. The macro has to stand at global scope, outside the namespaces, with the type already
// complete.
Q_DECLARE_METATYPE(kestrel::picture::DecodeLimits)

namespace {

// KESTREL_CORPUS_DIR must expand to a string literal, as it is joined with "/wmf/" by the
// preprocessor. The trailing slash lets the tests append a bare file name.
const QString corpus = QStringLiteral(KESTREL_CORPUS_DIR "/wmf/");
// The tests' screen, whose inches a placeable metafile is sized in.
constexpr double kScreenDpi = 96;
// These are also the names of the directories under ref/ that closestReference() searches, so an
// entry must match its directory's name exactly.
const QStringList renderers = {"wmf2gd", "wmf2eps", "wmf2svg", "imagemagick", "inkscape"};

// A glance difference above this is a different picture, not a different font or smoothing.
constexpr double kLooksAlike = 30;

// Files that corpusFile() excuses from its "nothing was drawn" check, because a right render of
// them equals the blank page. They are still decoded and compared with the references.
const QStringList drawsOnlyWhite = {
    "poi-empty-polygon-close.wmf", // its every shape has a white brush and no pen
    "kestrel-bad-dib.wmf",         // its only drawing records are bad bitmaps: a blank picture
};

// The corpus files that must be refused, with the error number.
const std::map<QString, int> refusals = {
    {"kestrel-bad-emf-renamed.wmf", ErrInvalidPicture}, // an enhanced metafile under the wrong name
};

// The size the reference renders were made at: fitted into 640 x 640.
QSize referenceSize(QSize natural)
{
    // Small pictures are enlarged as well as large ones reduced: a natural size of 384 x 288
    // becomes 640 x 480. Changing the box would put our renders at another scale than the stored
    // references.
    return natural.scaled(640, 640, Qt::KeepAspectRatio);
}

// Mean grey difference (0-255) of two pictures shrunk to 32 x 32: what a glance compares.
double glanceDifference(const QImage& a, const QImage& b)
{
    // Both pictures are forced to the same square whatever their shape, so renders whose sizes
    // differ by a pixel of rounding can still be compared.
    const QImage small = a.convertToFormat(QImage::Format_Grayscale8).scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage other = b.convertToFormat(QImage::Format_Grayscale8).scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double total = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            total += std::abs(int(small.constScanLine(y)[x]) - int(other.constScanLine(y)[x]));
    // The mean lies between 0 and 255. If a quarter of the cells went from white to black, the
    // result would be 63.75, well above kLooksAlike; the same change in a tenth of them would give
    // about 25 and pass.
    return total / (32 * 32);
}

// One more than the largest mean glanceDifference() can give, so it cannot be taken for a measured
// difference, and the first reference found replaces it in std::min.
constexpr double kNoReference = 256;

// The smallest difference counts, so agreeing with one renderer is enough even when the others
// draw the file differently. Gives kNoReference when no renderer has an image for the file.
double closestReference(const QString& file, const QImage& ours)
{
    double best = kNoReference;
    for (const QString& renderer : renderers) {
        // completeBaseName() drops just the last suffix, so "a.b.wmf" looks for "a.b.png". A
        // reference that is absent or cannot be read loads as a null image and is passed over.
        const QImage reference(corpus + "ref/" + renderer + "/" + QFileInfo(file).completeBaseName() + ".png");
        if (!reference.isNull())
            best = std::min(best, glanceDifference(ours, reference));
    }
    return best;
}

} // namespace

// Qt Test runs the private slots by name: a slot called x_data() fills the table for x(), which
// then runs once per row and reads its columns with QFETCH. Column names and types must therefore
// agree between the two, and the values streamed into a row must follow the order of the addColumn
// calls. Tests on generated bytes run anywhere, while those on corpus files skip themselves when
// the file gives no bytes.
class WmfPlayerTest : public QObject {
    Q_OBJECT

private slots:
    void corpusFile_data();
    void corpusFile();
    // Borrows the rows of corpusFile(), so a file added to the corpus is put through both tests
    // without further work.
    void corpusFileStaysWithinATinyPixelLimit_data() { corpusFile_data(); }
    void corpusFileStaysWithinATinyPixelLimit();
    void projectFileShows_data();
    void projectFileShows();
    void patternCellsStayDevicePixels();
    void naturalSize_data();
    void naturalSize();
    void nothingToDrawIsABlankPicture_data();
    void nothingToDrawIsABlankPicture();
    void hostileFixture_data();
    void hostileFixture();
    void recordPastTheEndAloneIsAnError();
    void deviceContext_data();
    void deviceContext();
    void smallerLimitsBoundThePlay_data();
    void smallerLimitsBoundThePlay();
    void enlargedPictureStaysSharp();
    void fontsPanelTakesTheSubstitutesMetrics_data();
    void fontsPanelTakesTheSubstitutesMetrics();
    void symbolFontCharacters_data();
    void symbolFontCharacters();
    void fontWidthScalesTextAcross_data();
    void fontWidthScalesTextAcross();
    void styledPenDashes_data();
    void styledPenDashes();
    void justificationSpreadsTheNextTextOnly();
    void rasterOpPaintsEachPixelOnce_data();
    void rasterOpPaintsEachPixelOnce();
    void stretchModeMergesShrunkBitmaps_data();
    void stretchModeMergesShrunkBitmaps();
};

void WmfPlayerTest::corpusFile_data()
{
    // The column must be declared before the first row is added. Rows are named after their files,
    // so a failure names the file and one file can be run alone from the command line.
    QTest::addColumn<QString>("file");
    const QStringList files = QDir(corpus).entryList({"*.wmf"}, QDir::Files, QDir::Name);
    for (const QString& file : files)
        QTest::newRow(qPrintable(file)) << file;
    // Without the corpus one row stands for it, and is skipped.
    if (files.isEmpty())
        QTest::newRow("no corpus") << QString();
}

// Puts one corpus file through the checks in order: an expected refusal ends the test early, then
// the picture must decode, must differ from a blank page and must resemble a reference.
void WmfPlayerTest::corpusFile()
{
    QFETCH(QString, file);
    const QByteArray bytes = test::readFile(corpus + file);
    if (bytes.isEmpty())
        QSKIP("the shared corpus is not beside the checkout");
    const Result<Picture> picture = decodeWmf(bytes, DecodeLimits{}, kScreenDpi);
    // Looked up before the success check, since for these files success is the failure: one that
    // starts to decode fails here. The error number is compared exactly, but the text need only be
    // present.
    if (const auto refusal = refusals.find(file); refusal != refusals.end()) {
        QVERIFY(!picture);
        QCOMPARE(picture.error().number, refusal->second);
        QVERIFY(!picture.error().text.isEmpty());
        return;
    }
    // The message asks for error() only when there is no picture, because the macro may evaluate
    // its message even when the check passes.
    QVERIFY2(picture, qPrintable(picture ? QString() : picture.error().text));
    const QImage ours = render(picture.value(), referenceSize(picture->naturalSize()));
    // A default Picture rendered at the same size is the blank page, so equality with it means
    // that no record left a mark.
    if (!drawsOnlyWhite.contains(file))
        QVERIFY2(ours != render(Picture(), ours.size()), "nothing was drawn");
    // Every renderer draws the region clipping of this one wrongly; its pixels are checked below.
    if (file == "kestrel-clipping.wmf")
        return;
    // A file without any reference passes this step, having been checked so far only for decoding
    // and for drawing something.
    const double difference = closestReference(file, ours);
    QVERIFY2(difference == kNoReference || difference < kLooksAlike,
             qPrintable(QStringLiteral("differs from every reference by %1").arg(difference)));
}

// Played at its natural size too, so that the bitmaps its records carry meet the tiny budget.
void WmfPlayerTest::corpusFileStaysWithinATinyPixelLimit()
{
    QFETCH(QString, file);
    const QByteArray bytes = test::readFile(corpus + file);
    if (bytes.isEmpty())
        QSKIP("the shared corpus is not beside the checkout");
    // The whole Result is handed over, so a refusal under the tiny limits is judged as well as a
    // picture. An empty string means that no fault was found.
    const QString fault = test::tinyLimitFault(decodeWmf(bytes, test::kTinyLimits, kScreenDpi));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

namespace {

// The project-made files are drawn at 1200 x 900, one pixel per unit of their frame.
const QSize kUnitSize(1200, 900);

// These colours serve both as brush colours, where colorWords() drops the alpha, and as expected
// pixels, where it matters: the alpha of 0xFF is what pixel() gives for an opaque image, so exact
// comparisons work.
constexpr QRgb kRed = 0xFFDC0000;
constexpr QRgb kGreen = 0xFF00A000;
constexpr QRgb kBlue = 0xFF0000DC;
constexpr QRgb kYellow = 0xFFFFE600;
constexpr QRgb kGrey = 0xFFBEBEBE;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kInk = 0xFF000000;

// For fixtures that must decode. A refusal ends the whole test program through qFatal, not just
// the current row, so a test that expects a refusal calls decodeWmf() itself.
Picture decoded(const QByteArray& bytes, const DecodeLimits& limits = {})
{
    Result<Picture> picture = decodeWmf(bytes, limits, kScreenDpi);
    if (!picture)
        qFatal("fixture refused: %s", qPrintable(picture.error().text));
    return picture.value();
}

// Adds a row for projectFileShows(), in its column order. The minimum and maximum are fractions of
// the area's pixels that have the colour: 1 asks for the whole area, 0 with a maximum of 0 asks
// that the colour be absent, and a small minimum suits thin strokes and glyphs.
void addArea(const char* name, const char* file, QRect area, QRgb colour, double minimum, double maximum = 1.0)
{
    QTest::newRow(name) << QString::fromLatin1(file) << area << colour << minimum << maximum;
}

} // namespace

void WmfPlayerTest::projectFileShows_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    // A single pixel, moved to the place to be probed. Its share can be only 0 or 1, so a minimum
    // of 1 asks for exactly that pixel.
    const QRect point(0, 0, 1, 1);
    addArea("flip: red square bottom left", "kestrel-window-flip.wmf", point.translated(100, 800), kRed, 1);
    addArea("flip: green square top right", "kestrel-window-flip.wmf", point.translated(1100, 100), kGreen, 1);
    addArea("flip: arrow shaft", "kestrel-window-flip.wmf", point.translated(600, 600), kGreen, 1);
    // This row and the next enclose the baseline: ink is wanted in rows 420 to 494 and forbidden
    // in rows 505 to 564. The ten rows between are left unjudged. Text drawn upside down or hung
    // from the baseline would put ink in the lower box.
    addArea("flip: UP stands on its baseline", "kestrel-window-flip.wmf", QRect(800, 420, 160, 75), kBlue, 0.2);
    addArea("flip: nothing of UP below it", "kestrel-window-flip.wmf", QRect(800, 505, 160, 60), kBlue, 0, 0);
    // This file is exempt from the reference comparison in corpusFile(), so these rows carry the
    // check of its clipping. Points inside and outside each shape are paired, because a clip that
    // is ignored would still pass the inside ones.
    addArea("clip: ring", "kestrel-clipping.wmf", point.translated(150, 150), kRed, 1);
    addArea("clip: hole of the ring", "kestrel-clipping.wmf", point.translated(300, 300), kWhite, 1);
    addArea("clip: L region", "kestrel-clipping.wmf", point.translated(800, 200), kBlue, 1);
    addArea("clip: outside the L", "kestrel-clipping.wmf", point.translated(1000, 400), kWhite, 1);
    addArea("clip: offset L", "kestrel-clipping.wmf", point.translated(800, 700), kGreen, 1);
    addArea("clip: outside the offset L", "kestrel-clipping.wmf", point.translated(1000, 750), kWhite, 1);
    // The pies and the chord are probed on both sides of their edges. An arc swept the wrong way
    // round would fill the complement, which the white points catch.
    addArea("arcs: quarter pie", "kestrel-arcs.wmf", point.translated(225, 395), kYellow, 1);
    addArea("arcs: outside quarter pie", "kestrel-arcs.wmf", point.translated(105, 515), kWhite, 1);
    addArea("arcs: three-quarter pie", "kestrel-arcs.wmf", point.translated(395, 515), kYellow, 1);
    addArea("arcs: missing quarter", "kestrel-arcs.wmf", point.translated(515, 395), kWhite, 1);
    addArea("arcs: start = end is whole", "kestrel-arcs.wmf", point.translated(685, 395), kYellow, 1);
    addArea("arcs: far radials sweep the bottom", "kestrel-arcs.wmf", point.translated(1035, 510), kYellow, 1);
    addArea("arcs: far radials leave the top", "kestrel-arcs.wmf", point.translated(1035, 400), kWhite, 1);
    addArea("arcs: chord segment", "kestrel-arcs.wmf", point.translated(241, 669), kYellow, 1);
    addArea("arcs: beyond the chord", "kestrel-arcs.wmf", point.translated(200, 700), kWhite, 1);
    addArea("dib: quad red", "kestrel-stretchdib.wmf", point.translated(70, 90), 0xFFFF0000, 1);
    addArea("dib: quad green", "kestrel-stretchdib.wmf", point.translated(170, 90), 0xFF00FF00, 1);
    addArea("dib: quad blue", "kestrel-stretchdib.wmf", point.translated(70, 190), 0xFF0000FF, 1);
    addArea("dib: quad white", "kestrel-stretchdib.wmf", point.translated(170, 190), kWhite, 1);
    addArea("dib: top-down quad", "kestrel-stretchdib.wmf", point.translated(310, 90), 0xFFFF0000, 1);
    // The plain quad has red at its left and green at its right. Green at the left here shows that
    // the columns were swapped.
    addArea("dib: mirrored quad", "kestrel-stretchdib.wmf", point.translated(70, 550), 0xFF00FF00, 1);
    addArea("dib: lower left source pixel", "kestrel-stretchdib.wmf", point.translated(360, 600), 0xFF0000FF, 1);
    // The page is yellow, FFE600, and the source pixel full red, FF0000. XOR clears the red
    // channel and leaves 00E600.
    addArea("dib: xor onto yellow", "kestrel-stretchdib.wmf", point.translated(550, 550), 0xFF00E600, 1);
    // The hatch lines take part of the area and the ground shows between them, so half of the area
    // is asked for rather than all of it.
    addArea("brushes: opaque hatch on yellow", "kestrel-brushes.wmf", QRect(30, 110, 150, 260), kYellow, 0.5);
    addArea("brushes: transparent hatch on grey", "kestrel-brushes.wmf", QRect(615, 110, 150, 260), kGrey, 0.5);
    addArea("text: opaque box", "kestrel-text.wmf", QRect(40, 300, 340, 70), kYellow, 0.6);
    // Three boxes check the spacing the string gives itself: D starts at 800, x stands 200 units
    // on at 1000, and the box from 870 to 989 must be empty. Characters set at the font's own
    // advances would put x in that gap.
    addArea("text: D at its advance", "kestrel-text.wmf", QRect(800, 300, 50, 70), kInk, 0.05);
    addArea("text: nothing between D and x", "kestrel-text.wmf", QRect(870, 290, 120, 90), kInk, 0, 0);
    addArea("text: x 200 units on", "kestrel-text.wmf", QRect(1000, 300, 50, 70), kInk, 0.05);
    // Turned a quarter counter-clockwise, the text's top lies along x = 80 and it runs up from y = 850.
    addArea("text: Up reads upwards", "kestrel-text.wmf", QRect(85, 760, 55, 85), kInk, 0.05);
    addArea("text: nothing of Up left of its top", "kestrel-text.wmf", QRect(20, 760, 55, 85), kInk, 0, 0);
    addArea("text: nothing of Up below its start", "kestrel-text.wmf", QRect(85, 856, 55, 40), kInk, 0, 0);
    // The rows on damaged files look for a shape that must survive the damage. Here it comes after
    // the bad record, so playing must have gone on past it.
    addArea("bad counts: rectangle after", "kestrel-bad-counts.wmf", point.translated(900, 300), kBlue, 1);
    addArea("bad objects: rectangle", "kestrel-bad-objects.wmf", point.translated(450, 450), kGreen, 1);
    // Only the shape before the record of size zero is looked for. Nothing is asked of what
    // follows it.
    addArea("zero size: rectangle before", "kestrel-bad-zero-size-record.wmf", point.translated(300, 300), kRed, 1);
    addArea("bad header: ellipse", "kestrel-bad-header.wmf", point.translated(600, 450), kBlue, 1);
    addArea("bad region: rectangle", "kestrel-bad-region.wmf", point.translated(600, 450), kRed, 1);
    addArea("bad text: ok", "kestrel-bad-text.wmf", QRect(100, 600, 100, 80), kInk, 0.05);
    // The arcs are thin lines, hence the low minimum: 0.005 of 250 x 250 pixels is about 313 inked
    // pixels.
    addArea("truncated: arcs before the cut", "kestrel-bad-truncated.wmf", QRect(40, 40, 250, 250), kInk, 0.005);
}

void WmfPlayerTest::projectFileShows()
{
    QFETCH(QString, file);
    QFETCH(QRect, area);
    QFETCH(QRgb, colour);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    const QByteArray bytes = test::readFile(corpus + file);
    if (bytes.isEmpty())
        QSKIP("the shared corpus is not beside the checkout");
    // At 1200 x 900 one frame unit is one pixel, so the areas in the table are both picture
    // coordinates and image pixels.
    const QImage image = render(decoded(bytes), kUnitSize);
    const double found = share(image, area, colour);
    QVERIFY2(found >= minimum && found <= maximum,
             qPrintable(QStringLiteral("%1 of the area has the colour, expected %2 to %3").arg(found).arg(minimum).arg(maximum)));
}

// Pattern cells are device pixels: a one-pixel checker stays one pixel at twice the size.
void WmfPlayerTest::patternCellsStayDevicePixels()
{
    const QByteArray bytes = test::readFile(corpus + "kestrel-brushes.wmf");
    if (bytes.isEmpty())
        QSKIP("the shared corpus is not beside the checkout");
    for (int zoom : {1, 2}) {
        // Only the target size changes with the zoom. If the cells were scaled with the picture,
        // those at zoom 2 would be two pixels wide.
        const QImage image = render(decoded(bytes), kUnitSize * zoom);
        const QRect checker(60 * zoom, 500 * zoom, 300 * zoom, 300 * zoom);
        int alternations = 0;
        // Counts colour changes between neighbours along the middle row. right() is the last
        // column inside the rectangle, so x + 1 stays within it: 299 pairs at zoom 1 and 599 at
        // zoom 2.
        for (int x = checker.left(); x < checker.right(); ++x)
            alternations += image.pixel(x, checker.center().y()) != image.pixel(x + 1, checker.center().y()) ? 1 : 0;
        // At zoom 2 the checker is 600 pixels wide and more than 540 changes are needed. Cells
        // enlarged to two pixels would give only about 300.
        QVERIFY2(alternations > checker.width() * 9 / 10, qPrintable(QString::number(alternations)));
    }
}

void WmfPlayerTest::naturalSize_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    const QRect box(100, 100, 200, 200);
    // 1200 units at 300 to the inch are 4 inches, times 96 gives 384 pixels; 900 units give 3
    // inches and 288 pixels.
    QTest::newRow("placeable: 4 x 3 inches at 96 dpi") << MetafileWriter().rectangle(box).bytes() << QSize(384, 288);
    // The origin must not count towards the size: 1440 x 720 units at 1440 to the inch are 1 x 0.5
    // inches, so 96 x 48 pixels, wherever the box begins.
    QTest::newRow("placeable with an origin") << MetafileWriter(QRect(-500, 200, 1440, 720), 1440).rectangle(box).bytes()
                                              << QSize(96, 48);
    // The extent record holds y before x, so {400, 500} is a window 500 wide and 400 high.
    QTest::newRow("plain: the window extent")
        << MetafileWriter().plain().record(MetafileWriter::META_SETWINDOWEXT, {400, 500}).rectangle(box).bytes() << QSize(500, 400);
    // With neither a header nor a window the size comes from the drawing itself. The pen of style
    // 5 draws no outline, so the bounds are exactly the rectangle's 300 x 100.
    QTest::newRow("plain without a window: what it draws")
        << MetafileWriter().plain().record(MetafileWriter::META_CREATEPENINDIRECT, {5, 0, 0, 0, 0}).select(0).rectangle(QRect(50, 60, 300, 100)).bytes()
        << QSize(300, 100);
}

void WmfPlayerTest::naturalSize()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QCOMPARE(decoded(bytes).naturalSize(), size);
}

// A sound metafile that draws nothing is a blank picture of its frame's size; without a frame
// (an empty placeable box and no window) there is no size to give it.
void WmfPlayerTest::nothingToDrawIsABlankPicture_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size"); // invalid: refused
    using W = MetafileWriter;
    QTest::newRow("placeable header and the end record") << W().bytes() << QSize(384, 288);
    // Object, mode and window records change the playing state but leave no mark. The picture must
    // still be blank and keep the size from its header.
    QTest::newRow("records that draw nothing")
        << W().solidPen(kRed, 3).select(0).record(W::META_SETBKMODE, {1}).record(W::META_SETWINDOWEXT, {900, 1200}).bytes()
        << QSize(384, 288);
    QTest::newRow("plain, a window and nothing drawn") << W().plain().record(W::META_SETWINDOWEXT, {400, 500}).bytes()
                                                       << QSize(500, 400);
    QTest::newRow("placeable box of no size") << W(QRect(0, 0, 0, 0)).bytes() << QSize();
    QTest::newRow("plain, no window") << W().plain().solidPen(kRed, 3).bytes() << QSize();
}

void WmfPlayerTest::nothingToDrawIsABlankPicture()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    const Result<Picture> picture = decodeWmf(bytes, DecodeLimits{}, kScreenDpi);
    // An invalid size in the table marks a refusal, so it is dealt with before the picture is
    // touched. Here the wording of the error is compared exactly, and a change of the message has
    // to be made in this test too.
    if (!size.isValid()) {
        QVERIFY(!picture);
        QCOMPARE(picture.error().text, QStringLiteral("the metafile has nothing to draw and no size"));
        return;
    }
    QVERIFY2(picture, qPrintable(picture ? QString() : picture.error().text));
    QCOMPARE(picture->naturalSize(), size);
    // Compared pixel for pixel with a default Picture of the same size, so a single stray mark
    // fails the row.
    QCOMPARE(render(picture.value(), size), render(Picture(), size));
}

// Each fixture draws a rectangle whose middle must come out in `colour`.
void WmfPlayerTest::hostileFixture_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QRgb>("colour");
    const QRect box(300, 200, 600, 500);
    QByteArray pastTheEnd;
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end. Fields are little-endian: E8 03 00 00 is 0x3E8, or 1000 words, and 1B 04 is 0x041B,
    // META_RECTANGLE.
    pastTheEnd.append("\xE8\x03\x00\x00\x1B\x04", 6); // 1000 words claimed, 6 bytes given
    // The end record is left out with bytes(false), so the file really stops inside the bad
    // record. What was drawn before it must be kept.
    QTest::newRow("record longer than the file")
        << MetafileWriter().solidBrush(kRed).select(0).rectangle(box).raw(pastTheEnd).bytes(false) << kRed;
    // The table is declared with 4 slots. Slot 3 is inside it but empty, and 40000 lies far
    // outside; both selections must leave the red brush in place.
    QTest::newRow("selecting an object never created")
        << MetafileWriter(QRect(0, 0, 1200, 900), 300, 4).solidBrush(kRed).select(0).select(3).select(40000).rectangle(box).bytes()
        << kRed;
    // The deletion comes before any object exists. The brush must still land in slot 0, as the
    // selection that follows relies on it.
    QTest::newRow("deleting one never created, then using the slot")
        << MetafileWriter().record(MetafileWriter::META_DELETEOBJECT, {2}).solidBrush(kGreen).select(0).rectangle(box).bytes() << kGreen;
    // Nothing was saved, so neither the relative restore of -5 nor the absolute one of 9 has a
    // state to go to. The blue brush must stay selected after both.
    QTest::newRow("restoring a state never saved")
        << MetafileWriter().solidBrush(kBlue).select(0).record(MetafileWriter::META_RESTOREDC, {-5}).record(MetafileWriter::META_RESTOREDC, {9}).rectangle(box).bytes() << kBlue;
    // A window extent of zero would mean a division by zero in the mapping. The rectangle must
    // come out where it would without the record.
    QTest::newRow("zero window extent")
        << MetafileWriter().record(MetafileWriter::META_SETWINDOWEXT, {0, 0}).solidBrush(kRed).select(0).rectangle(box).bytes() << kRed;
}

void WmfPlayerTest::hostileFixture()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QRgb, colour);
    const QImage image = render(decoded(bytes), kUnitSize);
    // The box runs from (300, 200) over 600 x 500 units, so its middle is (600, 450). Alpha is
    // forced to opaque, leaving only the colour to be compared.
    QCOMPARE(image.pixel(600, 450) | 0xFF000000, colour);
}

void WmfPlayerTest::recordPastTheEndAloneIsAnError()
{
    QByteArray pastTheEnd;
    pastTheEnd.append("\xE8\x03\x00\x00\x1B\x04\x01\x00", 8);
    // Differs from the similar row of hostileFixture_data() in that nothing is drawn before the
    // bad record. There is no partial picture to keep, so the decoder must refuse the file.
    const Result<Picture> picture = decodeWmf(MetafileWriter().raw(pastTheEnd).bytes(false), DecodeLimits{}, kScreenDpi);
    QVERIFY(!picture);
    QCOMPARE(picture.error().number, ErrCorruptPicture);
    QVERIFY2(picture.error().text.contains("runs past the end of the file"), qPrintable(picture.error().text));
}

// Mapping, drawing modes and saved states, each shown by the colour of one pixel of a picture
// drawn at one pixel per unit of its frame.
void WmfPlayerTest::deviceContext_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QRgb>("colour");
    using W = MetafileWriter;
    const QRect whole(0, 0, 1200, 900);
    const QRect square(0, 0, 300, 300);
    // Starts a writer with a red brush selected in slot 0. The auto return type drops the
    // reference that select() gives back, so the caller gets a copy and not a reference to a
    // destroyed temporary.
    const auto red = [] { return W().solidBrush(kRed).select(0); };
    // The record holds y before x, so the viewport is 600 x 450 and the 1200 x 900 rectangle
    // shrinks to it. The pixel (590, 440) lies just inside its corner, and (610, 460) in the next
    // row just outside.
    QTest::newRow("viewport extent halves the window")
        << red().record(W::META_SETVIEWPORTEXT, {450, 600}).rectangle(whole).bytes() << QPoint(590, 440) << kRed;
    QTest::newRow("viewport extent: beyond the half")
        << red().record(W::META_SETVIEWPORTEXT, {450, 600}).rectangle(whole).bytes() << QPoint(610, 460) << kWhite;
    // The origin moves by 600 across and 450 down, which puts the square at 600 to 900 by 450 to
    // 750. The probed pixel is inside that and outside the square's unmoved place.
    QTest::newRow("viewport origin moves the picture")
        << red().record(W::META_SETVIEWPORTORG, {450, 600}).rectangle(square).bytes() << QPoint(700, 550) << kRed;
    // Window coordinates have the origin subtracted, so moving it by -600 and -450 shifts the
    // drawing right and down, to the same place as in the row above.
    QTest::newRow("window origin offset moves it too")
        << red().record(W::META_OFFSETWINDOWORG, {-450, -600}).rectangle(square).bytes() << QPoint(700, 550) << kRed;
    // In each pair the divisor comes before the multiplier, so the window doubles to 2400 x 1800
    // and the rectangle covers only 600 x 450 pixels. With the two exchanged it would cover the
    // page and the pixel would be red.
    QTest::newRow("scaled window extent")
        << red().record(W::META_SCALEWINDOWEXT, {1, 2, 1, 2}).rectangle(whole).bytes() << QPoint(610, 460) << kWhite;
    // The square's middle is (200, -200), or 20 mm across and 20 mm up on the negative side. 20 /
    // 25.4 x 300 is about 236, and y counted upwards turns -200 into 236 rows down.
    QTest::newRow("metric mode counts y upwards") // 0.1 mm units at 300 frame units an inch
        << red().record(W::META_SETMAPMODE, {2}).rectangle(QRect(100, -300, 200, 200)).bytes() << QPoint(236, 236) << kRed;
    // A window of 100 x 100 in a viewport of 1200 x 900 may grow only by the smaller factor, 9, so
    // the square ends at x = 900 and the pixel at 1000 stays white. Separate factors for each axis
    // would paint it red.
    QTest::newRow("isotropic mode keeps the aspect")
        << red()
               .record(W::META_SETMAPMODE, {7})
               .record(W::META_SETWINDOWEXT, {100, 100})
               .record(W::META_SETVIEWPORTEXT, {900, 1200})
               .rectangle(QRect(0, 0, 100, 100))
               .bytes()
        << QPoint(1000, 450) << kWhite;
    // Inverting the red DC0000 channel by channel gives 23FFFF, as 0xFF - 0xDC is 0x23. The
    // brush's own colour plays no part.
    QTest::newRow("not-destination mode inverts")
        << red().rectangle(whole).record(W::META_SETROP2, {6}).rectangle(QRect(300, 200, 600, 500)).bytes() << QPoint(600, 450)
        << qRgb(0x23, 0xFF, 0xFF);
    QTest::newRow("no-operation mode leaves the page")
        << red().record(W::META_SETROP2, {11}).rectangle(whole).bytes() << QPoint(600, 450) << kWhite;
    // The restore of -1 goes back to the latest saved state, where the red brush was selected. The
    // blue one selected in between must not outlast it.
    QTest::newRow("restored state brings the brush back")
        << red().record(W::META_SAVEDC, {}).solidBrush(kBlue).select(1).record(W::META_RESTOREDC, {-1}).rectangle(whole).bytes()
        << QPoint(600, 450) << kRed;
}

void WmfPlayerTest::deviceContext()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QPoint, pixel);
    QFETCH(QRgb, colour);
    const QImage image = render(decoded(bytes), kUnitSize);
    // The comparison goes through near() rather than equality, unlike the exact checks in
    // hostileFixture() and smallerLimitsBoundThePlay().
    QVERIFY2(near(image.pixel(pixel), colour), qPrintable(QString::number(image.pixel(pixel), 16)));
}

// The same file played within the default limits and within smaller ones that the caller gives.
void WmfPlayerTest::smallerLimitsBoundThePlay_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<DecodeLimits>("limits");
    QTest::addColumn<QRgb>("withinDefaults");
    QTest::addColumn<QRgb>("withinLimits");
    using W = MetafileWriter;
    const QRect whole(0, 0, 1200, 900);
    // Red is saved, then blue; the restore brings back the last state kept.
    QTest::newRow("saved states")
        << W().solidBrush(kRed).select(0).record(W::META_SAVEDC, {}).solidBrush(kBlue).select(1)
               .record(W::META_SAVEDC, {}).record(W::META_RESTOREDC, {-1}).rectangle(whole).bytes()
        << DecodeLimits{.metafileSavedStates = 1} << kBlue << kRed;
    // The blue brush finds no free slot in a table of one, so red stays selected.
    QTest::newRow("object slots")
        << W().solidBrush(kRed).select(0).solidBrush(kBlue).select(1).rectangle(whole).bytes()
        << DecodeLimits{.metafileObjectSlots = 1} << kBlue << kRed;
}

void WmfPlayerTest::smallerLimitsBoundThePlay()
{
    QFETCH(QByteArray, bytes);
    QFETCH(DecodeLimits, limits);
    QFETCH(QRgb, withinDefaults);
    QFETCH(QRgb, withinLimits);
    const QPoint middle(600, 450);
    // The same bytes are decoded twice and must give different colours. The first check proves
    // that the fixture is sound within the defaults, so the second result can only come from the
    // smaller limit.
    QCOMPARE(render(decoded(bytes), kUnitSize).pixel(middle), withinDefaults);
    QCOMPARE(render(decoded(bytes, limits), kUnitSize).pixel(middle), withinLimits);
}

namespace {

// The longest run of pixels that are neither near white nor near black along a row: an edge
// drawn at the target's resolution has at most a pixel or two, an enlarged bitmap about as many
// as the zoom.
int longestBlur(const QImage& image, int y, int from, int to)
{
    int longest = 0;
    int run = 0;
    for (int x = from; x < to; ++x) {
        const int grey = qGray(image.pixel(x, y));
        // Only greys from 41 to 214 lengthen the run; a nearly black or nearly white pixel resets
        // it to zero. The end column `to` is not examined.
        run = grey > 40 && grey < 215 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

} // namespace

void WmfPlayerTest::enlargedPictureStaysSharp()
{
    const Picture picture = decoded(MetafileWriter()
                                        .solidBrush(kInk)
                                        .select(0)
                                        .ellipse(QRect(100, 100, 400, 400))
                                        .font(-200, "Sans")
                                        .select(1)
                                        .textOut(QPoint(600, 300), "HIH")
                                        .bytes());
    // The picture is decoded once at its natural size and only then rendered larger, so a player
    // that kept a bitmap of 384 x 288 would show edges about eight pixels wide.
    const QSize enlarged = picture.naturalSize() * 8; // 3072 x 2304: 2.56 pixels a unit
    const QImage image = render(picture, enlarged);
    // Row 300 passes through the ellipse's middle, where its sides are upright and a row crosses
    // them in the fewest pixels. Scanning stops at x = 600 units, past the ellipse and before the
    // text.
    const int ellipseRow = int(300 * 2.56);
    QVERIFY2(longestBlur(image, ellipseRow, 0, int(600 * 2.56)) <= 2, "the ellipse's edge is blurred");
    const int textRow = int(400 * 2.56);
    QVERIFY2(share(image, QRect(int(600 * 2.56), textRow, int(500 * 2.56), 1), kInk) > 0.2, "no text drawn");
    QVERIFY2(longestBlur(image, textRow, int(600 * 2.56), enlarged.width()) <= 2, "the text's edges are blurred");
}

namespace {

// The bounds of the pixels in `area` darker than mid grey.
QRect inkBounds(const QImage& image, const QRect& area)
{
    // Stays null when nothing in the area is dark, so callers can test isEmpty(), and width() is
    // then 0. The union with a null rectangle is the other rectangle, so the first dark pixel sets
    // the bounds. The area must lie within the image.
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

// A face the machine lacks is drawn in its metric-compatible substitute, so words take the
// substitute's widths; only a face fontconfig does not know falls back on the family byte.
void WmfPlayerTest::fontsPanelTakesTheSubstitutesMetrics_data()
{
    QTest::addColumn<QByteArray>("face");
    QTest::addColumn<int>("pitchAndFamily");
    QTest::addColumn<QString>("substitute");
    using W = MetafileWriter;
    // The byte joins the family in its upper half to the pitch in its lowest bits: 2 for
    // proportional faces and 1 for fixed ones.
    QTest::newRow("Times New Roman") << QByteArray("Times New Roman") << (W::FF_ROMAN | 2) << "Nimbus Roman";
    QTest::newRow("Courier New") << QByteArray("Courier New") << (W::FF_MODERN | 1) << "Nimbus Mono PS";
    QTest::newRow("Arial") << QByteArray("Arial") << (W::FF_SWISS | 2) << "Nimbus Sans";
    QTest::newRow("unknown face: the family's default") << QByteArray("Kestrel Roman") << (W::FF_ROMAN | 2) << "DejaVu Serif";
}

void WmfPlayerTest::fontsPanelTakesTheSubstitutesMetrics()
{
    QFETCH(QByteArray, face);
    QFETCH(int, pitchAndFamily);
    QFETCH(QString, substitute);
    QFont expected;
    expected.setFamilies({substitute});
    expected.setPixelSize(100);
    // Text is measured without kerning, so that the expected width is made of the glyphs' plain
    // advances.
    expected.setKerning(false);
    if (!QFontInfo(expected).family().startsWith(substitute))
        QSKIP("the substitute font is not installed (tools/setup.sh installs it)");
    const QByteArray word = "Handgloves";
    const QImage image =
        render(decoded(MetafileWriter().font(-100, face, pitchAndFamily).select(0).textOut(QPoint(100, 300), word).bytes()), kUnitSize);
    const double width = inkBounds(image, QRect(0, 250, 1200, 200)).width();
    // The font height of -100 asks for characters of 100 units, which at one pixel per unit
    // matches setPixelSize(100). Ink is compared with the tight bounds on both sides; for a word
    // 500 pixels wide the tolerance is 15.
    const double substituteWidth = QFontMetricsF(expected).tightBoundingRect(QString::fromLatin1(word)).width();
    QVERIFY2(std::abs(width - substituteWidth) <= substituteWidth * 0.03,
             qPrintable(QStringLiteral("drawn %1 pixels wide, the substitute's is %2").arg(width).arg(substituteWidth)));
}

// A font's width condenses or widens its text across, glyphs and advances, in every face; the
// advances a string gives itself stay where the writer put them.
void WmfPlayerTest::fontWidthScalesTextAcross_data()
{
    QTest::addColumn<QByteArray>("face");
    QTest::addColumn<int>("charset");
    QTest::newRow("a face the machine has") << QByteArray("DejaVu Serif") << 0;
    QTest::newRow("a substituted face") << QByteArray("Times New Roman") << 0;
    QTest::newRow("a symbol face") << QByteArray("Symbol") << MetafileWriter::SYMBOL_CHARSET;
    QTest::newRow("a face nowhere") << QByteArray("Kestrel No Such Face") << 0;
}

void WmfPlayerTest::fontWidthScalesTextAcross()
{
    QFETCH(QByteArray, face);
    QFETCH(int, charset);
    // Builds, plays and renders a fixture in one expression. The writer is a temporary passed on
    // by reference, and it lives just until that expression ends, so `text` must not keep the
    // reference.
    const auto drawn = [&](int width, auto&& text) {
        return render(decoded(text(MetafileWriter().font(-200, face, 0, charset, width).select(0)).bytes()), kUnitSize);
    };
    const auto word = [](MetafileWriter& w) -> MetafileWriter& { return w.textOut(QPoint(100, 400), "HHHH"); };
    const QRect line(0, 300, 1200, 300);
    const int narrow = inkBounds(drawn(40, word), line).width();
    const int wide = inkBounds(drawn(80, word), line).width();
    // Doubling the font's width must double the drawn word. If the narrow word measures 160
    // pixels, the wide one may be from 304 to 336.
    QVERIFY2(std::abs(wide - 2.0 * narrow) <= narrow * 0.1, qPrintable(QStringLiteral("%1 and %2").arg(narrow).arg(wide)));
    const auto spaced = [](MetafileWriter& w) -> MetafileWriter& { return w.spacedText(QPoint(100, 400), "HH", 600); };
    for (int width : {40, 80}) {
        // The search starts at x = 500, past the first H. The second is placed at 100 + 600 = 700
        // whichever width the font has, and up to 30 pixels are allowed for the blank margin at
        // the letter's left.
        const int second = inkBounds(drawn(width, spaced), QRect(500, 300, 700, 300)).left();
        QVERIFY2(second >= 700 && second < 730, qPrintable(QString::number(second)));
    }
}

// Symbol fonts the machine lacks show their own characters, by the code points Unicode gives
// them, in an installed font that has them; Symbol keeps its bytes (its substitute maps them).
void WmfPlayerTest::symbolFontCharacters_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("byte");
    QTest::addColumn<uint>("codePoint");
    QTest::newRow("Wingdings pencil") << "Wingdings" << 0x21 << 0x1F589u;
    QTest::newRow("Wingdings smiling face") << "Wingdings" << 0x4A << 0x263Au;
    // The face is written in capitals here, so its table of characters must be found without
    // regard to case.
    QTest::newRow("Wingdings check mark") << "WINGDINGS" << 0xFC << 0x2713u;
    QTest::newRow("Wingdings 2 check mark") << "Wingdings 2" << 0x50 << 0x1F5F8u;
    QTest::newRow("Wingdings 3 arrow") << "Wingdings 3" << 0x21 << 0x2B60u;
    QTest::newRow("Webdings spider") << "Webdings" << 0x21 << 0x1F577u;
    QTest::newRow("Symbol keeps the byte") << "Symbol" << 0x61 << 0x61u;
}

void WmfPlayerTest::symbolFontCharacters()
{
    QFETCH(QString, face);
    QFETCH(int, byte);
    QFETCH(uint, codePoint);
    // Works on the font classes directly instead of playing a metafile, since pixels would not
    // tell which character was chosen.
    gdi::FontObject font;
    font.face = face;
    font.charset = MetafileWriter::SYMBOL_CHARSET;
    font.height = -100;
    gdi::FontCache fonts(DecodeLimits{}.metafileFontPixels);
    const gdi::ResolvedFont& resolved = fonts.resolve(font, 1);
    gdi::TextDecoder decoder;
    // Compared as whole code points because those above U+FFFF, such as 0x1F589, take two UTF-16
    // units in a QString.
    const QList<uint> text = decoder.decode(QByteArray(1, char(byte)), resolved.encoding).toUcs4();
    QCOMPARE(text, QList<uint>{codePoint});
    // The raw font is asked, as ordinary text drawing might borrow the glyph from some other font
    // and hide that the resolved one lacks it.
    QVERIFY2(QRawFont::fromFont(resolved.font).supportsCharacter(codePoint),
             qPrintable(QStringLiteral("%1 has no U+%2").arg(resolved.font.family()).arg(codePoint, 4, 16)));
}

// Styled pens one device pixel wide keep their dash lengths in device pixels; a wider one is solid.
void WmfPlayerTest::styledPenDashes_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("pattern");
    using W = MetafileWriter;
    // The numbers are inked and blank lengths in turn, beginning with ink: 18 pixels on, 6 off. An
    // empty list stands for a solid line.
    QTest::newRow("dash") << int(W::PS_DASH) << 0 << QList<int>{18, 6};
    QTest::newRow("dot") << int(W::PS_DOT) << 0 << QList<int>{3, 3};
    QTest::newRow("dash-dot") << int(W::PS_DASHDOT) << 0 << QList<int>{9, 6, 3, 6};
    QTest::newRow("dash-dot-dot") << int(W::PS_DASHDOTDOT) << 0 << QList<int>{9, 3, 3, 3, 3, 3};
    QTest::newRow("dash one pixel wide") << int(W::PS_DASH) << 1 << QList<int>{18, 6};
    QTest::newRow("dash three pixels wide: solid") << int(W::PS_DASH) << 3 << QList<int>{};
}

void WmfPlayerTest::styledPenDashes()
{
    QFETCH(int, style);
    QFETCH(int, width);
    QFETCH(QList<int>, pattern);
    const auto penStyle = MetafileWriter::PenStyle(style);
    const QImage image =
        render(decoded(MetafileWriter().pen(penStyle, kInk, width).select(0).line(QPoint(100, 100), QPoint(1100, 100)).bytes()), kUnitSize);
    // The lengths of the runs of inked and blank columns along the line, from its start.
    QList<int> runs;
    bool inked = false;
    for (int x = 100; x < 1100; ++x) {
        // Each column is searched over ten rows around y = 100, so the result does not depend on
        // the exact row the line falls on.
        const bool ink = !inkBounds(image, QRect(x, 95, 1, 10)).isEmpty();
        // The first column opens a run whatever its colour, so the initial value of `inked` has no
        // effect. After that a run begins wherever ink and blank change over.
        if (runs.isEmpty() || ink != inked)
            runs.append(0);
        inked = ink;
        ++runs.last();
    }
    if (pattern.isEmpty()) {
        QCOMPARE(runs, QList<int>{1000});
        return;
    }
    runs.removeLast(); // cut short by the line's end
    // Makes sure that at least one run lies beyond a single pattern, so its repetition is tested
    // as well. For a dash of 18 and 6 the 1000 columns hold about 41 repeats.
    QVERIFY(runs.size() > pattern.size());
    for (qsizetype i = 0; i < runs.size(); ++i)
        QVERIFY2(std::abs(runs[i] - pattern[i % pattern.size()]) <= 1,
                 qPrintable(QStringLiteral("run %1 is %2 pixels long").arg(i).arg(runs[i])));
}

// The extra space goes to the spaces of the next string, and to that string only.
void WmfPlayerTest::justificationSpreadsTheNextTextOnly()
{
    // The same string is drawn three times, before, right after and once more after the
    // justification record. It has two spaces, which share the 400 extra units as 200 each.
    const QImage image = render(decoded(MetafileWriter()
                                            .font(-80, "Arial", MetafileWriter::FF_SWISS | 2)
                                            .select(0)
                                            .textOut(QPoint(100, 100), "a b c")
                                            .record(MetafileWriter::META_SETTEXTJUSTIFICATION, {2, 400})
                                            .textOut(QPoint(100, 350), "a b c")
                                            .textOut(QPoint(100, 600), "a b c")
                                            .bytes()),
                                kUnitSize);
    const QRect plain = inkBounds(image, QRect(0, 100, 1200, 100));
    const QRect justified = inkBounds(image, QRect(0, 350, 1200, 100));
    const QRect after = inkBounds(image, QRect(0, 600, 1200, 100));
    QCOMPARE(justified.left(), plain.left());
    // The last letter follows both spaces, so its right edge must move by the full 400, while the
    // left edge checked above stays put. The third string must end where the first did.
    QVERIFY2(std::abs(justified.right() - plain.right() - 400) <= 2, qPrintable(QString::number(justified.right() - plain.right())));
    QVERIFY2(std::abs(after.right() - plain.right()) <= 1, qPrintable(QString::number(after.right() - plain.right())));
}

// XOR onto red: the fill must come out exactly red XOR green and the frame red XOR blue, with
// no pixel blended at an edge or combined twice where frame and fill meet.
void WmfPlayerTest::rasterOpPaintsEachPixelOnce_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("frameWidth");
    constexpr QRgb red = 0xFFFF0000;
    const QRect box(300, 200, 600, 500);
    // The raster operation is set last, after the red ground has been painted with the default
    // one; only the shape added by the caller is combined by XOR. The slots fill in order: red
    // brush 0, pen 1, green brush 2.
    const auto xorShape = [&](int penWidth) {
        return MetafileWriter()
            .solidBrush(red)
            .select(0)
            .rectangle(QRect(0, 0, 1200, 900))
            .solidPen(0xFF0000FF, penWidth)
            .select(1)
            .solidBrush(0xFF00FF00)
            .select(2)
            .record(MetafileWriter::META_SETROP2, {7});
    };
    // A pen of width 0 is drawn one pixel wide, hence the expected frame of 1.
    QTest::newRow("rectangle, one-pixel frame") << xorShape(0).rectangle(box).bytes() << 1;
    QTest::newRow("rectangle, wide frame") << xorShape(20).rectangle(box).bytes() << 20;
    QTest::newRow("ellipse") << xorShape(5).ellipse(box).bytes() << 5;
}

void WmfPlayerTest::rasterOpPaintsEachPixelOnce()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, frameWidth);
    constexpr QRgb red = 0xFFFF0000;
    // FF0000 XOR 00FF00 gives FFFF00 for the fill, and FF0000 XOR 0000FF gives FF00FF for the
    // frame. A pixel that took both would be FFFFFF, which none of the allowed colours matches.
    constexpr QRgb fill = 0xFFFFFF00;
    constexpr QRgb frame = 0xFFFF00FF;
    const QImage image = render(decoded(bytes), kUnitSize);
    // The scanned area reaches 50 pixels beyond the box on every side, so marks outside the shape
    // are caught as well.
    for (int y = 150; y < 750; ++y)
        for (int x = 250; x < 950; ++x) {
            const QRgb pixel = image.pixel(x, y);
            QVERIFY2(pixel == red || pixel == fill || pixel == frame,
                     qPrintable(QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(pixel, 8, 16)));
        }
    QCOMPARE(image.pixel(600, 450), fill);
    int frameRun = 0;
    // Counting stops at the middle of the box, so the row crosses only the left side of the frame
    // and the count is the pen's width. On the ellipse this row meets the outline at its leftmost
    // point, where it is crossed squarely.
    for (int x = 250; x < 600; ++x)
        frameRun += image.pixel(x, 450) == frame ? 1 : 0;
    QVERIFY2(std::abs(frameRun - frameWidth) <= 1, qPrintable(QString::number(frameRun)));
}

// A 40 x 40 white bitmap with one-pixel black rows at 8, 13, 22 and 31 (each at another place in
// its group of four) drawn into 10 x 10 pixels: each mode keeps those rows in its own way.
void WmfPlayerTest::stretchModeMergesShrunkBitmaps_data()
{
    QTest::addColumn<int>("mode"); // 0: none set
    QTest::addColumn<int>("black");
    QTest::addColumn<int>("white");
    QTest::addColumn<int>("grey");
    // No mode record is written for this row, so it must agree with the next one, which sets mode
    // 1 explicitly.
    QTest::newRow("default: black on white keeps them") << 0 << 4 << 0 << 0;
    QTest::newRow("black on white") << 1 << 4 << 0 << 0;
    QTest::newRow("white on black loses them") << 2 << 0 << 4 << 0;
    // One source row in each four survives and the others are dropped. The black rows sit at four
    // different places in their groups, so exactly one of them is kept whichever place the player
    // samples.
    QTest::newRow("colour on colour keeps one row in four") << 3 << 1 << 3 << 0;
    // Averaging three white rows and one black gives 3 x 255 / 4, about 191, which falls between
    // the two thresholds used below.
    QTest::newRow("halftone greys them") << 4 << 0 << 0 << 4;
}

void WmfPlayerTest::stretchModeMergesShrunkBitmaps()
{
    QFETCH(int, mode);
    QFETCH(int, black);
    QFETCH(int, white);
    QFETCH(int, grey);
    QImage lines(40, 40, QImage::Format_RGB32);
    lines.fill(Qt::white);
    // Divided by four these rows land in target rows 2, 3, 5 and 7, with remainders 0, 1, 2 and 3.
    // The loop that reads the result depends on those four numbers.
    for (int row : {8, 13, 22, 31})
        for (int x = 0; x < 40; ++x)
            lines.setPixel(x, row, qRgb(0, 0, 0));
    MetafileWriter writer;
    if (mode != 0)
        writer.record(MetafileWriter::META_SETSTRETCHBLTMODE, {mode});
    const QImage image = render(decoded(writer.stretchDib(QRect(100, 100, 10, 10), lines).bytes()), kUnitSize);
    int found[3] = {0, 0, 0};
    for (int row : {2, 3, 5, 7}) {
        const int level = qGray(image.pixel(105, 100 + row));
        // Index 0 counts black, 1 white and 2 grey. The four rows read add up to four, as do the
        // expected counts of each table row.
        ++found[level < 64 ? 0 : level > 224 ? 1 : 2];
    }
    QCOMPARE(found[0], black);
    QCOMPARE(found[1], white);
    QCOMPARE(found[2], grey);
}

// Supplies main() with the application object that Qt's fonts need. The .moc included after it
// holds the meta-object code for Q_OBJECT, which a class defined in a .cpp file has to pull in
// itself.
QTEST_MAIN(WmfPlayerTest)
#include "WmfPlayerTest.moc"
