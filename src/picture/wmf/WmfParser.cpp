/*
 * Reads a Windows metafile into a list of typed records that can be replayed without going back to
 * its bytes. parseWmf takes the optional placeable header, then the plain header, and walkRecords
 * steps from record to record by the size each one states. addRecord offers the parameters to the
 * object, state and drawing parsers in turn and skips a record none of them accepts. Damage to the
 * chain of records ends the walk but keeps what was read, while a bad plain header or a lack of
 * memory fails the whole parse. One BitmapBudget passes through every bitmap decode, so the
 * pictures of a file are counted together.
 */
#include "picture/wmf/WmfParser.h"

#include "picture/ByteReader.h"
#include "picture/gdi/GdiBitmaps.h"
#include "picture/gdi/GdiText.h"

#include <algorithm>

namespace kestrel::picture::wmf {

namespace {

// The fields read from this header end at byte 16; the seek to 22 passes over the remaining six.
constexpr int kPlaceableHeaderBytes = 22;
constexpr int kMetaHeaderWords = 9;
// A 32-bit size, counted in 16-bit words and including this header, then the 16-bit function.
constexpr int kRecordHeaderBytes = 6;

// The record functions, by the names the metafile format gives them.
enum RecordFunction : std::uint16_t {
    META_EOF = 0x0000,
    META_SAVEDC = 0x001E,
    META_CREATEPALETTE = 0x00F7,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETROP2 = 0x0104,
    META_SETPOLYFILLMODE = 0x0106,
    META_SETSTRETCHBLTMODE = 0x0107,
    META_SETTEXTCHAREXTRA = 0x0108,
    META_RESTOREDC = 0x0127,
    META_INVERTREGION = 0x012A,
    META_PAINTREGION = 0x012B,
    META_SELECTCLIPREGION = 0x012C,
    META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E,
    META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_DELETEOBJECT = 0x01F0,
    META_CREATEPATTERNBRUSH = 0x01F9,
    META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209,
    META_SETTEXTJUSTIFICATION = 0x020A,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_SETVIEWPORTORG = 0x020D,
    META_SETVIEWPORTEXT = 0x020E,
    META_OFFSETWINDOWORG = 0x020F,
    META_OFFSETVIEWPORTORG = 0x0211,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_OFFSETCLIPRGN = 0x0220,
    META_FILLREGION = 0x0228,
    META_SELECTPALETTE = 0x0234,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_CREATEBITMAPINDIRECT = 0x02FD,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_SCALEWINDOWEXT = 0x0410,
    META_SCALEVIEWPORTEXT = 0x0412,
    META_EXCLUDECLIPRECT = 0x0415,
    META_INTERSECTCLIPRECT = 0x0416,
    META_ELLIPSE = 0x0418,
    META_RECTANGLE = 0x041B,
    META_SETPIXEL = 0x041F,
    META_FRAMEREGION = 0x0429,
    META_TEXTOUT = 0x0521,
    META_POLYPOLYGON = 0x0538,
    META_ROUNDRECT = 0x061C,
    META_PATBLT = 0x061D,
    META_CREATEBITMAP = 0x06FE,
    META_CREATEREGION = 0x06FF,
    META_ARC = 0x0817,
    META_PIE = 0x081A,
    META_CHORD = 0x0830,
    // The high byte of a blit's code is the number of parameter words in its form without a
    // bitmap, 9 here. hasNoSource depends on that.
    META_BITBLT = 0x0922,
    META_DIBBITBLT = 0x0940,
    META_EXTTEXTOUT = 0x0A32,
    META_STRETCHBLT = 0x0B23,
    META_DIBSTRETCHBLT = 0x0B41,
    META_SETDIBTODEV = 0x0D33,
    META_STRETCHDIB = 0x0F43,
};

// Reads a record's parameters; every read past them yields zero, and `ok` tells afterwards
// whether any did, so each record parser reads straight through and checks once.
class Params : public FieldReader {
public:
    explicit Params(QByteArrayView bytes) : FieldReader(bytes) {}

    // The many records that store a point as y, then x.
    QPoint yx()
    {
        // Read in a statement of its own, because C++ does not fix the order in which the
        // arguments of a parenthesised call are evaluated. The same holds for the other reads into
        // locals below.
        const int y = i16();
        return QPoint(i16(), y);
    }
    QPoint xy()
    {
        const int x = i16();
        return QPoint(x, i16());
    }
    // Bottom, right, top, left: the order of every rectangle given as four values.
    QRect bottomRightTopLeft()
    {
        const int bottom = i16();
        const int right = i16();
        const int top = i16();
        const int left = i16();
        // The two-point QRect constructor counts its second corner as inside. A box stored as 0 to
        // 10 gives back 10 from right() but 11 from width().
        return QRect(QPoint(left, top), QPoint(right, bottom));
    }
    QRect leftTopRightBottom()
    {
        const int left = i16();
        const int top = i16();
        const int right = i16();
        return QRect(QPoint(left, top), QPoint(right, i16()));
    }
    ColorRef color() { return ColorRef{u32()}; }
};

// The record is built from the parameters before this body runs, so ok() covers the reads made for
// it. A point record of only two bytes gets its y, reads x as zero and is dropped here.
std::optional<Record> accepted(Params& params, Record record)
{
    if (!params.ok())
        return std::nullopt;
    return record;
}

// ----- objects -----

Record created(GdiObject object)
{
    // Copies of the record share the one constant object, so a brush's bitmap or a region's
    // rectangles are not copied with it.
    return CreateObject{std::make_shared<const GdiObject>(std::move(object))};
}

GdiObject parsePen(Params& params)
{
    const int style = params.u16();
    PenObject pen;
    // One word holds the line style in its low four bits and the cap and join flags above them, so
    // penCap and penJoin are given the unmasked value.
    pen.style = style & 0x0F;
    pen.width = std::abs(params.i16());
    // The width is stored as a point, of which only x counts; this passes over y.
    params.skip(2);
    pen.color = params.color();
    pen.cap = penCap(style);
    pen.join = penJoin(style);
    // An unknown style or a short record still yields an object, only one that cannot be used. See
    // parseObjectRecord for why it is not simply dropped.
    if (!params.ok() || pen.style > PenObject::InsideFrame)
        return UnusableObject{};
    return pen;
}

GdiObject parseBrush(Params& params)
{
    BrushObject brush;
    brush.style = params.u16();
    brush.color = params.color();
    brush.hatch = hatchStyle(params.u16());
    if (!params.ok())
        return UnusableObject{};
    if (brush.style > BrushObject::Hatched)
        brush.style = BrushObject::Null; // a pattern brush needs a bitmap this record cannot carry
    return brush;
}

GdiObject patternBrush(std::optional<QImage> image, bool monochrome)
{
    // Both kinds of pattern brush end here, so a bitmap that could not be decoded becomes an
    // unusable object and not a brush with an empty pattern.
    if (!image)
        return UnusableObject{};
    BrushObject brush;
    brush.style = BrushObject::Pattern;
    brush.pattern = std::move(*image);
    brush.monochromePattern = monochrome;
    return brush;
}

// The bitmap-header form: Bitmap16 fields, four bytes of pointer and 18 reserved bytes.
GdiObject parseBitmapPatternBrush(Params& params, BitmapBudget& budget)
{
    const QByteArrayView bitmap = params.rest();
    // The fields take 10 bytes, the last of them, at index 9, being the bits per pixel. The pixels
    // therefore start at 10 + 4 + 18 = 32.
    constexpr qsizetype bitsOffset = 10 + 4 + 18;
    const bool monochrome = bitmap.size() > 9 && bitmap[9] == 1;
    return patternBrush(decodeBitmap16(bitmap, bitsOffset, budget), monochrome);
}

GdiObject parseDibPatternBrush(Params& params, BitmapBudget& budget)
{
    const int style = params.u16();
    params.skip(2); // colour usage
    const QByteArrayView bitmap = params.rest();
    if (!params.ok())
        return UnusableObject{};
    // Without a DIB header, a brush of the pattern style holds a Bitmap16 whose pixels follow its
    // 10 bytes of fields directly, unlike the form above with its pointer and reserved bytes.
    if (style == BrushObject::Pattern && !startsWithDibHeader(bitmap))
        return patternBrush(decodeBitmap16(bitmap, 10, budget), bitmap.size() > 9 && bitmap[9] == 1);
    std::optional<DecodedDib> dib = decodeRecordDib(bitmap, budget);
    return patternBrush(dib ? std::optional<QImage>(*dib->image) : std::nullopt, false);
}

QString faceName(QByteArrayView bytes, int charset)
{
    // The name ends at its first zero byte; one that fills the whole field has no terminator and
    // is taken entire.
    const qsizetype end = bytes.indexOf('\0');
    return decodeFaceName(end < 0 ? bytes : bytes.first(end), charset);
}

GdiObject parseFont(Params& params)
{
    FontObject font;
    font.height = params.i16();
    font.width = params.i16();
    font.escapement = params.i16();
    params.skip(2); // orientation: GDI ignores it for metafile text
    font.weight = params.i16();
    readFontStyle(params, font);
    if (!params.ok())
        return UnusableObject{};
    // The field is 32 bytes, but a record may end sooner. Asking for no more than what remains
    // accepts a shortened name.
    const QByteArrayView face = params.bytes(std::min<qsizetype>(32, params.remaining()));
    font.face = faceName(face, font.charset);
    return font;
}

// The scans of a region after its fixed part; nothing when they do not line up with the record.
std::optional<std::vector<QRect>> parseScans(Params params, int scanCount)
{
    std::vector<QRect> rects;
    for (int scan = 0; scan < scanCount; ++scan) {
        const int count = params.u16();
        const int top = params.i16();
        const int bottom = params.i16();
        // The count is of x coordinates, two to a span, so it must be even. They take 2 bytes each
        // and are followed by the count again: a count of 4 needs 4 * 2 + 2 = 10 bytes.
        if (!params.ok() || count % 2 != 0 || count * 2 + 2 > params.remaining())
            return std::nullopt;
        for (int i = 0; i < count / 2; ++i) {
            const int left = params.i16();
            const int right = params.i16();
            // Right and bottom are exclusive in the file but inclusive in a QRect, hence the - 1:
            // a span from 10 to 20 covers 10 to 19 and is 10 wide.
            rects.emplace_back(QPoint(left, top), QPoint(right - 1, bottom - 1));
        }
        // The repeated count is what shows a misaligned read, and parseRegion relies on that to
        // tell the two layouts apart.
        if (params.u16() != count)
            return std::nullopt;
    }
    return rects;
}

// Some writers give the fixed part of a region 20 bytes where the format has 22 (a 16-bit
// object count); whichever makes the scans line up is taken.
std::optional<std::vector<QRect>> parseRegionScans(QByteArrayView bytes, qsizetype fixedPart)
{
    Params params(bytes);
    // The last 12 bytes of the fixed part are the scan count, the largest scan and the bounds, 2 +
    // 2 + 8. Skipping up to them leaves 10 bytes out in the 22-byte form and 8 in the 20-byte one.
    params.skip(fixedPart - 12);
    const int scanCount = params.i16();
    params.skip(2); // largest scan
    params.skip(8); // bounds
    // Even an empty scan takes 8 bytes: its count, top, bottom and repeated count. A scan count
    // the record has no room for is refused before any scan is read.
    if (!params.ok() || scanCount < 0 || qint64(scanCount) * 8 > params.remaining())
        return std::nullopt;
    return parseScans(params, scanCount);
}

GdiObject parseRegion(Params& params)
{
    const QByteArrayView bytes = params.rest();
    // The format's own size is tried first, and the first layout that parses is kept. Each attempt
    // starts from the same bytes with a reader of its own.
    for (qsizetype fixedPart : {22, 20}) {
        if (std::optional<std::vector<QRect>> rects = parseRegionScans(bytes, fixedPart))
            return RegionObject{std::move(*rects)};
    }
    return UnusableObject{};
}

// ----- state -----

std::optional<Record> parseValue(Params& params, SetValue::Kind kind)
{
    return accepted(params, SetValue{kind, params.i16()});
}

std::optional<Record> parseJustification(Params& params)
{
    const int count = params.u16();
    // The count comes first in the file but second in the record, so it has to be read beforehand.
    return accepted(params, TextJustification{params.i16(), count});
}

std::optional<Record> parseIndex(Params& params, ObjectIndexRecord::Kind kind)
{
    return accepted(params, ObjectIndexRecord{kind, params.u16()});
}

std::optional<Record> parseScale(Params& params, ScaleExtent::Kind kind)
{
    const int yDenom = params.i16();
    const int yNum = params.i16();
    const int xDenom = params.i16();
    const int xNum = params.i16();
    // Denominators are divisors, so a zero drops the record. One that lies past the end of the
    // parameters reads as zero and is caught here too.
    if (yDenom == 0 || xDenom == 0)
        return std::nullopt;
    return accepted(params, ScaleExtent{kind, xNum, xDenom, yNum, yDenom});
}

// ----- drawing -----

std::optional<QPolygon> readPoints(Params& params, int count)
{
    // A point takes 4 bytes, so 100 points need 400. Checking before the polygon is allocated
    // keeps a false count from claiming memory, and the 64-bit product cannot overflow.
    if (count < 0 || qint64(count) * 4 > params.remaining())
        return std::nullopt;
    QPolygon points(count);
    for (int i = 0; i < count; ++i)
        points[i] = params.xy();
    return points;
}

std::optional<Record> parsePoly(Params& params, Poly::Kind kind)
{
    // The count is signed here, which is why readPoints tests for negative values. Since it also
    // makes sure the points fit, the result does not go through accepted().
    std::optional<QPolygon> points = readPoints(params, params.i16());
    if (!points)
        return std::nullopt;
    return Poly{kind, std::move(*points)};
}

std::optional<Record> parsePolyPolygon(Params& params)
{
    const int polygonCount = params.u16();
    // The point counts of all the polygons come first, 2 bytes each, and the points of every
    // polygon follow in one run.
    if (qint64(polygonCount) * 2 > params.remaining())
        return std::nullopt;
    std::vector<int> counts(polygonCount);
    for (int& count : counts)
        count = params.u16();
    PolyPolygon record;
    for (int count : counts) {
        std::optional<QPolygon> points = readPoints(params, count);
        // One polygon that does not fit drops the whole record, since each polygon's points start
        // where those of the one before end.
        if (!points)
            return std::nullopt;
        record.polygons.push_back(std::move(*points));
    }
    return record;
}

std::optional<Record> parseShape(Params& params, Shape::Kind kind)
{
    Shape shape{kind, {}, {}, {}};
    if (kind == Shape::Arc || kind == Shape::Pie || kind == Shape::Chord) {
        // The parameters run backwards from the order of the GDI call: the end point comes before
        // the start point, and the box is last.
        shape.end = params.yx();
        shape.start = params.yx();
    } else if (kind == Shape::RoundRect) {
        // For a rounded rectangle this is no point but the size of the corner ellipse, stored
        // height first, so x holds the width and y the height.
        shape.start = params.yx();
    }
    shape.box = params.bottomRightTopLeft();
    return accepted(params, shape);
}

std::optional<Record> parseSetPixel(Params& params)
{
    const ColorRef color = params.color();
    return accepted(params, SetPixel{params.yx(), color});
}

// String bytes are padded to a whole number of 16-bit words.
QByteArrayView readString(Params& params, int length)
{
    const QByteArrayView bytes = params.bytes(length);
    // A string of 5 bytes takes up 6. Without this skip the fields after an odd string would be
    // read one byte off.
    params.skip(length % 2);
    return bytes;
}

std::optional<Record> parseTextOut(Params& params)
{
    const int length = params.i16();
    if (length < 0 || length > params.remaining())
        return std::nullopt;
    Text text;
    // Copied out of the view, so the record does not depend on the caller's bytes staying alive.
    // It must be read before the origin, which follows the string here but precedes it in
    // parseExtTextOut.
    text.bytes = readString(params, length).toByteArray();
    text.origin = params.yx();
    return accepted(params, std::move(text));
}

// Horizontal advances; with pairs, the vertical ones between them are left out.
std::vector<int> readAdvances(Params& params, int length, int valuesPerCharacter)
{
    std::vector<int> advances(length);
    for (int& advance : advances) {
        advance = params.i16();
        // Skips nothing for single advances and the 2-byte vertical one for pairs: the values 10,
        // 0, 12, 0 for two characters give 10 and 12.
        params.skip(2 * (valuesPerCharacter - 1));
    }
    return advances;
}

std::optional<Record> parseExtTextOut(Params& params)
{
    Text text;
    text.origin = params.yx();
    const int length = params.i16();
    text.options = params.u16();
    // The rectangle is present only when one of these options is set. Reading it regardless would
    // take the first 8 bytes of the string.
    if (text.options & (Text::Opaque | Text::Clipped))
        text.box = params.leftTopRightBottom();
    // Glyph indices name glyphs of the writer's font, which no other font shares.
    if (!params.ok() || length < 0 || length > params.remaining() || (text.options & Text::GlyphIndices))
        return std::nullopt;
    text.bytes = readString(params, length).toByteArray();
    const int valuesPerCharacter = (text.options & Text::AdvancePairs) ? 2 : 1;
    // Advances are optional. Three characters need 6 bytes of them, or 12 as pairs; with fewer
    // left, the text is kept and its advances stay empty.
    if (params.remaining() >= qsizetype(length) * 2 * valuesPerCharacter)
        text.advances = readAdvances(params, length, valuesPerCharacter);
    return accepted(params, std::move(text));
}

std::optional<Record> parseClipRect(Params& params, ClipRect::Kind kind)
{
    return accepted(params, ClipRect{kind, params.bottomRightTopLeft()});
}

std::optional<Record> parseRegionPaint(Params& params, RegionPaint::Kind kind)
{
    // The -1 stands for no brush, as painting and inverting a region name none in their records.
    RegionPaint paint{kind, params.u16(), -1, {}, nullptr};
    if (kind == RegionPaint::Fill || kind == RegionPaint::Frame)
        paint.brush = params.u16();
    if (kind == RegionPaint::Frame) {
        const int height = params.i16();
        paint.frame = QSize(params.i16(), height);
    }
    return accepted(params, paint);
}

// ----- bitmaps -----

// A blit's source picture: a DIB or a device-dependent bitmap, or none at all.
enum class SourceKind { Dib, Bitmap16 };

// Gathers what the differing field orders of the blit records have in common, so that
// blitFromSource can finish each of them in the same way.
struct BlitGeometry {
    QSize sourceSize;
    QPoint sourceOrigin;
    QRect destination;
};

// A DIB whose rows run bottom-up counts its source origin from its lower left corner in the
// records that pass the DIB straight to the device.
QRect sourceRectInImage(const BlitGeometry& geometry, const DecodedDib& dib, bool originAtBottom)
{
    QRect source(geometry.sourceOrigin, geometry.sourceSize);
    // Turns a distance from the bottom into one from the top. In an image 100 rows high, a source
    // 20 high at y = 10 starts at row 100 - 10 - 20 = 70.
    if (originAtBottom && dib.bottomUp)
        source.moveTop(dib.image->height() - geometry.sourceOrigin.y() - geometry.sourceSize.height());
    return source;
}

std::optional<Record> blitFromSource(Params& params, std::uint32_t rop, const BlitGeometry& geometry, SourceKind kind,
                                     BitmapBudget& budget, bool originAtBottom = false)
{
    // Must come before rest(), as the bitmap starts right after the fixed fields. Only the source
    // size has to be positive; the destination goes into the record as written.
    if (!params.ok() || geometry.sourceSize.width() <= 0 || geometry.sourceSize.height() <= 0)
        return std::nullopt;
    const QByteArrayView bitmap = params.rest();
    if (kind == SourceKind::Bitmap16) {
        // Here the pixels follow the 10 bytes of fields at once, as in the Bitmap16 form of a DIB
        // pattern brush.
        std::optional<QImage> image = decodeBitmap16(bitmap, 10, budget);
        if (!image)
            return std::nullopt;
        return Blit{rop, geometry.destination, QRect(geometry.sourceOrigin, geometry.sourceSize),
                    std::make_shared<const QImage>(std::move(*image)), {}};
    }
    std::optional<DecodedDib> dib = decodeRecordDib(bitmap, budget);
    if (!dib)
        return std::nullopt;
    return Blit{rop, geometry.destination, sourceRectInImage(geometry, *dib, originAtBottom), dib->image, {}};
}

// The blit records exist with and without a source bitmap; the short form is the one whose
// size is the function's parameter count plus the record header, and has a reserved word.
bool hasNoSource(std::uint16_t function, qsizetype parameterBytes)
{
    // For function 0x0940 the short form has 9 words, so exactly 18 bytes of parameters mean that
    // no bitmap follows.
    return parameterBytes / 2 == (function >> 8);
}

std::optional<Record> parseStretchBlit(Params& params, std::uint16_t function, SourceKind kind, BitmapBudget& budget)
{
    // Has to be asked before the first read, because the test needs the size of all the parameters
    // and each read lowers what remains.
    const bool withoutSource = hasNoSource(function, params.remaining());
    const std::uint32_t rop = params.u32();
    BlitGeometry geometry;
    const int sourceHeight = params.i16();
    geometry.sourceSize = QSize(params.i16(), sourceHeight);
    geometry.sourceOrigin = params.yx();
    // The reserved word of the short form lies between the source origin and the destination.
    // Leaving it in would shift the four destination values by one.
    if (withoutSource)
        params.skip(2);
    const int height = params.i16();
    const int width = params.i16();
    geometry.destination = QRect(params.yx(), QSize(width, height));
    // A null image marks a blit without a source. Its source size is not checked, since nothing is
    // taken from it.
    if (withoutSource)
        return accepted(params, Blit{rop, geometry.destination, {}, nullptr, {}});
    return blitFromSource(params, rop, geometry, kind, budget);
}

std::optional<Record> parseBitBlit(Params& params, std::uint16_t function, SourceKind kind, BitmapBudget& budget)
{
    const bool withoutSource = hasNoSource(function, params.remaining());
    const std::uint32_t rop = params.u32();
    BlitGeometry geometry;
    geometry.sourceOrigin = params.yx();
    if (withoutSource)
        params.skip(2);
    const int height = params.i16();
    const int width = params.i16();
    // A plain bit blit does not scale, so the record has a single size that serves both source and
    // destination.
    geometry.sourceSize = QSize(width, height);
    geometry.destination = QRect(params.yx(), QSize(width, height));
    if (withoutSource)
        return accepted(params, Blit{rop, geometry.destination, {}, nullptr, {}});
    return blitFromSource(params, rop, geometry, kind, budget);
}

std::optional<Record> parseStretchDib(Params& params, BitmapBudget& budget)
{
    const std::uint32_t rop = params.u32();
    params.skip(2); // colour usage
    BlitGeometry geometry;
    const int sourceHeight = params.i16();
    geometry.sourceSize = QSize(params.i16(), sourceHeight);
    geometry.sourceOrigin = params.yx();
    const int height = params.i16();
    const int width = params.i16();
    geometry.destination = QRect(params.yx(), QSize(width, height));
    // The final argument marks the DIB as passed straight to the device, so its source origin may
    // count from the bottom; parseSetDibToDev does the same.
    return blitFromSource(params, rop, geometry, SourceKind::Dib, budget, true);
}

std::optional<Record> parseSetDibToDev(Params& params, BitmapBudget& budget)
{
    params.skip(6); // colour usage, scan count, start scan
    BlitGeometry geometry;
    geometry.sourceOrigin = params.yx();
    const int height = params.i16();
    const int width = params.i16();
    geometry.sourceSize = QSize(width, height);
    geometry.destination = QRect(params.yx(), QSize(width, height));
    // The record carries no raster operation of its own, so it gets the plain source copy.
    constexpr std::uint32_t sourceCopy = 0x00CC0020;
    return blitFromSource(params, sourceCopy, geometry, SourceKind::Dib, budget, true);
}

std::optional<Record> parsePatBlt(Params& params)
{
    const std::uint32_t rop = params.u32();
    const int height = params.i16();
    const int width = params.i16();
    // A pattern blit never has a source, so no short form has to be told apart and the image is
    // null, as in the other blits without one.
    return accepted(params, Blit{rop, QRect(params.yx(), QSize(width, height)), {}, nullptr, {}});
}

// ----- dispatch -----

std::optional<Record> parseObjectRecord(std::uint16_t function, Params& params, BitmapBudget& budget)
{
    // Every function listed here returns a record, even when its parameters are malformed. Later
    // records name objects by slot number, and a creation left out would shift the numbers of
    // those after it.
    switch (function) {
    case META_CREATEPENINDIRECT: return created(parsePen(params));
    case META_CREATEBRUSHINDIRECT: return created(parseBrush(params));
    case META_CREATEFONTINDIRECT: return created(parseFont(params));
    case META_CREATEPALETTE: return created(readPalette(params));
    case META_CREATEREGION: return created(parseRegion(params));
    case META_DIBCREATEPATTERNBRUSH: return created(parseDibPatternBrush(params, budget));
    case META_CREATEPATTERNBRUSH: return created(parseBitmapPatternBrush(params, budget));
    // Bitmaps created by these records are not decoded; they only take up their slot.
    case META_CREATEBITMAP:
    case META_CREATEBITMAPINDIRECT: return created(UnusableObject{});
    default: return std::nullopt;
    }
}

std::optional<Record> parseStateRecord(std::uint16_t function, Params& params)
{
    switch (function) {
    case META_SAVEDC: return SaveDc{};
    case META_RESTOREDC: return accepted(params, RestoreDc{params.i16()});
    case META_SELECTOBJECT: return parseIndex(params, ObjectIndexRecord::Select);
    case META_DELETEOBJECT: return parseIndex(params, ObjectIndexRecord::Delete);
    case META_SELECTCLIPREGION: return parseIndex(params, ObjectIndexRecord::SelectClipRegion);
    case META_SELECTPALETTE: return parseIndex(params, ObjectIndexRecord::SelectPalette);
    case META_SETBKMODE: return parseValue(params, SetValue::BkMode);
    case META_SETMAPMODE: return parseValue(params, SetValue::MapMode);
    case META_SETROP2: return parseValue(params, SetValue::Rop2);
    case META_SETPOLYFILLMODE: return parseValue(params, SetValue::PolyFillMode);
    case META_SETTEXTALIGN: return parseValue(params, SetValue::TextAlign);
    case META_SETTEXTCHAREXTRA: return parseValue(params, SetValue::TextCharExtra);
    case META_SETSTRETCHBLTMODE: return parseValue(params, SetValue::StretchBltMode);
    case META_SETTEXTJUSTIFICATION: return parseJustification(params);
    case META_SETBKCOLOR: return accepted(params, SetColor{SetColor::Background, params.color()});
    case META_SETTEXTCOLOR: return accepted(params, SetColor{SetColor::Text, params.color()});
    // Positions, extents and offsets share one record type, since all of them are stored as y,
    // then x. Only the kind tells them apart.
    case META_SETWINDOWORG: return accepted(params, SetPoint{SetPoint::WindowOrg, params.yx()});
    case META_SETWINDOWEXT: return accepted(params, SetPoint{SetPoint::WindowExt, params.yx()});
    case META_SETVIEWPORTORG: return accepted(params, SetPoint{SetPoint::ViewportOrg, params.yx()});
    case META_SETVIEWPORTEXT: return accepted(params, SetPoint{SetPoint::ViewportExt, params.yx()});
    case META_OFFSETWINDOWORG: return accepted(params, SetPoint{SetPoint::OffsetWindowOrg, params.yx()});
    case META_OFFSETVIEWPORTORG: return accepted(params, SetPoint{SetPoint::OffsetViewportOrg, params.yx()});
    case META_MOVETO: return accepted(params, SetPoint{SetPoint::MoveTo, params.yx()});
    case META_OFFSETCLIPRGN: return accepted(params, SetPoint{SetPoint::OffsetClip, params.yx()});
    case META_SCALEWINDOWEXT: return parseScale(params, ScaleExtent::Window);
    case META_SCALEVIEWPORTEXT: return parseScale(params, ScaleExtent::Viewport);
    case META_INTERSECTCLIPRECT: return parseClipRect(params, ClipRect::Intersect);
    case META_EXCLUDECLIPRECT: return parseClipRect(params, ClipRect::Exclude);
    default: return std::nullopt;
    }
}

std::optional<Record> parseDrawingRecord(std::uint16_t function, Params& params, BitmapBudget& budget)
{
    switch (function) {
    case META_LINETO: return accepted(params, LineTo{params.yx()});
    case META_POLYGON: return parsePoly(params, Poly::Polygon);
    case META_POLYLINE: return parsePoly(params, Poly::Polyline);
    case META_POLYPOLYGON: return parsePolyPolygon(params);
    case META_RECTANGLE: return parseShape(params, Shape::Rectangle);
    case META_ELLIPSE: return parseShape(params, Shape::Ellipse);
    case META_ROUNDRECT: return parseShape(params, Shape::RoundRect);
    case META_ARC: return parseShape(params, Shape::Arc);
    case META_PIE: return parseShape(params, Shape::Pie);
    case META_CHORD: return parseShape(params, Shape::Chord);
    case META_SETPIXEL: return parseSetPixel(params);
    case META_TEXTOUT: return parseTextOut(params);
    case META_EXTTEXTOUT: return parseExtTextOut(params);
    case META_FILLREGION: return parseRegionPaint(params, RegionPaint::Fill);
    case META_FRAMEREGION: return parseRegionPaint(params, RegionPaint::Frame);
    case META_PAINTREGION: return parseRegionPaint(params, RegionPaint::Paint);
    case META_INVERTREGION: return parseRegionPaint(params, RegionPaint::Invert);
    case META_PATBLT: return parsePatBlt(params);
    // The function goes along with the blits because its high byte is needed to recognise the
    // short form.
    case META_BITBLT: return parseBitBlit(params, function, SourceKind::Bitmap16, budget);
    case META_DIBBITBLT: return parseBitBlit(params, function, SourceKind::Dib, budget);
    case META_STRETCHBLT: return parseStretchBlit(params, function, SourceKind::Bitmap16, budget);
    case META_DIBSTRETCHBLT: return parseStretchBlit(params, function, SourceKind::Dib, budget);
    case META_STRETCHDIB: return parseStretchDib(params, budget);
    case META_SETDIBTODEV: return parseSetDibToDev(params, budget);
    default: return std::nullopt;
    }
}

void addRecord(ParsedMetafile& metafile, std::uint16_t function, QByteArrayView parameters, BitmapBudget& budget)
{
    Params params(parameters);
    // No function is handled by more than one of the three parsers. A malformed state record
    // therefore falls through the drawing parser to its default and is skipped, even though some
    // of its parameters have already been read.
    std::optional<Record> record = parseObjectRecord(function, params, budget);
    if (!record)
        record = parseStateRecord(function, params);
    if (!record)
        record = parseDrawingRecord(function, params, budget);
    if (!record)
        return; // unknown, or unusable as written: stepped over
    metafile.drawingRecords += isDrawing(*record) ? 1 : 0;
    // Bounds and records run in parallel, one entry each at the same index, so they must be added
    // together. The bounds are also taken before the record is moved from.
    metafile.bounds.push_back(geometryBounds(*record));
    metafile.records.push_back(std::move(*record));
}

std::optional<PlaceableHeader> readPlaceable(ByteReader& reader)
{
    // Works on a copy, so that without the key the caller's reader still stands at the plain
    // header.
    ByteReader probe = reader;
    if (probe.u32() != kPlaceableKey)
        return std::nullopt;
    probe.skip(2); // handle
    const int left = probe.i16().value_or(0);
    const int top = probe.i16().value_or(0);
    const int right = probe.i16().value_or(0);
    const int bottom = probe.i16().value_or(0);
    const int inch = probe.u16().value_or(0);
    // Moves the caller's own reader past the placeable header. The fields above fall back to zero
    // when missing, but they are used only if this seek succeeds.
    if (!reader.seek(kPlaceableHeaderBytes))
        return std::nullopt;
    // The corners may come in either order. With a left of 300 and a right of 100, the bounds
    // still run from 100 to 300.
    const QRectF bounds(QPointF(std::min(left, right), std::min(top, bottom)),
                        QPointF(std::max(left, right), std::max(top, bottom)));
    return PlaceableHeader{bounds, inch};
}

Status readMetaHeader(ByteReader& reader, ParsedMetafile& metafile)
{
    // The header may start at byte 0 or after a placeable header, so the seek below counts from
    // here: 18 bytes on, or to byte 40 in the placeable case.
    const qsizetype start = reader.position();
    const int type = reader.u16().value_or(0);
    const int headerWords = reader.u16().value_or(0);
    reader.skip(2 + 4); // version, size: the size is wrong in too many files to be of use
    const std::optional<std::uint16_t> objects = reader.u16();
    if ((type != 1 && type != 2) || headerWords != kMetaHeaderWords || !objects ||
        !reader.seek(start + kMetaHeaderWords * 2))
        return Error::withText(ErrInvalidPicture, QStringLiteral("not a metafile: its header is missing or malformed"));
    metafile.objectSlots = *objects;
    return {};
}

void walkRecords(ByteReader& reader, ParsedMetafile& metafile, BitmapBudget& budget)
{
    // Fewer than 6 bytes left cannot hold a record header. The walk then ends without noting
    // damage, so a file that lacks its end record is still accepted.
    while (reader.remaining() >= kRecordHeaderBytes) {
        const qsizetype offset = reader.position();
        const std::uint32_t words = reader.u32().value_or(0);
        const std::uint16_t function = reader.u16().value_or(0);
        if (function == META_EOF)
            return;
        // The header alone is 3 words. A size of 2 would give 2 * 2 - 6 = -2 bytes of parameters,
        // and the start of the next record could not be known.
        if (words < 3) {
            metafile.damage = QStringLiteral("record at byte %1 has a size of %2 words").arg(offset).arg(words);
            return;
        }
        // Computed in 64 bits, since doubling a large 32-bit word count would overflow. A size of
        // 5 words leaves 4 bytes of parameters.
        const qint64 parameterBytes = qint64(words) * 2 - kRecordHeaderBytes;
        const std::optional<QByteArrayView> parameters = reader.bytes(parameterBytes);
        if (!parameters) {
            metafile.damage = QStringLiteral("record 0x%1 at byte %2 runs past the end of the file")
                                  .arg(function, 4, 16, QLatin1Char('0'))
                                  .arg(offset);
            return;
        }
        addRecord(metafile, function, *parameters, budget);
        // Also counts the records addRecord stepped over, so it can be larger than the number of
        // records kept.
        ++metafile.walkedRecords;
    }
}

} // namespace

Result<ParsedMetafile> parseWmf(QByteArrayView bytes, const DecodeLimits& limits)
{
    ByteReader reader(bytes);
    ParsedMetafile metafile;
    metafile.limits = limits;
    metafile.fileBytes = bytes.size();
    metafile.placeable = readPlaceable(reader);
    // Only a bad header is an error at this stage; what walkRecords finds wrong is noted in
    // metafile.damage, and the records before it are kept.
    if (Status header = readMetaHeader(reader, metafile); !header)
        return header.error();
    BitmapBudget budget(limits);
    walkRecords(reader, metafile, budget);
    // The bitmap parsers report a failed decode just by returning nothing, which looks like a
    // malformed record. Asking the budget after the walk tells a lack of memory apart and refuses
    // the file instead of returning it with pictures left out.
    if (budget.outOfMemory())
        return *budget.outOfMemory();
    // Read after the walk, when every bitmap the records hold has been decoded.
    metafile.bitmapBytes = budget.heldBytes();
    return metafile;
}

} // namespace kestrel::picture::wmf
