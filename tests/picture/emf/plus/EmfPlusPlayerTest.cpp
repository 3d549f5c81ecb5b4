// The records carried in enhanced metafiles' comments, parsed and played on their own through
// fixtures of our own writer: what each kind of record draws, the state records, objects
// continued over several records, images within the budgets, and hostile records that must
// give a clear message or leave the valid part drawn.
#include "EmfPlusWriter.h"
#include "PictureTestSupport.h"
#include "picture/PictureMemory.h"
#include "picture/emf/plus/EmfPlusPlayer.h"

#include <QBuffer>
#include <QPainter>
#include <QtTest>

#include <functional>

using namespace kestrel;
using namespace kestrel::picture;
using kestrel::picture::test::EmfPlusWriter;
using kestrel::picture::test::PlusData;
using W = EmfPlusWriter;

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QSize kCanvas(100, 100);

// Feeds the comments to the parser in the order the writer made them, since objects may continue
// from one record to the next. finish() has to come after the last one, as only then can the
// parser tell that an object was left without its end.
emfplus::Document parse(const EmfPlusWriter& writer, const DecodeLimits& limits = {})
{
    emfplus::Parser parser(limits);
    for (const QByteArray& comment : writer.comments())
        parser.addComment(comment);
    return parser.finish();
}

// Plays a whole document onto a fresh white canvas, so a pixel that is still white was not drawn
// on. The format has an alpha channel, which lets a test see a record that writes transparency.
// `base` maps the records' device onto the canvas.
QImage play(const emfplus::Document& document, QSize size = kCanvas, const QTransform& base = {})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(kWhite);
    QPainter painter(&image);
    MetafilePlay play;
    emfplus::Player(document, painter, base, play).playAll();
    return image;
}

QImage play(const EmfPlusWriter& writer, QSize size = kCanvas, const QTransform& base = {})
{
    return play(parse(writer), size, base);
}

bool near(QRgb actual, QRgb expected) { return test::near(actual, expected, 24); }

QString describe(QRgb pixel) { return QString::number(pixel, 16); }

// A fixture and the pixels that tell whether it drew right.
struct Case {
    // Leads the failure message, as all cases of a table share the same two checks.
    const char* name;
    // Receives a new writer, so that no object, transform or clip carries over from the case
    // before.
    std::function<void(EmfPlusWriter&)> build;
    QPoint painted;
    QRgb colour;
    // Has to stay white. A negative x means that the case has no such pixel, as for a record that
    // covers the whole canvas.
    QPoint untouched;
};

// Plays each case on its own canvas and samples its two pixels. A failed QVERIFY2 returns from
// this function only: the remaining cases of the table are skipped, but the test that called it
// goes on.
void check(const std::vector<Case>& cases, QSize size = kCanvas)
{
    for (const Case& c : cases) {
        EmfPlusWriter writer;
        c.build(writer);
        const QImage image = play(writer, size);
        QVERIFY2(near(image.pixel(c.painted), c.colour),
                 qPrintable(QStringLiteral("%1: painted pixel is %2").arg(c.name, describe(image.pixel(c.painted)))));
        // The sign is tested first, so that a point of (-1, -1) is not looked up in the image.
        QVERIFY2(c.untouched.x() < 0 || near(image.pixel(c.untouched), kWhite),
                 qPrintable(QStringLiteral("%1: untouched pixel is %2").arg(c.name, describe(image.pixel(c.untouched)))));
    }
}

// The number of points and then x and y in 16 bits each, the layout that goes with flag 0x4000 on
// a record. Without that flag the player would take the same bytes for floats.
PlusData points16(const std::vector<QPoint>& points)
{
    PlusData data;
    data.u32(std::uint32_t(points.size()));
    for (QPoint p : points)
        data.u16(std::uint16_t(p.x())).u16(std::uint16_t(p.y()));
    return data;
}

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage filled(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Counts the pixels darker than mid grey. QRect's bottom() and right() are the last row and column
// inside, hence the <=: an area 50 wide and 30 high looks at 1500 pixels. The area must lie within
// the image.
int darkPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return count;
}

} // namespace

// The private slots are the tests, which Qt Test runs in the order declared; a slot ending in
// _data fills the table for the one of the same name, which then runs once for each row. Most
// tests follow one path: build records with the writer, parse its comments, play the document on a
// white canvas of 100 x 100 and sample pixels well away from edges.
class EmfPlusPlayerTest : public QObject {
    Q_OBJECT

private slots:
    void headerAndComments();
    void shapes();
    void brushes();
    void pens();
    void transforms();
    void saveAndContainers();
    void clips();
    void hints();
    void images();
    void imagesWithinTheBudgets();
    void continuedObjects();
    void brokenContinuations_data();
    void brokenContinuations();
    void text();
    void fallbackAfterGetDc();
    void sharesThePainter();
    void hostileValuesLeaveTheRestDrawn();
    void recordSizesThatLie_data();
    void recordSizesThatLie();
};

void EmfPlusPlayerTest::headerAndComments()
{
    // A comment with another identifier yields no records at all. With "EMF+" in front, what comes
    // back is the rest: 4 of the 8 bytes.
    QVERIFY(!emfplus::commentRecords(QByteArray("GDIC\0\0\0\0", 8)));
    QCOMPARE(emfplus::commentRecords(QByteArray("EMF+abcd", 8))->size(), 4);

    QVERIFY(parse(EmfPlusWriter(true)).header->dual);
    const emfplus::Document only = parse(EmfPlusWriter(false, 300));
    QVERIFY(!only.header->dual);
    QCOMPARE(only.header->dpi, QSizeF(300, 300));

    // Records before the header are not ours: the fill before it is not drawn, the one after is.
    EmfPlusWriter writer;
    // The fill is put together by hand so that it reaches the parser with no header before it. The
    // writer's first comment, added next, brings the header along with its own fill.
    PlusData fill;
    fill.color(kRed).u32(1).rect(QRectF(0, 0, 50, 100));
    QByteArray before;
    PlusData head;
    head.u16(W::FillRects).u16(W::kSolidColor).u32(12 + 20).u32(20).bytes(fill.data());
    before = head.data();
    emfplus::Parser parser{DecodeLimits{}};
    parser.addComment(before);
    parser.addComment(writer.fillRect(QRectF(50, 0, 50, 100), kBlue).comments().front());
    const QImage image = play(parser.finish());
    QVERIFY(near(image.pixel(25, 50), kWhite));
    QVERIFY(near(image.pixel(75, 50), kBlue));
}

void EmfPlusPlayerTest::shapes()
{
    // The long side runs along x + y = 100. So (20, 20), with a sum of 40, is inside, and (80,
    // 80), with 160, is outside.
    const std::vector<QPointF> triangle = {{10, 10}, {90, 10}, {10, 90}};
    // With kSolidColor in the flags a fill takes the colour in its data; without it, that field is
    // the index of a brush object. Angles run clockwise from the right as y points down, so a pie
    // from 0 over 90 degrees holds (60, 60) but not (40, 40), and an arc over 180 passes through
    // (50, 90). The outlines use a pen 4 wide: a line at y = 50 covers 48 to 52 and leaves y = 40
    // white.
    check({
        {"solid rectangles", [](W& w) { w.fillRect(QRectF(10, 10, 30, 30), kRed); }, {20, 20}, kRed, {60, 60}},
        {"rectangles with a brush object",
         [](W& w) { w.object(W::Brush, 3, W::solidBrush(kBlue)).fillRectWith(QRectF(10, 10, 30, 30), 3); },
         {20, 20}, kBlue, {60, 60}},
        {"16-bit rectangles",
         [](W& w) { w.record(W::FillRects, W::kSolidColor | 0x4000, PlusData().color(kRed).u32(1).u16(10).u16(10).u16(30).u16(30)); },
         {20, 20}, kRed, {60, 60}},
        {"polygon", [&](W& w) { w.record(W::FillPolygon, W::kSolidColor, PlusData().color(kRed).points(triangle)); },
         {20, 20}, kRed, {80, 80}},
        {"relative polygon",
         [](W& w) { w.record(W::FillPolygon, W::kSolidColor | 0x0800, PlusData().color(kRed).u32(3).bytes(QByteArray::fromHex("0a0a805000ffb08050"))); },
         {20, 20}, kRed, {80, 80}},
        {"ellipse", [](W& w) { w.record(W::FillEllipse, W::kSolidColor, PlusData().color(kRed).rect(QRectF(10, 10, 80, 80))); },
         {50, 50}, kRed, {12, 12}},
        {"pie of the lower right quarter",
         [](W& w) { w.record(W::FillPie, W::kSolidColor, PlusData().color(kRed).f32(0).f32(90).rect(QRectF(10, 10, 80, 80))); },
         {60, 60}, kRed, {40, 40}},
        {"closed curve", [&](W& w) { w.record(W::FillClosedCurve, W::kSolidColor, PlusData().color(kRed).f32(0.5f).points(triangle)); },
         {25, 25}, kRed, {85, 85}},
        {"path object",
         [&](W& w) { w.object(W::Path, 1, W::path(triangle, {0, 1, 0x81})).record(W::FillPath, 1 | W::kSolidColor, PlusData().color(kRed)); },
         {20, 20}, kRed, {80, 80}},
        {"region object of two rectangles, the second cut out",
         [](W& w) { w.object(W::Region, 2, W::combinedRegion(4, QRectF(0, 0, 100, 50), QRectF(50, 0, 50, 50)))
                        .record(W::FillRegion, 2 | W::kSolidColor, PlusData().color(kRed)); },
         {25, 25}, kRed, {75, 25}},
        {"lines", [](W& w) { w.object(W::Pen, 0, W::pen(kBlue, 4)).record(W::DrawLines, 0, PlusData().points({{0, 50}, {100, 50}})); },
         {50, 50}, kBlue, {50, 40}},
        {"16-bit lines", [](W& w) { w.object(W::Pen, 0, W::pen(kBlue, 4)).record(W::DrawLines, 0x4000, points16({{0, 50}, {100, 50}})); },
         {50, 50}, kBlue, {50, 40}},
        {"rectangle outlines",
         [](W& w) { w.object(W::Pen, 0, W::pen(kBlue, 4)).record(W::DrawRects, 0, PlusData().u32(1).rect(QRectF(10, 10, 80, 80))); },
         {10, 50}, kBlue, {50, 50}},
        {"ellipse outline",
         [](W& w) { w.object(W::Pen, 0, W::pen(kBlue, 4)).record(W::DrawEllipse, 0, PlusData().rect(QRectF(10, 10, 80, 80))); },
         {50, 10}, kBlue, {50, 50}},
        {"arc of the lower half",
         [](W& w) { w.object(W::Pen, 0, W::pen(kBlue, 4)).record(W::DrawArc, 0, PlusData().f32(0).f32(180).rect(QRectF(10, 10, 80, 80))); },
         {50, 90}, kBlue, {50, 10}},
        {"Béziers",
         [](W& w) { w.object(W::Pen, 0, W::pen(kBlue, 4)).record(W::DrawBeziers, 0, PlusData().points({{0, 50}, {30, 50}, {70, 50}, {100, 50}})); },
         {50, 50}, kBlue, {50, 30}},
        {"curve", [](W& w) { w.object(W::Pen, 0, W::pen(kBlue, 4)).record(W::DrawCurve, 0, PlusData().f32(0.5f).u32(0).u32(2).points({{0, 50}, {50, 50}, {100, 50}})); },
         {75, 50}, kBlue, {50, 30}},
        {"path outline",
         [&](W& w) { w.object(W::Pen, 0, W::pen(kBlue, 4)).object(W::Path, 1, W::path(triangle, {0, 1, 0x81}))
                         .record(W::DrawPath, 1, PlusData().u32(0)); },
         {50, 10}, kBlue, {30, 30}},
        {"clear", [](W& w) { w.record(W::Clear, 0, PlusData().color(kGreen)); }, {50, 50}, kGreen, {-1, -1}},
    });
}

void EmfPlusPlayerTest::brushes()
{
    const QImage hatched = play(EmfPlusWriter().object(W::Brush, 0, W::hatchBrush(4, kBlue, kGreen)).fillRectWith(QRectF(0, 0, 100, 100), 0));
    // Sixteen neighbouring pixels of one row are enough to meet both a line and a gap of the
    // pattern. The set compares exact colours, so a blend of the two would not count as either.
    QSet<QRgb> colours;
    for (int x = 0; x < 16; ++x)
        colours.insert(hatched.pixel(x, 5));
    QVERIFY2(colours.contains(kBlue) && colours.contains(kGreen), "a hatch draws its lines over its background");

    const QImage linear = play(EmfPlusWriter().object(W::Brush, 0, W::linearGradient(QRectF(0, 0, 100, 100), kRed, kBlue))
                                   .fillRectWith(QRectF(0, 0, 100, 100), 0));
    QVERIFY(near(linear.pixel(1, 50), kRed));
    QVERIFY(near(linear.pixel(98, 50), kBlue));
    // The colour changes along x only, so two pixels of the same column agree, however far apart
    // they are.
    QVERIFY(near(linear.pixel(50, 10), linear.pixel(50, 90)));

    const QImage radial = play(EmfPlusWriter()
                                   .object(W::Brush, 0, W::pathGradient({50, 50}, kRed, kBlue, {{0, 0}, {100, 0}, {100, 100}, {0, 100}}))
                                   .fillRectWith(QRectF(0, 0, 100, 100), 0));
    // The first colour belongs to the centre and the second to the boundary, which here is the
    // canvas's own edge.
    QVERIFY(near(radial.pixel(50, 50), kRed));
    QVERIFY(near(radial.pixel(50, 1), kBlue));

    // The brush holds a picture of 4 x 4 pixels. The pixel checked at (50, 50) lies far outside
    // one copy, so it is green only if the picture repeats.
    PlusData texture;
    texture.u32(W::kVersion).u32(2).u32(0).u32(0).bytes(W::argbImage(filled({4, 4}, kGreen)).data());
    const QImage textured = play(EmfPlusWriter().object(W::Brush, 0, texture).fillRectWith(QRectF(0, 0, 100, 100), 0));
    QVERIFY(near(textured.pixel(50, 50), kGreen));
}

void EmfPlusPlayerTest::pens()
{
    const QImage dashed = play(EmfPlusWriter().object(W::Pen, 0, W::pen(kBlue, 4, 1)).record(W::DrawLines, 0, PlusData().points({{0, 50}, {100, 50}})));
    // Counts white pixels along the line. A solid line would give 0 and a line that was not drawn
    // 100; the range between allows for how the dashes happen to fall on the canvas.
    int gaps = 0;
    for (int x = 0; x < 100; ++x)
        gaps += near(dashed.pixel(x, 50), kWhite) ? 1 : 0;
    QVERIFY2(gaps > 10 && gaps < 60, qPrintable(QStringLiteral("%1 of 100 pixels are gaps").arg(gaps)));

    // A pen's width is in world units: scaled by the world transform, it covers more.
    const QImage wide = play(EmfPlusWriter().worldTransform(QTransform::fromScale(5, 5)).object(W::Pen, 0, W::pen(kBlue, 4))
                                 .record(W::DrawLines, 0, PlusData().points({{0, 10}, {20, 10}})));
    // The line at y = 10 lands at 50 and its width of 4 grows to 20, so it covers 40 to 60: 41 is
    // inside and 35 is outside. A width left at 4 pixels would cover only 48 to 52 and fail the
    // first check.
    QVERIFY(near(wide.pixel(50, 41), kBlue));
    QVERIFY(near(wide.pixel(50, 35), kWhite));
}

void EmfPlusPlayerTest::transforms()
{
    // The same square of 10 x 10 at the origin in each case, so where it lands shows the transform
    // alone.
    auto rect = [](W& w) { w.fillRect(QRectF(0, 0, 10, 10), kRed); };
    // A new transform goes before the current one unless flag 0x2000 appends it. Translate by 50,
    // then scale by 2: points are scaled first and moved after, so the square covers 50 to 70
    // across and 0 to 20 down, with (65, 15) inside. Appending the translation to the scale gives
    // the same place. With page units of an inch at 96 dpi, 0.5 lands at 48 and a side of 0.25 is
    // 24 pixels long, which takes in (55, 55) but not (40, 40).
    check({
        {"set", [&](W& w) { w.worldTransform(QTransform::fromTranslate(50, 50)); rect(w); }, {55, 55}, kRed, {5, 5}},
        {"reset", [&](W& w) { w.worldTransform(QTransform::fromTranslate(50, 50)).record(W::ResetWorldTransform, 0); rect(w); },
         {5, 5}, kRed, {55, 55}},
        {"translate then scale, each before the last",
         [&](W& w) { w.record(W::TranslateWorldTransform, 0, PlusData().f32(50).f32(0)).record(W::ScaleWorldTransform, 0, PlusData().f32(2).f32(2)); rect(w); },
         {65, 15}, kRed, {75, 25}},
        {"scale then translate appended",
         [&](W& w) { w.record(W::ScaleWorldTransform, 0, PlusData().f32(2).f32(2)).record(W::TranslateWorldTransform, 0x2000, PlusData().f32(50).f32(0)); rect(w); },
         {65, 15}, kRed, {5, 5}},
        {"multiply", [&](W& w) { w.record(W::MultiplyWorldTransform, 0, PlusData().matrix(QTransform::fromTranslate(0, 50))); rect(w); },
         {5, 55}, kRed, {5, 5}},
        {"rotate a quarter turn clockwise",
         [&](W& w) { w.record(W::TranslateWorldTransform, 0, PlusData().f32(50).f32(0)).record(W::RotateWorldTransform, 0, PlusData().f32(90)); rect(w); },
         {45, 5}, kRed, {55, 5}},
        {"page in inches at 96 dpi", [&](W& w) { w.record(W::SetPageTransform, 4, PlusData().f32(1)).fillRect(QRectF(0.5, 0.5, 0.25, 0.25), kRed); },
         {55, 55}, kRed, {40, 40}},
        {"page scale", [&](W& w) { w.record(W::SetPageTransform, 2, PlusData().f32(0.5f)).fillRect(QRectF(100, 100, 20, 20), kRed); },
         {55, 55}, kRed, {45, 45}},
    });
    // The base transform maps the device the records were made for onto the painter.
    const QImage zoomed = play(EmfPlusWriter().fillRect(QRectF(0, 0, 10, 10), kRed), {100, 100}, QTransform::fromScale(4, 4));
    // The square's side of 10 becomes 40 under the base transform, so (35, 35) is covered only if
    // the base applies on top of the records' own transforms.
    QVERIFY(near(zoomed.pixel(35, 35), kRed));
}

void EmfPlusPlayerTest::saveAndContainers()
{
    // Saves are found by the number they carry. Going back to save 1 drops save 2 with it, so the
    // later restore of 2 changes nothing. The first container scales 10 units to 40 pixels from
    // (50, 50) on: a square of 5 covers 50 to 70, which holds (60, 60) and not (75, 75). In the
    // second, the inner translation down adds to the outer one to the right, so the red square is
    // at (50, 50).
    check({
        {"restore brings back the transform",
         [](W& w) { w.record(W::Save, 0, PlusData().u32(7)).worldTransform(QTransform::fromTranslate(50, 50))
                        .record(W::Restore, 0, PlusData().u32(7)).fillRect(QRectF(0, 0, 10, 10), kRed); },
         {5, 5}, kRed, {55, 55}},
        {"restore of an outer save drops the inner ones",
         [](W& w) { w.record(W::Save, 0, PlusData().u32(1)).worldTransform(QTransform::fromTranslate(50, 50)).record(W::Save, 0, PlusData().u32(2))
                        .record(W::Restore, 0, PlusData().u32(1)).record(W::Restore, 0, PlusData().u32(2)).fillRect(QRectF(0, 0, 10, 10), kRed); },
         {5, 5}, kRed, {55, 55}},
        {"a container maps its source onto its destination",
         [](W& w) { w.record(W::BeginContainer, 0x0200, PlusData().rect(QRectF(50, 50, 40, 40)).rect(QRectF(0, 0, 10, 10)).u32(3))
                        .fillRect(QRectF(0, 0, 5, 5), kRed); },
         {60, 60}, kRed, {75, 75}},
        {"a container's world transform starts anew and ends with it",
         [](W& w) { w.worldTransform(QTransform::fromTranslate(50, 0)).record(W::BeginContainerNoParams, 0, PlusData().u32(4))
                        .worldTransform(QTransform::fromTranslate(0, 50)).fillRect(QRectF(0, 0, 10, 10), kRed)
                        .record(W::EndContainer, 0, PlusData().u32(4)).fillRect(QRectF(0, 0, 10, 10), kBlue); },
         {55, 55}, kRed, {5, 55}},
    });
    // Saves nested far deeper than any drawing does are dropped, not kept without bound.
    EmfPlusWriter deep;
    for (int i = 0; i < 20000; ++i)
        deep.record(W::Save, 0, PlusData().u32(std::uint32_t(i)));
    // Save 0 is the outermost of the 20000, so this restore has to reach the state that was saved
    // first, past all that came later.
    deep.record(W::Restore, 0, PlusData().u32(0)).fillRect(QRectF(0, 0, 10, 10), kRed);
    QVERIFY(near(play(deep).pixel(5, 5), kRed));
    // How deep is the parse's limits' to say: past them a restore finds nothing to go back to.
    EmfPlusWriter shallow;
    shallow.record(W::Save, 0, PlusData().u32(1)).record(W::Save, 0, PlusData().u32(2))
        .worldTransform(QTransform::fromTranslate(50, 50)).record(W::Restore, 0, PlusData().u32(2))
        .fillRect(QRectF(0, 0, 10, 10), kRed);
    // The translation came after save 2, so going back to it puts the square at the origin again.
    QVERIFY(near(play(shallow).pixel(5, 5), kRed));
    // With room for one state, save 2 is not kept and its restore does nothing. The translation
    // stays, and the square is drawn at (50, 50).
    QVERIFY(near(play(parse(shallow, {.metafileSavedStates = 1})).pixel(55, 55), kRed));
}

void EmfPlusPlayerTest::clips()
{
    // Fills the whole canvas, so any white that is left is the clip's doing.
    auto fill = [](W& w) { w.fillRect(QRectF(0, 0, 100, 100), kRed); };
    // The number after a clip's rectangle says how it joins the clip in force: 0 replaces it, 1
    // keeps what both share, 4 cuts the rectangle out. A clip is fixed in place when it is set: 25
    // units at a scale of 2 make 50 pixels, and they stay 50 after the transform goes back to
    // identity, so (45, 45) is red and (55, 55) white.
    check({
        {"rectangle", [&](W& w) { w.clipRect(QRectF(0, 0, 50, 50), 0); fill(w); }, {25, 25}, kRed, {75, 75}},
        {"intersected", [&](W& w) { w.clipRect(QRectF(0, 0, 50, 100), 0).clipRect(QRectF(0, 0, 100, 50), 1); fill(w); },
         {25, 25}, kRed, {25, 75}},
        {"excluded", [&](W& w) { w.clipRect(QRectF(0, 0, 50, 100), 4); fill(w); }, {75, 25}, kRed, {25, 25}},
        {"reset", [&](W& w) { w.clipRect(QRectF(0, 0, 10, 10), 0).record(W::ResetClip, 0); fill(w); }, {75, 75}, kRed, {-1, -1}},
        {"offset", [&](W& w) { w.clipRect(QRectF(0, 0, 50, 50), 0).record(W::OffsetClip, 0, PlusData().f32(50).f32(50)); fill(w); },
         {75, 75}, kRed, {25, 25}},
        {"region", [&](W& w) { w.object(W::Region, 5, W::rectRegion(QRectF(50, 0, 50, 100))).record(W::SetClipRegion, 5); fill(w); },
         {75, 25}, kRed, {25, 25}},
        {"path", [&](W& w) { w.object(W::Path, 6, W::path({{0, 0}, {100, 0}, {0, 100}}, {0, 1, 0x81})).record(W::SetClipPath, 6); fill(w); },
         {10, 10}, kRed, {90, 90}},
        {"in world units", [&](W& w) { w.worldTransform(QTransform::fromScale(2, 2)).clipRect(QRectF(0, 0, 25, 25), 0)
                                          .worldTransform(QTransform()); fill(w); },
         {45, 45}, kRed, {55, 55}},
        {"restored", [&](W& w) { w.record(W::Save, 0, PlusData().u32(1)).clipRect(QRectF(0, 0, 10, 10), 0)
                                    .record(W::Restore, 0, PlusData().u32(1)); fill(w); },
         {75, 75}, kRed, {-1, -1}},
    });
}

void EmfPlusPlayerTest::hints()
{
    // Counts the different colours along row 50 of a black triangle, a row that crosses its
    // slanted side once. Without smoothing there are just black and white, 2; smoothing adds at
    // least one grey where the side cuts through a pixel.
    auto diagonal = [](bool antialias) {
        EmfPlusWriter writer;
        writer.record(W::SetAntiAliasMode, antialias ? 0x05 : 0x06)
            .record(W::FillPolygon, W::kSolidColor, PlusData().color(0xFF000000).points({{0, 0}, {100, 0}, {0, 100}}));
        QSet<QRgb> colours;
        const QImage image = play(writer);
        for (int x = 0; x < 100; ++x)
            colours.insert(image.pixel(x, 50));
        return colours.size();
    };
    QCOMPARE(diagonal(false), 2);
    QVERIFY(diagonal(true) > 2);

    // Copying the source replaces what is there, transparency and all.
    const QImage copied = play(EmfPlusWriter().record(W::SetCompositingMode, 1).fillRect(QRectF(0, 0, 50, 50), 0x00000000));
    // Blending a fully transparent colour would leave the white canvas as it was, with an alpha of
    // 255. Zero shows that the source replaced it.
    QCOMPARE(qAlpha(copied.pixel(25, 25)), 0);

    // Half a pixel of offset moves an unsmoothed edge by a pixel.
    const QImage offset = play(EmfPlusWriter().record(W::SetPixelOffsetMode, 4).fillRect(QRectF(10.5, 0, 10, 10), kRed));
    // The rectangle's left edge is given at 10.5, so a red pixel in column 10 means the edge was
    // moved to the left before it was rounded.
    QVERIFY(near(offset.pixel(10, 5), kRed));
}

void EmfPlusPlayerTest::images()
{
    // One blue pixel in the lower right corner makes the picture differ from its mirror images, so
    // a swap of left and right or of top and bottom shows.
    QImage picture(4, 2, QImage::Format_ARGB32);
    picture.fill(kRed);
    picture.setPixel(3, 1, kBlue);
    // Stretches the 4 x 2 source over 100 x 50, so each of its pixels covers 25 x 25. (10, 10)
    // falls in the first, (90, 40) in the last one of the lower row, and y = 75 is below the
    // image.
    auto drawn = [](const PlusData& image) {
        return play(EmfPlusWriter().object(W::Image, 0, image)
                        .record(W::DrawImage, 0, PlusData().u32(0xFFFFFFFF).u32(2).rect(QRectF(0, 0, 4, 2)).rect(QRectF(0, 0, 100, 50))));
    };
    // The same picture as plain pixels and as a PNG file within the record must look alike.
    for (const PlusData& image : {W::argbImage(picture), W::compressedImage(pngOf(picture))}) {
        const QImage image2 = drawn(image);
        QVERIFY(near(image2.pixel(10, 10), kRed));
        QVERIFY(near(image2.pixel(90, 40), kBlue));
        QVERIFY(near(image2.pixel(50, 75), kWhite));
    }
    // Four bits a pixel with a palette: entry 1 is blue, the last pixel of each row.
    PlusData indexed;
    indexed.u32(W::kVersion).u32(1).u32(4).u32(2).u32(4).u32(0x00030402).u32(0).u32(0).u32(2).color(kRed).color(kBlue);
    // Each row fills one field, whose bytes are 00 01 00 00 in the file. With two pixels to a
    // byte, the upper half first, the four pixels are entries 0, 0, 0 and 1.
    indexed.u32(0x0100).u32(0x0100);
    const QImage fourBits = drawn(indexed);
    QVERIFY(near(fourBits.pixel(10, 10), kRed));
    // Both rows end in blue here, so y = 10 in the upper row will do, unlike for the picture
    // above.
    QVERIFY(near(fourBits.pixel(90, 10), kBlue));

    // Three points: the upper left, upper right and lower left corners, here a mirror image.
    const QImage mirrored = play(EmfPlusWriter().object(W::Image, 0, W::argbImage(picture))
                                     .record(W::DrawImagePoints, 0, PlusData().u32(0xFFFFFFFF).u32(2).rect(QRectF(0, 0, 4, 2))
                                                                        .points({{100, 0}, {0, 0}, {100, 50}})));
    // The picture's left edge is placed at x = 100 and its right edge at 0, so the blue corner
    // covers 0 to 25 across and 25 to 50 down.
    QVERIFY(near(mirrored.pixel(10, 40), kBlue));
}

void EmfPlusPlayerTest::imagesWithinTheBudgets()
{
    // Decodes to 40,000 pixels, or 160,000 bytes at four bytes each; the limits below are set
    // against these two numbers.
    const QByteArray png = pngOf(filled({200, 200}, kRed));
    // The blue square is drawn between the image's definition and its use, so it shows whether the
    // other records still play when the image is refused.
    auto record = [&](W& w) {
        w.object(W::Image, 0, W::compressedImage(png)).fillRect(QRectF(0, 0, 10, 10), kBlue)
            .record(W::DrawImage, 0, PlusData().u32(0xFFFFFFFF).u32(2).rect(QRectF(0, 0, 200, 200)).rect(QRectF(50, 50, 50, 50)));
    };
    EmfPlusWriter writer;
    record(writer);
    const emfplus::Document tight = parse(writer, DecodeLimits{.metafileBitmapPixels = 100 * 100});
    // The limit of 10,000 pixels is a quarter of what the image needs. The refusal is counted
    // under the type of the record that defined the image, not the one that draws it.
    QVERIFY(tight.notDrawn.at(W::Object) == 1);
    const QImage image = play(tight);
    QVERIFY(near(image.pixel(5, 5), kBlue));
    QVERIFY(near(image.pixel(75, 75), kWhite));

    // The document holds the decoded image, for the picture to count in the memory all open
    // pictures share; an image past the memory its limits give is not decoded, and those limits
    // alone decide, whatever else is open.
    QCOMPARE(parse(writer).bitmapBytes, 200 * 200 * 4);
    // One byte less than the decoded image takes, so this also fixes where the limit lies.
    const emfplus::Document refused = parse(writer, DecodeLimits{.memoryBytes = 200 * 200 * 4 - 1});
    QVERIFY(near(play(refused).pixel(75, 75), kWhite));
    setPictureMemoryBudget(1);
    const emfplus::Document alone = parse(writer);
    // The budget belongs to the whole process. It is set back before the check below, because a
    // failed check returns at once and would leave it at 1 for the tests that follow.
    setPictureMemoryBudget(0);
    QVERIFY(near(play(alone).pixel(75, 75), kRed));
}

void EmfPlusPlayerTest::continuedObjects()
{
    // A brush cut into pieces of eight bytes draws as a whole one.
    EmfPlusWriter writer;
    writer.continuedObject(W::Brush, 1, W::solidBrush(kGreen).data(), 8).fillRectWith(QRectF(0, 0, 50, 50), 1);
    const emfplus::Document document = parse(writer);
    // An object put together correctly leaves no message. Checking this first gives the parser's
    // own words when the colour below is wrong.
    QVERIFY2(document.damage.isEmpty(), qPrintable(document.damage));
    QVERIFY(near(play(document).pixel(25, 25), kGreen));
}

void EmfPlusPlayerTest::brokenContinuations_data()
{
    // `kind` picks how the test cuts the brush; `message` is a part of the text expected in the
    // document's damage.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("never ends") << "never ends" << "continued past the last record";
    QTest::newRow("another record comes between") << "interrupted" << "comes before its end";
    // The brush comes in pieces of 4 bytes with 6 stated as its total, so the second piece brings
    // it to 8.
    QTest::newRow("more than it states") << "overrun" << "past the 6 bytes it states";
}

// Each row puts a sound fill first, then breaks a continued object in one way, and checks three
// things: the message, what is drawn, and that the player hands over to the metafile's own
// records.
void EmfPlusPlayerTest::brokenContinuations()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    EmfPlusWriter writer;
    writer.fillRect(QRectF(0, 0, 10, 10), kRed);
    const QByteArray brush = W::solidBrush(kGreen).data();
    // The last two arguments are the size of a piece and the total the records state. The first
    // row states 2^30 bytes and sends 8; the second states the brush's true size but lets a fill
    // follow after 8; the third sends more than it states.
    if (kind == "never ends")
        writer.continuedObject(W::Brush, 1, brush.first(8), 4, 1 << 30);
    else if (kind == "interrupted")
        writer.continuedObject(W::Brush, 1, brush.first(8), 4, brush.size()).nextComment().fillRect(QRectF(50, 50, 10, 10), kRed);
    else
        writer.continuedObject(W::Brush, 1, brush, 4, 6).nextComment().fillRect(QRectF(50, 50, 10, 10), kRed);
    const emfplus::Document document = parse(writer);
    QVERIFY2(document.damage.contains(message), qPrintable(document.damage));

    // What came before the damage is drawn; what follows is left to the metafile's own records.
    QImage canvas(kCanvas, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(kWhite);
    QPainter painter(&canvas);
    MetafilePlay play;
    // The player is made here and not through play(), because it has to be asked afterwards
    // whether the fallback is to be drawn.
    emfplus::Player player(document, painter, {}, play);
    player.playAll();
    QVERIFY(near(canvas.pixel(5, 5), kRed));
    // (55, 55) lies in the fill that follows the break in two of the rows; it must stay white
    // there, since nothing after the damage is played.
    QVERIFY(near(canvas.pixel(55, 55), kWhite));
    QVERIFY(player.drawsFallback());
}

void EmfPlusPlayerTest::text()
{
    // Defines the font as object 0 and the centring format as object 1, then draws in black. The
    // record gives the length in characters, and pad() fills its data up to a multiple of four,
    // which an odd number of characters would miss.
    auto string = [](W& w, QRectF layout, const QString& text) {
        w.object(W::Font, 0, W::font(20, QStringLiteral("DejaVu Sans")))
            .object(W::StringFormat, 1, W::stringFormat(1, 1))
            .record(W::DrawString, W::kSolidColor, PlusData().color(0xFF000000).u32(1).u32(std::uint32_t(text.size())).rect(layout).text(text).pad());
    };
    EmfPlusWriter writer;
    string(writer, QRectF(0, 0, 100, 50), QStringLiteral("HH"));
    const QImage image = play(writer);
    // The area is the middle of the layout box of 100 x 50, where both directions of centring
    // should put the letters; text set at the upper left would leave much of it empty.
    QVERIFY2(darkPixels(image, QRect(25, 10, 50, 30)) > 20, "centred text is drawn in its box");
    QCOMPARE(darkPixels(image, QRect(0, 50, 100, 50)), 0);

    // Drawn at the painter's resolution: four times the zoom, sixteen times the ink, about.
    const int inkAtOne = darkPixels(image, image.rect());
    const int inkAtFour = darkPixels(play(writer, {400, 400}, QTransform::fromScale(4, 4)), QRect(0, 0, 400, 400));
    // The expected factor is 4 x 4 = 16. Asking for more than 10 leaves room for strokes that
    // round differently at the small size.
    QVERIFY2(inkAtFour > inkAtOne * 10, qPrintable(QStringLiteral("%1 then %2").arg(inkAtOne).arg(inkAtFour)));

    // Characters placed one by one; glyph indices of another font are not drawn.
    auto driver = [](std::uint32_t options) {
        const QString text = QStringLiteral("HH");
        return play(EmfPlusWriter().object(W::Font, 0, W::font(20, QStringLiteral("DejaVu Sans")))
                        .record(W::DrawDriverString, W::kSolidColor, PlusData().color(0xFF000000).u32(options).u32(0).u32(2).text(text)
                                                                             .point({10, 60}).point({60, 60})));
    };
    // The area takes in the second letter only, so it shows that the second position was used and
    // not just the advance from the first.
    QVERIFY(darkPixels(driver(1), QRect(55, 40, 30, 25)) > 10);
    QCOMPARE(darkPixels(driver(0), QRect(0, 0, 100, 100)), 0);
}

void EmfPlusPlayerTest::fallbackAfterGetDc()
{
    EmfPlusWriter writer(true);
    // The first comment holds the red fill and GetDC, the second one more fill, so each step below
    // plays exactly one comment.
    writer.fillRect(QRectF(0, 0, 10, 10), kRed).record(W::GetDC, 0).nextComment().fillRect(QRectF(0, 0, 10, 10), kRed);
    const emfplus::Document document = parse(writer);
    // Not filled with white, as only the player's answers are checked here and no pixel is read.
    QImage canvas(kCanvas, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    MetafilePlay play;
    emfplus::Player player(document, painter, {}, play);
    QVERIFY2(player.drawsFallback(), "before our first record, the metafile's own are drawn");
    player.playComment(0);
    QVERIFY2(player.drawsFallback(), "after GetDC");
    player.playComment(1);
    QVERIFY2(!player.drawsFallback(), "until our next record");
}

void EmfPlusPlayerTest::sharesThePainter()
{
    EmfPlusWriter writer;
    // The second comment resets its clip and fills the whole canvas, which is the widest a record
    // can reach.
    writer.fillRect(QRectF(0, 0, 100, 100), kRed).nextComment().record(W::ResetClip, 0).fillRect(QRectF(0, 0, 100, 100), kBlue);
    const emfplus::Document document = parse(writer);
    QImage canvas(kCanvas, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(kWhite);
    QPainter painter(&canvas);
    // Has to be set before the player is made, which is where it learns the painter's state.
    painter.setClipRect(QRect(0, 0, 50, 100)); // what the viewer exposes
    MetafilePlay play;
    emfplus::Player player(document, painter, {}, play);
    player.playComment(0);
    // The metafile's own records move and clip the painter between our comments...
    const QTransform theirs = QTransform::fromTranslate(7, 7);
    painter.setTransform(theirs);
    // In the translated coordinates this is the square from 7 to 17 on the canvas, far smaller
    // than what the viewer exposed.
    painter.setClipRect(QRect(0, 0, 10, 10), Qt::IntersectClip);
    player.playComment(1);
    // ...and get it back as they left it, while ours drew within what the viewer exposed only.
    QCOMPARE(painter.transform(), theirs);
    // clipBoundingRect() answers in the painter's own coordinates, so the square reads (0, 0, 10,
    // 10) only if the translation is back as well.
    QCOMPARE(painter.clipBoundingRect(), QRectF(0, 0, 10, 10));
    painter.end();
    // (40, 40) is outside the metafile's small clip but inside the viewer's. Blue there means that
    // the reset went back to the viewer's clip, and white at (60, 40) that it went no further.
    QVERIFY(near(canvas.pixel(40, 40), kBlue));
    QVERIFY(near(canvas.pixel(60, 40), kWhite));
}

void EmfPlusPlayerTest::hostileValuesLeaveTheRestDrawn()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // The bad records ask for green, which no check accepts, so anything they paint at the sampled
    // points fails the row. Rows that change the transform reset it at the end, or the marker
    // drawn afterwards would land elsewhere. The row with NaN in a transform first moves the
    // origin by 1000, so its fill falls outside the canvas when the bad matrix is refused and the
    // earlier one stays.
    const std::vector<std::pair<const char*, std::function<void(W&)>>> rows = {
        {"a brush index past the table", [](W& w) { w.fillRectWith(QRectF(0, 0, 100, 100), 200); }},
        {"an object index past the table", [](W& w) { w.object(W::Brush, 80, W::solidBrush(kGreen)).fillRectWith(QRectF(0, 0, 100, 100), 80); }},
        {"a pen that was never defined", [](W& w) { w.record(W::DrawLines, 9, PlusData().points({{0, 0}, {100, 100}})); }},
        {"NaN in a point", [&](W& w) { w.record(W::FillPolygon, W::kSolidColor, PlusData().color(kGreen).points({{0, 0}, {nan, 100}, {0, 100}})); }},
        {"infinity in a rectangle", [&](W& w) { w.fillRect(QRectF(0, 0, infinity, 100), kGreen); }},
        {"NaN in a transform", [&](W& w) { w.worldTransform(QTransform::fromTranslate(1000, 1000)).worldTransform(QTransform(nan, 0, 0, 1, 0, 0))
                                               .fillRect(QRectF(0, 0, 100, 100), kGreen).record(W::ResetWorldTransform, 0); }},
        {"a singular transform", [](W& w) { w.worldTransform(QTransform(0, 0, 0, 0, 0, 0)).fillRect(QRectF(0, 0, 100, 100), kGreen).record(W::ResetWorldTransform, 0); }},
        {"a huge transform, squared", [](W& w) { w.worldTransform(QTransform::fromScale(1e10, 1e10)).record(W::MultiplyWorldTransform, 0, PlusData().matrix(QTransform::fromScale(1e10, 1e10)))
                                                      .object(W::Pen, 0, W::pen(kGreen, 1, 1)).record(W::DrawLines, 0, PlusData().points({{1, 1}, {2, 2}}))
                                                      .record(W::ResetWorldTransform, 0); }},
        {"a dashed line a billion pixels long", [](W& w) { w.object(W::Pen, 0, W::pen(kGreen, 0.001f, 2)).record(W::DrawLines, 0, PlusData().points({{-1e9, 1}, {1e9, 1}})); }},
        {"a region nested past all reason", [](W& w) {
             // A chain of 100,000 combining nodes, each opening another, with no rectangle or path
             // to end it. Reading it by plain recursion would use stack in proportion to the data.
             PlusData region;
             region.u32(W::kVersion).u32(0);
             for (int i = 0; i < 100000; ++i)
                 region.u32(1);
             w.object(W::Region, 3, region).record(W::FillRegion, 3 | W::kSolidColor, PlusData().color(kGreen)); }},
        {"a path whose types leave a Bézier short", [](W& w) { w.object(W::Path, 1, W::path({{0, 0}, {100, 0}}, {0, 3})).record(W::FillPath, 1 | W::kSolidColor, PlusData().color(kGreen)); }},
        {"a curve offset past its points", [](W& w) { w.object(W::Pen, 0, W::pen(kGreen, 4)).record(W::DrawCurve, 0, PlusData().f32(0.5f).u32(7).u32(1).points({{0, 0}, {100, 100}})); }},
    };
    for (const auto& [name, build] : rows) {
        EmfPlusWriter writer;
        build(writer);
        // The marker comes after the bad records in the same play, so it is drawn only if they
        // neither stopped the play nor left the state spoilt.
        writer.fillRect(QRectF(40, 40, 20, 20), kRed);
        const QImage image = play(writer);
        QVERIFY2(near(image.pixel(50, 50), kRed), name);
        // (10, 90) is away from the marker and would be covered by the rows' full-canvas fills.
        QVERIFY2(near(image.pixel(10, 90), kWhite), qPrintable(QStringLiteral("%1: %2").arg(name, describe(image.pixel(10, 90)))));
    }
}

// The table gives the two sizes a record states, its own and its data's, and a part of the message
// each pair must lead to. A record's header is 12 bytes: 8 is less than that, and a size of 32
// leaves 20 for data where the last row claims 40.
void EmfPlusPlayerTest::recordSizesThatLie_data()
{
    QTest::addColumn<quint32>("size");
    QTest::addColumn<quint32>("dataSize");
    QTest::addColumn<QString>("message");
    QTest::newRow("past the comment") << quint32(1000) << quint32(20) << "runs past the end of its comment";
    QTest::newRow("smaller than its header") << quint32(8) << quint32(0) << "states a size of 8 bytes";
    QTest::newRow("not a multiple of four") << quint32(33) << quint32(20) << "states a size of 33 bytes";
    QTest::newRow("data larger than the record") << quint32(32) << quint32(40) << "for 40 bytes of data";
}

void EmfPlusPlayerTest::recordSizesThatLie()
{
    QFETCH(quint32, size);
    QFETCH(quint32, dataSize);
    QFETCH(QString, message);
    EmfPlusWriter writer;
    writer.fillRect(QRectF(0, 0, 10, 10), kRed);
    // raw() writes the stated sizes as given, whatever the data's real length.
    writer.raw(W::FillRects, W::kSolidColor, PlusData().color(kGreen).u32(1).rect(QRectF(0, 0, 100, 100)).data(), size, dataSize);
    // This fill is sound in itself but comes after the damage. A record's size is what leads to
    // the next one, so once it is wrong there is no telling where this one begins, and it must not
    // be drawn.
    writer.fillRect(QRectF(0, 0, 100, 100), kGreen);
    const emfplus::Document document = parse(writer);
    QVERIFY2(document.damage.contains(message), qPrintable(document.damage));
    const QImage image = play(document);
    QVERIFY(near(image.pixel(5, 5), kRed));
    // White here rules out both green fills, the one with the wrong sizes and the one after it, as
    // each would cover the whole canvas.
    QVERIFY(near(image.pixel(50, 50), kWhite));
}

// Sets up Qt's application object before the tests run, which drawing text relies on for its
// fonts. The .moc file has to be included below because the class with Q_OBJECT is defined in a
// source file.
QTEST_MAIN(EmfPlusPlayerTest)
#include "EmfPlusPlayerTest.moc"
