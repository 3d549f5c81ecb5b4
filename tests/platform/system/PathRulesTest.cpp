/*
 * Runs the path and pattern helpers over tables of strings, with the separator rules picked by an
 * explicit PathStyle, so that Windows and POSIX answers are both checked on whichever system runs
 * the tests. Qt Test calls each slot once for every row its _data partner adds. The rows share no
 * state, so they can be added or moved freely. Column names and types have to agree between
 * addColumn and QFETCH, which are matched only at run time.
 */
#include "platform/system/PathRules.h"

#include <QTest>

using namespace kestrel;

// Lets a PathStyle travel in a test column, which keeps its values by meta-type.
Q_DECLARE_METATYPE(kestrel::PathStyle)

class PathRulesTest : public QObject {
    Q_OBJECT
private slots:
    void joinsDirectoryAndName_data();
    void joinsDirectoryAndName();
    void takesTheFileName_data();
    void takesTheFileName();
    void findsBadNames_data();
    void findsBadNames();
    void matchesWildcards_data();
    void matchesWildcards();
};

void PathRulesTest::joinsDirectoryAndName_data()
{
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("joined");
    const PathStyle win = PathStyle::Windows;
    const PathStyle posix = PathStyle::Posix;
    QTest::newRow("file below the root") << win << "C:\\PICTURES" << "B.BMP" << "C:\\PICTURES\\B.BMP";
    QTest::newRow("file at the root") << win << "C:\\" << "B.BMP" << "C:\\B.BMP";
    QTest::newRow("path line below the root") << win << "C:\\PICTURES" << "*.bmp" << "C:\\PICTURES\\*.bmp";
    QTest::newRow("path line at the root") << win << "C:\\" << "*.bmp" << "C:\\*.bmp";
    QTest::newRow("stored start directory") << win << "C:\\PICTURES\\" << "D.BMP" << "C:\\PICTURES\\D.BMP";
    QTest::newRow("posix root") << posix << "/" << "*.bmp" << "/*.bmp";
    QTest::newRow("posix below the root") << posix << "/home/a" << "*.bmp" << "/home/a/*.bmp";
    // A backslash is an ordinary character under Posix, so the join adds "/" after "a\b" and
    // leaves the backslash alone.
    QTest::newRow("posix backslash is a name") << posix << "/home/a\\b" << "c.bmp" << "/home/a\\b/c.bmp";
    QTest::newRow("windows slash is no separator") << win << "C:\\A/B" << "c.bmp" << "C:\\A/B\\c.bmp";
}

void PathRulesTest::joinsDirectoryAndName()
{
    QFETCH(PathStyle, style);
    QFETCH(QString, directory);
    QFETCH(QString, name);
    QFETCH(QString, joined);
    QCOMPARE(joinPath(directory, name, style), joined);
    // Taking the joined path apart must give the name back. This holds for patterns such as *.bmp
    // too, so fileNameOf may not reject wildcards.
    QCOMPARE(fileNameOf(joined, style), name);
}

void PathRulesTest::takesTheFileName_data()
{
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("root");
    QTest::addColumn<QString>("parent");
    const PathStyle win = PathStyle::Windows;
    const PathStyle posix = PathStyle::Posix;
    QTest::newRow("windows full path") << win << "C:\\PICS\\CAT.BMP" << "CAT.BMP" << false << "C:\\PICS";
    QTest::newRow("windows file at the root") << win << "C:\\CAT.BMP" << "CAT.BMP" << false << "C:\\";
    // Without a separator there is no file name to take: the name is empty and the parent is the
    // whole text, unchanged. A bare CAT.BMP is therefore not returned as its own file name.
    QTest::newRow("windows no separator") << win << "CAT.BMP" << "" << false << "CAT.BMP";
    QTest::newRow("windows drive root") << win << "C:\\" << "" << true << "C:\\";
    QTest::newRow("posix full path") << posix << "/pics/cat.bmp" << "cat.bmp" << false << "/pics";
    QTest::newRow("posix below the root") << posix << "/pics" << "pics" << false << "/";
    QTest::newRow("posix no separator") << posix << "cat.bmp" << "" << false << "cat.bmp";
    QTest::newRow("posix root") << posix << "/" << "" << true << "/";
    QTest::newRow("posix windows path is one name") << posix << "C:\\CAT.BMP" << "" << false << "C:\\CAT.BMP";
}

void PathRulesTest::takesTheFileName()
{
    QFETCH(PathStyle, style);
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(bool, root);
    QFETCH(QString, parent);
    QCOMPARE(fileNameOf(path, style), name);
    QCOMPARE(isRoot(path, style), root);
    // The parent of a root is that root, so a loop that climbs with parentDirectory has to stop on
    // isRoot and not on an empty result.
    QCOMPARE(parentDirectory(path, style), parent);
}

void PathRulesTest::findsBadNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("badOnWindows");
    QTest::addColumn<bool>("badOnPosix");
    QTest::newRow("plain name") << "cat.bmp" << false << false;
    QTest::newRow("pattern") << "*.b?p" << false << false;
    // Whole paths and wildcards pass, so a good answer does not mean that the text is a single
    // plain name.
    QTest::newRow("windows path") << "C:\\PICS\\CAT.BMP" << false << false;
    QTest::newRow("slash") << "pics/cat.bmp" << true << false;
    QTest::newRow("less than") << "a<b" << true << true;
    QTest::newRow("greater than") << "a>b" << true << true;
    QTest::newRow("bar") << "a|b" << true << true;
    QTest::newRow("double quote") << "\"cat\"" << true << true;
    // Empty text is not bad by this check; a caller that needs a name has to test for emptiness
    // itself.
    QTest::newRow("empty") << "" << false << false;
}

void PathRulesTest::findsBadNames()
{
    QFETCH(QString, text);
    QFETCH(bool, badOnWindows);
    QFETCH(bool, badOnPosix);
    QCOMPARE(isBadFileName(text, PathStyle::Windows), badOnWindows);
    QCOMPARE(isBadFileName(text, PathStyle::Posix), badOnPosix);
}

void PathRulesTest::matchesWildcards_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("patterns");
    QTest::addColumn<bool>("matches");
    QTest::newRow("extension") << "cat.bmp" << "*.bmp" << true;
    QTest::newRow("other extension") << "cat.ico" << "*.bmp" << false;
    QTest::newRow("letter case") << "CAT.BMP" << "*.bmp" << true;
    QTest::newRow("star dot star with dot") << "cat.bmp" << "*.*" << true;
    // "*.*" stands for every name, with or without a dot, also as one entry of a list. The
    // exception is for that exact pattern: "*.?*" still needs a dot and so misses README.
    QTest::newRow("star dot star without dot") << "README" << "*.*" << true;
    QTest::newRow("star dot star inside a list") << "README" << "*.ico;*.*" << true;
    QTest::newRow("star") << "README" << "*" << true;
    QTest::newRow("dot needed otherwise") << "README" << "*.?*" << false;
    QTest::newRow("question mark") << "a1.bmp" << "a?.bmp" << true;
    QTest::newRow("question mark needs a character") << "a.bmp" << "a?.bmp" << false;
    // A pattern has to cover the name to its end; finding .bmp in the middle is not enough.
    QTest::newRow("suffix only") << "cat.bmp.txt" << "*.bmp" << false;
    QTest::newRow("second of two") << "cat.ico" << "*.bmp;*.ico" << true;
    QTest::newRow("spaces around a list entry") << "cat.ico" << "*.bmp ; *.ico" << true;
    QTest::newRow("neither of two") << "cat.wmf" << "*.bmp;*.ico" << false;
    // An empty entry matches nothing, so a list made only of separators rejects every name instead
    // of accepting it.
    QTest::newRow("empty entries ignored") << "cat.wmf" << ";;" << false;
    QTest::newRow("exact name") << "Cat.Bmp" << "cat.bmp" << true;
    QTest::newRow("brackets are literal") << "[a].bmp" << "[a].bmp" << true;
    // 200 letters against 100 stars and a final b that is not there: a matcher that retried every
    // way of sharing the letters among the stars would not finish in any useful time.
    QTest::newRow("many stars, no match") << QString(200, u'a') << QString(100, u'*') + u'b' << false;
}

void PathRulesTest::matchesWildcards()
{
    QFETCH(QString, name);
    QFETCH(QString, patterns);
    QFETCH(bool, matches);
    QCOMPARE(matchesPattern(name, patterns), matches);
}

QTEST_APPLESS_MAIN(PathRulesTest)
#include "PathRulesTest.moc"
