/*
 * Builds a repeatable random scene and times drawing it in two ways: through a decoded picture, or
 * by painter calls made item by item. Both ways paint onto the same kind of white canvas, made
 * once before the loop and painted over on each pass. Items are kept in scene units and shrunk to
 * pixels only when drawn. Saving the result happens after the loop, outside the timing.
 */
#include "support/ShapeScene.h"

#include <QImage>
#include <QPainter>

#include <random>

namespace bench {

namespace {

// 1000 / 10000 = 0.1 pixels per unit; without the cast the integer division would give 0.
constexpr double kScale = double(kScenePixels) / kSceneUnits;

QImage canvas()
{
    QImage image(kScenePixels, kScenePixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

void saveIfAsked(const QImage& image, const char* name)
{
    if (qEnvironmentVariableIsSet("KESTREL_BENCH_SAVE"))
        image.save(QLatin1String(name));
}

void drawItem(QPainter& painter, const SceneItem& item, const QPen& pen, double ascent)
{
    const QTransform scaled = QTransform::fromScale(kScale, kScale);
    if (item.kind == SceneItem::Text) {
        // The font is already sized in pixels, so the scale must not apply again: only the
        // position is mapped. drawText takes the baseline, hence the ascent: a box at (2000, 3000)
        // puts it at (200, 300 + ascent).
        painter.setWorldTransform(QTransform());
        painter.setPen(QColor(item.colour));
        painter.drawText(scaled.map(QPointF(item.box.topLeft())) + QPointF(0, ascent), QLatin1String(kSceneLabel));
        return;
    }
    // Text items change the transform and pen, so shapes set both again. The scale also thins the
    // pen, from 10 units to 1 pixel.
    painter.setWorldTransform(scaled);
    painter.setPen(pen);
    painter.setBrush(QColor(item.colour));
    if (item.kind == SceneItem::Rectangle)
        painter.drawRect(QRectF(item.box));
    else if (item.kind == SceneItem::Ellipse)
        painter.drawEllipse(QRectF(item.box));
    else
        painter.drawPolygon(diamond(item.box));
}

} // namespace

std::vector<SceneItem> shapeScene()
{
    // The fixed seed gives the same items on each call, so a metafile made from one call matches
    // the direct drawing made from another.
    std::mt19937 random(7);
    // A start of at most 8500 plus an extent of at most 1500 keeps each box inside the 10000
    // units.
    std::uniform_int_distribution<int> coordinate(0, kSceneUnits - 1500);
    std::uniform_int_distribution<int> extent(100, 1500);
    std::uniform_int_distribution<int> channel(0, 255);
    std::vector<SceneItem> items;
    for (int i = 0; i < 3000; ++i) {
        const QRect box(coordinate(random), coordinate(random), extent(random), extent(random));
        items.push_back({SceneItem::Kind(i % 4), box, qRgb(channel(random), channel(random), channel(random))});
    }
    return items;
}

// Repeats the first point to close the outline: a 101 x 101 box at the origin gives (50,0),
// (100,50), (50,100), (0,50), (50,0).
QPolygon diamond(const QRect& box)
{
    const QPoint c = box.center();
    return QPolygon({QPoint(c.x(), box.top()), QPoint(box.right(), c.y()), QPoint(c.x(), box.bottom()),
                     QPoint(box.left(), c.y()), QPoint(c.x(), box.top())});
}

void playScene(benchmark::State& state, const kestrel::Result<kestrel::picture::Picture>& picture, const char* saveAs)
{
    if (!picture) {
        state.SkipWithError("the generated metafile does not decode");
        return;
    }
    QImage image = canvas();
    const QRectF target(0, 0, kScenePixels, kScenePixels);
    for (auto _ : state) {
        QPainter painter(&image);
        picture->draw(painter, target, target);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    saveIfAsked(image, saveAs);
}

void drawSceneDirectly(benchmark::State& state)
{
    const std::vector<SceneItem> items = shapeScene();
    QImage image = canvas();
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(int(kSceneFontHeight * kScale));
    font.setKerning(false); // as the players set their fonts: the file's positions are final
    const QPen pen(Qt::black, kScenePenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); // a metafile pen's defaults
    const double ascent = QFontMetricsF(font).ascent();
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.setClipRect(QRect(0, 0, kScenePixels, kScenePixels)); // as a picture is drawn: clipped to what is exposed
        painter.setFont(font);
        for (const SceneItem& item : items)
            drawItem(painter, item, pen, ascent);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    saveIfAsked(image, "direct.png");
}

} // namespace bench
