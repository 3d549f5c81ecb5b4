#include "picture/emf/EmfParsing.h"

#include <algorithm>

namespace kestrel::picture::emf {

namespace {

using namespace gdi;

constexpr int kGeometricPen = 0x00010000;
constexpr std::uint32_t kRegionHeaderSize = 32;
constexpr int kFaceNameUnits = 32;
constexpr std::size_t kMaxDashes = 16;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kPlainRgb = 0;
constexpr std::uint32_t kAlphaBitfields = 6;

enum BrushStyle { BsSolid = 0, BsNull = 1, BsHatched = 2 };

// Slot 0 is the metafile itself; an object record naming it, or no slot at all, is unusable.
std::optional<Record> created(int index, GdiObject object)
{
    if (index <= 0 || index > 0xFFFF)
        return std::nullopt;
    return CreateObject{std::make_shared<const GdiObject>(std::move(object)), index};
}

std::optional<Record> createPen(Fields& fields)
{
    const int index = int(fields.u32());
    const int style = int(fields.u32());
    PenObject pen;
    pen.style = style & 0x0F;
    pen.width = std::min(std::abs(fields.coordinate()), 0xFFFF);
    fields.skip(4); // the height of the width, unused
    pen.color = fields.color();
    pen.cap = penCap(style);
    pen.join = penJoin(style);
    if (!fields.ok() || pen.style > PenObject::InsideFrame)
        return created(index, UnusableObject{});
    return created(index, pen);
}

// A cosmetic pen is one device pixel wide whatever its width says; a pen of no brush draws nothing.
std::optional<Record> extCreatePen(Fields& fields)
{
    const int index = int(fields.u32());
    fields.skip(16); // the pattern bitmap of a pattern pen: drawn in its colour instead
    const int style = int(fields.u32());
    PenObject pen;
    pen.style = style & 0x0F;
    pen.geometric = style & kGeometricPen;
    const std::uint32_t width = fields.u32();
    pen.width = pen.geometric ? int(std::min(width, 0xFFFFu)) : 0;
    const std::uint32_t brushStyle = fields.u32();
    pen.color = fields.color();
    fields.skip(4); // hatch
    const std::uint32_t dashCount = fields.u32();
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(dashCount, kMaxDashes) && pen.style == PenObject::UserStyle; ++i)
        pen.dashes.push_back(fields.u32());
    pen.cap = penCap(style);
    pen.join = penJoin(style);
    if (brushStyle == BsNull)
        pen.style = PenObject::Null;
    if (!fields.ok() || pen.style > PenObject::Alternate)
        return created(index, UnusableObject{});
    return created(index, pen);
}

std::optional<Record> createBrush(Fields& fields)
{
    const int index = int(fields.u32());
    BrushObject brush;
    const std::uint32_t style = fields.u32();
    brush.color = fields.color();
    brush.hatch = hatchStyle(int(fields.u32()));
    if (!fields.ok())
        return created(index, UnusableObject{});
    // A pattern brush needs a bitmap this record cannot carry.
    brush.style = style <= BsHatched ? int(style) : BrushObject::Null;
    return created(index, brush);
}

// The bitmap of a pattern brush; a monochrome one takes the text and background colours.
std::optional<Record> patternBrush(Fields& fields, bool monochrome, BitmapBudget& budget)
{
    const int index = int(fields.u32());
    fields.skip(4); // colour usage
    const std::uint32_t headerOffset = fields.u32();
    const std::uint32_t headerSize = fields.u32();
    const std::uint32_t bitsOffset = fields.u32();
    const std::uint32_t bitsSize = fields.u32();
    const std::optional<DecodedDib> dib = recordDib(fields, headerOffset, headerSize, bitsOffset, bitsSize, budget);
    if (!fields.ok() || !dib)
        return created(index, UnusableObject{});
    BrushObject brush;
    brush.style = BrushObject::Pattern;
    brush.pattern = *dib->image;
    brush.monochromePattern = monochrome;
    return created(index, brush);
}

QString faceName(Fields& fields)
{
    QString face;
    for (int i = 0; i < kFaceNameUnits; ++i) {
        const char16_t unit = fields.u16();
        if (unit == 0)
            break;
        face.append(QChar(unit));
    }
    return face;
}

std::optional<Record> createFont(Fields& fields)
{
    const int index = int(fields.u32());
    FontObject font;
    font.height = std::clamp(fields.i32(), -0xFFFFFF, 0xFFFFFF);
    font.width = std::clamp(fields.i32(), -0xFFFFFF, 0xFFFFFF);
    font.escapement = int(fields.i32() % 3600);
    fields.skip(4); // orientation: GDI ignores it for metafile text
    font.weight = std::clamp(fields.i32(), 0, 1000);
    readFontStyle(fields, font);
    if (!fields.ok())
        return created(index, UnusableObject{});
    font.face = faceName(fields);
    return created(index, font);
}

std::optional<Record> createPalette(Fields& fields)
{
    const int index = int(fields.u32());
    return created(index, readPalette(fields));
}

// A 32-bit DIB of the plain kind keeps its fourth byte unused; a bitmap to be blended carries its
// alpha there, so its header is made to say so: alpha bit fields, the masks after the header.
void statePlainAlpha(QByteArray& header)
{
    Fields fields(header);
    const std::uint32_t size = fields.u32();
    fields.skip(10);
    const int bitCount = fields.u16();
    const std::uint32_t compression = fields.u32();
    if (!fields.ok() || size != kInfoHeaderSize || bitCount != 32 || compression != kPlainRgb)
        return;
    header[16] = char(kAlphaBitfields);
    QByteArray masks;
    for (std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
        for (int shift = 0; shift < 32; shift += 8)
            masks.append(char((mask >> shift) & 0xFF));
    header.insert(kInfoHeaderSize, masks);
}

} // namespace

std::optional<Record> parseObjectRecord(std::uint32_t type, Fields& fields, BitmapBudget& budget)
{
    switch (type) {
    case EMR_CREATEPEN: return createPen(fields);
    case EMR_EXTCREATEPEN: return extCreatePen(fields);
    case EMR_CREATEBRUSHINDIRECT: return createBrush(fields);
    case EMR_CREATEMONOBRUSH: return patternBrush(fields, true, budget);
    case EMR_CREATEDIBPATTERNBRUSHPT: return patternBrush(fields, false, budget);
    case EMR_EXTCREATEFONTINDIRECTW: return createFont(fields);
    case EMR_CREATEPALETTE: return createPalette(fields);
    default: return std::nullopt;
    }
}

// The rectangles keep their right and bottom edges outside, as the region data gives them.
std::optional<RegionObject> readRegion(QByteArrayView data)
{
    Fields fields(data);
    const std::uint32_t headerSize = fields.u32();
    fields.skip(4); // type
    const std::uint32_t count = fields.u32();
    if (!fields.ok() || headerSize != kRegionHeaderSize || qint64(count) * 16 > data.size() - qint64(headerSize))
        return std::nullopt;
    fields.skip(headerSize - 12);
    RegionObject region;
    region.rects.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        region.rects.push_back(fields.corners());
    if (!fields.ok())
        return std::nullopt;
    return region;
}

std::optional<DecodedDib> recordDib(const Fields& fields, std::uint32_t headerOffset, std::uint32_t headerSize,
                                    std::uint32_t bitsOffset, std::uint32_t bitsSize, BitmapBudget& budget, bool keepAlpha)
{
    const std::optional<QByteArrayView> header = fields.at(headerOffset, headerSize);
    const std::optional<QByteArrayView> bits = fields.at(bitsOffset, bitsSize);
    if (!header || !bits || headerSize == 0)
        return std::nullopt;
    QByteArray packed = header->toByteArray();
    if (keepAlpha)
        statePlainAlpha(packed);
    packed.append(bits->data(), bits->size());
    return decodeRecordDib(packed, budget);
}

} // namespace kestrel::picture::emf
