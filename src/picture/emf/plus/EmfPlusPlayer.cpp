/*
 * Turns a document's parsed records into calls on a QPainter, one comment at a time or all in a
 * row. Records that change state write to `state_`, the saved stack or the object table, and
 * drawing records read these when they come up, so the order of the records decides the result.
 * The painter itself is set up late, by `prepare()`, just before something is drawn. State and
 * objects last from one comment to the next, while the painter is saved and restored around each
 * comment. Clips are kept in the device units of the records, so later changes to the world or
 * page transform leave them where they are.
 */
#include "picture/emf/plus/EmfPlusPlayer.h"

#include <cmath>

namespace kestrel::picture::emfplus {

namespace {

// What stands for the infinite clip where a combination needs it as a shape.
constexpr double kInfinite = 1 << 24;
// A transform stretching further than this maps every coordinate the records may hold far
// past any device; it is not taken.
constexpr double kLargestScale = 1e12;

// These match the numbers that `SetClip::combine` carries, so they cannot be renumbered.
enum CombineMode { Replace = 0, Intersect = 1, Union = 2, Xor = 3, Exclude = 4, Complement = 5 };
enum PixelOffsetMode { HighQualityOffset = 2, HalfOffset = 4 };
enum InterpolationMode { NearestNeighbor = 5 };
enum TextRenderingHint { SingleBitPerPixelGridFit = 1, SingleBitPerPixel = 2 };

// Checks the six affine elements, translation included, against the same limit. NaN is caught by
// the finiteness test, since a comparison with the limit alone would let it through.
bool usable(const QTransform& t)
{
    for (double value : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()}) {
        if (!std::isfinite(value) || std::abs(value) > kLargestScale)
            return false;
    }
    return true;
}

// A square reaching 2^24 units from the origin to each side, so that path subtraction has
// something to cut from when no clip is set.
QPainterPath infinitePath()
{
    QPainterPath path;
    path.addRect(QRectF(-kInfinite, -kInfinite, 2 * kInfinite, 2 * kInfinite));
    return path;
}

// The transform that takes `source` onto the parallelogram of the destination's corners.
QTransform parallelogram(const QRectF& source, const QPolygonF& corners)
{
    // These are the steps in the destination for one source unit to the right and one down, so the
    // source must have a width and height other than zero and `corners` at least three points.
    // With source (10, 20) sized 100 by 50 and corners (0, 0), (200, 0), (0, 100), the steps are
    // (2, 0) and (0, 2), and dx, dy come to -20, -40: the point (10, 20) lands on (0, 0).
    const QPointF across = (corners[1] - corners[0]) / source.width();
    const QPointF down = (corners[2] - corners[0]) / source.height();
    const double dx = corners[0].x() - across.x() * source.x() - down.x() * source.y();
    const double dy = corners[0].y() - across.y() * source.x() - down.y() * source.y();
    return QTransform(across.x(), across.y(), down.x(), down.y(), dx, dy);
}

} // namespace

// The painter reports its clip in logical coordinates. Mapping it through the transform of this
// moment keeps it valid after the transform changes.
Player::Player(const Document& document, QPainter& painter, const QTransform& base, MetafilePlay& play)
    : document_(document), painter_(painter), play_(play), base_(base)
{
    if (painter.hasClipping())
        givenClip_ = painter.transform().map(painter.clipPath());
}

void Player::playComment(int comment)
{
    if (comment < 0 || comment >= int(document_.commentEnds.size()))
        return;
    // A `damagedComment` of -1 means no damage. Comments past the damaged one play nothing, while
    // the damaged one still plays the records it has before the fallback is switched on.
    const bool damaged = document_.damagedComment >= 0;
    if (damaged && comment > document_.damagedComment) {
        drawsFallback_ = true;
        return;
    }
    drawsFallback_ = false;
    // The painter is shared with the metafile's own player: it gets it back as it was.
    painter_.save();
    // Other drawing may have changed the painter's clip since the last comment, so the first
    // `prepare()` here has to set it again.
    clipChanged_ = true;
    // With `commentEnds` of {3, 5}, comment 1 plays records 3 and 4. An empty comment repeats the
    // end before it and plays none.
    const std::size_t begin = comment == 0 ? 0 : document_.commentEnds[std::size_t(comment) - 1];
    for (std::size_t i = begin; i < document_.commentEnds[std::size_t(comment)] && !play_.stop().stop_requested(); ++i) {
        // Cleared before the record is played, because a GetDc record sets it again. After the
        // loop it is true just when the last record played was a GetDc.
        drawsFallback_ = false;
        play(document_.records[i]);
    }
    painter_.restore();
    // The comment's records end where the damage began.
    if (damaged && comment == document_.damagedComment)
        drawsFallback_ = true;
}

void Player::playAll()
{
    for (int comment = 0; comment < int(document_.commentEnds.size()); ++comment)
        playComment(comment);
}

void Player::play(const Record& record)
{
    std::visit(
        [this](const auto& r) {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, DefineObject>) define(r);
            else if constexpr (std::is_same_v<T, FillShape>) fill(r);
            else if constexpr (std::is_same_v<T, StrokeShape>) stroke(r);
            else if constexpr (std::is_same_v<T, FillObject>) fillObject(r);
            else if constexpr (std::is_same_v<T, StrokePathObject>) strokePath(r);
            else if constexpr (std::is_same_v<T, Clear>) clear(r);
            else if constexpr (std::is_same_v<T, DrawImage>) drawImage(r);
            else if constexpr (std::is_same_v<T, DrawString>) drawString(r);
            else if constexpr (std::is_same_v<T, DrawDriverString>) drawDriverString(r);
            else if constexpr (std::is_same_v<T, SetHint>) setHint(r);
            else if constexpr (std::is_same_v<T, StackRecord>) stack(r);
            else if constexpr (std::is_same_v<T, WorldTransform>) transform(r);
            else if constexpr (std::is_same_v<T, PageTransform>) page(r);
            else if constexpr (std::is_same_v<T, SetClip>) clip(r);
            else drawsFallback_ = true; // GetDc
        },
        record);
}

// ----- objects -----

void Player::define(const DefineObject& record) { objects_[std::size_t(record.id)] = record.object; }

// A colour in the record wins over the object. An empty slot, or one holding another type, gives
// nothing, and the callers then skip the drawing.
std::optional<BrushObject> Player::brush(const BrushRef& ref) const
{
    if (ref.color)
        return BrushObject{QBrush(*ref.color), std::nullopt, std::nullopt};
    if (const BrushObject* brush = object<BrushObject>(ref.object))
        return *brush;
    return std::nullopt;
}

// ----- the painter -----

double Player::unitPixels(Unit unit) const
{
    // Without a header 96 dots per inch are assumed, which makes a point 96 / 72, or about 1.33
    // pixels.
    const double dpi = document_.header ? document_.header->dpi.width() : 96;
    switch (unit) {
    case Unit::Point: return dpi / 72;
    case Unit::Inch: return dpi;
    case Unit::Document: return dpi / 300;
    case Unit::Millimeter: return dpi / 25.4;
    default: return 1; // world, display and pixel units are the device's own
    }
}

// World sizes pass unchanged. At 96 dpi, one inch on a page measured in points is 96 / (96 / 72) =
// 72 units.
double Player::unitsInPage(Unit unit) const
{
    return unit == Unit::World ? 1 : unitPixels(unit) / unitPixels(state_.pageUnit);
}

QTransform Player::worldToDevice() const
{
    const double page = unitPixels(state_.pageUnit) * state_.pageScale;
    // Qt applies the left factor first: a point goes through the world transform, then the open
    // containers, then the page scale. The result is still in the records' device units, and
    // `base_` takes it on to the painter.
    return state_.world * state_.container * QTransform::fromScale(page, page);
}

void Player::prepare()
{
    // The clip must come before the final transform, since `setClipPath` maps its path through
    // whatever transform is current. The given clip is in the painter's device coordinates and
    // needs none, while the records' own clip needs `base_`.
    if (clipChanged_) {
        // Ours replaces whatever clip the metafile's own records left, within the one given.
        painter_.resetTransform();
        if (givenClip_)
            painter_.setClipPath(*givenClip_, Qt::ReplaceClip);
        else
            painter_.setClipping(false);
        if (state_.clip) {
            painter_.setTransform(base_);
            painter_.setClipPath(*state_.clip, Qt::IntersectClip);
        }
        clipChanged_ = false;
    }
    QTransform offset;
    if (state_.pixelOffset == HighQualityOffset || state_.pixelOffset == HalfOffset)
        offset.translate(-0.5, -0.5);
    // The offset sits between page and base, so it moves by half a pixel of the records' device,
    // whatever scale `base_` adds.
    painter_.setTransform(worldToDevice() * offset * base_);
    painter_.setRenderHint(QPainter::Antialiasing, state_.antialias);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, state_.interpolation != NearestNeighbor);
    painter_.setRenderHint(QPainter::TextAntialiasing,
                           state_.textHint != SingleBitPerPixelGridFit && state_.textHint != SingleBitPerPixel);
    painter_.setCompositionMode(state_.sourceCopy ? QPainter::CompositionMode_Source
                                                  : QPainter::CompositionMode_SourceOver);
    painter_.setBrushOrigin(state_.renderingOrigin);
}

// ----- drawing -----

void Player::fillWith(QPainterPath path, const BrushObject& brush)
{
    prepare();
    // `path` is taken by value because the boundary may narrow it here. The hatch background then
    // has to go first, or it would cover the hatch lines.
    if (brush.boundary)
        path = path.intersected(*brush.boundary);
    if (brush.hatchBackground)
        painter_.fillPath(path, *brush.hatchBackground);
    painter_.fillPath(path, brush.brush);
}

void Player::strokeWith(const QPainterPath& path, int pen)
{
    // `this->` is needed because the local variable hides the method of the same name.
    const PenObject* object = this->object<PenObject>(pen);
    if (!object)
        return;
    prepare();
    QPen qpen = object->pen;
    // A width of zero becomes a line one pixel wide that no transform scales. Other widths are
    // converted from the pen's unit and then scale with the drawing.
    if (qpen.widthF() == 0) {
        qpen.setCosmetic(true);
        qpen.setWidthF(1);
    } else {
        qpen.setWidthF(qpen.widthF() * unitsInPage(object->unit));
    }
    painter_.strokePath(path, qpen);
}

void Player::fill(const FillShape& record)
{
    if (std::optional<BrushObject> brush = this->brush(record.brush))
        fillWith(record.path, *brush);
}

void Player::stroke(const StrokeShape& record) { strokeWith(record.path, record.pen); }

void Player::fillObject(const FillObject& record)
{
    const std::optional<BrushObject> brush = this->brush(record.brush);
    if (!brush)
        return;
    if (const PathObject* path = object<PathObject>(record.object))
        fillWith(path->path, *brush);
    else if (const RegionObject* region = object<RegionObject>(record.object))
        fillWith(region->path, *brush);
}

void Player::strokePath(const StrokePathObject& record)
{
    if (const PathObject* path = object<PathObject>(record.path))
        strokeWith(path->path, record.pen);
}

void Player::clear(const Clear& record)
{
    // `prepare()` is called for its clip, which still bounds the fill. The transform is then
    // dropped so that the rectangle covers the whole device, and Source mode replaces what is
    // there, alpha included, instead of blending.
    prepare();
    painter_.resetTransform();
    painter_.setCompositionMode(QPainter::CompositionMode_Source);
    const QPaintDevice* device = painter_.device();
    painter_.fillRect(QRect(0, 0, device->width(), device->height()), record.color);
}

void Player::drawImage(const DrawImage& record)
{
    const ImageObject* image = object<ImageObject>(record.image);
    // A zero width or height would be a division by zero in `parallelogram()`.
    if (!image || record.source.width() == 0 || record.source.height() == 0)
        return;
    prepare();
    const QTransform device = painter_.transform();
    // A metafile ignores the record's source rectangle beyond the check above and maps its natural
    // size onto the destination. Handing on `play_` makes the nested drawing share the budget and
    // the request to stop.
    if (image->metafile) {
        const QRectF whole(QPointF(0, 0), QSizeF(image->metafile->naturalSize()));
        painter_.setTransform(parallelogram(whole, record.destination) * device);
        image->metafile->drawWithin(painter_, whole, play_);
        return;
    }
    // The bitmap is addressed in pixels, so a source in other units is converted: at 96 dpi, a
    // width of half an inch becomes 48 pixels.
    const double scale = record.sourceUnit == Unit::Pixel ? 1 : unitPixels(record.sourceUnit);
    const QRectF source(record.source.topLeft() * scale, record.source.size() * scale);
    painter_.setTransform(parallelogram(source, record.destination) * device);
    painter_.drawImage(source, image->bitmap, source);
}

// ----- state -----

void Player::setHint(const SetHint& record)
{
    // Only the state changes here. The painter sees the new value at the next `prepare()`, and a
    // Save or BeginContainer record keeps it with the rest.
    switch (record.kind) {
    case SetHint::AntiAlias: state_.antialias = record.value != 0; break;
    case SetHint::TextRendering: state_.textHint = record.value; break;
    case SetHint::Interpolation: state_.interpolation = record.value; break;
    case SetHint::PixelOffset: state_.pixelOffset = record.value; break;
    case SetHint::Compositing: state_.sourceCopy = record.value == 1; break;
    case SetHint::RenderingOrigin: state_.renderingOrigin = record.origin; break;
    }
}

void Player::popTo(std::uint32_t index)
{
    // Searches from the newest entry, and drops the match together with those saved after it. With
    // 1, 2 and 3 saved, going back to 2 leaves just 1. An unknown index changes nothing.
    for (std::size_t i = saved_.size(); i-- > 0;) {
        if (saved_[i].first == index) {
            // The state has to be copied out before `resize` destroys its entry.
            state_ = saved_[i].second;
            saved_.resize(i);
            clipChanged_ = true;
            return;
        }
    }
}

void Player::stack(const StackRecord& record)
{
    switch (record.kind) {
    case StackRecord::Save:
    case StackRecord::BeginContainer:
        // At the limit a BeginContainer returns before its transform is applied too, so drawing
        // goes on in the present state.
        if (qsizetype(saved_.size()) >= document_.limits.metafileSavedStates)
            return; // not kept: its restore finds nothing
        saved_.emplace_back(record.index, state_);
        if (record.kind == StackRecord::BeginContainer) {
            // The outer world transform is folded into the container before it is reset, so the
            // contents start from an identity world. With an outer scale of 2 and a container
            // shift of (10, 0), the inner point (1, 0) goes to (11, 0) and then (22, 0).
            state_.container = record.containerTransform.value_or(QTransform()) * state_.world * state_.container;
            state_.world = QTransform();
        }
        return;
    case StackRecord::Restore:
    case StackRecord::EndContainer: popTo(record.index); return;
    }
}

void Player::transform(const WorldTransform& record)
{
    QTransform world = record.matrix;
    // Prepend acts on a point before the present transform, Append after it. With a world scale of
    // 2 and a shift of 5, x = 1 becomes 12 when prepended and 7 when appended.
    if (record.kind == WorldTransform::Prepend)
        world = record.matrix * state_.world;
    else if (record.kind == WorldTransform::Append)
        world = state_.world * record.matrix;
    // If the new transform fails the check, alone or combined with the containers, the old one
    // stays in force.
    if (usable(world) && usable(world * state_.container))
        state_.world = world;
}

void Player::page(const PageTransform& record)
{
    state_.pageUnit = record.unit;
    state_.pageScale = record.scale;
}

void Player::combineClip(const QPainterPath& device, int combine)
{
    // An absent clip means everything, so Intersect can take the shape as it is and Union has
    // nothing to add. Xor and Exclude need the large square to cut from, and Complement subtracts
    // it, which leaves nothing of a shape lying inside it.
    const QPainterPath current = state_.clip.value_or(infinitePath());
    switch (combine) {
    case Replace: state_.clip = device; break;
    case Intersect: state_.clip = state_.clip ? current.intersected(device) : device; break;
    case Union:
        if (state_.clip)
            state_.clip = current.united(device);
        break;
    case Xor: state_.clip = current.subtracted(device).united(device.subtracted(current)); break;
    case Exclude: state_.clip = current.subtracted(device); break;
    case Complement: state_.clip = device.subtracted(current); break;
    // An unknown mode leaves both the clip and the flag alone.
    default: return;
    }
    clipChanged_ = true;
}

void Player::clip(const SetClip& record)
{
    // Shapes are mapped with the transform in force at this record.
    const QTransform toDevice = worldToDevice();
    switch (record.kind) {
    case SetClip::Reset:
        state_.clip.reset();
        clipChanged_ = true;
        return;
    case SetClip::Shape: combineClip(toDevice.map(record.path), record.combine); return;
    case SetClip::PathObject:
        if (const PathObject* path = object<PathObject>(record.object))
            combineClip(toDevice.map(path->path), record.combine);
        return;
    case SetClip::RegionObject:
        if (const RegionObject* region = object<RegionObject>(record.object)) {
            // Replacing with an infinite region is stored as no clip at all, the form that the
            // other combinations test for.
            if (region->infinite && record.combine == Replace) {
                state_.clip.reset();
                clipChanged_ = true;
            } else {
                combineClip(toDevice.map(region->path), record.combine);
            }
        }
        return;
    case SetClip::Offset:
        if (state_.clip) {
            // The offset is a distance, not a point, so the mapped origin is subtracted to take
            // out the translation. With a scale of 2 and a shift of 100, an offset of 5 gives 110
            // - 100 = 10.
            const QPointF shift = toDevice.map(record.offset) - toDevice.map(QPointF());
            state_.clip->translate(shift);
            clipChanged_ = true;
        }
        return;
    }
}

} // namespace kestrel::picture::emfplus
