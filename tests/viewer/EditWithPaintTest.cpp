/*
 * Checks the viewer's edit command by letting it start a shell script in place of a paint program
 * and reading back what the script was given. installPaintProgram() writes the script into a
 * temporary folder, which the tests put on PATH, and recorded() waits for the files the script
 * leaves there. PATH belongs to the whole process, so it is saved once and put back after each
 * test, and the folder is emptied so that no script or record reaches the next test.
 */
#include "frame/MDIForm1.h"
#include "support/ProgramHarness.h"
#include "viewer/ViewerType.h"

#include <QDir>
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

    // Records its own name, then each argument, on lines of their own; shell built-ins only, so
    // that PATH may hold nothing but the test's folder.
    void installPaintProgram(const QString& name = QStringLiteral("PBRUSH.EXE"))
    {
        QFile program(bin.filePath(name));
        QVERIFY(program.open(QIODevice::WriteOnly));
        const QByteArray record = recordFile().toUtf8();
        program.write("#!/bin/sh\n{ printf '%s\\n' \"${0##*/}\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"" +
                      record + ".part\"\n: > \"" + record + ".done\"\n");
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The name of the program started and its arguments, once it has written them.
    QStringList recorded() const
    {
        // The program runs beside the test, so its mark is polled for up to 10 seconds; a timeout
        // gives an empty list, which matches no expected one.
        if (!QTest::qWaitFor([&] { return QFile::exists(recordFile() + QStringLiteral(".done")); }, 10000))
            return {};
        QFile record(recordFile() + QStringLiteral(".part"));
        if (!record.open(QIODevice::ReadOnly))
            return {};
        // Drops the empty piece after the last newline; an empty argument would vanish the same
        // way.
        return QString::fromUtf8(record.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase() { originalPath = qgetenv("PATH"); }

    void init()
    {
        startProgram();
        // The test's folder goes in front, so its script is found before a program of the same
        // name elsewhere.
        qputenv("PATH", bin.path().toUtf8() + ":" + originalPath);
    }

    void cleanup()
    {
        qputenv("PATH", originalPath);
        for (const QString& name : QDir(bin.path()).entryList(QDir::Files))
            QFile::remove(bin.filePath(name));
        resetProgram();
    }

    void startsThePaintProgramWithThePathAsOneArgument_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "/pictures/SUNSET.BMP";
        // A shell reading this path would split it at the spaces and the semicolon and run the
        // $(...); it must arrive unchanged.
        QTest::newRow("spaces and shell characters") << "/my pictures/a b; $(echo x) 'q'.bmp";
    }

    void startsThePaintProgramWithThePathAsOneArgument()
    {
        QFETCH(QString, path);
        installPaintProgram();
        ViewerType& viewer = ViewerRegistry::ViewerAt(openImage(solidImage(20, 20), path));
        viewer.FileEdit->trigger();
        // Comparing the whole list also proves there is just one argument, as a split path would
        // add lines.
        QCOMPARE(recorded(), (QStringList{QStringLiteral("PBRUSH.EXE"), path}));
        QVERIFY(messages().empty());
        QCOMPARE(MDIForm1::instance().Pointer(), kestrel::MousePointer::Default);
        QVERIFY(viewer.IsLoaded());
    }

    // PBRUSH.EXE first, a user's own link; else the first Linux paint program found on PATH.
    void theFirstPaintProgramOnPathIsStarted_data()
    {
        QTest::addColumn<QStringList>("onPath");
        QTest::addColumn<QString>("started");
        QTest::newRow("PBRUSH.EXE before the others") << QStringList{"PBRUSH.EXE", "kolourpaint"} << "PBRUSH.EXE";
        // The names are installed in reverse order of preference, and each following row drops the
        // winner of the row above, so each of the four wins once.
        QTest::newRow("kolourpaint first") << QStringList{"gimp", "mtpaint", "pinta", "kolourpaint"} << "kolourpaint";
        QTest::newRow("pinta second") << QStringList{"gimp", "mtpaint", "pinta"} << "pinta";
        QTest::newRow("mtpaint third") << QStringList{"gimp", "mtpaint"} << "mtpaint";
        QTest::newRow("gimp last") << QStringList{"gimp"} << "gimp";
    }

    void theFirstPaintProgramOnPathIsStarted()
    {
        QFETCH(QStringList, onPath);
        for (const QString& name : onPath)
            installPaintProgram(name);
        // Here the folder is the whole of PATH, so a paint program installed on the machine cannot
        // win instead.
        qputenv("PATH", bin.path().toUtf8());
        ViewerType& viewer = ViewerRegistry::ViewerAt(openImage(solidImage(20, 20), QStringLiteral("/p/a b.bmp")));
        viewer.FileEdit->trigger();
        QFETCH(QString, started);
        QCOMPARE(recorded(), (QStringList{started, QStringLiteral("/p/a b.bmp")}));
        QVERIFY(messages().empty());
    }

    void noPaintProgramOnPathReportsError53()
    {
        // No script has been installed and cleanup() empties the folder, so the search finds
        // nothing on any machine.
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
