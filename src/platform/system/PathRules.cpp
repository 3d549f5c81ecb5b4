/*
 * Takes path texts apart, joins them and matches names against wildcards, without touching the
 * disk. The path rules take the style as a parameter, and isRoot decides where separators are
 * added and where climbing stops. matchesPattern splits a pattern list and tries each part with
 * matchesOnePattern until one fits.
 */
#include "platform/system/PathRules.h"

#include <QStringList>

#include <algorithm>

namespace kestrel {

PathStyle nativePathStyle()
{
#ifdef Q_OS_WIN
    return PathStyle::Windows;
#else
    return PathStyle::Posix;
#endif
}

QChar separatorOf(PathStyle style)
{
    return style == PathStyle::Windows ? QChar(u'\\') : QChar(u'/');
}

bool isRoot(const QString& directory, PathStyle style)
{
    if (style == PathStyle::Windows)
        return directory.size() <= 3;
    return directory == QStringLiteral("/");
}

QString directoryPrefix(const QString& directory, PathStyle style)
{
    const QChar separator = separatorOf(style);
    if (isRoot(directory, style) || directory.endsWith(separator))
        return directory;
    return directory + separator;
}

QString joinPath(const QString& directory, const QString& name, PathStyle style)
{
    return directoryPrefix(directory, style) + name;
}

QString parentDirectory(const QString& directory, PathStyle style)
{
    if (isRoot(directory, style))
        return directory;
    const qsizetype last = directory.lastIndexOf(separatorOf(style));
    const qsizetype rootLength = style == PathStyle::Windows ? 3 : 1;
    if (last < 0)
        return directory;
    // The root keeps its separator: in "/usr" the last one is at 0, so max(0, 1) leaves "/";
    // "C:\pics" has it at 2 and leaves "C:\". "/usr/lib" is cut at 4, giving "/usr".
    return directory.left(std::max(last, rootLength));
}

QString fileNameOf(const QString& path, PathStyle style)
{
    const qsizetype last = path.lastIndexOf(separatorOf(style));
    return last < 0 ? QString() : path.mid(last + 1);
}

bool hasDirectoryPart(const QString& text, PathStyle style)
{
    // "C:pic.bmp" names a drive although it holds no separator.
    if (style == PathStyle::Windows && text.contains(u':'))
        return true;
    return text.contains(separatorOf(style));
}

bool isBadFileName(const QString& text, PathStyle style)
{
    const QString bad = style == PathStyle::Windows ? QStringLiteral("/<>|\"") : QStringLiteral("<>|\"");
    for (const QChar c : text) {
        if (bad.contains(c))
            return true;
    }
    return false;
}

bool hasWildcards(const QString& text)
{
    return text.contains(u'*') || text.contains(u'?');
}

namespace {

bool sameLetter(QChar a, QChar b)
{
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// Greedy matching that goes back only to the latest "*": at most name x pattern steps,
// whatever the texts, so a hostile pattern cannot make it run away.
bool matchesOnePattern(QStringView name, QStringView pattern)
{
    // Taken literally, this would demand a dot in the name.
    if (pattern == u"*.*")
        return true;
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype starAt = -1;
    qsizetype nameAtStar = 0;
    while (n < name.size()) {
        // Tested before the letters, so that a "*" in the name cannot use up the pattern's star as
        // a plain character.
        if (p < pattern.size() && pattern[p] == u'*') {
            starAt = p++;
            nameAtStar = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || sameLetter(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starAt >= 0) {
            // The latest star takes in one more character and the rest of the pattern is tried
            // again. For "aab" and "*ab", the "b" fails at the second "a"; the star then covers
            // the first "a" and "ab" fits.
            p = starAt + 1;
            n = ++nameAtStar;
        } else {
            return false;
        }
    }
    // Stars left over stand for empty runs; anything else left means the name was too short.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool matchesPattern(const QString& name, const QString& patterns)
{
    for (const QStringView pattern : QStringView(patterns).split(u';')) {
        const QStringView trimmed = pattern.trimmed();
        // Empty parts, as in "*.png;;*.gif", match nothing, so an empty list matches no name.
        if (!trimmed.isEmpty() && matchesOnePattern(name, trimmed))
            return true;
    }
    return false;
}

} // namespace kestrel
