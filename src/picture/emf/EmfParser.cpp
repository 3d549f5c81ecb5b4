/*
 * Turns the bytes of an enhanced metafile into a ParsedEmf. The header is checked first, since its
 * size tells where the walk over the other records starts. The walk then steps by each record's
 * own stated size and offers the record to the group parsers in turn, appending what they give to
 * the steps and, in parallel, to the bounds. One bitmap budget spans the whole walk. Damage found
 * after the header ends the walk but keeps what was parsed before it, while a bad header or a
 * budget out of memory gives an error instead of a result.
 */
#include "picture/emf/EmfParser.h"

#include "picture/emf/EmfParsing.h"

#include <algorithm>

namespace kestrel::picture::emf {

namespace {

using namespace gdi;

constexpr std::uint32_t kSignature = 0x464D4520; // " EMF"
constexpr std::uint32_t kPlusIdentifier = 0x2B464D45; // "EMF+"
// The fields up to the reference device's size in millimetres end at byte 88; 12 bytes more and
// the two 4-byte micrometre sizes end at 108.
constexpr std::uint32_t kSmallestHeader = 88;
constexpr std::uint32_t kHeaderWithMicrometres = 108;
// More records than any drawing needs; past them the walk stops, so that a file of tiny records
// cannot make the parsed form many times its own size.
constexpr int kMaxRecords = 1'000'000;
// A reference device that does not state its size is taken as a 96 dpi screen.
constexpr double kFallbackPixelsPerMm = 96 / 25.4;

Error notAnEmf(const QString& why)
{
    return Error::withText(ErrInvalidPicture, QStringLiteral("not an enhanced metafile: %1").arg(why));
}

// One size that is zero or negative sends both axes to the fallback, so the result is positive and
// can be divided by. A device 1920 pixels and 508 mm wide gives about 3.78 pixels a millimetre.
QSizeF pixelsPerMm(QSize device, QSizeF size)
{
    if (device.width() <= 0 || device.height() <= 0 || size.width() <= 0 || size.height() <= 0)
        return QSizeF(kFallbackPixelsPerMm, kFallbackPixelsPerMm);
    return QSizeF(device.width() / size.width(), device.height() / size.height());
}

// The frame in 0.01 mm; where it is empty, the bounds on the reference device stand in.
QRectF pictureFrame(const QRect& frame, const QRect& bounds, QSizeF perMm)
{
    // Built from corner points, because QRect counts its right and bottom edges as inside: 0 to
    // 21000 must be 21000 wide (210 mm), not 21001.
    const QRectF stated = QRectF(QPointF(frame.topLeft()), QPointF(frame.bottomRight())).normalized();
    if (stated.width() > 0 && stated.height() > 0)
        return stated;
    // The bounds are inclusive pixels, hence the added one: 0 to 99 is 100 pixels, which at 4
    // pixels a millimetre becomes 2500, or 25 mm. Bounds of 0 to -1 still give an empty frame.
    const QRectF drawn = QRectF(QPointF(bounds.topLeft()), QPointF(bounds.bottomRight()) + QPointF(1, 1)).normalized();
    return QRectF(drawn.left() * 100 / perMm.width(), drawn.top() * 100 / perMm.height(),
                  drawn.width() * 100 / perMm.width(), drawn.height() * 100 / perMm.height());
}

Result<EmfHeader> readHeader(QByteArrayView bytes)
{
    Fields fields(bytes);
    const std::uint32_t type = fields.u32();
    const std::uint32_t size = fields.u32();
    // Past this check the reads of the first 88 bytes cannot run out, so they are not checked
    // again. The caller also relies on it when it starts the walk at this size.
    if (type != EMR_HEADER || size < kSmallestHeader || size > bytes.size() || size % 4 != 0)
        return notAnEmf(QStringLiteral("its header record is missing or of a wrong size"));
    EmfHeader header;
    header.bounds = fields.corners();
    const QRect frame = fields.corners();
    if (fields.u32() != kSignature)
        return notAnEmf(QStringLiteral("its header lacks the signature"));
    fields.skip(12); // version, bytes and records: the walk finds them out itself
    header.handles = fields.u16();
    fields.skip(2); // reserved
    const std::uint32_t descriptionLength = fields.u32();
    const std::uint32_t descriptionOffset = fields.u32();
    fields.skip(4); // palette entries
    const int deviceWidth = fields.i32();
    const QSize device(deviceWidth, fields.i32());
    const int millimetresWide = fields.i32();
    QSizeF millimetres(millimetresWide, fields.i32());
    // The header's size counts a description that follows it; the later fields exist only
    // where the description does not take their place.
    const std::uint32_t fixedPart = descriptionLength > 0 ? std::min(size, descriptionOffset) : size;
    if (fixedPart >= kHeaderWithMicrometres) {
        fields.skip(12); // pixel format, OpenGL
        const int micrometresWide = fields.i32();
        const QSizeF micrometres(micrometresWide, fields.i32());
        // Micrometres replace the millimetres only when both are positive; otherwise the coarser
        // size read above stays.
        if (micrometres.width() > 0 && micrometres.height() > 0)
            millimetres = micrometres / 1000;
    }
    header.pixelsPerMm = pixelsPerMm(device, millimetres);
    header.frame = pictureFrame(frame, header.bounds, header.pixelsPerMm);
    return header;
}

// A comment carries GDI+ records when its data starts with their identifier.
void addComment(ParsedEmf& emf, Fields& fields)
{
    const std::uint32_t size = fields.u32();
    const QByteArrayView data = fields.bytes(size);
    // At least four bytes are needed for the identifier, which is cut off below. Data of just
    // those four still makes a step, with no records in it.
    if (!fields.ok() || size < 4 || Fields(data).u32() != kPlusIdentifier)
        return;
    emf.steps.emplace_back(EmfPlusComment{data.sliced(4).toByteArray()});
    // An empty rectangle keeps the bounds level with the steps, as playback reads both by the same
    // index.
    emf.bounds.emplace_back();
    ++emf.plusComments;
}

void addRecords(ParsedEmf& emf, std::uint32_t type, QByteArrayView record, BitmapBudget& budget)
{
    Fields fields(record);
    // The type and size were read by the walk. The record is still given whole, because the
    // offsets inside it count from its first byte.
    fields.skip(8);
    if (type == EMR_COMMENT)
        return addComment(emf, fields);
    std::optional<Record> parsed = parseStateRecord(type, fields);
    if (!parsed)
        parsed = parseDrawingRecord(type, fields);
    if (!parsed)
        parsed = parseObjectRecord(type, fields, budget);
    if (!parsed)
        parsed = parseBitmapRecord(type, fields, budget);
    // A text record may become several steps, and a record no parser takes becomes none, though
    // the walk has counted it.
    std::vector<Record> records = parsed ? std::vector<Record>{std::move(*parsed)} : parseTextRecord(type, fields);
    for (Record& each : records) {
        emf.drawingRecords += isDrawing(each) ? 1 : 0;
        emf.bounds.push_back(geometryBounds(each));
        // The move comes last, because the two calls above still read the record.
        emf.steps.emplace_back(std::move(each));
    }
}

// Gives an empty string for a record that can be walked over. A size below 8 must stop the walk:
// with a size of 0 it would come back to the same offset each time.
QString recordDamage(qsizetype offset, std::uint32_t type, std::uint32_t size, qsizetype fileSize)
{
    const QString where = QStringLiteral("record %1 at byte %2").arg(type).arg(offset);
    if (size < 8 || size % 4 != 0)
        return QStringLiteral("%1 has a size of %2 bytes, which is no whole record").arg(where).arg(size);
    if (size > fileSize - offset)
        return QStringLiteral("%1 runs past the end of the file").arg(where);
    return {};
}

void walkRecords(QByteArrayView bytes, qsizetype start, ParsedEmf& emf, BitmapBudget& budget)
{
    ByteReader reader(bytes);
    reader.seek(start);
    // Eight bytes hold a type and a size, so neither read in the loop can fail. Fewer bytes left
    // at the end finish the walk without being called damage.
    for (int count = 0; reader.remaining() >= 8; ++count) {
        const qsizetype offset = reader.position();
        const std::uint32_t type = reader.u32().value_or(0);
        const std::uint32_t size = reader.u32().value_or(0);
        ++emf.walkedRecords;
        // Tested before the size, so an end record with a wrong size still ends the walk as sound.
        // It has been counted by then, as has a record that turns out damaged.
        if (type == EMR_EOF)
            return;
        if (QString damage = recordDamage(offset, type, size, bytes.size()); !damage.isEmpty())
            return void(emf.damage = damage);
        if (count == kMaxRecords)
            return void(emf.damage = QStringLiteral("the file has more than %1 records").arg(kMaxRecords));
        addRecords(emf, type, bytes.sliced(offset, size), budget);
        // Goes by the stated size, whatever the parsers read of the record. The checks above make
        // this at least 8 bytes forward and no further than the file's end.
        reader.seek(offset + size);
    }
}

} // namespace

bool hasEmfSignature(QByteArrayView bytes)
{
    Fields fields(bytes);
    const std::uint32_t type = fields.u32();
    // With the type these make 40 bytes, past the size and the two rectangles, to the signature.
    // The header's size is not checked, so readHeader may still refuse bytes that pass here.
    fields.skip(36);
    return type == EMR_HEADER && fields.u32() == kSignature && fields.ok();
}

Result<ParsedEmf> parseEmf(QByteArrayView bytes, const DecodeLimits& limits)
{
    Result<EmfHeader> header = readHeader(bytes);
    if (!header)
        return header.error();
    ParsedEmf emf;
    emf.header = header.value();
    emf.limits = limits;
    emf.fileBytes = bytes.size();
    emf.walkedRecords = 1; // the header
    BitmapBudget budget(limits);
    // Reads the header's size again from byte 4; readHeader has made sure that it lies within the
    // file.
    walkRecords(bytes, qsizetype(Fields(bytes.sliced(4)).u32()), emf, budget);
    // The record parsers cannot return an error: a pattern brush whose bitmap fails just becomes
    // an unusable object. Running out of memory is therefore asked of the budget once the walk is
    // over, and it discards the whole result.
    if (budget.outOfMemory())
        return *budget.outOfMemory();
    emf.bitmapBytes = budget.heldBytes();
    return emf;
}

} // namespace kestrel::picture::emf
