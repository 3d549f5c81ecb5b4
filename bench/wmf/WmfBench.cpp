// Plays a generated metafile of a few thousand shape and text records at 1000 x 1000, beside the
// same shapes drawn straight onto a QPainter in the same run: what the player costs over the
// drawing it has to do anyway. Then a metafile a fuzzer found far slower drawn small than large
// (a polygon whose coordinates run far off the picture), played at 64 x 48 beside its natural
// size: a play at any size should cost no more than a small multiple of the natural one.
#include "MetafileWriter.h"
#include "support/RatioReport.h"
#include "support/ShapeScene.h"
#include "picture/wmf/WmfDecoder.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>


using kestrel::picture::test::MetafileWriter;

namespace {

// The parameters of a polygon record: the point count, then x and y of each point. A diamond's 5
// points make 11 words.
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
QByteArray sceneAsMetafile(const std::vector<bench::SceneItem>& items)
{
    using bench::SceneItem;
    MetafileWriter writer(QRect(0, 0, bench::kSceneUnits, bench::kSceneUnits), 1000, 4);
    writer.solidPen(qRgb(0, 0, 0), bench::kScenePenWidth).select(0).font(-bench::kSceneFontHeight, "Sans").select(1)
        .record(MetafileWriter::META_SETBKMODE, {1});
    for (const SceneItem& item : items) {
        if (item.kind == SceneItem::Text) {
            const std::vector<int> colour = MetafileWriter::colorWords(item.colour);
            writer.record(MetafileWriter::META_SETTEXTCOLOR, {colour[0], colour[1]}).textOut(item.box.topLeft(), bench::kSceneLabel);
            continue;
        }
        writer.solidBrush(item.colour).select(2);
        if (item.kind == SceneItem::Rectangle)
            writer.rectangle(item.box);
        else if (item.kind == SceneItem::Ellipse)
            writer.ellipse(item.box);
        else
            writer.record(MetafileWriter::META_POLYGON, polygonWords(bench::diamond(item.box)));
        writer.record(0x01F0, {2}); // delete the brush
    }
    return writer.bytes();
}

void playMetafile(benchmark::State& state)
{
    bench::playScene(state, kestrel::picture::decodeWmf(sceneAsMetafile(bench::shapeScene()), kestrel::picture::DecodeLimits{}, 96),
                     "played.png");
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
    benchmark::RegisterBenchmark("metafile 3000 records/direct", bench::drawSceneDirectly)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("metafile found slow when small/64 x 48", playFindAt, QSize(64, 48))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("metafile found slow when small/natural size", playFindAt, std::nullopt)
        ->Unit(benchmark::kMillisecond);
    return bench::runWithRatios(argc, argv,
                                {{"metafile: played / direct", "metafile 3000 records/played", "metafile 3000 records/direct", 1.5},
                                 {"metafile found slow when small: 64 x 48 / natural size",
                                  "metafile found slow when small/64 x 48", "metafile found slow when small/natural size", 2}});
}
