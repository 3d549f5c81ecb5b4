// The enhanced metafile player against the shared corpus (every valid file drawn and, where the
// peers agree, looking like them; the damaged one refused with a message), fixtures of our own
// for the device context (mapping, world transforms, saved states, paths, clipping, stock
// objects, text, bitmaps, gradients), and hostile fixtures; GDI+ comments have tests of their own
// (tests/picture/emf/plus).
#include "EmfWriter.h"
#include "MetafileTestSupport.h"
#include "picture/emf/EmfDecoder.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QtTest>

#include <map>

using namespace kestrel;
using namespace kestrel::picture;
using kestrel::picture::test::EmfWriter;
using kestrel::picture::test::meanDifference;
using kestrel::picture::test::near;
using kestrel::picture::test::render;
using kestrel::picture::test::share;

namespace {

const QString corpus = QStringLiteral(KESTREL_CORPUS_DIR "/emf/");
constexpr double kScreenDpi = 96;

// What the corpus README says of a file: "agree (N)" gives the mean difference (0-255 a
// channel, over white) within which a render matches the peers.
struct CorpusRow {
    QString file;
    QString peers;
};

std::vector<CorpusRow> corpusRows()
{
    std::vector<CorpusRow> rows;
    QFile readme(corpus + "README.md");
    if (!readme.open(QIODevice::ReadOnly))
        return rows;
    // Captures the first and fourth cells: "| a.emf | x | y | agree (4.5) |" gives "a.emf" and
    // "agree (4.5)". The first cell has to end in .emf, which passes over the table's heading and
    // rule lines.
    static const QRegularExpression row(QStringLiteral("^\\| ([^|]+\\.emf) \\| [^|]+ \\| [^|]+ \\| ([^|]+) \\|"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (const QByteArray& line : readme.readAll().split('\n')) {
        const QRegularExpressionMatch match = row.match(QString::fromUtf8(line));
        if (match.hasMatch())
            rows.push_back({match.captured(1).trimmed(), match.captured(2).trimmed()});
    }
    return rows;
}

// For fixtures that have to decode: qFatal ends the whole run, not just the current row, so tests
// that expect a refusal call decodeEmf() themselves.
Picture decoded(const QByteArray& bytes, const DecodeLimits& limits = {})
{
    Result<Picture> picture = decodeEmf(bytes, limits, kScreenDpi);
    if (!picture)
        qFatal("fixture does not decode: %s", qPrintable(picture.error().text));
    return picture.value();
}

// The fixtures' frame drawn at one pixel per logical unit.
const QSize kUnitSize(1200, 900);

// QRgb order, alpha in the top byte: these are compared with rendered pixels, which are opaque
// because the picture is drawn over white.
constexpr QRgb kRed = 0xFFDC0000;
constexpr QRgb kGreen = 0xFF00A000;
constexpr QRgb kBlue = 0xFF0000DC;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kInk = 0xFF000000;

// A red brush selected into slot 1, no pen.
EmfWriter red(int handles = 8)
{
    // `handles` is the count the file declares, not a bound on what is written here: red(1) still
    // puts its brush in slot 1. The null pen keeps the device context's default black outline off
    // the shapes.
    EmfWriter writer(handles);
    writer.brush(1, kRed).select(1).select(EmfWriter::kNullPen);
    return writer;
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data has filled
// in; QFETCH finds a row's values by column name and type, so the two have to be changed together.
class EmfPlayerTest : public QObject {
    Q_OBJECT

private slots:
    void corpusFile_data();
    void corpusFile();
    void corpusFileStaysWithinATinyPixelLimit_data() { corpusFile_data(); }
    void corpusFileStaysWithinATinyPixelLimit();
    void naturalSizeIsTheFrameAtTheScreensDpi();
    void deviceContext_data();
    void deviceContext();
    void parsedLimitsBoundThePlay();
    void textIsPlacedByItsAdvances();
    void verticalAdvancesRaiseTheCurrentPosition();
    void hostileFixture_data();
    void hostileFixture();
    void hostileRefusal_data();
    void hostileRefusal();
};

void EmfPlayerTest::corpusFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("peers");
    const std::vector<CorpusRow> rows = corpusRows();
    for (const CorpusRow& row : rows)
        QTest::newRow(qPrintable(row.file)) << row.file << row.peers;
    // Without the corpus one row stands for it, and is skipped.
    if (rows.empty())
        QTest::newRow("no corpus") << QString() << QString();
}

// Every valid file is drawn, the hostile one refused with a message; where the peers agree the
// render is within their stated difference of one of them.
void EmfPlayerTest::corpusFile()
{
    QFETCH(QString, file);
    QFETCH(QString, peers);
    const QByteArray bytes = test::readFile(corpus + file);
    if (bytes.isEmpty())
        QSKIP("the shared corpus is not beside the checkout");
    const Result<Picture> picture = decodeEmf(bytes, DecodeLimits{}, kScreenDpi);
    // A refusal has to carry a text. The row ends here, since a hostile file has no reference to
    // be compared with.
    if (peers == u"hostile") {
        QVERIFY(picture || !picture.error().text.isEmpty());
        return;
    }
    // The conditional keeps error() from being asked of a result that holds a picture.
    QVERIFY2(picture, qPrintable(picture ? QString() : picture.error().text));
    // Any other wording in the peers column ends the row below, with successful decoding as all it
    // has shown.
    static const QRegularExpression agree(QStringLiteral("^agree \\(([0-9.]+)\\)"));
    const QRegularExpressionMatch match = agree.match(peers);
    if (!match.hasMatch())
        return;
    // Starts above 255, the largest mean difference there can be, so a row whose reference images
    // both fail to load does not pass by default. With "agree (3.0)" and differences of 5.1 and
    // 2.4, closest ends at 2.4 and the row passes.
    double closest = 256;
    for (const char* peer : {".lo.png", ".ink.png"}) {
        // The suffix follows the full file name: a.emf is compared with ref/a.emf.lo.png and
        // ref/a.emf.ink.png, each time rendered at that reference's own size.
        const QImage reference(corpus + "ref/" + file + peer);
        if (!reference.isNull())
            closest = std::min(closest, meanDifference(render(picture.value(), reference.size()), reference));
    }
    QVERIFY2(closest < match.captured(1).toDouble(),
             qPrintable(QStringLiteral("differs from both peers by %1").arg(closest)));
}

// Played at its natural size too, so that the bitmaps its records carry meet the tiny budget.
void EmfPlayerTest::corpusFileStaysWithinATinyPixelLimit()
{
    // The peers column is not fetched: hostile files go through this check like the others, and
    // the result is handed on whether it holds a picture or an error.
    QFETCH(QString, file);
    const QByteArray bytes = test::readFile(corpus + file);
    if (bytes.isEmpty())
        QSKIP("the shared corpus is not beside the checkout");
    const QString fault = test::tinyLimitFault(decodeEmf(bytes, test::kTinyLimits, kScreenDpi));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// 120 / 25.4 x 96 = 453.5 and 90 / 25.4 x 96 = 340.2, rounded to 454 and 340. The size comes from
// the frame, so the small rectangle drawn in it does not shrink it.
void EmfPlayerTest::naturalSizeIsTheFrameAtTheScreensDpi()
{
    // 120 x 90 mm at 96 dpi
    QCOMPARE(decoded(red().rectangle(QRect(0, 0, 10, 10)).bytes()).naturalSize(), QSize(454, 340));
}

// Each row shows one thing the device context decides by the colour of one pixel of the
// picture drawn at one pixel per unit.
void EmfPlayerTest::deviceContext_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QRgb>("colour");
    using W = EmfWriter;
    // Covers 100 to 300 both ways; rows that leave the mapping alone sample its middle.
    const QRect square(100, 100, 200, 200);
    const QPoint inside(200, 200);
    QTest::newRow("rectangle") << red().rectangle(square).bytes() << inside << kRed;
    QTest::newRow("16-bit polygon") << red().polygon({{100, 100}, {300, 100}, {300, 300}, {100, 300}}, false).bytes() << inside << kRed;
    // Doubled, the square covers 200 to 600, so (500, 500) is red only if the scale was applied.
    QTest::newRow("world transform scales")
        << red().transform(W::EMR_SETWORLDTRANSFORM, {2, 0, 0, 2, 0, 0}).rectangle(square).bytes() << QPoint(500, 500) << kRed;
    // Mode 3 applies the new matrix after the old one: x runs from 200 to 600 after scaling, then
    // 800 to 1200 after the move. The other order would give (100 + 600) x 2 = 1400, off the
    // picture.
    QTest::newRow("modified world transform: right multiply moves")
        << red().transform(W::EMR_SETWORLDTRANSFORM, {2, 0, 0, 2, 0, 0})
               .transform(W::EMR_MODIFYWORLDTRANSFORM, {1, 0, 0, 1, 600, 0}, {3})
               .rectangle(square).bytes() << QPoint(900, 300) << kRed;
    // Mode 1 resets the transform and ignores the matrix that comes with it. Multiplied in, the
    // fives would put the square at 1000 to 3000 and leave the sampled pixel white.
    QTest::newRow("modified world transform: identity")
        << red().transform(W::EMR_SETWORLDTRANSFORM, {2, 0, 0, 2, 0, 0})
               .transform(W::EMR_MODIFYWORLDTRANSFORM, {5, 0, 0, 5, 0, 0}, {1})
               .rectangle(square).bytes() << inside << kRed;
    // 100 window units across 1200 x 900 pixels make 12 pixels a unit across and 9 down, so the
    // rectangle from 50 to 100 lands on x 600 to 1200 and y 450 to 900.
    QTest::newRow("anisotropic window and viewport")
        << red().record(W::EMR_SETMAPMODE, {8}).record(W::EMR_SETWINDOWEXTEX, {100, 100})
               .record(W::EMR_SETVIEWPORTEXTEX, {1200, 900}).rectangle(QRect(50, 50, 50, 50)).bytes() << QPoint(900, 700) << kRed;
    // One unit is one pixel here, and y is taken from the origin at 900: 100 to 300 becomes 800
    // down to 600, with the sampled 700 in the middle.
    QTest::newRow("metric mode counts y upwards from the viewport origin") // 0.1 mm at 10 pixels a mm
        << red().record(W::EMR_SETMAPMODE, {2}).record(W::EMR_SETVIEWPORTORGEX, {0, 900})
               .rectangle(QRect(100, 100, 200, 200)).bytes() << QPoint(200, 700) << kRed;
    // 10 pixels a millimetre across, 5 down: the frame is 1200 x 450 device pixels.
    const auto oblong = [] { return EmfWriter(8, QSize(120, 90), QSize(1200, 450)).brush(1, kRed).select(1); };
    // The 450 device rows are drawn over 900 pixels, so a bottom edge at 225 comes out at 450. The
    // two rows sample either side of it, at 400 and 500.
    QTest::newRow("oblong device pixels: inside") << oblong().rectangle(QRect(0, 0, 600, 225)).bytes() << QPoint(500, 400) << kRed;
    QTest::newRow("oblong device pixels: below") << oblong().rectangle(QRect(0, 0, 600, 225)).bytes() << QPoint(500, 500) << kWhite;
    // The save is taken while red is selected; -1 goes back to the latest save and so drops the
    // blue selection.
    QTest::newRow("restored state brings the brush back")
        << red().record(W::EMR_SAVEDC, {}).brush(2, kBlue).select(2).record(W::EMR_RESTOREDC, {std::uint32_t(-1)})
               .rectangle(square).bytes() << inside << kRed;
    // Stock objects are named by a flagged number instead of a slot, so no record has to create
    // them first.
    QTest::newRow("stock black brush") << red().select(W::kStock | 4).rectangle(square).bytes() << inside << kInk;
    QTest::newRow("stock null brush") << red().select(W::kNullBrush).rectangle(square).bytes() << inside << kWhite;
    // Between BEGINPATH and ENDPATH the rectangle is collected, not painted. The next row leaves
    // out FILLPATH to show that the red comes from the fill. The four zeros are the record's
    // bounds, which must not limit what is filled.
    QTest::newRow("path filled")
        << red().record(W::EMR_BEGINPATH, {}).rectangle(square).record(W::EMR_ENDPATH, {})
               .record(W::EMR_FILLPATH, {0, 0, 0, 0}).bytes() << inside << kRed;
    QTest::newRow("path not filled draws nothing")
        << red().record(W::EMR_BEGINPATH, {}).rectangle(square).record(W::EMR_ENDPATH, {}).bytes() << inside << kWhite;
    // The triangle's long side runs along x = y, so a point with x greater than y, such as (250,
    // 150), lies within it.
    QTest::newRow("line path closed and filled")
        << red().record(W::EMR_BEGINPATH, {}).moveTo({100, 100}).lineTo({300, 100}).lineTo({300, 300})
               .record(W::EMR_CLOSEFIGURE, {}).record(W::EMR_ENDPATH, {}).record(W::EMR_FILLPATH, {0, 0, 0, 0}).bytes()
        << QPoint(250, 150) << kRed;
    QTest::newRow("clip path keeps its inside")
        << red().record(W::EMR_BEGINPATH, {}).ellipse(square).record(W::EMR_ENDPATH, {}).record(W::EMR_SELECTCLIPPATH, {5})
               .rectangle(QRect(0, 0, 1200, 900)).bytes() << inside << kRed;
    // (110, 110) is inside the ellipse's bounding box but 127 units from its centre, past the
    // radius of 100: clipping to the box alone would fail here.
    QTest::newRow("clip path leaves its outside")
        << red().record(W::EMR_BEGINPATH, {}).ellipse(square).record(W::EMR_ENDPATH, {}).record(W::EMR_SELECTCLIPPATH, {5})
               .rectangle(QRect(0, 0, 1200, 900)).bytes() << QPoint(110, 110) << kWhite;
    QTest::newRow("excluded clip rectangle")
        << red().record(W::EMR_EXCLUDECLIPRECT, W::corners(square)).rectangle(QRect(0, 0, 1200, 900)).bytes() << inside << kWhite;
    // 48 bytes of region follow: a 32-byte header, with its count of one rectangle and the bounds,
    // and then the 16 bytes of that rectangle. Mode 5 makes it replace the current clip.
    QTest::newRow("clip region in device units")
        << red().record(W::EMR_EXTSELECTCLIPRGN, {48, 5, 32, 1, 1, 16, 100, 100, 300, 300, 100, 100, 300, 300})
               .rectangle(QRect(0, 0, 1200, 900)).bytes() << QPoint(400, 400) << kWhite;
    // A region of zero bytes with the replacing mode removes the clip, so red reaches (400, 400),
    // outside the square that was clipped to just before.
    QTest::newRow("clip region cleared")
        << red().record(W::EMR_INTERSECTCLIPRECT, W::corners(square)).record(W::EMR_EXTSELECTCLIPRGN, {0, 5})
               .rectangle(QRect(0, 0, 1200, 900)).bytes() << QPoint(400, 400) << kRed;
    // The record names its brush by slot, after the region's size, so nothing is selected first.
    QTest::newRow("filled region")
        << EmfWriter().brush(1, kBlue).record(W::EMR_FILLRGN, {0, 0, 0, 0, 48, 1, 32, 1, 1, 16, 100, 100, 300, 300,
                                                               100, 100, 300, 300}).bytes() << inside << kBlue;
    // Each corner is x, y and two words holding four 16-bit channels, low half first: 0xFF00 is
    // full red in the first word and full blue in the second. The pixel at 105 is 5/1000 of the
    // way across, hence a near match and not an equal one.
    QTest::newRow("horizontal gradient: left end")
        << EmfWriter().record(W::EMR_GRADIENTFILL, {0, 0, 0, 0, 2, 1, 0, 100, 100, 0xFF00, 0, 1100, 800, 0, 0xFF00, 0, 1})
               .bytes() << QPoint(105, 450) << qRgb(255, 0, 0);
    QTest::newRow("horizontal gradient: right end")
        << EmfWriter().record(W::EMR_GRADIENTFILL, {0, 0, 0, 0, 2, 1, 0, 100, 100, 0xFF00, 0, 1100, 800, 0, 0xFF00, 0, 1})
               .bytes() << QPoint(1095, 450) << qRgb(0, 0, 255);
    // Four different colours, so that a flipped or mirrored bitmap shows. Stretched to 400 units,
    // each source pixel covers 200 x 200: (200, 200) is the middle of the red one and (200, 400)
    // of the blue one below it.
    QImage quads(2, 2, QImage::Format_RGB32);
    quads.setPixel(0, 0, 0xFFFF0000);
    quads.setPixel(1, 0, 0xFF00FF00);
    quads.setPixel(0, 1, 0xFF0000FF);
    quads.setPixel(1, 1, 0xFFFFFFFF);
    QTest::newRow("stretched DIB: top left") << EmfWriter().stretchDib(QRect(100, 100, 400, 400), quads).bytes() << inside << qRgb(255, 0, 0);
    QTest::newRow("stretched DIB: bottom left") << EmfWriter().stretchDib(QRect(100, 100, 400, 400), quads).bytes() << QPoint(200, 400) << qRgb(0, 0, 255);
    // A pen 40 wide along y = 200 inks 180 to 220. Sampling at 215 tells it from a thin line.
    QTest::newRow("wide geometric pen")
        << EmfWriter().record(W::EMR_EXTCREATEPEN, {1, 0, 0, 0, 0, 0x10000, 40, 0, W::colour(kGreen), 0, 0}).select(1)
               .moveTo({100, 200}).lineTo({1000, 200}).bytes() << QPoint(500, 215) << kGreen;
}

void EmfPlayerTest::deviceContext()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QPoint, pixel);
    QFETCH(QRgb, colour);
    const QImage image = render(decoded(bytes), kUnitSize);
    QVERIFY2(near(image.pixel(pixel), colour), qPrintable(QString::number(image.pixel(pixel), 16)));
}

// The metafile plays within the limits it was decoded with: a save past them is not kept, a
// slot past them takes no object.
void EmfPlayerTest::parsedLimitsBoundThePlay()
{
    using W = EmfWriter;
    // The first save holds red and the second blue. With default limits the restore finds the
    // second, so the rectangle is blue.
    const QByteArray bytes = red().record(W::EMR_SAVEDC, {}).brush(2, kBlue).select(2).record(W::EMR_SAVEDC, {})
                                 .record(W::EMR_RESTOREDC, {std::uint32_t(-1)}).rectangle(QRect(100, 100, 200, 200)).bytes();
    const QPoint inside(200, 200);
    QVERIFY(near(render(decoded(bytes), kUnitSize).pixel(inside), kBlue));
    // The second save is dropped, so -1 finds the first one and its red brush.
    QVERIFY(near(render(decoded(bytes, {.metafileSavedStates = 1}), kUnitSize).pixel(inside), kRed));
    // Two slots are numbers 0 and 1: the blue brush for slot 2 is not kept, selecting it changes
    // nothing, and both saves hold red.
    QVERIFY(near(render(decoded(bytes, {.metafileObjectSlots = 2}), kUnitSize).pixel(inside), kRed));
}

// The advances the file gives put each character where its writer measured it, whatever the
// font's own widths.
void EmfPlayerTest::textIsPlacedByItsAdvances()
{
    // The characters start at 100, 100 + 600 = 700 and 700 + 300 = 1000; the last advance places
    // nothing. Set by the widths of a font 100 high, the text would not reach the windows at 700
    // and 1000.
    const QImage image = render(decoded(EmfWriter().font(1, -100, "DejaVu Sans").select(1)
                                            .record(EmfWriter::EMR_SETBKMODE, {1})
                                            .text(QPoint(100, 300), "HxH", {600, 300, 100}).bytes()),
                                kUnitSize);
    QVERIFY2(share(image, QRect(110, 320, 50, 60), kInk) > 0.05, "no first H");
    QVERIFY2(share(image, QRect(250, 300, 400, 100), kInk) == 0, "ink between the first H and the x");
    // An x is lower than an H and inks less of the same window, hence the smaller share.
    QVERIFY2(share(image, QRect(700, 320, 50, 60), kInk) > 0.02, "no x 600 units on");
    QVERIFY2(share(image, QRect(1000, 320, 50, 60), kInk) > 0.05, "no last H 900 units on");
}

// Text placed from the current position leaves it where its advances end, across and up.
void EmfPlayerTest::verticalAdvancesRaiseTheCurrentPosition()
{
    // With this alignment the text's own point is ignored, which is why both texts below can pass
    // (0, 0).
    constexpr std::uint32_t updateCurrentPositionOnBaseline = 0x01 | 0x18;
    // The advances come in pairs, across and up, so the two numbers belong to the single H. From
    // (100, 600) the position moves to (400, 300), y counting downwards; the windows lie just
    // above those two baselines.
    constexpr std::uint32_t advancePairs = 0x2000;
    const QImage image = render(decoded(EmfWriter().font(1, -100, "DejaVu Sans").select(1)
                                            .record(EmfWriter::EMR_SETBKMODE, {1})
                                            .record(EmfWriter::EMR_SETTEXTALIGN, {updateCurrentPositionOnBaseline})
                                            .moveTo({100, 600})
                                            .text(QPoint(0, 0), "H", {300, 300}, advancePairs)
                                            .text(QPoint(0, 0), "H").bytes()),
                                kUnitSize);
    QVERIFY2(share(image, QRect(100, 520, 60, 70), kInk) > 0.05, "no first H");
    QVERIFY2(share(image, QRect(400, 220, 60, 70), kInk) > 0.05, "no second H 300 across and 300 up");
    QVERIFY2(share(image, QRect(400, 520, 60, 70), kInk) == 0, "the second H stays on the first one's line");
}

// Each fixture draws a red rectangle before any damage; its middle must come out red.
void EmfPlayerTest::hostileFixture_data()
{
    QTest::addColumn<QByteArray>("bytes");
    using W = EmfWriter;
    const QRect box(300, 200, 600, 500);
    // The length is passed because the bytes contain zeros, at which a plain C string would end.
    // The size is little-endian: 00 10 00 00 is 0x1000.
    QByteArray pastTheEnd("\x2B\x00\x00\x00\x00\x10\x00\x00", 8); // a rectangle claiming 4096 bytes
    // Claims 0x1A = 26 bytes. The 20 zeros added below make 28, so the record fits in the file and
    // its odd size is the one thing wrong.
    QByteArray oddSize("\x2B\x00\x00\x00\x1A\x00\x00\x00", 8);
    QTest::newRow("record size past the file") << red().rectangle(box).raw(pastTheEnd).bytes(false);
    QTest::newRow("record size not a multiple of 4") << red().rectangle(box).raw(oddSize + QByteArray(20, '\0')).bytes(false);
    QTest::newRow("handle count lies: objects past it still work") << red(1).rectangle(box).bytes();
    // None of these numbers names a created object, so the red brush has to stay selected.
    QTest::newRow("object indexes out of range")
        << red().select(70000).select(7).record(W::EMR_DELETEOBJECT, {900000}).rectangle(box).bytes();
    // A refused transform leaves the one before it in force, here the identity, so the box lands
    // where it is sampled.
    QTest::newRow("NaN and infinite transforms are refused")
        << red().transform(W::EMR_SETWORLDTRANSFORM, {std::nanf(""), 0, 0, 1, 0, 0})
               .transform(W::EMR_MODIFYWORLDTRANSFORM, {1, 0, 0, INFINITY, 0, 0}, {2}).rectangle(box).bytes();
    QTest::newRow("singular transform is refused")
        << red().transform(W::EMR_SETWORLDTRANSFORM, {0, 0, 0, 0, 0, 0}).rectangle(box).bytes();
    // 1e30 x 1e30 is beyond the range of a float. The shapes and text drawn under it may come out
    // anywhere; the reset by mode 1 then has to bring the last box back to its place.
    QTest::newRow("drawing under a huge transform")
        << red().transform(W::EMR_SETWORLDTRANSFORM, {1e30f, 0, 0, 1e30f, 0, 0})
               .transform(W::EMR_MODIFYWORLDTRANSFORM, {1e30f, 0, 0, -1e30f, 3e38f, 0}, {2})
               .rectangle(box).ellipse(box).text(QPoint(10, 10), "far").record(W::EMR_SETBKMODE, {1})
               .transform(W::EMR_MODIFYWORLDTRANSFORM, {1, 0, 0, 1, 0, 0}, {1}).rectangle(box).bytes();
    EmfWriter deep = red();
    // The same brush is selected in every saved state, so the box comes out red whether the deeper
    // saves are kept or dropped.
    for (int i = 0; i < 5000; ++i)
        deep.record(W::EMR_SAVEDC, {});
    QTest::newRow("deep save nesting") << deep.record(W::EMR_RESTOREDC, {std::uint32_t(-4000)}).rectangle(box).bytes();
    // The box comes first, so it shows however early the play stops.
    EmfWriter many = red().rectangle(box);
    for (int i = 0; i < 1'000'100; ++i)
        many.record(W::EMR_SAVEDC, {});
    QTest::newRow("a million records") << many.bytes();
    QImage huge(1, 1, QImage::Format_RGB32);
    QByteArray bomb = red().rectangle(box).stretchDib(QRect(0, 0, 1200, 900), huge).bytes();
    bomb.replace(88 + 24 + 16 + 16 + 24 + 80 + 4, 8, QByteArray("\xFF\xFF\x00\x00\xFF\xFF\x00\x00", 8)); // 65535 x 65535
    QTest::newRow("embedded image past the budget") << bomb;
}

void EmfPlayerTest::hostileFixture()
{
    QFETCH(QByteArray, bytes);
    // decoded() ends the run on a refusal, so a row requires both that the file decodes and that
    // the box is painted.
    const QImage image = render(decoded(bytes), kUnitSize);
    QVERIFY2(near(image.pixel(600, 450), kRed), qPrintable(QString::number(image.pixel(600, 450), 16)));
}

void EmfPlayerTest::hostileRefusal_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("message");
    QByteArray header = EmfWriter().bytes(false);
    QByteArray longHeader = header;
    // The size follows the 4-byte record type, low byte first, so this makes it at least 240.
    longHeader[4] = char(0xF0); // a header claiming more bytes than the file has
    QByteArray noSignature = header;
    // The signature follows type, size, bounds and frame: 4 + 4 + 16 + 16 = 40.
    noSignature[40] = 'X';
    // The same record as in hostileFixture_data(), but with nothing drawn before it: there the
    // picture so far is kept, here the file is refused.
    QByteArray pastTheEnd("\x2B\x00\x00\x00\x00\x10\x00\x00", 8);
    QTest::newRow("header size past the file") << longHeader << int(ErrInvalidPicture) << "header record";
    QTest::newRow("no signature") << noSignature << int(ErrInvalidPicture) << "signature";
    QTest::newRow("damaged before anything is drawn")
        << EmfWriter().raw(pastTheEnd).bytes(false) << int(ErrCorruptPicture) << "runs past the end of the file";
}

void EmfPlayerTest::hostileRefusal()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, number);
    QFETCH(QString, message);
    const Result<Picture> picture = decodeEmf(bytes, DecodeLimits{}, kScreenDpi);
    QVERIFY(!picture);
    // The number has to match exactly, the text just to contain the fragment, so its wording can
    // change around it.
    QCOMPARE(picture.error().number, number);
    QVERIFY2(picture.error().text.contains(message), qPrintable(picture.error().text));
}

// Creates a GUI application object before the tests run, which Qt's font handling needs for the
// text they draw.
QTEST_MAIN(EmfPlayerTest)
#include "EmfPlayerTest.moc"
