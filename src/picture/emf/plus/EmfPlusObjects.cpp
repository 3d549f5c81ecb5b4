/*
 * Turns the bytes of one object into a pen, path, region, font, string format or other typed
 * value. parseObject picks the reading function by type, and what cannot be read comes back as an
 * UnusableObject with a reason instead of stopping the caller. Fields are read strictly in
 * sequence from one reader, so even a value with no use must be consumed to keep the next one
 * aligned. Many reads go unchecked one by one, and reader.ok() is then asked once before the
 * values are relied on. Pens, brushes and images also draw on the shared ObjectContext.
 */
#include "picture/emf/plus/EmfPlusObjects.h"

#include "picture/emf/plus/EmfPlusGeometry.h"

#include <algorithm>

namespace kestrel::picture::emfplus {

namespace {

// ----- pens -----

enum PenDataFlags : std::uint32_t { PenTransform = 0x0001, StartCap = 0x0002, EndCap = 0x0004, Join = 0x0008,
                                    MiterLimit = 0x0010, LineStyle = 0x0020, DashedLineCap = 0x0040,
                                    DashedLineOffset = 0x0080, DashedLine = 0x0100, Alignment = 0x0200,
                                    CompoundLine = 0x0400, CustomStartCap = 0x0800, CustomEndCap = 0x1000 };
enum DashStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Custom = 5 };
// A dash or gap shorter than this share of the pen's width would make the stroker count
// millions of them for one line; the eye cannot tell them apart anyway.
constexpr double kShortestDash = 0.05;
// Bounds the dash list before it is read; a pen that states more is refused as malformed.
constexpr std::uint32_t kMostDashes = 64;

Qt::PenCapStyle penCap(std::int32_t cap)
{
    switch (cap) {
    case 1: case 0x11: return Qt::SquareCap;
    case 2: case 0x12: return Qt::RoundCap;
    default: return Qt::FlatCap; // flat, the triangle and the anchors Qt cannot draw
    }
}

Qt::PenJoinStyle penJoin(std::uint32_t join)
{
    switch (join) {
    case 1: return Qt::BevelJoin;
    case 2: return Qt::RoundJoin;
    default: return Qt::SvgMiterJoin; // miter, and miter clipped at the limit
    }
}

// The dashes of a named style, in pen widths, on and off in turn.
QList<qreal> namedDashes(int style)
{
    switch (style) {
    case Dash: return {3, 1};
    case Dot: return {1, 1};
    case DashDot: return {3, 1, 1, 1};
    // Stands for DashDotDot: readPenOptions asks only for styles strictly between Solid and
    // Custom.
    default: return {3, 1, 1, 1, 1, 1};
    }
}

std::optional<QList<qreal>> customDashes(PlusReader& reader)
{
    const std::uint32_t count = reader.u32();
    if (!reader.ok() || count == 0 || count > kMostDashes || qint64(count) * 4 > reader.remaining())
        return std::nullopt;
    QList<qreal> dashes;
    for (std::uint32_t i = 0; i < count; ++i)
        dashes.append(std::max<qreal>(reader.f32(), kShortestDash));
    // Qt wants dashes and gaps in pairs, so an odd list repeats its last entry: 3, 1, 2 becomes 3,
    // 1, 2, 2.
    if (dashes.size() % 2)
        dashes.append(dashes.back());
    return dashes;
}

void skipSized(PlusReader& reader, qint64 unitBytes = 1)
{
    // The count is widened to 64 bits so that multiplying it by the unit size cannot wrap and skip
    // too little.
    const qint64 count = reader.u32();
    reader.skip(count * unitBytes);
}

// The optional fields in the order the flags list them; what Qt's pens cannot do (a transform,
// separate caps for dashes and ends, inset alignment, compound lines, custom caps) is read over.
bool readPenOptions(PlusReader& reader, std::uint32_t flags, QPen& pen)
{
    int style = Solid;
    std::optional<QList<qreal>> dashes;
    if (flags & PenTransform)
        reader.matrix();
    // QPen has a single cap style for both ends, so the start cap decides it and the end cap is
    // read and dropped.
    if (flags & StartCap)
        pen.setCapStyle(penCap(reader.i32()));
    if (flags & EndCap)
        reader.i32();
    if (flags & Join)
        pen.setJoinStyle(penJoin(reader.u32()));
    // Keeps the limit between 1 and 100, so a value of 0 becomes 1.
    if (flags & MiterLimit)
        pen.setMiterLimit(std::clamp<double>(reader.f32(), 1, 100));
    if (flags & LineStyle)
        style = reader.i32();
    if (flags & DashedLineCap)
        reader.i32();
    if (flags & DashedLineOffset)
        pen.setDashOffset(reader.f32());
    if (flags & DashedLine)
        dashes = customDashes(reader);
    if (flags & Alignment)
        reader.i32();
    if (flags & CompoundLine)
        skipSized(reader, 4);
    if (flags & CustomStartCap)
        skipSized(reader);
    if (flags & CustomEndCap)
        skipSized(reader);
    // The pattern is set only now because the dash lengths come several fields after the style. A
    // custom style without lengths leaves the pattern unset, and lengths given with another style
    // are read but not used.
    if (style == Custom && dashes)
        pen.setDashPattern(*dashes);
    else if (style > Solid && style < Custom)
        pen.setDashPattern(namedDashes(style));
    // A flagged dash list that could not be read fails the whole pen: customDashes may have
    // stopped before the entries, and everything after them would be read from the wrong place.
    return reader.ok() && ((flags & DashedLine) == 0 || dashes);
}

PlusObject parsePen(PlusReader& reader, ObjectContext& context)
{
    reader.u32(); // version
    reader.u32(); // type, always 0
    const std::uint32_t flags = reader.u32();
    const int unit = int(reader.u32());
    const float width = reader.f32();
    // A negative width becomes 0, which QPen draws as a line one pixel wide at any scale.
    QPen pen(Qt::black, std::max<float>(width, 0), Qt::SolidLine, Qt::FlatCap, Qt::SvgMiterJoin);
    if (!reader.ok() || !readPenOptions(reader, flags, pen))
        return UnusableObject{QStringLiteral("a pen's data is cut short or malformed")};
    // The brush follows the optional fields directly, so it can be found only if every one of them
    // was consumed at its right length.
    std::optional<BrushObject> brush = readBrush(reader, context);
    if (!brush)
        return UnusableObject{QStringLiteral("a pen's brush cannot be read")};
    pen.setBrush(brush->brush);
    // A unit outside the known range falls back to World; the sign test catches large unsigned
    // values that turned negative in the cast.
    return PenObject{pen, unit >= 0 && unit <= int(Unit::Millimeter) ? Unit(unit) : Unit::World, std::move(*brush)};
}

// ----- paths and regions -----

enum PathPointFlags : std::uint32_t { RelativePoints = 0x0800, RunLengthTypes = 0x1000, CompressedPoints = 0x4000 };

// Types in runs: the high byte holds the run's length in its low six bits.
std::optional<std::vector<std::uint8_t>> runLengthTypes(PlusReader& reader, std::uint32_t count)
{
    std::vector<std::uint8_t> types;
    types.reserve(count);
    while (types.size() < count) {
        const std::uint16_t run = reader.u16();
        // A run of 0x0501 stands for five points of type 1.
        const std::size_t length = (run >> 8) & 0x3F;
        // An empty run would add nothing, and one that passes the count would leave more types
        // than points. Success therefore means exactly count entries, which pathFromPoints needs
        // because it looks up a type for each point by index.
        if (!reader.ok() || length == 0 || types.size() + length > count)
            return std::nullopt;
        types.insert(types.end(), length, std::uint8_t(run & 0xFF));
    }
    return types;
}

std::optional<std::vector<std::uint8_t>> plainTypes(PlusReader& reader, std::uint32_t count)
{
    const QByteArrayView bytes = reader.bytes(count);
    if (!reader.ok())
        return std::nullopt;
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Splits the node types in two: from this value up they are leaves, below it they are operations
// on two child nodes.
constexpr std::uint32_t kRegionNode = 0x10000000;
enum RegionNodeType : std::uint32_t { And = 1, Or = 2, Xor = 3, Exclude = 4, Complement = 5, RectNode = kRegionNode,
                                      PathNode = kRegionNode + 1, EmptyNode = kRegionNode + 2,
                                      InfiniteNode = kRegionNode + 3 };
// Combining paths costs more with every node: a region deeper or larger than this is no
// drawing anyone made.
constexpr int kDeepestRegion = 64;
constexpr int kMostRegionNodes = 4096;
// What stands for the infinite region: wider than any picture the limits let through.
constexpr double kInfinite = 1 << 24;

// The flag follows the set logic only where the result is surely infinite: And needs both sides,
// Or needs one. The other operations clear it and keep just the path, so excluding a shape from
// the infinite region gives the large square with a hole. Complement is the default case and takes
// the left side from the right.
RegionObject combined(std::uint32_t type, const RegionObject& left, const RegionObject& right)
{
    const QPainterPath& a = left.path;
    const QPainterPath& b = right.path;
    switch (type) {
    case And: return {a.intersected(b), left.infinite && right.infinite};
    case Or: return {a.united(b), left.infinite || right.infinite};
    case Xor: return {a.subtracted(b).united(b.subtracted(a)), false};
    case Exclude: return {a.subtracted(b), false};
    default: return {b.subtracted(a), false};
    }
}

// Walks a region's tree by recursion, with one instance for each region: nodes_ counts across all
// branches, while the depth is passed down each branch by itself. The two limits are needed
// together, since a shallow tree can still be large and a small one deep.
class RegionReader {
public:
    explicit RegionReader(PlusReader& reader) : reader_(reader) {}
    std::optional<RegionObject> node(int depth);

private:
    std::optional<RegionObject> leaf(std::uint32_t type);

    PlusReader& reader_;
    int nodes_ = 0;
};

std::optional<RegionObject> RegionReader::leaf(std::uint32_t type)
{
    QPainterPath path;
    switch (type) {
    // Normalizing turns a rectangle with a negative width or height into the same area with
    // positive ones.
    case RectNode: path.addRect(reader_.rectF().normalized()); break;
    case PathNode: {
        // The path states its own length and gets a reader over just those bytes. reader_ then
        // stands at the next node however much of them readPath used.
        PlusReader pathReader(reader_.bytes(reader_.i32()));
        std::optional<QPainterPath> read = reader_.ok() ? readPath(pathReader) : std::nullopt;
        if (!read)
            return std::nullopt;
        path = *read;
        break;
    }
    case EmptyNode: break;
    case InfiniteNode: path.addRect(QRectF(-kInfinite, -kInfinite, 2 * kInfinite, 2 * kInfinite)); break;
    default: return std::nullopt;
    }
    // Catches a rectangle that was cut short, since its fields were read without a check.
    return reader_.ok() ? std::optional(RegionObject{path, type == InfiniteNode}) : std::nullopt;
}

std::optional<RegionObject> RegionReader::node(int depth)
{
    const std::uint32_t type = reader_.u32();
    // Tested before descending, so malformed data cannot make the recursion run deeper than the
    // limit. The root is at depth 0.
    if (!reader_.ok() || depth > kDeepestRegion || ++nodes_ > kMostRegionNodes)
        return std::nullopt;
    if (type >= kRegionNode)
        return leaf(type);
    if (type < And || type > Complement)
        return std::nullopt;
    // An operation is followed by its whole left subtree and then its right one. Or, rectangle,
    // rectangle is thus three nodes, and the left must be read completely before the right can be
    // found.
    const std::optional<RegionObject> left = node(depth + 1);
    const std::optional<RegionObject> right = left ? node(depth + 1) : std::nullopt;
    if (!right)
        return std::nullopt;
    return combined(type, *left, *right);
}

PlusObject parseRegion(PlusReader& reader)
{
    reader.u32(); // version
    reader.u32(); // node count: the tree says it again
    std::optional<RegionObject> region = RegionReader(reader).node(0);
    if (!region)
        return UnusableObject{QStringLiteral("a region's nodes are malformed, too deep or too many")};
    return *region;
}

// ----- text -----

enum FontStyle { Bold = 1, Italic = 2, Underline = 4, Strikeout = 8 };
enum StringFormatFlags : std::uint32_t { NoWrap = 0x1000, NoClip = 0x4000 };

PlusObject parseFont(PlusReader& reader)
{
    reader.u32(); // version
    FontObject font;
    font.emSize = reader.f32();
    const std::uint32_t unit = reader.u32();
    const std::int32_t style = reader.i32();
    reader.skip(4); // reserved
    const std::uint32_t length = reader.u32();
    // The length counts UTF-16 units, so a name of 5 takes 10 bytes; it is widened before doubling
    // so that it cannot wrap.
    const QByteArrayView name = reader.bytes(qint64(length) * 2);
    if (!reader.ok() || font.emSize <= 0 || unit > std::uint32_t(Unit::Millimeter))
        return UnusableObject{QStringLiteral("a font's data is malformed")};
    font.unit = Unit(unit);
    font.family = QString::fromUtf16(reinterpret_cast<const char16_t*>(name.data()), name.size() / 2);
    font.bold = style & Bold;
    font.italic = style & Italic;
    font.underline = style & Underline;
    font.strikeOut = style & Strikeout;
    return font;
}

PlusObject parseStringFormat(PlusReader& reader)
{
    reader.u32(); // version
    const std::uint32_t flags = reader.u32();
    reader.skip(4); // language
    StringFormatObject format;
    // Values above 2 are taken as 2 rather than refused.
    format.alignment = int(std::min<std::uint32_t>(reader.u32(), 2));
    format.lineAlignment = int(std::min<std::uint32_t>(reader.u32(), 2));
    if (!reader.ok())
        return UnusableObject{QStringLiteral("a string format's data is cut short")};
    format.noWrap = flags & NoWrap;
    format.noClip = flags & NoClip;
    return format;
}

} // namespace

// Points come first and their types after them, both by the same count. Parsing regions relies on
// this too, for path nodes, which carry the same layout inside their own bytes.
std::optional<QPainterPath> readPath(PlusReader& reader)
{
    reader.u32(); // version
    const std::uint32_t count = reader.u32();
    const std::uint32_t flags = reader.u32();
    if (!reader.ok())
        return std::nullopt;
    const std::optional<std::vector<QPointF>> points =
        reader.points(count, flags & CompressedPoints, flags & RelativePoints);
    if (!points)
        return std::nullopt;
    const std::optional<std::vector<std::uint8_t>> types =
        (flags & RunLengthTypes) ? runLengthTypes(reader, count) : plainTypes(reader, count);
    if (!types)
        return std::nullopt;
    return pathFromPoints(*points, *types);
}

PlusObject parseObject(int type, QByteArrayView data, ObjectContext& context)
{
    PlusReader reader(data);
    switch (ObjectType(type)) {
    case ObjectType::Brush: {
        std::optional<BrushObject> brush = readBrush(reader, context);
        return brush ? PlusObject(std::move(*brush)) : UnusableObject{QStringLiteral("a brush's data is malformed")};
    }
    case ObjectType::Pen: return parsePen(reader, context);
    case ObjectType::Path: {
        std::optional<QPainterPath> path = readPath(reader);
        return path ? PlusObject(PathObject{*path}) : UnusableObject{QStringLiteral("a path's data is malformed")};
    }
    case ObjectType::Region: return parseRegion(reader);
    case ObjectType::Image: {
        Result<ImageObject> image = readImage(reader, context);
        return image ? PlusObject(std::move(image).value()) : UnusableObject{image.error().text};
    }
    case ObjectType::Font: return parseFont(reader);
    case ObjectType::StringFormat: return parseStringFormat(reader);
    // The data is not looked at: the object only marks that its slot holds image attributes.
    case ObjectType::ImageAttributes: return ImageAttributesObject{};
    default: return UnusableObject{QStringLiteral("an object of type %1 is not drawn").arg(type)};
    }
}

} // namespace kestrel::picture::emfplus
