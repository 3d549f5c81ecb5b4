// Where the program's own files are, on real folders: installed under a prefix, in the build tree.
#include "platform/design/Environment.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// Builds one small folder tree in a temporary directory and checks which folder
// programFilesDirectory gives for an executable's directory: the share/kestrel beside it, or else
// the executable's own directory.
class ProgramFilesTest : public QObject {
    Q_OBJECT

private slots:
    void filesAreWhereTheLayoutPutsThem_data()
    {
        QTest::addColumn<QString>("executableDirectory");
        QTest::addColumn<QString>("files");
        QTest::newRow("installed: PREFIX/share/kestrel") << "prefix/bin" << "prefix/share/kestrel";
        QTest::newRow("a bin folder without the share folder") << "bare/bin" << "bare/bin";
        // The tree holds other/share/applications, so a lookup satisfied by a share folder alone
        // would fail here.
        QTest::newRow("a share folder of other programs only") << "other/bin" << "other/bin";
        QTest::newRow("the build tree") << "build/src" << "build/src";
        QTest::newRow("share/kestrel beside a folder not named bin") << "prefix/libexec" << "prefix/libexec";
    }

    void filesAreWhereTheLayoutPutsThem()
    {
        QFETCH(QString, executableDirectory);
        QFETCH(QString, files);
        QTemporaryDir root;
        QDir tree(root.path());
        // All rows run on this same full tree, so prefix/libexec has a real share/kestrel beside
        // it and is told from prefix/bin by its name alone.
        for (const char* folder : {"prefix/bin", "prefix/libexec", "prefix/share/kestrel", "bare/bin", "other/bin",
                                   "other/share/applications", "build/src"})
            QVERIFY(tree.mkpath(QLatin1String(folder)));
        QCOMPARE(kestrel::programFilesDirectory(tree.filePath(executableDirectory)), tree.filePath(files));
    }
};

QTEST_GUILESS_MAIN(ProgramFilesTest)
#include "ProgramFilesTest.moc"
