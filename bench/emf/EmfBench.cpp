// Plays a generated enhanced metafile of a few thousand shape and text records at 1000 x 1000,
// beside the same shapes drawn straight onto a QPainter in the same run: what the player costs
// over the drawing it has to do anyway.
#include "EmfWriter.h"
#include "support/RatioReport.h"
#include "support/ShapeScene.h"
#include "picture/emf/EmfDecoder.h"

#include <QGuiApplication>

using bench::SceneItem;
using kestrel::picture::test::EmfWriter;

namespace {

// The frame is 10000 units square on a device of 10 pixels a millimetre: one unit a pixel, in a
// window of 10000 units mapped onto it.
EmfWriter sceneWriter()
{
    EmfWriter writer(4, QSize(1000, 1000));
    writer.record(EmfWriter::EMR_SETMAPMODE, {8})
        .record(EmfWriter::EMR_SETWINDOWEXTEX, {bench::kSceneUnits, bench::kSceneUnits})
        .record(EmfWriter::EMR_SETVIEWPORTEXTEX, {bench::kSceneUnits, bench::kSceneUnits})
        .pen(1, qRgb(0, 0, 0), bench::kScenePenWidth)
        .select(1)
        .font(2, -bench::kSceneFontHeight, QStringLiteral("Sans"))
        .select(2)
        .record(EmfWriter::EMR_SETBKMODE, {1});
    return writer;
}

// Each shape gets a brush of its own, created, selected and deleted as writers do.
QByteArray sceneAsEnhancedMetafile(const std::vector<SceneItem>& items)
{
    EmfWriter writer = sceneWriter();
    for (const SceneItem& item : items) {
        if (item.kind == SceneItem::Text) {
            writer.record(EmfWriter::EMR_SETTEXTCOLOR, {EmfWriter::colour(item.colour)})
                .text(item.box.topLeft(), QLatin1String(bench::kSceneLabel));
            continue;
        }
        writer.brush(3, item.colour).select(3);
        if (item.kind == SceneItem::Rectangle)
            writer.rectangle(item.box);
        else if (item.kind == SceneItem::Ellipse)
            writer.ellipse(item.box);
        else {
            const QPolygon corners = bench::diamond(item.box);
            writer.polygon(std::vector<QPoint>(corners.begin(), corners.end()));
        }
        writer.record(EmfWriter::EMR_DELETEOBJECT, {3});
    }
    return writer.bytes();
}

void playEnhancedMetafile(benchmark::State& state)
{
    const QByteArray bytes = sceneAsEnhancedMetafile(bench::shapeScene());
    bench::playScene(state, kestrel::picture::decodeEmf(bytes, kestrel::picture::DecodeLimits{}, 96), "played-emf.png");
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv); // text needs fonts
    benchmark::RegisterBenchmark("enhanced metafile 3000 records/played", playEnhancedMetafile)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("enhanced metafile 3000 records/direct", bench::drawSceneDirectly)->Unit(benchmark::kMillisecond);
    return bench::runWithRatios(argc, argv,
                                {{"enhanced metafile: played / direct", "enhanced metafile 3000 records/played",
                                  "enhanced metafile 3000 records/direct", 1.5}});
}
