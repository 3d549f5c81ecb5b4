/*
 * Replays the records of a parsed metafile on a QPainter, keeping a device context of its own that
 * the records change and draw with. playRecords wraps a Player in two painter save levels, and
 * Player::run visits the records in order. State records change the context and raise dirty flags;
 * drawing records call prepare(), which brings clip, transform, pen and brush up to date before
 * painting. Coordinates go from logical units to the metafile's frame and from there to the
 * device. Code that alters the painter behind prepare() must restore it or raise painterDirty_, or
 * the next record draws with the wrong settings.
 */
#include "picture/wmf/WmfPlayback.h"

#include "picture/PolygonClip.h"
#include "picture/wmf/WmfStretch.h"
#include "picture/wmf/WmfText.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

namespace kestrel::picture::wmf {

namespace {

// Values to compare after masking, not bits to test one by one: Center (0x0006) contains the bit
// of Right (0x0002), and Baseline (0x0018) contains that of Bottom (0x0008). Zero under a mask
// means left or top.
enum TextAlign { UpdateCp = 0x0001, Right = 0x0002, Center = 0x0006, HorizontalMask = 0x0006, Bottom = 0x0008,
                 Baseline = 0x0018, VerticalMask = 0x0018 };
// The drawing modes that need handling of their own; rop2Composition takes the rest by number.
enum Rop2 { R2Black = 1, R2Nop = 11, R2CopyPen = 13, R2White = 16 };
enum PolyFill { Alternate = 1, Winding = 2 };

// One shared instance serves as the pen of each fresh device context. The object is const, so
// contexts and saved states can share it without copying.
const std::shared_ptr<const GdiObject>& defaultPen()
{
    static const auto pen = std::make_shared<const GdiObject>(PenObject{});
    return pen;
}

const std::shared_ptr<const GdiObject>& defaultBrush()
{
    // Built once, on the first call. It is white, so shapes drawn before a brush is selected are
    // filled with white, not left hollow.
    static const auto brush = [] {
        BrushObject white;
        white.color = ColorRef{0xFFFFFF};
        return std::make_shared<const GdiObject>(white);
    }();
    return brush;
}

const std::shared_ptr<const GdiObject>& defaultFont()
{
    static const auto font = std::make_shared<const GdiObject>(FontObject{});
    return font;
}

// Everything SaveDC keeps.
struct DcState {
    // Pen, brush and font are never null and hold the matching type: they start at the defaults,
    // and select() stores an object only after checking its type. resolvePaint and the text code
    // rely on this when they call std::get unchecked. Shared ownership keeps a selected object
    // usable after its table slot is deleted.
    std::shared_ptr<const GdiObject> pen = defaultPen();
    std::shared_ptr<const GdiObject> brush = defaultBrush();
    std::shared_ptr<const GdiObject> font = defaultFont();
    // Null until a palette is selected; colours given by palette index then resolve to black.
    std::shared_ptr<const GdiObject> palette;
    ColorRef textColor{0};
    ColorRef backgroundColor{0xFFFFFF};
    int backgroundMode = Opaque;
    int textAlign = 0;
    int rop2 = R2CopyPen;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    int mapMode = MmAnisotropic; // what a player sets before it plays a metafile into a rectangle
    int charExtra = 0;
    // Spreads the next text output and is cleared by it.
    TextJustification justification{0, 0};
    int stretchMode = BlackOnWhite;
    // Zero here, but the Player sets all four from the frame before the first record is played.
    QPointF windowOrg, windowExt, viewportOrg, viewportExt;
    QPointF position;
    // No value means no clipping by the metafile. Kept in frame coordinates, so a later change of
    // mapping does not move a clip already set.
    std::optional<QPainterPath> clip; // frame coordinates
};

// The rectangle a record gives by its corners.
QRectF cornersToRect(const QRect& corners)
{
    // Built from the corner values because a QRect counts its right and bottom edges as inside:
    // corners 10 and 20 give a QRect 11 wide, but a rectangle 10 wide here. Normalising accepts
    // corners given in any order.
    return QRectF(QPointF(corners.left(), corners.top()), QPointF(corners.right(), corners.bottom())).normalized();
}

// One path for the whole region, in the region's own units, so that it can be mapped, clipped to,
// filled or stroked in a single step.
QPainterPath regionPath(const RegionObject& region)
{
    QPainterPath path;
    for (const QRect& rect : region.rects)
        path.addRect(cornersToRect(rect));
    return path;
}

// The default covers the modes that need no raster operation: copying, black and white, for which
// drawingColor forces the colour, and R2Nop, for which prepare() returns false.
QPainter::CompositionMode rop2Composition(int rop2)
{
    switch (rop2) {
    case 2: return QPainter::RasterOp_NotSourceAndNotDestination;
    case 3: return QPainter::RasterOp_NotSourceAndDestination;
    case 4: return QPainter::RasterOp_NotSource;
    case 5: return QPainter::RasterOp_SourceAndNotDestination;
    case 6: return QPainter::RasterOp_NotDestination;
    case 7: return QPainter::RasterOp_SourceXorDestination;
    case 8: return QPainter::RasterOp_NotSourceOrNotDestination;
    case 9: return QPainter::RasterOp_SourceAndDestination;
    case 10: return QPainter::RasterOp_NotSourceXorDestination;
    case 12: return QPainter::RasterOp_NotSourceOrDestination;
    case 14: return QPainter::RasterOp_SourceOrNotDestination;
    case 15: return QPainter::RasterOp_SourceOrDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

// The raster operations of bitmap records, by the index byte of their code.
std::optional<QPainter::CompositionMode> blitComposition(int rop3)
{
    // An empty result tells the caller to draw nothing. Codes not listed are drawn as a plain
    // copy.
    switch (rop3) {
    case 0xCC: return QPainter::CompositionMode_SourceOver;
    case 0xEE: return QPainter::RasterOp_SourceOrDestination;
    case 0x88: return QPainter::RasterOp_SourceAndDestination;
    case 0x66: return QPainter::RasterOp_SourceXorDestination;
    case 0x44: return QPainter::RasterOp_SourceAndNotDestination;
    case 0x33: return QPainter::RasterOp_NotSource;
    case 0x11: return QPainter::RasterOp_NotSourceAndNotDestination;
    case 0xBB: return QPainter::RasterOp_NotSourceOrDestination;
    case 0x5A: return QPainter::RasterOp_SourceXorDestination;
    case 0x55: return QPainter::RasterOp_NotDestination;
    case 0xAA: return std::nullopt; // the destination as it is
    default: return QPainter::CompositionMode_SourceOver;
    }
}

// The index byte is a truth table whose bit number is 4 * pattern + 2 * source + destination. Mask
// 0x33 picks the bits where the source is 0, and the shift lays those where it is 1 over them; any
// difference means the source matters. 0xCC ^ 0x33 is 0xFF, which leaves 0x33: used. 0xF0 ^ 0x3C
// is 0xCC, which leaves 0: not used.
bool ropUsesSource(int rop3)
{
    return ((rop3 ^ (rop3 >> 2)) & 0x33) != 0;
}

// Logical units to the inch. windowToViewport asks for modes other than text, isotropic and
// anisotropic, so an unknown mode number counts as twips.
double fixedUnitsPerInch(int mapMode)
{
    switch (mapMode) {
    case MmLoMetric: return 254;
    case MmHiMetric: return 2540;
    case MmLoEnglish: return 100;
    case MmHiEnglish: return 1000;
    default: return 1440; // twips
    }
}

// The angle of a radial point as the ellipse's own parameter, in degrees counter-clockwise.
double ellipseAngle(QPointF point, QPointF center, double rx, double ry)
{
    // Dividing by the radii turns the ellipse into a unit circle, and the minus makes angles grow
    // counter-clockwise although y runs down. With radii 20 and 10, a point 20 right of and 10
    // above the centre gives 45 degrees, not the 26.6 of its true direction. Both radii must be
    // above zero, which arcPath checks first.
    return std::atan2(-(point.y() - center.y()) / ry, (point.x() - center.x()) / rx) * 180 / std::numbers::pi;
}

// The counter-clockwise way between two angles, above 0 and up to 360. The angles lie within -180
// to 180, so adding 720 keeps the argument of fmod positive: from 170 to -170 gives 380, hence 20.
// Equal angles mean the whole ellipse, not an empty arc.
double sweepTo(double from, double to)
{
    const double sweep = std::fmod(to - from + 720, 360);
    return sweep < 1e-9 ? 360 : sweep;
}

// Stays one device pixel wide whatever the transform.
QPen cosmeticPen(const QColor& color)
{
    QPen pen(color, 1, Qt::SolidLine);
    pen.setCosmetic(true);
    return pen;
}

// The patterns of styled pens in device pixels, on and off in turn.
QList<qreal> dashPattern(int style)
{
    // Qt counts dash lengths in pen widths; these are pixels because the pen they are given to is
    // cosmetic and one pixel wide.
    switch (style) {
    case PenObject::Dash: return {18, 6};
    case PenObject::Dot: return {3, 3};
    case PenObject::DashDot: return {9, 6, 3, 6};
    default: return {9, 3, 3, 3, 3, 3};
    }
}

QPainterPath rectPath(const QRectF& box)
{
    QPainterPath path;
    path.addRect(box);
    return path;
}

QPainterPath ellipsePath(const QRectF& box)
{
    QPainterPath path;
    path.addEllipse(box);
    return path;
}

// The path carries the fill rule itself, so that cutting the frame out of it in
// fillAndFramePixelExact treats holes as drawPolygon does.
QPainterPath polygonPath(const QPolygonF& points, Qt::FillRule rule)
{
    QPainterPath path;
    path.setFillRule(rule);
    path.addPolygon(points);
    path.closeSubpath();
    return path;
}

// The device context and the visitor of the records. Three flags put off costly work: clipDirty_
// for the clip, painterDirty_ for transform, hints and composition mode, paintDirty_ for the
// resolved pen and brush. A record that changes state raises the flags concerned, and prepare()
// clears them. The painter must arrive with a save level that applyClip may pop.
class Player {
public:
    // Frame to device: the frame's corner goes to the origin, its size is scaled to the target's,
    // and the caller's own transform comes last. For a 200 by 100 frame at (100, 100) and a 400 by
    // 200 target at the origin, (150, 120) lands on (100, 40) before the caller's transform.
    Player(const ParsedMetafile& metafile, const PlaybackFrame& frame, QPainter& painter, const QRectF& target)
        : metafile_(metafile), painter_(painter), frame_(frame), fonts_(metafile.limits.metafileFontPixels)
    {
        const QRectF f = frame.frame;
        // An empty frame side counts as 1, so the scale below never divides by zero.
        const double width = f.width() != 0 ? f.width() : 1;
        const double height = f.height() != 0 ? f.height() : 1;
        frameToDevice_ = QTransform::fromTranslate(-f.left(), -f.top()) *
                         QTransform::fromScale(target.width() / width, target.height() / height) *
                         QTransform::fromTranslate(target.left(), target.top()) * painter.worldTransform();
        // Window and viewport start out equal, which makes logical units the same as frame units
        // until a record changes the mapping.
        state_.windowOrg = state_.viewportOrg = f.topLeft();
        state_.windowExt = state_.viewportExt = QPointF(width, height);
        // The table has a fixed size, capped by the limits, and its slots start empty.
        objects_.resize(std::min(metafile.objectSlots, metafile.limits.metafileObjectSlots));
        // Taken before any clip of the metafile is applied, so it stays the caller's view for the
        // whole playback. The clip rectangle comes in the painter's logical units and is mapped to
        // the device, where inView compares.
        if (painter.hasClipping())
            deviceView_ = painter.worldTransform().mapRect(painter.clipBoundingRect());
        // Needs frameToDevice_ and the window and viewport set above.
        updateTransform();
    }

    // A stop request is noticed between records; what has been painted by then stays.
    void run(const std::stop_token& stop)
    {
        const std::vector<Record>& records = metafile_.records;
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (stop.stop_requested())
                return;
            // Bounds run parallel to the records. A record without an entry gets a null rectangle,
            // which inView takes as possibly visible.
            recordBounds_ = i < metafile_.bounds.size() ? metafile_.bounds[i] : QRectF();
            // Calls the operator() for the record's type; a new alternative in Record needs an
            // overload in this class.
            std::visit(*this, records[i]);
        }
    }

    // ----- objects -----

    void operator()(const CreateObject& record)
    {
        // Records name objects by slot number, so a new object must take the lowest free slot:
        // after creating 0, 1 and 2 and deleting 1, the next one becomes 1. Another choice would
        // make later selections pick the wrong object.
        auto slot = std::find(objects_.begin(), objects_.end(), nullptr);
        if (slot != objects_.end()) // a full table refuses the object, as the device context would
            *slot = record.object;
    }

    void operator()(const ObjectIndexRecord& record)
    {
        // Null for an index outside the table or an empty slot; the cases below each cope with
        // that.
        const GdiObject* object = objectAt(record.index);
        switch (record.kind) {
        case ObjectIndexRecord::Select: select(record.index, object); break;
        case ObjectIndexRecord::Delete:
            // Gives up the table's share alone. If the object is still selected, the device
            // context or a saved state keeps it alive, and drawing goes on with it.
            if (object)
                objects_[record.index].reset();
            break;
        case ObjectIndexRecord::SelectClipRegion: selectClipRegion(object); break;
        case ObjectIndexRecord::SelectPalette:
            // Brushes and pens may name colours by palette index, so they have to be resolved
            // again with the new palette.
            if (object && std::holds_alternative<PaletteObject>(*object)) {
                state_.palette = objects_[record.index];
                paintDirty_ = true;
            }
            break;
        }
    }

    // ----- state -----

    void operator()(const SetValue& record)
    {
        // Values without a flag, such as the background mode, fill rule and text alignment, are
        // read from the state when a record draws, so nothing cached goes stale.
        switch (record.kind) {
        case SetValue::BkMode: state_.backgroundMode = record.value; break;
        case SetValue::MapMode:
            state_.mapMode = record.value;
            updateTransform();
            break;
        case SetValue::Rop2:
            // A mode outside 1 to 16 leaves the previous one in force.
            if (record.value >= R2Black && record.value <= R2White)
                state_.rop2 = record.value;
            // The mode decides both the composition and antialiasing set on the painter and the
            // colours that drawingColor forces on pen and brush.
            paintDirty_ = painterDirty_ = true;
            break;
        case SetValue::PolyFillMode: state_.fillRule = record.value == Winding ? Qt::WindingFill : Qt::OddEvenFill; break;
        case SetValue::TextAlign: state_.textAlign = record.value; break;
        case SetValue::TextCharExtra: state_.charExtra = record.value; break;
        case SetValue::StretchBltMode: state_.stretchMode = record.value; break;
        }
    }

    // Held until the next Text record, which takes it and puts zeros back even when its glyphs are
    // too small to draw.
    void operator()(const TextJustification& record) { state_.justification = record; }

    void operator()(const SetColor& record)
    {
        (record.kind == SetColor::Text ? state_.textColor : state_.backgroundColor) = record.color;
        paintDirty_ = true; // monochrome patterns take these colours
    }

    void operator()(const SetPoint& record)
    {
        // Cases that break change the mapping and go on to updateTransform; the two that return
        // leave it alone.
        const QPointF point = record.point;
        switch (record.kind) {
        case SetPoint::WindowOrg: state_.windowOrg = point; break;
        case SetPoint::WindowExt: state_.windowExt = point; break;
        case SetPoint::ViewportOrg: state_.viewportOrg = point; break;
        case SetPoint::ViewportExt: state_.viewportExt = point; break;
        case SetPoint::OffsetWindowOrg: state_.windowOrg += point; break;
        case SetPoint::OffsetViewportOrg: state_.viewportOrg += point; break;
        case SetPoint::MoveTo: state_.position = point; return;
        case SetPoint::OffsetClip: offsetClip(point); return;
        }
        updateTransform();
    }

    void operator()(const ScaleExtent& record)
    {
        QPointF& extent = record.kind == ScaleExtent::Window ? state_.windowExt : state_.viewportExt;
        // Multiplies before dividing and in floating point, so repeated scaling does not lose
        // whole units: 5 scaled by 1/2 becomes 2.5.
        extent = QPointF(extent.x() * record.xNum / record.xDenom, extent.y() * record.yNum / record.yDenom);
        updateTransform();
    }

    void operator()(const SaveDc&)
    {
        // Once the limit is reached, further saves are ignored, which bounds the memory a metafile
        // can claim.
        if (saved_.size() < std::size_t(metafile_.limits.metafileSavedStates))
            saved_.push_back(state_);
    }

    void operator()(const RestoreDc& record)
    {
        const qsizetype count = qsizetype(saved_.size());
        // A negative number counts back from the latest save, a positive one counts from the
        // first, starting at 1. With three states saved, -1 gives level 2 and 1 gives level 0.
        // Zero gives -1 and is ignored, as is a level beyond the stack.
        const qsizetype level = record.which < 0 ? count + record.which : record.which - 1;
        if (level < 0 || level >= count)
            return;
        state_ = saved_[level];
        // The restored level and the saves made after it are dropped. The object table is no part
        // of the state, so objects created or deleted since the save stay that way.
        saved_.resize(level);
        // updateTransform raises the other flag; the clip has to be named here, since the saved
        // state may hold a different one.
        clipDirty_ = paintDirty_ = true;
        updateTransform();
    }

    void operator()(const ClipRect& record)
    {
        QPainterPath rect;
        // Mapped at once with the mapping now in force, as the clip is kept in frame coordinates.
        rect.addRect(logicalToFrame_.mapRect(cornersToRect(record.rect)));
        if (record.kind == ClipRect::Intersect) {
            // Without a clip so far, the rectangle itself becomes the clip.
            state_.clip = state_.clip ? state_.clip->intersected(rect) : rect;
        } else {
            // Something must be there to cut from, so excluding without a clip starts from the
            // whole frame.
            QPainterPath whole;
            whole.addRect(frame_.frame);
            state_.clip = (state_.clip ? *state_.clip : whole).subtracted(rect);
        }
        clipDirty_ = true;
    }

    // ----- drawing -----

    void operator()(const LineTo& record)
    {
        if (prepare())
            strokeWith([&] { painter_.drawLine(state_.position, QPointF(record.point)); });
        // The position moves even when nothing is drawn, since the next line starts from it.
        state_.position = record.point;
    }

    void operator()(const Poly& record)
    {
        if (!prepare())
            return;
        if (record.kind == Poly::Polyline) {
            // An open line has no inside, so it is stroked and never filled.
            strokeWith([&] { painter_.drawPolyline(record.points); });
            return;
        }
        // Needs prepare() to have run, because the margin of the cut depends on the resolved pen.
        const QPolygonF shown = visiblePart(record.points);
        fillAndStroke([&] { painter_.drawPolygon(shown, state_.fillRule); },
                      [&] { return polygonPath(shown, state_.fillRule); });
    }

    void operator()(const PolyPolygon& record)
    {
        if (!prepare())
            return;
        // The polygons share one path, so the fill rule works across them: under the alternate
        // rule, a square inside another becomes a hole.
        QPainterPath path;
        path.setFillRule(state_.fillRule);
        for (const QPolygon& polygon : record.polygons) {
            path.addPolygon(visiblePart(polygon));
            path.closeSubpath();
        }
        fillAndStroke([&] { painter_.drawPath(path); }, [&] { return path; });
    }

    void operator()(const Shape& record)
    {
        if (!prepare())
            return;
        const QRectF box = cornersToRect(record.box);
        switch (record.kind) {
        case Shape::Rectangle:
            fillAndStroke([&] { painter_.drawRect(box); }, [&] { return rectPath(box); });
            break;
        case Shape::Ellipse:
            fillAndStroke([&] { painter_.drawEllipse(box); }, [&] { return ellipsePath(box); });
            break;
        case Shape::RoundRect: {
            // For this kind, `start` holds the width and height of the corner ellipse, while Qt
            // wants radii. Dividing as QPointF keeps halves: 15 by 10 gives 7.5 and 5.
            const QPointF corner = QPointF(record.start) / 2;
            fillAndStroke([&] { painter_.drawRoundedRect(box, corner.x(), corner.y()); }, [&] {
                QPainterPath path;
                path.addRoundedRect(box, corner.x(), corner.y());
                return path;
            });
            break;
        }
        // An arc is a bare line; the pie and the chord below are closed shapes and take the brush
        // as well.
        case Shape::Arc: {
            const QPainterPath path = arcPath(record, box);
            strokeWith([&] { painter_.drawPath(path); });
            break;
        }
        case Shape::Pie:
        case Shape::Chord: {
            const QPainterPath path = arcPath(record, box);
            fillAndStroke([&] { painter_.drawPath(path); }, [&] { return path; });
            break;
        }
        }
    }

    void operator()(const SetPixel& record)
    {
        // A pixel is one logical unit square, so it grows and shrinks with the picture.
        if (prepare())
            painter_.fillRect(QRectF(record.point, QSizeF(1, 1)), resolve(record.color));
    }

    void operator()(const Text& record);
    void operator()(const Blit& record);
    void operator()(const RegionPaint& record);

private:
    const GdiObject* objectAt(int index) const
    {
        // A bad index and an empty slot both give null, so callers have a single case to check.
        return index >= 0 && index < qsizetype(objects_.size()) ? objects_[index].get() : nullptr;
    }

    void select(int index, const GdiObject* object)
    {
        // Selecting an empty slot keeps the current object. Past this check the index is known to
        // be in range, as `object` must be what objectAt returned for it.
        if (!object)
            return;
        if (std::holds_alternative<PenObject>(*object))
            state_.pen = objects_[index];
        else if (std::holds_alternative<BrushObject>(*object))
            state_.brush = objects_[index];
        else if (std::holds_alternative<FontObject>(*object))
            state_.font = objects_[index];
        else if (std::holds_alternative<RegionObject>(*object))
            selectClipRegion(object);
        paintDirty_ = true;
    }

    void selectClipRegion(const GdiObject* object)
    {
        // An object of another type counts as no region and lifts the clip too.
        const RegionObject* region = object ? std::get_if<RegionObject>(object) : nullptr;
        if (region)
            state_.clip = logicalToFrame_.map(regionPath(*region));
        else
            state_.clip.reset(); // no region: back to the whole picture
        clipDirty_ = true;
    }

    void offsetClip(QPointF offset)
    {
        if (!state_.clip)
            return;
        // Mapping the offset and taking away the mapped origin leaves scale and sign without the
        // shift: at scale 2 with the origin at (10, 10), an offset of (5, 0) gives (20, 10) - (10,
        // 10) = (10, 0).
        const QPointF shift = logicalToFrame_.map(offset) - logicalToFrame_.map(QPointF(0, 0));
        state_.clip->translate(shift);
        clipDirty_ = true;
    }

    // ----- mapping -----

    QTransform windowToViewport() const
    {
        // Maps x to (x - window origin) * sx + viewport origin, and y likewise. A window from 100
        // with extent 200 and a viewport from 0 with extent 400 give scale 2, so logical 150 lands
        // on 100. In text mode the scale stays 1.
        const DcState& s = state_;
        double sx = 1;
        double sy = 1;
        if (s.mapMode == MmIsotropic || s.mapMode == MmAnisotropic) {
            // A zero window extent counts as scale 1, which avoids a division by zero.
            sx = s.windowExt.x() != 0 ? s.viewportExt.x() / s.windowExt.x() : 1;
            sy = s.windowExt.y() != 0 ? s.viewportExt.y() / s.windowExt.y() : 1;
            if (s.mapMode == MmIsotropic) {
                // Both axes take the smaller scale, so the picture keeps its proportions and fits,
                // while each keeps its own direction: 2 and -3 become 2 and -2.
                const double scale = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(scale, sx);
                sy = std::copysign(scale, sy);
            }
        } else if (s.mapMode != MmText) {
            // Frame units to the inch over logical units to the inch: with 1440 and the 254 of
            // MmLoMetric, one logical unit is about 5.67 frame units.
            sx = frame_.unitsPerInch / fixedUnitsPerInch(s.mapMode);
            sy = -sx; // the fixed modes count y upwards
        }
        return QTransform(sx, 0, 0, sy, s.viewportOrg.x() - s.windowOrg.x() * sx, s.viewportOrg.y() - s.windowOrg.y() * sy);
    }

    void updateTransform()
    {
        // Call this after any change to the map mode, origins or extents; the matrices and pixel
        // sizes below are derived here and nowhere else.
        logicalToFrame_ = windowToViewport();
        logicalToDevice_ = logicalToFrame_ * frameToDevice_;
        const QPointF origin = logicalToDevice_.map(QPointF(0, 0));
        // Measured as lengths, so they are never negative, even where the mapping mirrors an axis.
        pixelsPerUnitX_ = QLineF(origin, logicalToDevice_.map(QPointF(1, 0))).length();
        pixelsPerUnitY_ = QLineF(origin, logicalToDevice_.map(QPointF(0, 1))).length();
        // Pen and brush are stale too: the choice of a hairline depends on pixels per unit, and
        // hatches carry the inverse of this transform.
        painterDirty_ = paintDirty_ = true;
    }

    // ----- painter state -----

    // Brings the painter up to the device context; false when the context draws nothing.
    bool prepare()
    {
        // Must come first: applying the clip restores the painter, which undoes the settings
        // below, and raises painterDirty_ so that they are made again.
        if (clipDirty_)
            applyClip();
        if (painterDirty_) {
            painter_.setRenderHint(QPainter::TextAntialiasing);
            painter_.setRenderHint(QPainter::Antialiasing, !exactRasterOp());
            painter_.setRenderHint(QPainter::SmoothPixmapTransform, false); // enlarged bitmaps keep hard pixels
            painter_.setWorldTransform(logicalToDevice_);
            painter_.setCompositionMode(rop2Composition(state_.rop2));
            painterDirty_ = false;
        }
        if (paintDirty_) {
            resolvePaint();
            paintDirty_ = false;
        }
        // Asked last, because inView needs the pen and transform resolved above. The painter is up
        // to date even when the answer is false, which the text and bitmap records make use of.
        return state_.rop2 != R2Nop && inView();
    }

    // Whether the record being played may touch the part of the device being drawn: its
    // geometry, widened by twice the pen (joins and caps reach out that far) and a pixel of
    // antialiasing, meets the painter's clip.
    bool inView() const
    {
        // Without a clip from the caller, or without known bounds, the record has to be drawn.
        if (!deviceView_ || recordBounds_.isNull())
            return true;
        // A cosmetic pen's width is in device pixels already; others are scaled by the larger axis
        // so that the estimate is not too small.
        const double penWidth = pen_.style() == Qt::NoPen ? 0
                                : pen_.isCosmetic()      ? pen_.widthF()
                                                         : pen_.widthF() * std::max(pixelsPerUnitX_, pixelsPerUnitY_);
        // A pen of one pixel or less gives a margin of 3 pixels, one of 5 pixels gives 11.
        const double margin = 2 * std::max(penWidth, 1.0) + 1;
        return logicalToDevice_.mapRect(recordBounds_).adjusted(-margin, -margin, margin, margin).intersects(*deviceView_);
    }

    // The painter's own clip (what the caller set) is restored, then the metafile's is laid over it.
    void applyClip()
    {
        // Clips laid with IntersectClip can only shrink. Going back to the level that playRecords
        // saved brings the caller's clip back, and the new save keeps that level for the next
        // change. Saves and restores elsewhere in this class must therefore balance.
        painter_.restore();
        painter_.save();
        if (state_.clip) {
            // The clip is in frame coordinates, so it is set under the frame's transform, not the
            // logical one.
            painter_.setWorldTransform(frameToDevice_);
            painter_.setClipPath(*state_.clip, Qt::IntersectClip);
        }
        clipDirty_ = false;
        // The restore has also thrown away the hints, transform and composition mode.
        painterDirty_ = true;
    }

    QColor resolve(ColorRef color) const
    {
        // Direct colours pass straight through. An index is looked up in the selected palette and
        // gives black when there is no palette or the index lies past its end.
        if (!color.isPaletteIndex())
            return QColor(color.rgb());
        const PaletteObject* palette = state_.palette ? std::get_if<PaletteObject>(state_.palette.get()) : nullptr;
        if (palette && color.paletteIndex() < qsizetype(palette->colors.size()))
            return QColor(palette->colors[color.paletteIndex()]);
        return Qt::black;
    }

    // A colour forced by the drawing mode, or the object's own.
    QColor drawingColor(ColorRef color) const
    {
        // These two modes ignore the object's colour. They are painted with plain composition, so
        // the forced colour is what makes them work.
        if (state_.rop2 == R2Black)
            return Qt::black;
        if (state_.rop2 == R2White)
            return Qt::white;
        return resolve(color);
    }

    QPen penFor(const PenObject& pen) const
    {
        if (pen.style == PenObject::Null)
            return Qt::NoPen;
        const QColor color = drawingColor(pen.color);
        // Horizontal scale stands for the pen's width in both directions.
        const double deviceWidth = pen.width * pixelsPerUnitX_;
        const bool styled = pen.style >= PenObject::Dash && pen.style <= PenObject::DashDotDot;
        // Styled pens are dashed while they are at most one pixel wide on the device.
        if (styled && deviceWidth <= 1) {
            QPen dashed = cosmeticPen(color);
            dashed.setDashPattern(dashPattern(pen.style));
            dashed.setCapStyle(Qt::FlatCap); // the pattern's lengths are the dashes' whole lengths
            return dashed;
        }
        // Thinner lines, width 0 among them, become a one pixel hairline so that they do not fade
        // out. A pen 10 units wide at 0.05 pixels a unit would be 0.5 pixels and turns into a
        // hairline; at 0.2 it is 2 pixels and keeps its logical width.
        if (deviceWidth < 1)
            return cosmeticPen(color);
        return QPen(color, pen.width, Qt::SolidLine, pen.cap, pen.join); // a wider styled pen draws solid
    }

    // Hatches and patterns are laid out in device pixels from the device's origin, so their
    // cells keep their size at any zoom.
    QBrush inDevicePixels(QBrush brush) const
    {
        // The inverse cancels the world transform the painter applies to brushes. It holds for the
        // current mapping alone, so updateTransform has the brush resolved again.
        brush.setTransform(logicalToDevice_.inverted());
        return brush;
    }

    QImage colouredPattern(const BrushObject& brush) const
    {
        if (!brush.monochromePattern)
            return brush.pattern;
        // An indexed image lets the two colours be swapped in the colour table without touching
        // pixels.
        QImage pattern = brush.pattern.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
        const QRgb foreground = resolve(state_.textColor).rgb();
        const QRgb background = resolve(state_.backgroundColor).rgb();
        // Dark entries take the text colour and light ones the background colour: grey 0 becomes
        // the foreground, 255 the background.
        for (int i = 0; i < pattern.colorCount(); ++i)
            pattern.setColor(i, qGray(pattern.color(i)) < 128 ? foreground : background);
        return pattern;
    }

    QBrush brushFor(const BrushObject& brush) const
    {
        // Solid and hatched brushes follow the colours forced by the drawing mode; a pattern keeps
        // its own. Any other style fills nothing.
        switch (brush.style) {
        case BrushObject::Solid: return QBrush(drawingColor(brush.color));
        case BrushObject::Hatched: return inDevicePixels(QBrush(drawingColor(brush.color), brush.hatch));
        case BrushObject::Pattern: return inDevicePixels(QBrush(colouredPattern(brush)));
        default: return Qt::NoBrush;
        }
    }

    void resolvePaint()
    {
        // Caches Qt's pen and brush for the current state, so a run of shapes with the same
        // objects resolves them once.
        pen_ = penFor(std::get<PenObject>(*state_.pen));
        const BrushObject& brush = std::get<BrushObject>(*state_.brush);
        brush_ = brushFor(brush);
        hatchBackground_ = brush.style == BrushObject::Hatched;
    }

    template <typename Draw>
    void strokeWith(Draw&& draw)
    {
        // The brush is cleared because drawPath would otherwise fill an open arc.
        painter_.setPen(pen_);
        painter_.setBrush(Qt::NoBrush);
        draw();
    }

    // Qt's antialiased fill costs in proportion to a shape's edges on the device, shown or not,
    // so a polygon that reaches far past the picture (coordinates meant for a larger one, or a
    // hostile file) is cut to the picture's frame with a margin as wide as the frame, which keeps
    // the cut edges and the pen's joins on them out of sight. The cut depends on the frame alone,
    // so every part of a view played apart cuts the same.
    QPolygonF visiblePart(const QPolygon& points) const
    {
        bool invertible = false;
        // The frame is brought into logical units, where the points are, so the polygon need not
        // be mapped and mapped back.
        const QTransform frameToLogical = logicalToFrame_.inverted(&invertible);
        const QPointF origin = frameToDevice_.map(QPointF(0, 0));
        // The smaller of the two scales, so the pixel allowance in the margin is enough on both
        // axes.
        const double pixelsPerFrameUnit = std::min(QLineF(origin, frameToDevice_.map(QPointF(1, 0))).length(),
                                                   QLineF(origin, frameToDevice_.map(QPointF(0, 1))).length());
        // With a mapping that flattens the picture there is no area to cut to, so the points pass
        // unchanged.
        if (!invertible || pixelsPerFrameUnit <= 0)
            return QPolygonF(points);
        const double reach = pen_.isCosmetic() ? 1 : pen_.widthF() * std::max(pixelsPerUnitX_, pixelsPerUnitY_);
        const QRectF& frame = frame_.frame;
        // For a 1000 by 500 frame at 2 pixels a unit and a pen 3 pixels wide, the margin is 1000 +
        // (6 + 2) / 2 = 1004 frame units on each side.
        const double margin = std::max(frame.width(), frame.height()) + (2 * reach + 2) / pixelsPerFrameUnit;
        const QRectF area = frameToLogical.mapRect(frame.adjusted(-margin, -margin, margin, margin));
        // The usual case: a polygon within the area keeps its exact points.
        if (area.contains(QRectF(points.boundingRect())))
            return QPolygonF(points);
        return clipPolygonToRect(QPolygonF(points), area);
    }

    // `outline` gives the shape as a path, for the drawing modes that must not paint a pixel twice.
    template <typename Draw, typename Outline>
    void fillAndStroke(Draw&& draw, Outline&& outline)
    {
        // A hatch brush paints its lines alone, so in opaque mode the shape is first filled with
        // the background colour, without a pen.
        if (hatchBackground_ && state_.backgroundMode == Opaque) {
            painter_.setPen(Qt::NoPen);
            painter_.setBrush(resolve(state_.backgroundColor));
            draw();
        }
        // With just a pen or just a brush there is no overlap between frame and fill, so the
        // ordinary call below serves.
        if (exactRasterOp() && pen_.style() != Qt::NoPen && brush_.style() != Qt::NoBrush) {
            fillAndFramePixelExact(outline());
            return;
        }
        painter_.setPen(pen_);
        painter_.setBrush(brush_);
        draw();
    }

    // A drawing mode other than copying combines each pixel with what is there, so shapes are
    // drawn aliased (no pixel partly covered) and the frame and the fill share no pixel.
    bool exactRasterOp() const { return state_.rop2 != R2CopyPen; }

    void fillAndFramePixelExact(const QPainterPath& outline)
    {
        // The outline is stroked in device coordinates, so the pen's width is turned into pixels
        // first. A cosmetic pen has its width in pixels already.
        QPen pen = pen_;
        if (!pen.isCosmetic())
            pen.setWidthF(pen.widthF() * pixelsPerUnitX_);
        // The stroker gets a plain pen whose width counts in the units of the path, which are now
        // pixels.
        pen.setCosmetic(false);
        // An odd frame width centred on whole pixel coordinates would have its edges on pixel
        // centres; half a pixel puts them on pixel boundaries.
        const double shift = std::lround(pen.widthF()) % 2 == 1 ? 0.5 : 0;
        // The half pixel is added after the mapping, so it is half a device pixel at any zoom.
        const QPainterPath shape = (logicalToDevice_ * QTransform::fromTranslate(shift, shift)).map(outline);
        // Both paths are flattened alike, so that the fill's inner edge is the frame's own.
        const QPainterPath frame = QPainterPathStroker(pen).createStroke(shape).simplified();
        QBrush fill = brush_;
        fill.setTransform(QTransform()); // its cells are device pixels, and the painter draws in them now
        painter_.save();
        // The paths are in device pixels already, so the painter's own transform has to be out of
        // the way.
        painter_.setWorldTransform(QTransform());
        painter_.setPen(Qt::NoPen);
        // Taking the frame out of the shape keeps the two fills apart; where they overlapped, an
        // exclusive or, for example, would be applied twice.
        painter_.fillPath(shape.subtracted(frame), fill);
        painter_.fillPath(frame, pen.brush());
        painter_.restore();
    }

    // ----- arcs -----

    QPainterPath arcPath(const Shape& shape, const QRectF& box) const
    {
        // The arc is built on a unit circle, where the ellipse parameters are plain angles, and
        // stretched into the box at the end.
        const QPointF center = box.center();
        const double rx = box.width() / 2;
        const double ry = box.height() / 2;
        // A box without width or height gives an empty path and keeps the radii from being divided
        // by when they are zero.
        if (rx <= 0 || ry <= 0)
            return {};
        const double from = ellipseAngle(shape.start, center, rx, ry);
        const double to = ellipseAngle(shape.end, center, rx, ry);
        // The sweep runs counter-clockwise on the device: against the logical sense when the
        // mapping mirrors the picture.
        const bool mirrored = logicalToDevice_.determinant() < 0;
        // Both ways end at `to`, going round opposite sides. From 0 to 90 degrees the sweep is 90;
        // mirrored it is -270, the way from `to` back to `from` run in reverse.
        const double sweep = mirrored ? -sweepTo(to, from) : sweepTo(from, to);
        const QRectF unit(-1, -1, 2, 2);
        QPainterPath path;
        // A pie starts at the centre, so the arc adds one radius and closing the path the other. A
        // chord starts on the arc, and closing it draws the straight side.
        if (shape.kind == Shape::Pie)
            path.moveTo(0, 0);
        else
            path.arcMoveTo(unit, from);
        path.arcTo(unit, from, sweep);
        if (shape.kind != Shape::Arc)
            path.closeSubpath();
        return QTransform(rx, 0, 0, ry, center.x(), center.y()).map(path);
    }

    // ----- text -----

    struct TextLayout {
        // Either pieces and advances are filled, entry for entry, or `whole` is; `width` is set in
        // both cases, in the font's own space.
        std::vector<TextPiece> pieces; // set when characters are placed one by one
        std::vector<double> advances;
        QString whole;
        double width = 0;
    };

    bool legible(const FontObject& font) const;
    double widthScale(const FontObject& font, const ResolvedFont& resolved) const;
    QTransform textToDevice(const Text& text, const FontObject& font, double widthScale) const;
    QPointF textStart(double width, const QFontMetricsF& metrics) const;
    void advancePosition(const QTransform& textToDevice, double width);
    double breakExtra(const Text& text, const TextJustification& justification, double unit) const;
    TextLayout layOut(const Text& text, const ResolvedFont& font, const TextJustification& justification, double unit);
    void drawTextLine(const TextLayout& layout, QPointF start);

    // A missing object or one that is no brush gives an empty brush, which paints nothing.
    QBrush regionBrush(int index) const
    {
        const GdiObject* object = objectAt(index);
        const BrushObject* brush = object ? std::get_if<BrushObject>(object) : nullptr;
        return brush ? brushFor(*brush) : QBrush();
    }

    void fillPattern(const QRectF& rect, int rop3);
    std::optional<QSize> smallerOnDevice(const Blit& record) const;

    // The greatest factor text may be widened by; its inverse is the narrowest it may be squeezed
    // to.
    double textStretch() const { return metafile_.limits.metafileTextStretch; }

    // The metafile and the painter are held by reference and must outlive the player.
    const ParsedMetafile& metafile_;
    QPainter& painter_;
    PlaybackFrame frame_;
    // Fixed at construction; the two matrices after it follow the mapping records.
    QTransform frameToDevice_;
    QTransform logicalToFrame_;
    QTransform logicalToDevice_;
    // Device pixels that one logical unit covers along each axis.
    double pixelsPerUnitX_ = 1;
    double pixelsPerUnitY_ = 1;
    DcState state_;
    std::vector<DcState> saved_;
    // A null entry is a free slot.
    std::vector<std::shared_ptr<const GdiObject>> objects_;
    // False at first: the painter already carries the caller's clip, and the metafile has set
    // none.
    bool clipDirty_ = false;
    bool painterDirty_ = true;
    bool paintDirty_ = true;
    // Pen and brush as resolved from state_; valid while paintDirty_ is false.
    QPen pen_;
    QBrush brush_;
    bool hatchBackground_ = false;
    TextDecoder decoder_;
    FontCache fonts_;
    std::optional<QRectF> deviceView_; // the painter's clip on the device; none: everything is drawn
    QRectF recordBounds_;              // of the record being played
};

// The space each break character of the string gains from the justification in force. Layouts
// are measured in the font's own space, where a logical unit is `unit` long.
double Player::breakExtra(const Text& text, const TextJustification& justification, double unit) const
{
    // A string with its own advances is already spaced, so justification does not apply to it.
    if (justification.breakCount <= 0 || justification.breakExtra == 0 || !text.advances.empty())
        return 0;
    // An extra of 30 units over 4 breaks, with a unit 2 long, adds 15 to each break.
    return justification.breakExtra * unit / justification.breakCount;
}

Player::TextLayout Player::layOut(const Text& text, const ResolvedFont& font, const TextJustification& justification,
                                  double unit)
{
    TextLayout layout;
    const double extraPerBreak = breakExtra(text, justification, unit);
    // A string without special spacing stays in one piece, so Qt can shape and kern it as a whole.
    const bool placedOneByOne = !text.advances.empty() || state_.charExtra != 0 || extraPerBreak != 0;
    if (!placedOneByOne) {
        layout.whole = decoder_.decode(text.bytes, font.encoding);
        layout.width = font.metrics.horizontalAdvance(layout.whole);
        return layout;
    }
    layout.pieces = decoder_.decodePieces(text.bytes, font.encoding);
    // Position in the undecoded string. Advances are given per byte, and a piece may stand for
    // several bytes.
    std::size_t byte = 0;
    for (const TextPiece& piece : layout.pieces) {
        double advance = 0;
        if (text.advances.empty()) {
            advance = font.metrics.horizontalAdvance(piece.text) + state_.charExtra * unit;
            // The break character is the single byte space, checked in the source bytes, not in
            // the decoded text.
            if (piece.bytes == 1 && text.bytes[qsizetype(byte)] == ' ')
                advance += extraPerBreak;
        } else {
            // A character of several bytes takes the sum of their advances: 6 and 6 with a unit of
            // 2 give 24. `advances` must hold an entry for each byte.
            for (int i = 0; i < piece.bytes; ++i)
                advance += text.advances[byte + i] * unit;
        }
        byte += piece.bytes;
        layout.advances.push_back(advance);
        layout.width += advance;
    }
    return layout;
}

void Player::drawTextLine(const TextLayout& layout, QPointF start)
{
    // No pieces means the string was laid out whole. An empty string also ends here, with nothing
    // to draw.
    if (layout.pieces.empty()) {
        painter_.drawText(start, layout.whole);
        return;
    }
    QPointF at = start;
    for (std::size_t i = 0; i < layout.pieces.size(); ++i) {
        painter_.drawText(at, layout.pieces[i].text);
        // Moves by the layout's advance, not the glyph's own width, which is how the special
        // spacing takes effect.
        at.rx() += layout.advances[i];
    }
}

// Glyphs under half a pixel high show nothing; drawing them would only ask the font engine for
// glyphs stretched out of all proportion.
bool Player::legible(const FontObject& font) const
{
    // Height 0 asks for the default, and the sign is dropped since size is all that counts here. A
    // height of 10 at 0.04 pixels a unit is 0.4 pixels and is skipped. A true result also means
    // both scales are above zero, on which the divisions in the text code rely.
    const int height = font.height == 0 ? kDefaultFontHeight : std::abs(font.height);
    return height * pixelsPerUnitY_ >= 0.5 && pixelsPerUnitX_ > 0;
}

// A font given a width is scaled across so that its average character is that wide: glyphs and
// their advances alike, whatever the face.
double Player::widthScale(const FontObject& font, const ResolvedFont& resolved) const
{
    const double average = resolved.averageCharWidth;
    if (font.width == 0 || average <= 0)
        return 1;
    // Both widths are compared at the vertical scale, as textToDevice adds the ratio of the axes
    // later. A width of 12 at 2 pixels a unit against an average of 16 gives 24 / 16 = 1.5. The
    // clamp keeps odd sizes within the limits.
    return std::clamp(std::abs(font.width) * pixelsPerUnitY_ / average, 1 / textStretch(), textStretch());
}

// Text is laid out at device size, upright on the device whatever way the mapping points its
// axes, scaled across by the font's width and turned by its escapement.
QTransform Player::textToDevice(const Text& text, const FontObject& font, double widthScale) const
{
    // With UpdateCp set, the record's own origin is ignored in favour of the current position.
    const QPointF reference = (state_.textAlign & UpdateCp) ? state_.position : QPointF(text.origin);
    const QPointF at = logicalToDevice_.map(reference);
    QTransform transform = QTransform::fromTranslate(at.x(), at.y());
    // Escapement is in tenths of a degree counter-clockwise, and Qt turns clockwise on a device
    // with y down: 900 becomes -90.
    transform.rotate(-font.escapement / 10.0);
    // QTransform puts later calls nearer the text: glyphs are scaled first, then turned, then
    // moved. The ratio of the axes is needed because the font was sized by the vertical scale
    // alone.
    transform.scale(std::clamp(widthScale * pixelsPerUnitX_ / pixelsPerUnitY_, 1 / textStretch(), textStretch()), 1);
    return transform;
}

// Where the first character's baseline starts, relative to the reference point, as the text
// alignment places the string.
QPointF Player::textStart(double width, const QFontMetricsF& metrics) const
{
    const int horizontal = state_.textAlign & HorizontalMask;
    // For a string 100 wide, the baseline starts at -50 when centred, at -100 when right-aligned
    // and at 0 otherwise.
    const double left = horizontal == Center ? -width / 2 : horizontal == Right ? -width : 0;
    const int vertical = state_.textAlign & VerticalMask;
    // Qt draws from the baseline, so text aligned by its top is moved down by the ascent, and text
    // aligned by its bottom up by the descent.
    const double baseline = vertical == Baseline ? 0 : vertical == Bottom ? -metrics.descent() : metrics.ascent();
    return QPointF(left, baseline);
}

// With the current position as reference, text leaves it at the end of the string.
void Player::advancePosition(const QTransform& textToDevice, double width)
{
    const int horizontal = state_.textAlign & HorizontalMask;
    // Left-aligned text moves the position to its right end, right-aligned text to its left end,
    // and centred text leaves it in place.
    const double advance = horizontal == Center ? 0 : horizontal == Right ? -width : width;
    // Going through the text's transform makes the position follow the escapement; the inverse
    // then brings it back to logical units.
    state_.position = logicalToDevice_.inverted().map(textToDevice.map(QPointF(advance, 0)));
}

void Player::operator()(const Text& record)
{
    // Called for the clip and transform; the result is ignored because the line drawing mode does
    // not hold text back.
    prepare();
    const TextJustification justification = std::exchange(state_.justification, {0, 0}); // it spreads one output only
    const FontObject& font = std::get<FontObject>(*state_.font);
    if (!legible(font))
        return;
    const ResolvedFont& resolved = fonts_.resolve(font, pixelsPerUnitY_);
    const QFontMetricsF& metrics = resolved.metrics;
    const double scale = widthScale(font, resolved);
    // The transform stretches the layout by `scale` and by the ratio of the axes. Dividing by
    // `scale` here makes an advance of one unit come out as pixelsPerUnitX_ pixels, as long as the
    // clamps do not step in.
    const TextLayout layout = layOut(record, resolved, justification, pixelsPerUnitY_ / scale);
    const QTransform transform = textToDevice(record, font, scale);
    const QPointF start = textStart(layout.width, metrics);

    const QRectF box = cornersToRect(record.box);
    // The box is in logical units, so this fill and the clip below must come before the text's
    // transform is set.
    if (record.options & Text::Opaque)
        painter_.fillRect(box, resolve(state_.backgroundColor));
    const bool clipped = record.options & Text::Clipped;
    if (clipped) {
        painter_.save();
        painter_.setClipRect(box, Qt::IntersectClip);
    }
    painter_.setWorldTransform(transform);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver); // drawing modes leave text alone
    // The background covers the laid-out string from ascent to descent and, drawn under the text's
    // transform, turns with it.
    if (state_.backgroundMode == Opaque)
        painter_.fillRect(QRectF(start.x(), start.y() - metrics.ascent(), layout.width, metrics.height()),
                          resolve(state_.backgroundColor));
    painter_.setFont(resolved.font);
    painter_.setPen(resolve(state_.textColor));
    drawTextLine(layout, start);
    if (clipped)
        painter_.restore();
    painterDirty_ = true; // transform and drawing mode are the text's now
    // Done after the drawing, which starts from the old position.
    if (state_.textAlign & UpdateCp)
        advancePosition(transform, layout.width);
}

void Player::fillPattern(const QRectF& rect, int rop3)
{
    // May leave another composition mode on the painter, so the caller has to save and restore
    // around it. Codes not listed paint the current brush.
    switch (rop3) {
    case 0x00: painter_.fillRect(rect, Qt::black); return;
    case 0xFF: painter_.fillRect(rect, Qt::white); return;
    case 0x55:
        // Inverting looks at the destination alone, so the colour handed over does not matter.
        painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter_.fillRect(rect, Qt::white);
        return;
    case 0x5A:
        painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter_.fillRect(rect, brush_);
        return;
    case 0xAA: return;
    default: painter_.fillRect(rect, brush_); return;
    }
}

void Player::operator()(const Blit& record)
{
    prepare(); // a raster operation of three operands draws whatever the line mode
    // Asked separately, because prepare() also returns false for the R2Nop line mode, which must
    // not stop a bitmap.
    if (!inView())
        return;
    // The index is the third byte of the code: 0x00CC0020 gives 0xCC.
    const int rop3 = int((record.rop >> 16) & 0xFF);
    const QRectF destination(record.destination);
    // Nothing to copy from, or a code that ignores the source: the rectangle is filled, and
    // normalised since a mirrored destination has negative sides.
    if (!record.image || !ropUsesSource(rop3)) {
        painter_.save();
        fillPattern(destination.normalized(), rop3);
        painter_.restore();
        return;
    }
    const std::optional<QPainter::CompositionMode> mode = blitComposition(rop3);
    if (!mode)
        return;
    const QImage* bitmap = record.image.get();
    QRectF source(record.source);
    QImage shrunk;
    if (const std::optional<QSize> size = smallerOnDevice(record)) {
        // The source part is cut out before shrinking, so neighbouring pixels do not bleed in;
        // from here on the whole shrunken image is the source.
        shrunk = shrunkForStretchMode(record.image->copy(record.source), *size, state_.stretchMode);
        bitmap = &shrunk;
        source = QRectF(shrunk.rect());
    }
    // A negative destination width or height gives a negative scale, which mirrors the bitmap.
    // From a source at 0, 10 wide, to a destination at 100, 20 wide, the scale is 2 and source 5
    // lands on 110.
    const double sx = destination.width() / source.width();
    const double sy = destination.height() / source.height();
    const QTransform sourceToLogical(sx, 0, 0, sy, destination.left() - source.left() * sx,
                                     destination.top() - source.top() * sy);
    // The save and restore put transform and composition mode back, so painterDirty_ need not be
    // raised.
    painter_.save();
    painter_.setWorldTransform(sourceToLogical * logicalToDevice_);
    painter_.setCompositionMode(*mode);
    painter_.drawImage(source.topLeft(), *bitmap, source);
    painter_.restore();
}

// The size a bitmap takes on the device, where that is smaller than its source rectangle in
// either direction; the stretching mode then decides which pixels are kept.
std::optional<QSize> Player::smallerOnDevice(const Blit& record) const
{
    const QRect source = record.source;
    // A source that reaches past the bitmap is left to drawImage, unshrunk.
    if (!record.image->rect().contains(source))
        return std::nullopt;
    const auto onDevice = [](int length, double pixelsPerUnit, int sourceLength) {
        // Never more than the source has, so enlarging is left to the painter, and at least one
        // pixel. A source of 400 drawn 200 units wide at 0.5 pixels a unit gives 100. Mirrored
        // sizes count by their magnitude.
        return std::clamp(int(std::lround(std::abs(length) * pixelsPerUnit)), 1, sourceLength);
    };
    const QSize size(onDevice(record.destination.width(), pixelsPerUnitX_, source.width()),
                     onDevice(record.destination.height(), pixelsPerUnitY_, source.height()));
    if (size == source.size())
        return std::nullopt;
    return size;
}

void Player::operator()(const RegionPaint& record)
{
    const GdiObject* object = objectAt(record.region);
    const RegionObject* region = object ? std::get_if<RegionObject>(object) : nullptr;
    // Without a region there is nothing to draw, so the painter is not even prepared.
    if (!region || !prepare())
        return;
    const QPainterPath path = regionPath(*region);
    switch (record.kind) {
    // Fill and Frame name their brush in the record, while Paint uses the one selected.
    case RegionPaint::Fill: painter_.fillPath(path, regionBrush(record.brush)); break;
    case RegionPaint::Paint: painter_.fillPath(path, brush_); break;
    case RegionPaint::Frame:
        // The stroke is centred on the region's edge and takes its width from the record, at least
        // 1 logical unit.
        painter_.strokePath(path, QPen(regionBrush(record.brush), std::max(1, record.frame.width())));
        break;
    case RegionPaint::Invert:
        painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter_.fillPath(path, Qt::white);
        // The composition mode was changed without a save, so the next prepare() must set it
        // again.
        painterDirty_ = true;
        break;
    }
}

} // namespace

// Leaves the painter as it was found. The outer save holds the caller's state; the inner one is
// popped and pushed again by applyClip, so exactly two levels are still there to restore at the
// end, even after a stop.
void playRecords(const ParsedMetafile& metafile, const PlaybackFrame& frame, QPainter& painter, const QRectF& target,
                 std::stop_token stop)
{
    painter.save();
    painter.save(); // the level the metafile's clipping returns to
    Player(metafile, frame, painter, target).run(stop);
    painter.restore();
    painter.restore();
}

} // namespace kestrel::picture::wmf
