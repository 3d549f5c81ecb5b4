#pragma once

#include "picture/ByteReader.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPen>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

// The parsed form of a metafile: every record checked against its own size once, at decode time,
// so that playback never looks at a byte again and never meets a value it cannot use.
namespace kestrel::picture::gdi {

// A colour as the file states it: plain RGB, or an index into the selected palette, which is only
// known during playback.
struct ColorRef {
    std::uint32_t value = 0;
    bool isPaletteIndex() const { return (value >> 24) == 1; }
    int paletteIndex() const { return int(value & 0xFFFF); }
    QRgb rgb() const { return qRgb(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF)); }
};

// ----- objects of the object table -----

struct PenObject {
    enum Style { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Null = 5, InsideFrame = 6, UserStyle = 7,
                 Alternate = 8 };
    int style = Solid;
    int width = 0; // logical units; 0 is one device pixel
    ColorRef color;
    Qt::PenCapStyle cap = Qt::RoundCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;
    bool geometric = false;    // its dashes, caps and joins scale with its width
    std::vector<double> dashes; // a user style's dash and gap lengths, logical units
};

struct BrushObject {
    enum Style { Solid = 0, Null = 1, Hatched = 2, Pattern = 3 };
    int style = Solid;
    ColorRef color;
    Qt::BrushStyle hatch = Qt::HorPattern;
    QImage pattern; // set for Pattern; its cells are device pixels
    bool monochromePattern = false; // set bits take the background colour, clear ones the text colour
};

struct FontObject {
    int height = 0; // negative: em height; positive: cell height; logical units
    int width = 0;
    int escapement = 0; // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charset = 0;
    int pitchAndFamily = 0;
    QString face;
};

struct PaletteObject {
    std::vector<QRgb> colors;
};

// A region as rectangles in logical units: mapped to the device when it is selected for clipping
// or painted, as the device context would.
struct RegionObject {
    std::vector<QRect> rects;
};

// An object record whose content could not be used still takes its slot, so the indices of
// the objects after it stay right.
struct UnusableObject {};

using GdiObject = std::variant<UnusableObject, PenObject, BrushObject, FontObject, PaletteObject, RegionObject>;

// ----- records -----

struct CreateObject {
    std::shared_ptr<const GdiObject> object;
    int index = -1; // the slot the file names; -1 takes the first free one
};

// The objects every device context has without creating them, by their numbers.
enum StockObject {
    WhiteBrush = 0, LightGreyBrush, GreyBrush, DarkGreyBrush, BlackBrush, NullBrush, WhitePen, BlackPen, NullPen,
    OemFixedFont = 10, AnsiFixedFont, AnsiVarFont, SystemFont, DeviceDefaultFont, DefaultPalette, SystemFixedFont,
    DefaultGuiFont, DcBrush, DcPen
};

struct ObjectIndexRecord {
    enum Kind { Select, Delete, SelectClipRegion, SelectPalette, SelectStock };
    Kind kind;
    int index;
};

// A state value that is a single number.
struct SetValue {
    enum Kind { BkMode, MapMode, Rop2, PolyFillMode, TextAlign, TextCharExtra, StretchBltMode, ArcDirection, MiterLimit };
    Kind kind;
    int value;
};

// Extra space, in logical units, shared out among the break characters of the next text output.
struct TextJustification {
    int breakExtra;
    int breakCount;
};

struct SetColor {
    enum Kind { Background, Text };
    Kind kind;
    ColorRef color;
};

struct SetPoint {
    enum Kind { WindowOrg, WindowExt, ViewportOrg, ViewportExt, OffsetWindowOrg, OffsetViewportOrg, MoveTo, OffsetClip,
                BrushOrg };
    Kind kind;
    QPoint point;
};

struct ScaleExtent {
    enum Kind { Window, Viewport };
    Kind kind;
    int xNum, xDenom, yNum, yDenom;
};

struct SaveDc {};
struct RestoreDc {
    int which; // negative: relative to the newest saved state; positive: an absolute level
};

struct ClipRect {
    enum Kind { Intersect, Exclude };
    Kind kind;
    QRect rect;
};

struct LineTo {
    QPoint point;
};

struct Poly {
    // The ...To kinds start at the current position and leave it at their last point.
    enum Kind { Polygon, Polyline, PolylineTo, Bezier, BezierTo };
    Kind kind;
    QPolygon points;
};

struct PolyPolygon {
    std::vector<QPolygon> polygons;
    bool closed = true; // false: polylines
};

// Points each with its own kind: move, line or Bézier control point, possibly closing the figure.
struct PolyDraw {
    QPolygon points;
    std::vector<std::uint8_t> types;
};

// A line from the current position to the arc's start, then the arc; angles in degrees.
struct AngleArc {
    QPoint center;
    double radius;
    double start;
    double sweep;
};

struct Shape {
    enum Kind { Rectangle, Ellipse, RoundRect, Arc, Pie, Chord, ArcTo };
    Kind kind;
    QRect box; // as the file gives it: left, top, right, bottom
    QPoint start; // Arc, Pie, Chord: the radial points; RoundRect: the corner ellipse size
    QPoint end;
};

struct SetPixel {
    QPoint point;
    ColorRef color;
};

struct Text {
    enum Option { Opaque = 0x0002, Clipped = 0x0004, GlyphIndices = 0x0010, AdvancePairs = 0x2000 };
    QPoint origin;
    QByteArray bytes; // decoded at playback by the selected font's charset
    int options = 0;
    QRect box;
    std::vector<int> advances; // one per byte (per UTF-16 unit when wide), logical units; may be empty
    std::vector<int> verticalAdvances; // the same, upwards; empty unless the file gives them
    bool wide = false; // the bytes are UTF-16, whatever the font's character set
};

// Every bitmap record: a source picture (or none, for pattern-only operations) stretched into a
// destination with a raster operation.
struct Blit {
    std::uint32_t rop = 0;
    QRect destination; // may have a negative width or height: a mirrored copy
    QRect source;      // in the image's pixels, top-left origin
    std::shared_ptr<const QImage> image;
    QPolygon parallelogram; // when set: where the source's top left, top right and bottom left land
};

struct RegionPaint {
    enum Kind { Fill, Frame, Paint, Invert };
    Kind kind;
    int region;
    int brush; // Fill and Frame
    QSize frame; // Frame: the border's width and height
    std::shared_ptr<const RegionObject> own; // a region the record carries, in place of `region`
};

// The world transform between logical coordinates and the page the mapping mode maps.
struct WorldTransform {
    enum Mode { Identity = 1, LeftMultiply = 2, RightMultiply = 3, Set = 4 };
    Mode mode;
    QTransform transform;
};

// The path bracket and what uses the path it collects.
struct PathRecord {
    enum Kind { Begin, End, CloseFigure, Fill, Stroke, StrokeAndFill, Widen, Flatten, Abort, SelectClip };
    Kind kind;
    int mode = 0; // SelectClip: how the path combines with the clip
};

// How a new clipping area combines with the one in force.
enum ClipMode { ClipAnd = 1, ClipOr = 2, ClipXor = 3, ClipDiff = 4, ClipCopy = 5 };

// A region in device units combined into the clip; no region with ClipCopy clears the clip.
struct ClipRegion {
    int mode;
    std::shared_ptr<const RegionObject> region;
};

// The clip in force becomes the meta region, which every later clip stays within.
struct MetaRegion {};

struct GradientFill {
    enum Mode { HorizontalRects = 0, VerticalRects = 1, Triangles = 2 };
    struct Vertex {
        QPoint point;
        QRgb color;
    };
    Mode mode;
    std::vector<Vertex> vertices;
    std::vector<std::vector<int>> pieces; // vertex indices: two per rectangle, three per triangle
};

using Record = std::variant<CreateObject, ObjectIndexRecord, SetValue, TextJustification, SetColor, SetPoint, ScaleExtent,
                            SaveDc, RestoreDc, ClipRect, LineTo, Poly, PolyPolygon, Shape, SetPixel, Text, Blit, RegionPaint,
                            PolyDraw, AngleArc, WorldTransform, PathRecord, ClipRegion, MetaRegion, GradientFill>;

// A pen style's end cap and join bits, and a brush's hatch number, as both metafile kinds store them.
Qt::PenCapStyle penCap(int style);
Qt::PenJoinStyle penJoin(int style);
Qt::BrushStyle hatchStyle(int hatch);

// A palette as both metafile kinds store it: a version or start word, a count, then red, green,
// blue and a flags byte for each entry.
GdiObject readPalette(FieldReader& fields);

// The bytes of a font record after its weight: italic, underline, strike-out, character set,
// three of precision and quality, pitch and family.
void readFontStyle(FieldReader& fields, FontObject& font);

// What a record's geometry covers, in logical units and before any pen, so that a play for part
// of the picture passes over what lies elsewhere; null where the record alone does not say
// (text, regions, paths, lines from the current position, state).
QRectF geometryBounds(const Record& record);

// Whether the record draws, rather than sets state or objects up.
bool isDrawing(const Record& record);

// Playback constants of the device context.
enum MapMode { MmText = 1, MmLoMetric, MmHiMetric, MmLoEnglish, MmHiEnglish, MmTwips, MmIsotropic, MmAnisotropic };
enum BkMode { Transparent = 1, Opaque = 2 };
enum StretchMode { BlackOnWhite = 1, WhiteOnBlack = 2, ColorOnColor = 3, Halftone = 4 };

} // namespace kestrel::picture::gdi
