/*
 * Checks the Edit command by putting a shell script named PBRUSH.EXE into a temporary directory at
 * the front of PATH and letting the command start it. The script runs as a process of its own, so
 * the test polls for the file in which it records its arguments. PATH is saved once before the
 * first test, changed before a test and put back after it.
 */
#include "frame/MDIForm1.h"
#include "support/ProgramHarness.h"
#include "viewer/ViewerType.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace testing;

// A stand-in paint program on PATH that writes each argument it gets on a line of its own.
class EditWithPaintTest : public QObject {
    Q_OBJECT

    QTemporaryDir bin;
    QByteArray originalPath;

    QString recordFile() const { return bin.filePath(QStringLiteral("arguments.txt")); }

    void installPaintProgram()
    {
        QFile program(bin.filePath(QStringLiteral("PBRUSH.EXE")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        // The lines go to a ".part" file that is renamed once complete. The test waits only for
        // the record to exist, so it must not appear half written.
        program.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + recordFile().toUtf8() +
                      ".part\"\nmv \"" + recordFile().toUtf8() + ".part\" \"" + recordFile().toUtf8() + "\"\n");
        // Closed before it is started: Linux refuses to execute a file that is still open for
        // writing.
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private slots:
    void initTestCase() { originalPath = qgetenv("PATH"); }

    void init()
    {
        startProgram();
        qputenv("PATH", bin.path().toUtf8() + ":" + originalPath);
    }

    void cleanup()
    {
        qputenv("PATH", originalPath);
        // noPaintProgramOnPathReportsError53 relies on no script being left in the directory.
        QFile::remove(bin.filePath(QStringLiteral("PBRUSH.EXE")));
        QFile::remove(recordFile());
        resetProgram();
    }

    void startsThePaintProgramWithThePathAsOneArgument_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "/pictures/SUNSET.BMP";
        QTest::newRow("spaces and shell characters") << "/my pictures/a b; $(echo x) 'q'.bmp";
    }

    void startsThePaintProgramWithThePathAsOneArgument()
    {
        QFETCH(QString, path);
        installPaintProgram();
        ViewerType& viewer = ViewerRegistry::ViewerAt(openImage(solidImage(20, 20), path));
        viewer.FileEdit->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(recordFile()), 10000);
        QFile record(recordFile());
        QVERIFY(record.open(QIODevice::ReadOnly));
        // The script ends each argument with a newline, so a path split at its spaces would come
        // back as several lines.
        QCOMPARE(QString::fromUtf8(record.readAll()), path + u'\n');
        QVERIFY(messages().empty());
        QCOMPARE(MDIForm1::instance().Pointer(), kestrel::MousePointer::Default);
        QVERIFY(viewer.IsLoaded());
    }

    void noPaintProgramOnPathReportsError53()
    {
        // Without the original PATH, a program of that name installed elsewhere cannot be found
        // either.
        qputenv("PATH", bin.path().toUtf8());
        ViewerType& viewer = ViewerRegistry::ViewerAt(openImage(solidImage(20, 20), QStringLiteral("/p/a.bmp")));
        const QString caption = viewer.Caption();
        viewer.FileEdit->trigger();
        QCOMPARE(messages().size(), std::size_t(1));
        QCOMPARE(messages()[0].text,
                 QStringLiteral("Error 53 while opening file PBRUSH.EXE (Windows Paint program): File not found"));
        QCOMPARE(messages()[0].title, QStringLiteral("Kestrel"));
        QCOMPARE(messages()[0].style, 48);
        QCOMPARE(MDIForm1::instance().Pointer(), kestrel::MousePointer::Default);
        QVERIFY(viewer.IsLoaded());
        QCOMPARE(viewer.Caption(), caption);
    }
};

QTEST_MAIN(EditWithPaintTest)
#include "EditWithPaintTest.moc"
