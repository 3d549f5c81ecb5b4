#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What one start of the program hands to the frame already running: the files it was given,
// as absolute paths in their order. Both ways in carry the file names byte for byte.
namespace kestrel::handover {

// The most paths one start may hand over, and the longest path (PATH_MAX less its NUL).
inline constexpr qsizetype kMaxPaths = 32768;
inline constexpr qsizetype kMaxPathBytes = 4095;
// The longest message on the local socket, its length field included.
inline constexpr qsizetype kMaxMessageBytes = 16 * 1024 * 1024;
// The message's length field, which comes first.
inline constexpr qsizetype kLengthFieldBytes = 4;
// The frame's answer on the local socket once it has taken a message.
inline constexpr char kTaken = '\x01';

// Whether the paths can be handed over at all: not too many, each absolute, not too long,
// without NUL.
bool fits(const QStringList& paths);

// The socket's message: a 32-bit big-endian length of what follows, then the count and each
// path's length and bytes, all 32-bit big-endian. Only for paths that fit.
QByteArray encode(const QStringList& paths);
// How many bytes the whole message takes, once its length field has arrived; nothing while
// fewer than four bytes are there or when the length passes the bound.
std::optional<qsizetype> messageSize(const QByteArray& received);
// The paths of one whole message; nothing when it is malformed or the paths do not fit.
std::optional<QStringList> decode(const QByteArray& message);

// A path as a file URI ("file:///home/ann/a%20b.bmp"), every byte that is not plain
// percent-encoded.
QString fileUri(const QString& path);
// The local path a file URI names; nothing for another scheme, another host, a query or a
// fragment, or a path that does not fit.
std::optional<QString> pathOfFileUri(const QString& uri);

} // namespace kestrel::handover
