/*
 * Collects the records carried in a metafile's comments into one Document. addComment splits a
 * comment into records, addRecord sorts them into header, object pieces and the rest, and finish
 * hands the document over. Comments must be added in the order they occur, because an object may
 * be continued from one into the next and records are kept in sequence. A record that cannot be
 * drawn is only counted, whereas broken framing or a broken continuation is noted as damage and
 * ends reading for good.
 */
#include "picture/emf/plus/EmfPlusParser.h"

#include "picture/emf/plus/EmfPlusDrawingRecords.h"
#include "picture/emf/plus/EmfPlusRecordTypes.h"

namespace kestrel::picture::emfplus {

namespace {

// Type and flags at two bytes each, then the whole size and the data size at four each.
constexpr qsizetype kRecordHeaderBytes = 12;
constexpr int kObjectSlots = 64;
constexpr std::uint16_t kContinued = 0x8000;
constexpr std::uint16_t kDualFlag = 0x1;

std::optional<Header> readHeader(std::uint16_t flags, QByteArrayView data)
{
    PlusReader reader(data);
    reader.u32(); // version
    reader.u32(); // whether the reference device was a display
    const std::uint32_t dpiX = reader.u32();
    const std::uint32_t dpiY = reader.u32();
    if (!reader.ok())
        return std::nullopt;
    // A resolution of nothing, or of more than any device has, is taken to be the usual one.
    auto dpi = [](std::uint32_t value) { return value > 0 && value <= 100000 ? double(value) : 96.0; };
    return Header{(flags & kDualFlag) != 0, QSizeF(dpi(dpiX), dpi(dpiY))};
}

} // namespace

std::optional<QByteArrayView> commentRecords(QByteArrayView commentData)
{
    ByteReader reader(commentData);
    // A comment too short for the identifier yields no value, which also compares unequal, so the
    // slice below always has its four bytes.
    if (reader.u32() != kCommentIdentifier)
        return std::nullopt;
    return commentData.sliced(4);
}

Parser::Parser(const DecodeLimits& limits, NestedMetafileDecoder nestedMetafile)
    : nestedMetafile_(std::move(nestedMetafile)), budget_(limits)
{
    document_.limits = limits;
}

void Parser::fail(const QString& damage)
{
    // Once this text is set, addComment reads no more records, so the first damage found there is
    // the one kept.
    document_.damage = damage;
    // An object left unfinished spoils the comment it began in: the drawing that needs it.
    document_.damagedComment = pending_ ? pending_->comment : commentCount();
    pending_.reset();
}

void Parser::addComment(QByteArrayView records)
{
    ByteReader reader(records);
    while (document_.damage.isEmpty() && reader.remaining() >= kRecordHeaderBytes) {
        const qsizetype offset = reader.position();
        const std::uint16_t type = reader.u16().value_or(0);
        const std::uint16_t flags = reader.u16().value_or(0);
        const std::uint32_t size = reader.u32().value_or(0);
        const std::uint32_t dataSize = reader.u32().value_or(0);
        // The size is compared with 12 first, since the unsigned subtraction would otherwise wrap.
        // A size of 28 allows up to 16 bytes of data; with 14, the last two are padding, which is
        // stepped over but not passed on.
        if (size < kRecordHeaderBytes || dataSize > size - kRecordHeaderBytes || size % 4 != 0) {
            fail(QStringLiteral("record 0x%1 in comment %2 states a size of %3 bytes for %4 bytes of data")
                     .arg(type, 4, 16, QLatin1Char('0')).arg(commentCount()).arg(size).arg(dataSize));
            break;
        }
        const std::optional<QByteArrayView> data = reader.bytes(size - kRecordHeaderBytes);
        if (!data) {
            fail(QStringLiteral("record 0x%1 in comment %2 runs past the end of its comment")
                     .arg(type, 4, 16, QLatin1Char('0')).arg(commentCount()));
            break;
        }
        if (!addRecord(type, flags, data->first(dataSize), offset))
            break;
    }
    // Added even when the walk stopped early or the damage came in an earlier comment, so there is
    // one entry for each comment, and a comment without records repeats the previous end.
    document_.commentEnds.push_back(document_.records.size());
}

// Records before the header are not ours; the end record ends the walk.
bool Parser::addRecord(std::uint16_t type, std::uint16_t flags, QByteArrayView data, qsizetype offset)
{
    // A header too short to read leaves the field empty, so records go on being ignored until a
    // usable one comes.
    if (type == EmfPlusHeader && !document_.header) {
        document_.header = readHeader(flags, data);
        return true;
    }
    if (!document_.header || type == EmfPlusEndOfFile)
        return type != EmfPlusEndOfFile;
    if (type == EmfPlusObject) {
        addObjectPiece(flags, data);
        return document_.damage.isEmpty();
    }
    // Pieces of a continued object must follow each other with no other record between them. The
    // end record is the exception: it returns above, and finish reports the unfinished object.
    if (pending_) {
        fail(QStringLiteral("object %1 is continued, but record 0x%2 at byte %3 of comment %4 comes before its end")
                 .arg(pending_->id).arg(type, 4, 16, QLatin1Char('0')).arg(offset).arg(commentCount()));
        return false;
    }
    PlusReader reader(data);
    std::optional<Record> record = parseRecord(type, flags, reader);
    if (!record) {
        ++document_.notDrawn[type];
        return true;
    }
    document_.drawingRecords += isDrawing(*record) ? 1 : 0;
    document_.records.push_back(std::move(*record));
    return true;
}

void Parser::addObjectPiece(std::uint16_t flags, QByteArrayView data)
{
    // Flags of 0x8305 mean slot 5, type 3, with the top bit marking a continued piece.
    const int id = flags & 0xFF;
    const int type = (flags >> 8) & 0x7F;
    const bool continued = flags & kContinued;
    if (pending_ && (!continued || pending_->id != id || pending_->type != type)) {
        fail(QStringLiteral("object %1 is continued, but its pieces stop after %2 of %3 bytes")
                 .arg(pending_->id).arg(pending_->data.size()).arg(pending_->totalSize));
        return;
    }
    if (!continued) {
        defineObject(id, type, data);
        return;
    }
    PlusReader reader(data);
    // Every continued piece begins with the total, but only the first one's is kept. The object is
    // complete when its bytes reach that total; no flag marks the last piece.
    const qint64 total = reader.u32();
    const QByteArrayView piece = reader.rest();
    if (!pending_)
        pending_ = PendingObject{id, type, total, {}, commentCount()};
    if (pending_->data.size() + piece.size() > pending_->totalSize) {
        fail(QStringLiteral("object %1 is continued past the %2 bytes it states").arg(id).arg(pending_->totalSize));
        return;
    }
    pending_->data.append(piece.data(), piece.size());
    if (pending_->data.size() == pending_->totalSize) {
        // Moved out before the reset because defineObject works on a view of these bytes, which
        // must outlive the pending state.
        const PendingObject whole = std::move(*pending_);
        pending_.reset();
        defineObject(whole.id, whole.type, whole.data);
    }
}

void Parser::defineObject(int id, int type, QByteArrayView data)
{
    if (id >= kObjectSlots) {
        ++document_.notDrawn[EmfPlusObject];
        return;
    }
    ObjectContext context{document_.limits, budget_, nestedMetafile_};
    // An unusable object is counted but still recorded, so a later use of the slot finds it and
    // not the object defined there before.
    auto object = std::make_shared<const PlusObject>(parseObject(type, data, context));
    if (std::holds_alternative<UnusableObject>(*object))
        ++document_.notDrawn[EmfPlusObject];
    document_.records.push_back(DefineObject{id, std::move(object)});
}

// Call this once, after the last comment: the document is moved out of the parser. The check for
// an unfinished object must come first, as it writes its damage into that document.
Document Parser::finish()
{
    if (pending_)
        fail(QStringLiteral("object %1 is continued past the last record: %2 of %3 bytes came")
                 .arg(pending_->id).arg(pending_->data.size()).arg(pending_->totalSize));
    document_.bitmapBytes = budget_.heldBytes();
    return std::move(document_);
}

} // namespace kestrel::picture::emfplus
