/*
 * Plays metafile records one after another onto a QPainter, keeping the device context's settings
 * in state_. Records that change settings mostly update state_ and raise dirty flags; a drawing
 * record then calls prepare(), which brings clip, transform and paint up to date in that order.
 * Coordinates go from logical units to frame units to device pixels, and clips are held in frame
 * units so that later mapping changes do not move them. playRecords() drives a Player, whose
 * lifetime brackets its changes to the painter.
 */
#include "picture/gdi/GdiPlayer.h"

#include <QPainter>

#include <algorithm>
#include <map>
#include <cmath>
#include <utility>

namespace kestrel::picture::gdi {

namespace {

// The fill mode numbers as records carry them; a value other than Winding selects the even-odd
// rule.
enum PolyFill { Alternate = 1, Winding = 2 };

QPainter::CompositionMode rop2Composition(int rop2)
{
    // Black, nop, copy pen and white (1, 11, 13 and 16) have no case. prepare() turns drawing away
    // for nop, and drawingColor() makes the colour black or white, so plain source-over is enough
    // for the others.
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

double fixedUnitsPerInch(int mapMode)
{
    // Logical units in an inch. A low metric unit is 0.1 mm, and 25.4 / 0.1 = 254. A mode without
    // a case counts as twips.
    switch (mapMode) {
    case MmLoMetric: return 254;
    case MmHiMetric: return 2540;
    case MmLoEnglish: return 100;
    case MmHiEnglish: return 1000;
    default: return 1440; // twips
    }
}

QPen cosmeticPen(const QColor& color)
{
    QPen pen(color, 1, Qt::SolidLine);
    // Keeps the line one device pixel wide whatever the world transform is.
    pen.setCosmetic(true);
    return pen;
}

// The patterns of styled pens in device pixels, on and off in turn.
QList<qreal> dashPattern(int style)
{
    // Qt measures dashes in pen widths, and the pen these go to is one pixel wide, so the numbers
    // are pixels. The default serves dash-dot-dot and the remaining styled pens.
    switch (style) {
    case PenObject::Dash: return {18, 6};
    case PenObject::Dot: return {3, 3};
    case PenObject::DashDot: return {9, 6, 3, 6};
    case PenObject::Alternate: return {1, 1};
    default: return {9, 3, 3, 3, 3, 3};
    }
}

// In pen widths, between the caps of a geometric pen.
QList<qreal> geometricDashPattern(int style)
{
    switch (style) {
    case PenObject::Dash: return {3, 1};
    case PenObject::Dot: return {1, 1};
    case PenObject::DashDot: return {3, 1, 1, 1};
    default: return {3, 1, 1, 1, 1, 1};
    }
}

std::shared_ptr<const GdiObject> solidBrush(std::uint32_t color)
{
    BrushObject brush;
    brush.color = ColorRef{color};
    return std::make_shared<const GdiObject>(brush);
}

std::shared_ptr<const GdiObject> nullBrush()
{
    BrushObject brush;
    brush.style = BrushObject::Null;
    return std::make_shared<const GdiObject>(brush);
}

std::shared_ptr<const GdiObject> stockPen(int style, std::uint32_t color)
{
    PenObject pen;
    pen.style = style;
    pen.color = ColorRef{color};
    return std::make_shared<const GdiObject>(pen);
}

std::shared_ptr<const GdiObject> fixedPitchFont()
{
    FontObject font;
    font.pitchAndFamily = 0x31; // fixed pitch, modern
    return std::make_shared<const GdiObject>(font);
}

std::shared_ptr<const GdiObject> stockObject(int stock)
{
    // Built once, on first use, and shared by all players. Each entry is a pen, a brush or a font,
    // and selectStock() relies on that when it takes what is neither pen nor brush for a font.
    static const std::map<int, std::shared_ptr<const GdiObject>> objects = {
        {WhiteBrush, solidBrush(0xFFFFFF)}, {LightGreyBrush, solidBrush(0xC0C0C0)}, {GreyBrush, solidBrush(0x808080)},
        {DarkGreyBrush, solidBrush(0x404040)}, {BlackBrush, solidBrush(0)},
        {NullBrush, nullBrush()},
        {DcBrush, solidBrush(0xFFFFFF)}, {WhitePen, stockPen(PenObject::Solid, 0xFFFFFF)},
        {BlackPen, stockPen(PenObject::Solid, 0)}, {NullPen, stockPen(PenObject::Null, 0)},
        {DcPen, stockPen(PenObject::Solid, 0)}, {OemFixedFont, fixedPitchFont()}, {AnsiFixedFont, fixedPitchFont()},
        {SystemFixedFont, fixedPitchFont()}, {AnsiVarFont, defaultFont()}, {SystemFont, defaultFont()},
        {DeviceDefaultFont, defaultFont()}, {DefaultGuiFont, defaultFont()},
    };
    const auto found = objects.find(stock);
    // Null for an unknown number, which leaves the selection as it was.
    return found == objects.end() ? nullptr : found->second;
}

} // namespace

const std::shared_ptr<const GdiObject>& defaultPen()
{
    static const auto pen = std::make_shared<const GdiObject>(PenObject{});
    return pen;
}

const std::shared_ptr<const GdiObject>& defaultBrush()
{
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

// The rectangle a record gives by its corners.
QRectF cornersToRect(const QRect& corners)
{
    // Taking the corners as points makes the width right - left. Converting the QRect itself would
    // add 1, as QRect counts its last column and row as inside. Corners 0 and 10 give a width of
    // 10, in either order.
    return QRectF(QPointF(corners.left(), corners.top()), QPointF(corners.right(), corners.bottom())).normalized();
}

QPainterPath regionPath(const RegionObject& region)
{
    QPainterPath path;
    for (const QRect& rect : region.rects)
        path.addRect(cornersToRect(rect));
    return path;
}

Player::Player(const PlaybackFrame& frame, int objectSlots, const DecodeLimits& limits, QPainter& painter,
               const QRectF& target)
    : painter_(painter), frame_(frame), limits_(limits), fonts_(limits.metafileFontPixels)
{
    const QRectF f = frame.frame;
    // A side of zero counts as 1, as the scale below divides by it.
    const double width = f.width() != 0 ? f.width() : 1;
    const double height = f.height() != 0 ? f.height() : 1;
    // Moves the frame's corner to zero, scales to the target, moves there and applies the caller's
    // transform last. With a frame from 100 to 300 and a target from 0 to 50, x = 200 becomes (200
    // - 100) * 0.25 = 25.
    frameToDevice_ = QTransform::fromTranslate(-f.left(), -f.top()) *
                     QTransform::fromScale(target.width() / width, target.height() / height) *
                     QTransform::fromTranslate(target.left(), target.top()) * painter.worldTransform();
    if (frame.start == PlaybackFrame::WindowIsFrame) {
        // With equal origins and extents, a mode that scales by extents maps the window onto the
        // viewport unchanged until a record alters one of them.
        state_.windowOrg = state_.viewportOrg = f.topLeft();
        state_.windowExt = state_.viewportExt = QPointF(width, height);
    } else {
        state_.mapMode = MmText;
        state_.windowExt = state_.viewportExt = QPointF(1, 1);
    }
    objects_.resize(std::clamp(objectSlots, 0, limits.metafileObjectSlots));
    // Taken in device pixels before the metafile sets a clip of its own. Without a caller's clip
    // there is no view to test against, and inView() accepts each record.
    if (painter.hasClipping())
        deviceView_ = painter.worldTransform().mapRect(painter.clipBoundingRect());
    // This outer level holds the caller's painter state until the destructor.
    painter.save();
    painter.save(); // the level the metafile's clipping returns to
    updateTransform();
}

Player::~Player()
{
    // Pairs with the two saves of the constructor. applyClip() swaps the inner level for a new
    // one, so the depth is still two here.
    painter_.restore();
    painter_.restore();
}

// A slot the file names past the table its header declares is taken as a sign the header
// undercounts, up to a table no file needs.
void Player::operator()(const CreateObject& record)
{
    if (record.index >= 0) {
        if (record.index >= limits_.metafileObjectSlots)
            return;
        if (record.index >= qsizetype(objects_.size()))
            objects_.resize(record.index + 1);
        objects_[record.index] = record.object;
        return;
    }
    // A negative index names no slot, so the object takes the lowest free one. Deleting an object
    // therefore decides where a later one lands.
    auto slot = std::find(objects_.begin(), objects_.end(), nullptr);
    if (slot != objects_.end()) // a full table refuses the object, as the device context would
        *slot = record.object;
}

void Player::operator()(const ObjectIndexRecord& record)
{
    // Null is normal here: a stock selection carries a stock number, not a table index, and
    // selectStock() looks that up itself.
    const GdiObject* object = objectAt(record.index);
    switch (record.kind) {
    case ObjectIndexRecord::Select: select(record.index, object); break;
    case ObjectIndexRecord::Delete:
        // Only the table lets go of the object. If it is still selected, or held by a saved state,
        // the shared pointer there keeps it alive.
        if (object)
            objects_[record.index].reset();
        break;
    case ObjectIndexRecord::SelectClipRegion: selectClipRegion(object); break;
    case ObjectIndexRecord::SelectPalette:
        if (object && std::holds_alternative<PaletteObject>(*object)) {
            state_.palette = objects_[record.index];
            paintDirty_ = true;
        }
        break;
    case ObjectIndexRecord::SelectStock: selectStock(record.index); break;
    }
}

void Player::operator()(const SetValue& record)
{
    switch (record.kind) {
    case SetValue::BkMode: state_.backgroundMode = record.value; break;
    case SetValue::MapMode:
        state_.mapMode = record.value;
        updateTransform();
        break;
    case SetValue::Rop2:
        // A code out of range keeps the operation set before.
        if (record.value >= R2Black && record.value <= R2White)
            state_.rop2 = record.value;
        // The operation affects both sides: the painter's composition mode and antialiasing, and
        // the pen and brush colours, which black and white override.
        paintDirty_ = painterDirty_ = true;
        break;
    case SetValue::PolyFillMode: state_.fillRule = record.value == Winding ? Qt::WindingFill : Qt::OddEvenFill; break;
    case SetValue::TextAlign: state_.textAlign = record.value; break;
    case SetValue::TextCharExtra: state_.charExtra = record.value; break;
    case SetValue::StretchBltMode: state_.stretchMode = record.value; break;
    case SetValue::ArcDirection: state_.arcDirection = record.value == Clockwise ? Clockwise : CounterClockwise; break;
    case SetValue::MiterLimit:
        state_.miterLimit = std::max(1, record.value);
        // The limit is stored in the resolved pen, so the pen has to be rebuilt.
        paintDirty_ = true;
        break;
    }
}

void Player::operator()(const TextJustification& record)
{
    state_.justification = record;
}

void Player::operator()(const SetColor& record)
{
    (record.kind == SetColor::Text ? state_.textColor : state_.backgroundColor) = record.color;
    paintDirty_ = true; // monochrome patterns take these colours
}

void Player::operator()(const SetPoint& record)
{
    const QPointF point = record.point;
    switch (record.kind) {
    case SetPoint::WindowOrg: state_.windowOrg = point; break;
    case SetPoint::WindowExt: state_.windowExt = point; break;
    case SetPoint::ViewportOrg: state_.viewportOrg = point; break;
    case SetPoint::ViewportExt: state_.viewportExt = point; break;
    case SetPoint::OffsetWindowOrg: state_.windowOrg += point; break;
    case SetPoint::OffsetViewportOrg: state_.viewportOrg += point; break;
    case SetPoint::MoveTo:
        state_.position = point;
        if (path_)
            path_->moveTo(point); // a new figure of the path
        return;
    case SetPoint::OffsetClip: offsetClip(point); return;
    case SetPoint::BrushOrg:
        state_.brushOrigin = point;
        paintDirty_ = true;
        return;
    }
    // Only the window and viewport cases get here; the others returned, as they leave the mapping
    // alone.
    updateTransform();
}

void Player::operator()(const ScaleExtent& record)
{
    QPointF& extent = record.kind == ScaleExtent::Window ? state_.windowExt : state_.viewportExt;
    // Scales the extent in force, so records build on each other: 300 scaled by 1/2 twice ends at
    // 75.
    extent = QPointF(extent.x() * record.xNum / record.xDenom, extent.y() * record.yNum / record.yDenom);
    updateTransform();
}

void Player::operator()(const SaveDc&)
{
    // At the limit the save is dropped, and a later relative restore counts back from the last
    // state kept.
    if (qsizetype(saved_.size()) < limits_.metafileSavedStates)
        saved_.push_back(state_);
}

void Player::operator()(const RestoreDc& record)
{
    const qsizetype count = qsizetype(saved_.size());
    // Negative numbers count back from the newest save, positive ones from the oldest, starting at
    // 1. With three saves, -1 gives level 2 and 1 gives level 0. Zero gives -1 and is ignored.
    const qsizetype level = record.which < 0 ? count + record.which : record.which - 1;
    if (level < 0 || level >= count)
        return;
    state_ = saved_[level];
    // The restored state and those saved after it are used up.
    saved_.resize(level);
    // Clip and paint may both differ in the restored state; updateTransform() flags the painter's
    // settings.
    clipDirty_ = paintDirty_ = true;
    updateTransform();
}

void Player::operator()(const ClipRect& record)
{
    QPainterPath rect;
    rect.addRect(cornersToRect(record.rect));
    // Mapped with the transform in force now, so a later mapping change does not move the clip.
    combineClip(logicalToFrame_.map(rect), record.kind == ClipRect::Intersect ? ClipAnd : ClipDiff);
}

void Player::operator()(const WorldTransform& record)
{
    switch (record.mode) {
    case WorldTransform::Identity: state_.world = QTransform(); break;
    // QTransform applies the left factor first, so here the new transform acts before the old
    // world transform, and in the next case after it.
    case WorldTransform::LeftMultiply: state_.world = record.transform * state_.world; break;
    case WorldTransform::RightMultiply: state_.world = state_.world * record.transform; break;
    case WorldTransform::Set: state_.world = record.transform; break;
    }
    updateTransform();
}

void Player::operator()(const ClipRegion& record)
{
    if (!record.region) {
        // Copying no region removes the clip; in other modes a missing region changes nothing.
        if (record.mode == ClipCopy) {
            state_.clip.reset();
            clipDirty_ = true;
        }
        return;
    }
    QPainterPath area;
    for (const QRect& rect : record.region->rects)
        area.addRect(cornersToRect(rect));
    // These rectangles are taken as frame units and not mapped, unlike those of ClipRect or of a
    // selected region object.
    combineClip(area, record.mode);
}

void Player::operator()(const MetaRegion&)
{
    // The current clip is folded into metaClip and then cleared. As applyClip() intersects the
    // two, clips set later cannot reach outside metaClip.
    if (state_.clip)
        state_.metaClip = state_.metaClip ? state_.metaClip->intersected(*state_.clip) : *state_.clip;
    state_.clip.reset();
    clipDirty_ = true;
}

// `area` in frame coordinates; no clip stands for the whole picture.
void Player::combineClip(const QPainterPath& area, int mode)
{
    QPainterPath whole;
    whole.addRect(frame_.frame);
    // The frame stands in for an unset clip so that the operations have an area to work on:
    // excluding a rectangle then leaves the frame without it.
    const QPainterPath current = state_.clip.value_or(whole);
    switch (mode) {
    case ClipAnd: state_.clip = current.intersected(area); break;
    case ClipOr: state_.clip = current.united(area); break;
    case ClipXor: state_.clip = current.united(area).subtracted(current.intersected(area)); break;
    case ClipDiff: state_.clip = current.subtracted(area); break;
    case ClipCopy: state_.clip = area; break;
    // An unknown mode keeps the clip and raises no flag.
    default: return;
    }
    clipDirty_ = true;
}

const GdiObject* Player::objectAt(int index) const
{
    // Null covers both an index outside the table and an emptied slot, so callers have one case to
    // test.
    return index >= 0 && index < qsizetype(objects_.size()) ? objects_[index].get() : nullptr;
}

void Player::select(int index, const GdiObject* object)
{
    if (!object)
        return;
    // Each kind goes only to its own member, which is why resolvePaint() can use std::get without
    // testing the type. A region sets the clip instead, and a palette is not selected here.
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

void Player::selectStock(int stock)
{
    if (stock == DefaultPalette) {
        // Without a palette, resolve() gives black for palette indices.
        state_.palette.reset();
    } else if (std::shared_ptr<const GdiObject> object = stockObject(stock)) {
        if (std::holds_alternative<PenObject>(*object))
            state_.pen = std::move(object);
        else if (std::holds_alternative<BrushObject>(*object))
            state_.brush = std::move(object);
        else
            state_.font = std::move(object);
    }
    paintDirty_ = true;
}

void Player::selectClipRegion(const GdiObject* object)
{
    const RegionObject* region = object ? std::get_if<RegionObject>(object) : nullptr;
    // Replaces the clip instead of narrowing it, and maps the region from logical units at this
    // moment.
    if (region)
        state_.clip = logicalToFrame_.map(regionPath(*region));
    else
        state_.clip.reset(); // no region: back to the whole picture
    clipDirty_ = true;
}

void Player::offsetClip(QPointF offset)
{
    if (!state_.clip)
        return;
    // Subtracting the mapped origin removes the translation and leaves scale and rotation. At
    // scale 2 with the origin at 100, an offset of 5 gives 110 - 100 = 10.
    const QPointF shift = logicalToFrame_.map(offset) - logicalToFrame_.map(QPointF(0, 0));
    state_.clip->translate(shift);
    clipDirty_ = true;
}

QTransform Player::windowToViewport() const
{
    const DcState& s = state_;
    double sx = 1;
    double sy = 1;
    if (s.mapMode == MmIsotropic || s.mapMode == MmAnisotropic) {
        // A zero window extent counts as scale 1 and avoids a division by zero.
        sx = s.windowExt.x() != 0 ? s.viewportExt.x() / s.windowExt.x() : 1;
        sy = s.windowExt.y() != 0 ? s.viewportExt.y() / s.windowExt.y() : 1;
        if (s.mapMode == MmIsotropic) {
            // Both axes take the smaller size but keep their own direction: 2 and -3 become 2 and
            // -2.
            const double scale = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(scale, sx);
            sy = std::copysign(scale, sy);
        }
    } else if (s.mapMode != MmText) {
        // Frame units for one logical unit: with 2540 to the inch, low metric gives 2540 / 254 =
        // 10.
        sx = frame_.unitsPerInch / fixedUnitsPerInch(s.mapMode);
        sy = -sx; // the fixed modes count y upwards
    }
    // This is (point - windowOrg) * scale + viewportOrg with the constants gathered. For window
    // origin 10, viewport origin 0 and scale 2, x = 15 gives 2 * 15 - 20 = 10.
    return QTransform(sx, 0, 0, sy, s.viewportOrg.x() - s.windowOrg.x() * sx, s.viewportOrg.y() - s.windowOrg.y() * sy);
}

void Player::updateTransform()
{
    // The left factor acts first: world transform, then window to viewport, then frame to device.
    logicalToFrame_ = state_.world * windowToViewport();
    logicalToDevice_ = logicalToFrame_ * frameToDevice_;
    const QPointF origin = logicalToDevice_.map(QPointF(0, 0));
    // Measured as the length of a mapped unit step, so rotation does not distort it. Pens are
    // chosen by this scale, hence the paint flag below.
    pixelsPerUnitX_ = QLineF(origin, logicalToDevice_.map(QPointF(1, 0))).length();
    pixelsPerUnitY_ = QLineF(origin, logicalToDevice_.map(QPointF(0, 1))).length();
    painterDirty_ = paintDirty_ = true;
}

bool Player::prepare()
{
    // Must come first: applyClip() restores the painter, which undoes its transform, hints and
    // composition mode, and raises painterDirty_ for the next step.
    if (clipDirty_)
        applyClip();
    if (painterDirty_) {
        painter_.setRenderHint(QPainter::TextAntialiasing);
        // Raster operations combine whole pixels bit by bit, so partly covered edge pixels are
        // avoided for all but the plain copy.
        painter_.setRenderHint(QPainter::Antialiasing, !exactRasterOp());
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, false); // enlarged bitmaps keep hard pixels
        // Replaces the painter's transform; the caller's own is already the last factor of
        // frameToDevice_.
        painter_.setWorldTransform(logicalToDevice_);
        painter_.setCompositionMode(rop2Composition(state_.rop2));
        painterDirty_ = false;
    }
    if (paintDirty_) {
        resolvePaint();
        paintDirty_ = false;
    }
    // Asked last because inView() reads the pen that resolvePaint() has just set.
    return state_.rop2 != R2Nop && inView();
}

// Whether the record being played may touch the part of the device being drawn: its geometry,
// widened by twice the pen (joins and caps reach out that far) and a pixel of antialiasing,
// meets the painter's clip.
bool Player::inView() const
{
    // Null bounds mean the extent is not known, so the record is played.
    if (!deviceView_ || recordBounds_.isNull())
        return true;
    const double penWidth = pen_.style() == Qt::NoPen ? 0
                            : pen_.isCosmetic()      ? pen_.widthF()
                                                     : pen_.widthF() * std::max(pixelsPerUnitX_, pixelsPerUnitY_);
    // A pen 4 pixels wide gives a margin of 9, and thin or absent pens give 3. The margin also
    // gives the flat bounds of a straight line some area, which intersects() needs.
    const double margin = 2 * std::max(penWidth, 1.0) + 1;
    return logicalToDevice_.mapRect(recordBounds_).adjusted(-margin, -margin, margin, margin).intersects(*deviceView_);
}

void Player::applyClip()
{
    // Clips are added by intersection, which can only shrink the area. Going back to the saved
    // level is what lets a larger clip take effect again.
    painter_.restore();
    painter_.save();
    for (const std::optional<QPainterPath>& clip : {state_.metaClip, state_.clip}) {
        if (clip) {
            // Both clips are in frame units, so the logical transform must not apply to them;
            // prepare() sets it again afterwards.
            painter_.setWorldTransform(frameToDevice_);
            painter_.setClipPath(*clip, Qt::IntersectClip);
        }
    }
    clipDirty_ = false;
    painterDirty_ = true;
}

QColor Player::resolve(ColorRef color) const
{
    if (!color.isPaletteIndex())
        return QColor(color.rgb());
    const PaletteObject* palette = state_.palette ? std::get_if<PaletteObject>(state_.palette.get()) : nullptr;
    if (palette && color.paletteIndex() < qsizetype(palette->colors.size()))
        return QColor(palette->colors[color.paletteIndex()]);
    // Reached by a palette index with no palette selected or past the palette's end.
    return Qt::black;
}

QColor Player::drawingColor(ColorRef color) const
{
    // These two operations ignore the pen or brush colour, and rop2Composition() has no raster
    // mode for them.
    if (state_.rop2 == R2Black)
        return Qt::black;
    if (state_.rop2 == R2White)
        return Qt::white;
    return resolve(color);
}

QPen Player::penFor(const PenObject& pen) const
{
    if (pen.style == PenObject::Null)
        return Qt::NoPen;
    const QColor color = drawingColor(pen.color);
    const double deviceWidth = pen.width * pixelsPerUnitX_;
    // Passing this test also means the width is not zero, which geometricPen() needs as it divides
    // by it.
    if (pen.geometric && deviceWidth >= 1)
        return geometricPen(pen, color);
    // InsideFrame has to be excluded by name from this range of styles, as it is drawn solid.
    const bool styled = pen.style >= PenObject::Dash && pen.style <= PenObject::Alternate && pen.style != PenObject::InsideFrame;
    if (styled && deviceWidth <= 1) {
        QPen dashed = cosmeticPen(color);
        dashed.setDashPattern(dashPattern(pen.style));
        dashed.setCapStyle(Qt::FlatCap); // the pattern's lengths are the dashes' whole lengths
        return dashed;
    }
    // Covers zero width and lines that would shrink below a pixel: at 0.25 pixels per unit, a pen
    // 2 units wide is only half a pixel.
    if (deviceWidth < 1)
        return cosmeticPen(color);
    QPen solid(color, pen.width, Qt::SolidLine, pen.cap, pen.join); // a wider styled pen draws solid
    solid.setMiterLimit(state_.miterLimit);
    return solid;
}

// A geometric pen's dashes are as long as it is wide (a user style's in logical units), and its
// caps end each dash.
QPen Player::geometricPen(const PenObject& pen, const QColor& color) const
{
    QPen qpen(color, pen.width, Qt::SolidLine, pen.cap, pen.join);
    qpen.setMiterLimit(state_.miterLimit);
    if (pen.style == PenObject::UserStyle && !pen.dashes.empty()) {
        QList<qreal> pattern;
        // Qt wants dashes in pen widths: lengths 10 and 5 with a pen 5 wide become 2 and 1. The
        // floor keeps zero lengths positive.
        for (double length : pen.dashes)
            pattern.append(std::max(length / pen.width, 0.01));
        if (pattern.size() % 2 == 1)
            pattern.append(pattern); // an odd count repeats with dashes and gaps swapped
        qpen.setDashPattern(pattern);
    } else if (pen.style >= PenObject::Dash && pen.style <= PenObject::DashDotDot) {
        qpen.setDashPattern(geometricDashPattern(pen.style));
    }
    return qpen;
}

QBrush Player::inDevicePixels(QBrush brush) const
{
    // The origin is scaled and turned like the frame but not moved by its translation.
    const QPointF origin = frameToDevice_.map(state_.brushOrigin) - frameToDevice_.map(QPointF());
    // The painter will apply logicalToDevice_ to the brush as well; the inverse cancels that, so
    // one pattern pixel covers one device pixel at any scale.
    brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()) * logicalToDevice_.inverted());
    return brush;
}

QImage Player::colouredPattern(const BrushObject& brush) const
{
    if (!brush.monochromePattern)
        return brush.pattern;
    // Indexed, so that recolouring needs to change only the colour table and not the pixels.
    QImage pattern = brush.pattern.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    const QRgb foreground = resolve(state_.textColor).rgb();
    const QRgb background = resolve(state_.backgroundColor).rgb();
    for (int i = 0; i < pattern.colorCount(); ++i)
        pattern.setColor(i, qGray(pattern.color(i)) < 128 ? foreground : background);
    return pattern;
}

QBrush Player::brushFor(const BrushObject& brush) const
{
    switch (brush.style) {
    case BrushObject::Solid: return QBrush(drawingColor(brush.color));
    case BrushObject::Hatched: return inDevicePixels(QBrush(drawingColor(brush.color), brush.hatch));
    case BrushObject::Pattern: return inDevicePixels(QBrush(colouredPattern(brush)));
    // The null style and others without a case fill nothing.
    default: return Qt::NoBrush;
    }
}

void Player::resolvePaint()
{
    // Needs a pen and a brush to be selected and of the right type; select() and selectStock()
    // keep the types apart.
    pen_ = penFor(std::get<PenObject>(*state_.pen));
    const BrushObject& brush = std::get<BrushObject>(*state_.brush);
    brush_ = brushFor(brush);
    hatchBackground_ = brush.style == BrushObject::Hatched;
}

bool Player::exactRasterOp() const
{
    return state_.rop2 != R2CopyPen;
}

QSize metafileNaturalSize(QSizeF size, qint64 maxPixels)
{
    // A product within the limit keeps its size. For 4000 by 3000 with a limit of 3,000,000 the
    // factor is sqrt(0.25) = 0.5, giving 2000 by 1500. Neither side drops below 1.
    const double pixels = size.width() * size.height();
    if (pixels <= double(maxPixels))
        return QSize(std::max(1, int(std::lround(size.width()))), std::max(1, int(std::lround(size.height()))));
    // Rounded down, as rounding both sides to nearest can land above the limit.
    size *= std::sqrt(double(maxPixels) / pixels);
    return QSize(std::max(1, int(size.width())), std::max(1, int(size.height())));
}

void playRecords(const std::vector<Record>& records, const std::vector<QRectF>& bounds, int objectSlots,
                 const DecodeLimits& limits, const PlaybackFrame& frame, QPainter& painter, const QRectF& target,
                 std::stop_token stop)
{
    // A local object, so its destructor restores the painter on the early return too.
    Player player(frame, objectSlots, limits, painter, target);
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Tested between records, so a record already started is played to its end.
        if (stop.stop_requested())
            return;
        // Set before play(), as inView() reads it while the record draws. Where bounds is shorter
        // than records, the null rectangle keeps the record from being skipped.
        player.setRecordBounds(i < bounds.size() ? bounds[i] : QRectF());
        player.play(records[i]);
    }
}

} // namespace kestrel::picture::gdi
