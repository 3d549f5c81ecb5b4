#pragma once

#include "picture/emf/plus/EmfPlusObjects.h"
#include "picture/emf/plus/EmfPlusRecords.h"

#include <QSizeF>

#include <map>

namespace kestrel::picture::emfplus {

// The identifier at the start of a comment's data that carries our records.
inline constexpr std::uint32_t kCommentIdentifier = 0x2B464D45;

struct Header {
    bool dual = false; // the metafile's own records draw the same picture, for players without ours
    QSizeF dpi{96, 96}; // of the device the records were made for
};

// Everything the comments of one metafile held, in order. The records of comment k are
// records[commentEnds[k - 1]] up to records[commentEnds[k]].
struct Document {
    std::optional<Header> header;
    std::vector<Record> records;
    std::vector<std::size_t> commentEnds;
    int drawingRecords = 0;
    // What stopped the walk, empty for a sound file. Our records end within comment
    // `damagedComment`: from there on the metafile's own records stand in for them.
    QString damage;
    int damagedComment = -1;
    // The record types met but not drawn, with how often, for whoever wants to know.
    std::map<std::uint16_t, int> notDrawn;
    DecodeLimits limits; // what the records were parsed with, which bound their playback too
    qint64 bitmapBytes = 0; // what the decoded images hold, while the document lasts
};

// Collects the records of a metafile's comments as the metafile is parsed.
class Parser {
public:
    Parser(const DecodeLimits& limits, NestedMetafileDecoder nestedMetafile = {});

    // One comment's data after the identifier; it is comment number `commentCount() - 1` after.
    void addComment(QByteArrayView records);
    int commentCount() const { return int(document_.commentEnds.size()); }
    // After the last comment: an object still waiting for its continuation is damage.
    Document finish();

private:
    bool addRecord(std::uint16_t type, std::uint16_t flags, QByteArrayView data, qsizetype offset);
    void addObjectPiece(std::uint16_t flags, QByteArrayView data);
    void defineObject(int id, int type, QByteArrayView data);
    void fail(const QString& damage);

    NestedMetafileDecoder nestedMetafile_;
    gdi::BitmapBudget budget_;
    Document document_;
    // An object continued over several records, until all its bytes are there.
    struct PendingObject {
        int id;
        int type;
        qint64 totalSize;
        QByteArray data;
        int comment; // where its first piece was
    };
    std::optional<PendingObject> pending_;
};

// One comment's EMF+ records, or nothing when its data does not start with the identifier.
std::optional<QByteArrayView> commentRecords(QByteArrayView commentData);

} // namespace kestrel::picture::emfplus
