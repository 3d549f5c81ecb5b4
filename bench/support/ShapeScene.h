#pragma once

#include "base/Error.h"
#include "picture/Picture.h"

#include <benchmark/benchmark.h>

#include <QPolygon>
#include <QRect>
#include <QRgb>

#include <vector>

namespace bench {

// The scene both metafile benchmarks play: 3000 rectangles, ellipses, diamonds and labels in a
// frame of 10000 units square, drawn at 1000 x 1000 pixels, each shape with a brush of its own.
inline constexpr int kSceneUnits = 10000;
inline constexpr int kScenePixels = 1000;
inline constexpr int kSceneFontHeight = 120; // units
inline constexpr int kScenePenWidth = 10;    // units
inline constexpr const char* kSceneLabel = "Label text";

struct SceneItem {
    enum Kind { Rectangle, Ellipse, Polygon, Text };
    Kind kind;
    QRect box;
    QRgb colour;
};

std::vector<SceneItem> shapeScene();
QPolygon diamond(const QRect& box);

// Plays `picture` (the scene as a metafile) into the 1000 x 1000 canvas; saves it as `saveAs`
// when KESTREL_BENCH_SAVE is set.
void playScene(benchmark::State& state, const kestrel::Result<kestrel::picture::Picture>& picture, const char* saveAs);
// The same drawing done straight onto a QPainter: same transform, pen, brushes, font and hints.
void drawSceneDirectly(benchmark::State& state);

} // namespace bench
