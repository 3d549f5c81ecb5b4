/*
 * Packs a start's file paths into one length-prefixed message and unpacks it, and turns single
 * paths into file URIs and back. decode asks messageSize for the leading length, then walks the
 * count and the paths with a MessageReader. Paths read from a message or a URI pass the same
 * pathBytesFit test that fits applies before sending. Malformed input gives nullopt, not a partial
 * list.
 */
#include "platform/instance/HandOver.h"

#include "base/NativeName.h"

#include <QtEndian>

#include <algorithm>

namespace kestrel::handover {

namespace {

// Every field of the message is as wide as its length.
constexpr qsizetype kFieldBytes = kLengthFieldBytes;
const QString kFileScheme = QStringLiteral("file://");
const QString kLocalHost = QStringLiteral("localhost");

bool pathBytesFit(const QByteArray& bytes)
{
    // The empty test comes first because front() needs at least one byte.
    return !bytes.isEmpty() && bytes.size() <= kMaxPathBytes && bytes.front() == '/' && !bytes.contains('\0');
}

void appendField(QByteArray& message, qsizetype value)
{
    char field[kFieldBytes];
    qToBigEndian(quint32(value), field);
    message.append(field, kFieldBytes);
}

// Reads the paths one after the other and fails on the first byte out of place.
class MessageReader {
public:
    explicit MessageReader(const QByteArray& message) : message_(message) {}

    std::optional<qsizetype> field()
    {
        if (message_.size() - at_ < kFieldBytes)
            return std::nullopt;
        const quint32 value = qFromBigEndian<quint32>(message_.constData() + at_);
        at_ += kFieldBytes;
        return qsizetype(value);
    }

    std::optional<QByteArray> bytes(qsizetype length)
    {
        // Comparing with what remains, rather than adding length to at_, keeps a large length from
        // overflowing the sum.
        if (message_.size() - at_ < length)
            return std::nullopt;
        const QByteArray taken = message_.sliced(at_, length);
        at_ += length;
        return taken;
    }

    bool atEnd() const { return at_ == message_.size(); }

private:
    // Held by reference, so the message must outlive the reader.
    const QByteArray& message_;
    qsizetype at_ = 0;
};

std::optional<QString> readPath(MessageReader& reader)
{
    const std::optional<qsizetype> length = reader.field();
    if (!length || *length > kMaxPathBytes)
        return std::nullopt;
    const std::optional<QByteArray> bytes = reader.bytes(*length);
    if (!bytes || !pathBytesFit(*bytes))
        return std::nullopt;
    return nameFromNative(*bytes);
}

} // namespace

bool fits(const QStringList& paths)
{
    // The count is tested first, so an overlong list is not encoded. One path of 10 bytes encodes
    // to 4 + 4 + 4 + 10 = 22 bytes.
    return paths.size() <= kMaxPaths && encode(paths).size() <= kMaxMessageBytes &&
           std::all_of(paths.begin(), paths.end(), [](const QString& path) { return pathBytesFit(nativeName(path)); });
}

QByteArray encode(const QStringList& paths)
{
    QByteArray body;
    appendField(body, paths.size());
    for (const QString& path : paths) {
        const QByteArray bytes = nativeName(path);
        appendField(body, bytes.size());
        body += bytes;
    }
    QByteArray message;
    appendField(message, body.size());
    return message + body;
}

std::optional<qsizetype> messageSize(const QByteArray& received)
{
    MessageReader reader(received);
    const std::optional<qsizetype> length = reader.field();
    // The field does not count its own four bytes, so they come off the bound here and are added
    // to the result.
    if (!length || *length > kMaxMessageBytes - kFieldBytes)
        return std::nullopt;
    return kFieldBytes + *length;
}

std::optional<QStringList> decode(const QByteArray& message)
{
    const std::optional<qsizetype> size = messageSize(message);
    if (!size || *size != message.size())
        return std::nullopt;
    MessageReader reader(message);
    // Steps over the length field, which messageSize has already checked.
    reader.field();
    const std::optional<qsizetype> count = reader.field();
    if (!count || *count > kMaxPaths)
        return std::nullopt;
    QStringList paths;
    for (qsizetype index = 0; index < *count; ++index) {
        std::optional<QString> path = readPath(reader);
        if (!path)
            return std::nullopt;
        paths << *path;
    }
    // Bytes left after the last counted path mean that count and length disagree.
    if (!reader.atEnd())
        return std::nullopt;
    return paths;
}

QString fileUri(const QString& path)
{
    return kFileScheme + QString::fromLatin1(nativeName(path).toPercentEncoding("/"));
}

std::optional<QString> pathOfFileUri(const QString& uri)
{
    if (!uri.startsWith(kFileScheme, Qt::CaseInsensitive))
        return std::nullopt;
    QString rest = uri.mid(kFileScheme.size());
    if (rest.startsWith(kLocalHost + u'/', Qt::CaseInsensitive))
        rest = rest.mid(kLocalHost.size());
    const bool plain = std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
    if (!plain || rest.contains(u'?') || rest.contains(u'#'))
        return std::nullopt;
    const QByteArray bytes = QByteArray::fromPercentEncoding(rest.toLatin1());
    // Tested after decoding, since "%00" becomes a NUL only then.
    if (!pathBytesFit(bytes))
        return std::nullopt;
    return nameFromNative(bytes);
}

} // namespace kestrel::handover
