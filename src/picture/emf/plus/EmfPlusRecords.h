#pragma once

#include "picture/Picture.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// The parsed form of the records drawn inside a metafile's comments: every record and object is
// checked once, when the file is loaded, so that playback never reads a byte again.
namespace kestrel::picture::emfplus {

// Where a drawing record's colour comes from: a colour given in the record or a brush object.
struct BrushRef {
    std::optional<QColor> color;
    int object = -1;
};

// Units of page space and of sizes, as the records number them.
enum class Unit { World = 0, Display = 1, Pixel = 2, Point = 3, Inch = 4, Document = 5, Millimeter = 6 };

// ----- objects -----

struct BrushObject {
    QBrush brush;
    // A hatch paints its background first; a path gradient paints only inside its boundary.
    std::optional<QColor> hatchBackground;
    std::optional<QPainterPath> boundary;
};

struct PenObject {
    QPen pen;          // its brush and width in the pen's unit
    Unit unit = Unit::World;
    BrushObject brush; // kept for the hatch background and gradient boundary
};

struct PathObject {
    QPainterPath path;
};

struct RegionObject {
    QPainterPath path;
    bool infinite = false;
};

struct ImageObject {
    QImage bitmap;                           // a raster image, paint-ready
    std::shared_ptr<const Picture> metafile; // or a metafile, drawn whole into its destination
};

struct FontObject {
    QString family;
    double emSize = 0;
    Unit unit = Unit::World;
    bool bold = false, italic = false, underline = false, strikeOut = false;
};

struct StringFormatObject {
    int alignment = 0;     // near, centre, far
    int lineAlignment = 0;
    bool noWrap = false;
    bool noClip = false;
};

// Image attributes only change how an image is tiled past its edges, which no record here asks
// for: the object is kept so that its slot is known.
struct ImageAttributesObject {};

// An object record whose content could not be used still takes its slot.
struct UnusableObject {
    QString reason;
};

using PlusObject = std::variant<UnusableObject, BrushObject, PenObject, PathObject, RegionObject, ImageObject,
                                FontObject, StringFormatObject, ImageAttributesObject>;

// ----- records -----

struct DefineObject {
    int id;
    std::shared_ptr<const PlusObject> object;
};

// Rectangles, polygons, ellipses, pies, closed curves: an outline filled with a brush.
struct FillShape {
    BrushRef brush;
    QPainterPath path;
};

// Rectangles, lines, ellipses, arcs, pies, curves and Béziers drawn with a pen object.
struct StrokeShape {
    int pen;
    QPainterPath path;
};

// A path or region object filled, or a path object stroked.
struct FillObject {
    BrushRef brush;
    int object;
};

struct StrokePathObject {
    int pen;
    int path;
};

struct Clear {
    QColor color;
};

// An image drawn from `source` (in `sourceUnit`) onto the parallelogram whose corners are the
// destination's upper left, upper right and lower left points.
struct DrawImage {
    int image;
    QRectF source;
    Unit sourceUnit;
    QPolygonF destination;
};

struct DrawString {
    int font;
    BrushRef brush;
    int format; // -1 for the default layout
    QString text;
    QRectF layout;
};

// Characters at given positions; glyph indices of the writer's font are not kept.
struct DrawDriverString {
    int font;
    BrushRef brush;
    QString text;
    std::vector<QPointF> positions; // one per character, or just the first when advances follow
    std::optional<QTransform> transform;
};

struct SetHint {
    enum Kind { AntiAlias, TextRendering, Interpolation, PixelOffset, Compositing, RenderingOrigin };
    Kind kind;
    int value;
    QPoint origin;
};

// Save, Restore, BeginContainer, BeginContainerNoParams, EndContainer.
struct StackRecord {
    enum Kind { Save, Restore, BeginContainer, EndContainer };
    Kind kind;
    std::uint32_t index;
    std::optional<QTransform> containerTransform;
};

// Every world-transform record as one matrix: set outright, or multiplied before or after.
struct WorldTransform {
    enum Kind { Set, Prepend, Append };
    Kind kind;
    QTransform matrix;
};

struct PageTransform {
    Unit unit;
    double scale;
};

struct SetClip {
    enum Kind { Reset, Shape, PathObject, RegionObject, Offset };
    Kind kind;
    int combine = 0; // replace, intersect, union, xor, exclude, complement
    QPainterPath path;
    int object = -1;
    QPointF offset;
};

// The records after which the metafile's own drawing records are drawn, until the next of ours.
struct GetDc {};

using Record = std::variant<DefineObject, FillShape, StrokeShape, FillObject, StrokePathObject, Clear, DrawImage,
                            DrawString, DrawDriverString, SetHint, StackRecord, WorldTransform, PageTransform, SetClip,
                            GetDc>;

} // namespace kestrel::picture::emfplus
