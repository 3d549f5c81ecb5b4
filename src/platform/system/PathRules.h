#pragma once

#include <QString>

namespace kestrel {

// The rules for path texts, written once for each style so that the Windows examples of the
// design can be checked on any host. The program itself uses nativePathStyle().
enum class PathStyle { Windows, Posix };

PathStyle nativePathStyle();
QChar separatorOf(PathStyle style);

// A directory that needs no separator before a name: "/" on POSIX; on Windows a text of three
// characters or fewer, such as "C:\".
bool isRoot(const QString& directory, PathStyle style);

// The directory as it stands in front of a file name or a pattern: the separator is appended
// unless the directory is a root or already ends in it.
QString directoryPrefix(const QString& directory, PathStyle style);
// directoryPrefix(directory) directly followed by the name.
QString joinPath(const QString& directory, const QString& name, PathStyle style);

// The directory one level up; a root is its own parent.
QString parentDirectory(const QString& directory, PathStyle style);

// The text after the last separator; a text without a separator gives an empty name.
QString fileNameOf(const QString& path, PathStyle style);
// Whether the text names a directory as well as a name (it holds a separator).
bool hasDirectoryPart(const QString& text, PathStyle style);

// A typed name holding a character that no file name may hold in this style
// (POSIX: < > | and the double quote; Windows also /).
bool isBadFileName(const QString& text, PathStyle style);

// Whether the text holds a wildcard (* or ?).
bool hasWildcards(const QString& text);
// Whether the name matches one of the patterns, separated by ";", without regard to letter
// case. "*" stands for any run of characters, "?" for one; "*.*" matches every name, with a
// dot or without, as on Windows.
bool matchesPattern(const QString& name, const QString& patterns);

} // namespace kestrel
