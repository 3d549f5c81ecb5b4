// StartProgram against small programs of our own in a temporary folder that stands alone on PATH.
#include "platform/system/Process.h"

#include "platform/system/SessionBus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kestrel;

namespace {

// The name in capitals matters: one row below offers the same letters in lower case and expects
// them not to be found.
const QString kProgram = QStringLiteral("PBRUSH.EXE");

// Writes its argument count and then each argument on a line of their own beside itself, then
// a mark that the record is complete. Shell built-ins only: PATH holds nothing but the test folder.
const QByteArray kRecorder = "#!/bin/sh\n"
                             "folder=\"${0%/*}\"\n"
                             "{ printf '%s\\n' \"$#\"; for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done; }"
                             " > \"$folder/arguments.txt\"\n"
                             ": > \"$folder/recorded\"\n";

// Records the session bus address it was started with, as the recorder records arguments.
const QByteArray kBusRecorder = "#!/bin/sh\n"
                                "folder=\"${0%/*}\"\n"
                                "printf '1\\n%s\\n' \"${DBUS_SESSION_BUS_ADDRESS-(none)}\" > \"$folder/arguments.txt\"\n"
                                ": > \"$folder/recorded\"\n";

} // namespace

// Each row gets a fresh folder from init, writes its programs there and calls StartProgram by bare
// name. A started program reports back only through files in that folder, which the test then
// reads. PATH, the current folder and the bus variables belong to the whole process, so whatever
// changes them has to put them back.
class ProcessTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void argumentsArriveWhole_data();
    void argumentsArriveWhole();
    void missingProgramIsError53_data();
    void missingProgramIsError53();
    void badNamesAndTextsAreRefused_data();
    void badNamesAndTextsAreRefused();
    void programThatCannotRunIsAnError_data();
    void programThatCannotRunIsAnError();
    void aProgramGetsNoBusAddressOfOurs();

private:
    QString folder() const { return dir_->path(); }
    void writeFile(const QString& relativePath, const QByteArray& content, bool executable);
    QStringList recordedArguments() const;

    // Made in init and dropped in cleanup, so folder() is valid only between the two.
    std::unique_ptr<QTemporaryDir> dir_;
    QByteArray savedPath_;
    QString savedCurrent_;
};

void ProcessTest::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Saved before either is changed, since cleanup restores from these copies.
    savedPath_ = qgetenv("PATH");
    savedCurrent_ = QDir::currentPath();
    // Alone on PATH, so that nothing installed on the machine can answer for the test program;
    // current folder too, so that a shell that ran by mistake would leave its traces here.
    qputenv("PATH", QFile::encodeName(folder()));
    QDir::setCurrent(folder());
}

void ProcessTest::cleanup()
{
    // The process leaves the folder before dir_.reset() deletes it, so that its current folder
    // does not vanish under it.
    QDir::setCurrent(savedCurrent_);
    qputenv("PATH", savedPath_);
    dir_.reset();
}

// The checks in here return from this helper only: after a failure the test is marked as failed,
// but its caller runs on.
void ProcessTest::writeFile(const QString& relativePath, const QByteArray& content, bool executable)
{
    const QString path = folder() + u'/' + relativePath;
    // Makes the parent folders as well, which is how "sub/PBRUSH.EXE" and "PBRUSH.EXE/inside" come
    // to exist.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    // Closed before anything starts it: Linux refuses to execute a file that is still open for
    // writing.
    file.close();
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (executable)
        permissions |= QFileDevice::ExeOwner;
    QVERIFY(file.setPermissions(permissions));
}

// Turns the record back into a list. Call it only once the recorded mark exists, because the
// scripts write that mark after the arguments. A missing or inconsistent record comes back as a
// text in brackets, so that the comparison in the test shows what went wrong.
QStringList ProcessTest::recordedArguments() const
{
    QFile record(folder() + QStringLiteral("/arguments.txt"));
    if (!record.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no record)")};
    QStringList lines = QString::fromUtf8(record.readAll()).split(u'\n');
    lines.removeLast(); // after the final line break
    // The text "2\na\nb\n" splits into 2, a, b and an empty end; with the end dropped and the
    // count taken, two lines remain and the count agrees. An argument with a line break in it
    // would make more lines than the count.
    const int count = lines.takeFirst().toInt();
    if (count != lines.size())
        return {QStringLiteral("(%1 arguments counted, %2 recorded)").arg(count).arg(lines.size())};
    return lines;
}

void ProcessTest::argumentsArriveWhole_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("a path with spaces") << QStringList{QStringLiteral("/tmp/My Pictures/sunset 1.BMP")};
    QTest::newRow("shell characters are only text")
        << QStringList{QStringLiteral("/tmp/a;touch semicolon|touch pipe&&touch and $(touch dollar) "
                                      "`touch tick` *.bmp > redirected 'single' \"double\" \\")};
    QTest::newRow("a path that is not ASCII") << QStringList{QStringLiteral("/tmp/Bilder/Übersicht é.bmp")};
    // The empty argument has to arrive as an empty line of its own: the record is 3, --first,
    // nothing, third one.
    QTest::newRow("several, one empty, one like an option")
        << QStringList{QStringLiteral("--first"), QString(), QStringLiteral("third one")};
    QTest::newRow("no arguments") << QStringList{};
}

void ProcessTest::argumentsArriveWhole()
{
    QFETCH(QStringList, arguments);
    writeFile(kProgram, kRecorder, true);
    // Listed after the program is written, so the later comparison sees only what the run itself
    // added.
    const QStringList before = QDir(folder()).entryList(QDir::Files, QDir::Name);

    const Status status = StartProgram(kProgram, arguments);

    QVERIFY2(status.ok(), qPrintable(status ? QString() : status.error().text));
    // The recorder can still be running when StartProgram returns, so the mark is polled for.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder() + QStringLiteral("/recorded")), 10000);
    QCOMPARE(recordedArguments(), arguments);
    // Just the two record files may be new; a file made by anything else that ran here would show
    // up in the list.
    QCOMPARE(QDir(folder()).entryList(QDir::Files, QDir::Name),
             QStringList(before) << QStringLiteral("arguments.txt") << QStringLiteral("recorded"));
}

void ProcessTest::missingProgramIsError53_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("executable");

    QTest::newRow("nothing on PATH") << QString() << false;
    // A file without the execute permission counts as not found, with the same error as no file at
    // all.
    QTest::newRow("a PBRUSH.EXE that may not be run") << kProgram << false;
    QTest::newRow("only another letter case") << QStringLiteral("pbrush.exe") << true;
    // Folders carry execute permission too, so a lookup that tested only that permission would
    // take this one for the program.
    QTest::newRow("a folder of that name") << kProgram + QStringLiteral("/inside") << true;
}

void ProcessTest::missingProgramIsError53()
{
    QFETCH(QString, fileName);
    QFETCH(bool, executable);
    if (!fileName.isEmpty())
        writeFile(fileName, kRecorder, executable);

    const Status status = StartProgram(kProgram, {QStringLiteral("/tmp/a.bmp")});

    QVERIFY(!status.ok());
    QCOMPARE(status.error(), Error::fromNumber(ErrFileNotFound));
}

void ProcessTest::badNamesAndTextsAreRefused_data()
{
    QTest::addColumn<QString>("programName");
    QTest::addColumn<QStringList>("arguments");

    // A recorder waits at folder/sub/PBRUSH.EXE for any lookup that takes a path.
    QTest::newRow("a name with a folder") << QStringLiteral("sub/") + kProgram << QStringList{};
    QTest::newRow("an absolute path") << QStringLiteral("/bin/true") << QStringList{};
    QTest::newRow("an empty name") << QString() << QStringList{};
    // Cut off at the NUL, as a C string is, the name would be that of the real recorder and would
    // start it; the argument in the next row would arrive shortened to /tmp/a.bmp.
    QTest::newRow("a NUL in the name") << kProgram + QChar(u'\0') << QStringList{};
    QTest::newRow("a NUL in an argument")
        << kProgram << QStringList{QStringLiteral("/tmp/a.bmp") + QChar(u'\0') + QStringLiteral("-x")};
}

void ProcessTest::badNamesAndTextsAreRefused()
{
    QFETCH(QString, programName);
    QFETCH(QStringList, arguments);
    // A runnable program lies under the plain name as well, so a refusal cannot come from there
    // being nothing to start.
    writeFile(kProgram, kRecorder, true);
    writeFile(QStringLiteral("sub/") + kProgram, kRecorder, true);

    const Status status = StartProgram(programName, arguments);

    QVERIFY(!status.ok());
    QCOMPARE(status.error(), Error::fromNumber(ErrBadFileName));
}

void ProcessTest::programThatCannotRunIsAnError_data()
{
    QTest::addColumn<QByteArray>("content");

    // The system refuses to execute this, and execvp would then hand it to a shell; here the start
    // has to fail instead.
    QTest::newRow("not a program at all") << QByteArray("\x01\x02 this is no executable\n");
    // The system reports a missing interpreter as a missing file, yet the program itself was
    // found, so the error must not be ErrFileNotFound.
    QTest::newRow("its interpreter is missing") << QByteArray("#!/nonexistent/interpreter\n");
}

void ProcessTest::programThatCannotRunIsAnError()
{
    QFETCH(QByteArray, content);
    writeFile(kProgram, content, true);

    const Status status = StartProgram(kProgram, {QStringLiteral("/tmp/a.bmp")});

    QVERIFY(!status.ok());
    QCOMPARE(status.error().number, int(ErrCannotStartProgram));
    QVERIFY2(status.error().text.startsWith(kProgram + QStringLiteral(" cannot be started: ")),
             qPrintable(status.error().text));
    QVERIFY(!status.error().text.endsWith(u'.'));
}

// Where the session has no bus, this process names one that cannot answer so that nothing in it
// launches one; a program started from here is given the environment without it.
void ProcessTest::aProgramGetsNoBusAddressOfOurs()
{
    // A null value means the variable was not set, an empty one that it was set to nothing;
    // restore relies on that difference.
    const QByteArray savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The runtime folder is a usual place for the bus socket. Pointed at the test folder, which
    // has none, it makes the session look as if it had no bus.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder()));
    preventSessionBusLaunch();
    // Read now but checked only after the restore: a failing check returns at once and would leave
    // the changed variables to later tests.
    const bool named = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
    writeFile(kProgram, kBusRecorder, true);
    const Status status = StartProgram(kProgram, {});
    const auto restore = [](const char* name, const QByteArray& value) {
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    };
    restore("DBUS_SESSION_BUS_ADDRESS", savedAddress);
    restore("XDG_RUNTIME_DIR", savedRuntime);

    QVERIFY(named);
    QVERIFY2(status.ok(), qPrintable(status ? QString() : status.error().text));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder() + QStringLiteral("/recorded")), 10000);
    // The script writes (none) only where the variable is unset; one passed on empty would be
    // recorded as an empty line and fail here.
    QCOMPARE(recordedArguments(), QStringList{QStringLiteral("(none)")});
}

QTEST_GUILESS_MAIN(ProcessTest)
#include "ProcessTest.moc"
