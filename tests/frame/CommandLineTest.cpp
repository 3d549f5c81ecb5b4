/*
 * Checks how command line arguments become open viewers, messages and exit codes. The file tests
 * parse in this process and hand the resulting list to ViewerRegistry::openPaths, then read the
 * recorded messages and the viewers. The option tests start the built program instead, because
 * what they check is its output streams and exit status. The file tests work on sample pictures
 * copied once into a temporary folder, and the program state is reset after each test.
 */
#include "frame/CommandLine.h"

#include "base/NativeName.h"
#include "frame/MDIForm1.h"
#include "support/ProgramHarness.h"
#include "support/RawFile.h"
#include "viewer/ViewerType.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace testing;
using kestrel::MousePointer;

// The program's command line: files through the real frame and registry, options through the
// real program.
class CommandLineTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

    QString pathOf(const QString& name) const { return QDir(folder.path()).filePath(name); }

    // Starts the program's state and opens what `arguments` name, as main does.
    void startWith(const QStringList& arguments)
    {
        startProgram();
        // The program's own name goes first, as in argv; the parser is given the whole list, not
        // just the arguments.
        const StartRequest request = parseCommandLine(QStringList{QStringLiteral("kestrel")} + arguments);
        QVERIFY(!request.exitStatus);
        ViewerRegistry::openPaths(request.files);
    }

private slots:
    void initTestCase()
    {
        // A failed check in initTestCase makes Qt Test skip the test functions, so none of them
        // runs on a half-filled folder.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub")));
        QVERIFY(QFile::copy(QStringLiteral(KESTREL_SAMPLES_DIR "/sunset.bmp"), pathOf("sunset.bmp")));
        QVERIFY(QFile::copy(QStringLiteral(KESTREL_SAMPLES_DIR "/shapes.wmf"), pathOf("sub/shapes.wmf")));
        QVERIFY(QFile::copy(QStringLiteral(KESTREL_SAMPLES_DIR "/night sky.bmp"), pathOf("night sky.bmp")));
    }

    void cleanup() { resetProgram(); }

    void filesOpenInTheOrderGivenAndAFailureDoesNotStopTheRest()
    {
        // The current directory belongs to the whole process. A failed QVERIFY inside startWith
        // returns from startWith alone, so the line after it still puts the directory back for the
        // later tests.
        const QString before = QDir::currentPath();
        QDir::setCurrent(folder.path());
        // Five arguments, two of which fail: missing.bmp does not exist and sub is a directory.
        // The three others must get slots 0, 1 and 2 in this order.
        startWith({"sunset.bmp", "missing.bmp", "sub/../sub/shapes.wmf", "sub", pathOf("night sky.bmp")});
        QDir::setCurrent(before);

        // The failures of one batch are told in one box at its end.
        QCOMPARE(messages().size(), std::size_t(1));
        QCOMPARE(messages()[0].text, "2 of 5 files could not be opened:\r\n"
                                     "Error 53 loading " + pathOf("missing.bmp") + ": File not found\r\n"
                                     "Error 481 loading " + pathOf("sub") + ": this is a folder, not a picture");
        QCOMPARE(loadedViewerCaptions(), (QStringList{"sunset.bmp", "shapes.wmf", "night sky.bmp"}));
        // Relative paths become whole paths: the paint program and the reload need them.
        ViewerType& first = ViewerRegistry::ViewerAt(0);
        QCOMPARE(first.Image1->Tag, pathOf("sunset.bmp"));
        QCOMPARE(first.FileEdit->text(), QStringLiteral("&Edit sunset.bmp"));
        // The path is made absolute but not tidied: the ".." step stays in the Tag as it was
        // typed.
        QCOMPARE(ViewerRegistry::ViewerAt(1).Image1->Tag, pathOf("sub/../sub/shapes.wmf"));
        QCOMPARE(MDIForm1::instance().Pointer(), MousePointer::Default);
        QVERIFY(MDIForm1::instance().ZoomIn->isEnabled());
    }

    // A Latin-1 name from an old archive, as a file manager's Open With passes it: argv's bytes.
    void aNameThatIsNotUtf8OpensAsItsBytes()
    {
        QFile sample(QStringLiteral(KESTREL_SAMPLES_DIR "/sunset.bmp"));
        QVERIFY(sample.open(QIODevice::ReadOnly));
        // The byte E9 followed by a dot is not valid UTF-8, so an ordinary decoding would lose it.
        // The name is therefore kept as bytes from here to the file system, and the escape ends at
        // the dot because that is no hex digit.
        const QByteArray path = QFile::encodeName(folder.path()) + "/caf\xe9.bmp";
        QVERIFY(makeRawFile(path, sample.readAll()));
        const char* const argv[] = {"kestrel", path.constData()};
        startProgram();
        const StartRequest request = parseCommandLine(commandLineArguments(2, argv));
        // The parsed name must equal what nameFromNative makes of the same bytes; the opening that
        // follows shows that it still leads back to the file.
        QCOMPARE(request.files, QStringList{kestrel::nameFromNative(path)});
        ViewerRegistry::openPaths(request.files);
        QVERIFY(messages().empty());
        QCOMPARE(loadedViewerCaptions().size(), 1);
        QCOMPARE(ViewerRegistry::ViewerAt(0).Image1->Picture().naturalSize(), QSize(160, 120));
    }

    // A long batch that mostly fails gives one box, its first failures listed and the rest counted.
    void aBatchOfFailuresGivesOneBox()
    {
        // One good file and twelve absent ones make the 13 of the heading.
        QStringList arguments{pathOf("sunset.bmp")};
        for (int missing = 0; missing < 12; ++missing)
            arguments << pathOf(QStringLiteral("missing%1.bmp").arg(missing));
        startWith(arguments);
        QCOMPARE(messages().size(), std::size_t(1));
        const QStringList lines = messages()[0].text.split(QStringLiteral("\r\n"));
        // One heading, eight listed failures and the closing count make 10 lines; 12 failures less
        // the 8 listed leave the "4 more".
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines.front(), QStringLiteral("12 of 13 files could not be opened:"));
        QCOMPARE(lines[1], "Error 53 loading " + pathOf("missing0.bmp") + ": File not found");
        QCOMPARE(lines.back(), QStringLiteral("and 4 more (Show Details...)"));
        QCOMPARE(loadedViewerCaptions(), QStringList{"sunset.bmp"});
    }

    void noArgumentsOpenNothing()
    {
        startWith({});
        QVERIFY(ViewerRegistry::SlotInUse.empty());
        // The one loaded form is the frame itself, as no viewer slot was ever taken.
        QCOMPARE(kestrel::LoadedForms().size(), std::size_t(1));
    }

    void afterTwoDashesEveryArgumentIsAFile()
    {
        // In front of the two dashes "--version" would end the program with an answer. Behind them
        // it is a relative file name, so it comes back joined to the current directory, whether or
        // not such a file exists.
        const StartRequest request = parseCommandLine({"kestrel", "--", "--version", "-x.bmp"});
        QVERIFY(!request.exitStatus);
        QCOMPARE(request.files, (QStringList{QDir::current().filePath("--version"), QDir::current().filePath("-x.bmp")}));
    }

    void options_data()
    {
        // Status 0 goes with an answer on standard output, status 2 with a complaint on standard
        // error. An empty standardOutput means that nothing may be printed there, while an empty
        // standardError leaves that stream unchecked.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("standardOutput");
        QTest::addColumn<QString>("standardError");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "[options] [FILE...]" << "";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << "[options] [FILE...]" << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "Kestrel 1.0\n" << "";
        // The picture named here exists, so the exit with 2 comes from the option alone.
        QTest::newRow("unknown, files ignored") << QStringList{"--bogus", pathOf("sunset.bmp")} << 2 << ""
                                                << "Unknown option 'bogus'.";
        QTest::newRow("unknown short") << QStringList{"-z"} << 2 << "" << "Unknown option 'z'.";
    }

    // The real program: these end it before any window shows.
    void options()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QProcess program;
        if (status == 0) {
            // The answers need no display: none is offered.
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.remove(QStringLiteral("DISPLAY"));
            environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
            // With the xcb plugin forced and no display to connect to, creating a GUI application
            // would abort the process. A normal exit with status 0 therefore shows that the answer
            // was given without one.
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            program.setProcessEnvironment(environment);
        }
        program.start(QStringLiteral(KESTREL_PROGRAM), arguments);
        // Also false when the program could not be started; 20 seconds bound the wait if an option
        // wrongly led into the event loop.
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        QFETCH(QString, standardOutput);
        QFETCH(QString, standardError);
        // The expected text is a fragment, since the help has more around it, but an error must
        // leave standard output quite empty.
        if (standardOutput.isEmpty())
            QVERIFY2(output.isEmpty(), qPrintable(output));
        else
            QVERIFY2(output.contains(standardOutput), qPrintable(output));
        if (!standardError.isEmpty()) {
            QVERIFY2(errors.contains(standardError), qPrintable(errors));
            // A complaint about an option comes with the usage line on the same stream.
            QVERIFY2(errors.contains(QStringLiteral("[options] [FILE...]")), qPrintable(errors));
        }
    }
};

// QTEST_MAIN supplies main with a QApplication. The .moc include after it is needed because a
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
