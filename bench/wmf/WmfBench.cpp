// Plays a generated metafile of a few thousand shape and text records at 1000 x 1000, beside the
// same shapes drawn straight onto a QPainter in the same run: what the player costs over the
// drawing it has to do anyway. Then a metafile a fuzzer found far slower drawn small than large
// (a polygon whose coordinates run far off the picture), played at 64 x 48 beside its natural
// size: a play at any size should cost no more than a small multiple of the natural one.
#include "MetafileWriter.h"
#include "support/RatioReport.h"
#include "picture/wmf/WmfDecoder.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <random>

using kestrel::picture::test::MetafileWriter;

namespace {

constexpr int kUnits = 10000; // the frame is 10000 units square, 1000 an inch
constexpr int kPixels = 1000;
constexpr double kScale = double(kPixels) / kUnits;
constexpr int kFontHeight = 120;

struct Item {
    enum Kind { Rectangle, Ellipse, Polygon, Text };
    Kind kind;
    QRect box;
    QRgb colour;
};

std::vector<Item> scene()
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(0, kUnits - 1500);
    std::uniform_int_distribution<int> extent(100, 1500);
    std::uniform_int_distribution<int> channel(0, 255);
    std::vector<Item> items;
    for (int i = 0; i < 3000; ++i) {
        const QRect box(coordinate(random), coordinate(random), extent(random), extent(random));
        items.push_back({Item::Kind(i % 4), box, qRgb(channel(random), channel(random), channel(random))});
    }
    return items;
}

QPolygon diamond(const QRect& box)
{
    const QPoint c = box.center();
    return QPolygon({QPoint(c.x(), box.top()), QPoint(box.right(), c.y()), QPoint(c.x(), box.bottom()),
                     QPoint(box.left(), c.y()), QPoint(c.x(), box.top())});
}

std::vector<int> polygonWords(const QPolygon& polygon)
{
    std::vector<int> words = {int(polygon.size())};
    for (const QPoint& point : polygon) {
        words.push_back(point.x());
        words.push_back(point.y());
    }
    return words;
}

// Each shape gets a brush of its own, created, selected and deleted as writers do.
QByteArray sceneAsMetafile(const std::vector<Item>& items)
{
    MetafileWriter writer(QRect(0, 0, kUnits, kUnits), 1000, 4);
    writer.solidPen(qRgb(0, 0, 0), 10).select(0).font(-kFontHeight, "Sans").select(1).record(MetafileWriter::META_SETBKMODE, {1});
    for (const Item& item : items) {
        if (item.kind == Item::Text) {
            const std::vector<int> colour = MetafileWriter::colorWords(item.colour);
            writer.record(MetafileWriter::META_SETTEXTCOLOR, {colour[0], colour[1]}).textOut(item.box.topLeft(), "Label text");
            continue;
        }
        writer.solidBrush(item.colour).select(2);
        if (item.kind == Item::Rectangle)
            writer.rectangle(item.box);
        else if (item.kind == Item::Ellipse)
            writer.ellipse(item.box);
        else
            writer.record(MetafileWriter::META_POLYGON, polygonWords(diamond(item.box)));
        writer.record(0x01F0, {2}); // delete the brush
    }
    return writer.bytes();
}

QImage canvas()
{
    QImage image(kPixels, kPixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

void playMetafile(benchmark::State& state)
{
    const kestrel::Result<kestrel::picture::Picture> picture = kestrel::picture::decodeWmf(sceneAsMetafile(scene()), kestrel::picture::DecodeLimits{}, 96);
    if (!picture) {
        state.SkipWithError("the generated metafile does not decode");
        return;
    }
    QImage image = canvas();
    const QRectF target(0, 0, kPixels, kPixels);
    for (auto _ : state) {
        QPainter painter(&image);
        picture->draw(painter, target, target);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    if (qEnvironmentVariableIsSet("WMF_BENCH_SAVE"))
        image.save(QStringLiteral("played.png"));
}

// The same drawing done directly: same transform, pen, brushes, font and hints.
void drawDirectly(benchmark::State& state)
{
    const std::vector<Item> items = scene();
    QImage image = canvas();
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(int(kFontHeight * kScale));
    font.setKerning(false); // as the player sets its fonts: the file's positions are final
    const QPen pen(Qt::black, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); // the metafile pen's defaults
    const double ascent = QFontMetricsF(font).ascent();
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.setClipRect(QRect(0, 0, kPixels, kPixels)); // as a picture is drawn: clipped to what is exposed
        painter.setFont(font);
        const QTransform scaled = QTransform::fromScale(kScale, kScale);
        for (const Item& item : items) {
            if (item.kind == Item::Text) {
                painter.setWorldTransform(QTransform());
                painter.setPen(QColor(item.colour));
                const QPointF at = scaled.map(QPointF(item.box.topLeft()));
                painter.drawText(at + QPointF(0, ascent), QStringLiteral("Label text"));
                continue;
            }
            painter.setWorldTransform(scaled);
            painter.setPen(pen);
            painter.setBrush(QColor(item.colour));
            if (item.kind == Item::Rectangle)
                painter.drawRect(QRectF(item.box));
            else if (item.kind == Item::Ellipse)
                painter.drawEllipse(QRectF(item.box));
            else
                painter.drawPolygon(diamond(item.box));
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    if (qEnvironmentVariableIsSet("WMF_BENCH_SAVE"))
        image.save(QStringLiteral("direct.png"));
}

// Plays the fuzzer's find onto a canvas of `size`, as a viewer draws a picture of that size.
void playFindAt(benchmark::State& state, std::optional<QSize> size)
{
    QFile file(QStringLiteral(KESTREL_SLOW_WHEN_SMALL));
    const kestrel::Result<kestrel::picture::Picture> picture =
        file.open(QIODevice::ReadOnly)
            ? kestrel::picture::decodeWmf(file.readAll(), kestrel::picture::DecodeLimits{}, 96)
            : kestrel::Result<kestrel::picture::Picture>(kestrel::Error::fromNumber(kestrel::ErrFileNotFound));
    if (!picture) {
        state.SkipWithError("the metafile the fuzzer found does not decode");
        return;
    }
    const QRectF target(QPointF(0, 0), QSizeF(size.value_or(picture->naturalSize())));
    QImage image(target.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        picture->draw(painter, target, target);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv); // text needs fonts
    benchmark::RegisterBenchmark("metafile 3000 records/played", playMetafile)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("metafile 3000 records/direct", drawDirectly)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("metafile found slow when small/64 x 48", playFindAt, QSize(64, 48))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("metafile found slow when small/natural size", playFindAt, std::nullopt)
        ->Unit(benchmark::kMillisecond);
    return bench::runWithRatios(argc, argv,
                                {{"metafile: played / direct", "metafile 3000 records/played", "metafile 3000 records/direct", 1.5},
                                 {"metafile found slow when small: 64 x 48 / natural size",
                                  "metafile found slow when small/64 x 48", "metafile found slow when small/natural size", 2}});
}
