/*
 * Exercises the directory, drive and file lists, and the volume lookup under them, on a real
 * temporary directory tree. Before each test or data row, init() builds a fresh tree and installs
 * a volume source that hands out volumes_, so a test can take a drive away by editing that vector.
 * cleanup() then undoes both. Qt Test runs a _data function before init(), when no tree exists, so
 * rows hold relative paths or a {root} mark and the test body makes them absolute.
 */
#include "platform/system/Volumes.h"
#include "platform/widgets/DirList.h"
#include "platform/widgets/DriveList.h"
#include "platform/widgets/FileList.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace kestrel;

// A tree with files whose names differ in case and kind, hidden entries, a pipe, and two
// directories that the replaced volume source offers as drives: "stick" (ready) and "usb" (not).
class ListControlsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void volumesAreFoundByWholeComponents();
    void goneVolumeIsUnavailable();
    void hostVolumesAreTheMountsThatHoldFiles();
    void dirListShowsAncestorsThenSubdirectories();
    void dirListRefusesWhatItCannotOpen_data();
    void dirListRefusesWhatItCannotOpen();
    void dirListChangesOnlyOnAChangeAndBeforeReturning();
    void driveTextOpensThatDrivesCurrentDirectory();
    void driveListChangesOnlyForAnotherDrive();
    void fileListFiltersAndSortsByName_data();
    void fileListFiltersAndSortsByName();
    void fileNameSetterTakesItsThreeForms_data();
    void fileNameSetterTakesItsThreeForms();
    void userClicksAloneRaiseTheClick();
    void typingALetterFindsTheNextDirectory();

private:
    // cleanPath() drops the trailing slash, so at("") is the tree's root without one and can be
    // compared directly with what Path() returns.
    QString at(const QString& relative) const { return QDir::cleanPath(tree_->path() + u'/' + relative); }
    void makeFile(const QString& relative) const;
    QString driveOf(const QString& relative) const;
    // Written out by hand because volumeOfPath() gives an error for a drive that is not ready, and
    // driveOf() would turn that into an empty text.
    QString usbDrive() const { return at("usb") + QStringLiteral(" [USB]"); }

    // Holds a value only between init() and cleanup(); at() dereferences it unchecked, so it may
    // be called only in that span.
    std::optional<QTemporaryDir> tree_;
    std::vector<Volume> volumes_;
};

void ListControlsTest::makeFile(const QString& relative) const
{
    QFile file(at(relative));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// A failed lookup gives an empty string, which matches no drive text, so callers can compare the
// result without looking at the error first.
QString ListControlsTest::driveOf(const QString& relative) const
{
    const Result<Volume> volume = volumeOfPath(at(relative));
    return volume ? driveText(volume.value()) : QString();
}

void ListControlsTest::init()
{
    tree_.emplace();
    QVERIFY(tree_->isValid());
    for (const char* dir : {"Sub", "alpha", ".git", "stick/inner", "usb"})
        QVERIFY(QDir().mkpath(at(QLatin1String(dir))));
    // Photo.bmp and photo.bmp must be two files, so the temporary directory has to be on a
    // case-sensitive file system.
    for (const char* file : {"b.bmp", "a.BMP", "c.ico", "d.cur", "README", ".hidden.bmp", "Photo.bmp",
                             "photo.bmp", "Sub/x.bmp", "Sub/y.cur"})
        makeFile(QLatin1String(file));
    // The pipe's name matches *.bmp although it is no regular file, so a list that filtered by
    // name alone would show it.
    QCOMPARE(::mkfifo(QFile::encodeName(at("pipe.bmp")).constData(), 0600), 0);
    // Filled anew for every test, which undoes any edit by the one before. The order is
    // deliberately not that of the paths, as mountedVolumes() is expected to put "/" first;
    // goneVolumeIsUnavailable() relies on "stick" being last.
    volumes_ = {Volume{at("usb"), "USB", false}, Volume{"/", "root", true}, Volume{at("stick"), "STICK", true}};
    setVolumeSource([this] { return volumes_; });
}

// The source goes first because its lambda reads this object's volumes_. The chmod gives "closed"
// its permissions back before the tree is removed; in tests that made no such directory it fails,
// and the result is ignored.
void ListControlsTest::cleanup()
{
    setVolumeSource({});
    ::chmod(QFile::encodeName(at("closed")).constData(), 0700);
    tree_.reset();
}

void ListControlsTest::volumesAreFoundByWholeComponents()
{
    const std::vector<Volume> listed = mountedVolumes();
    QCOMPARE(listed.size(), std::size_t(3));
    QCOMPARE(driveText(listed[0]), QStringLiteral("/ [root]"));
    QCOMPARE(driveText(listed[1]), at("stick") + QStringLiteral(" [STICK]"));
    // Both "/" and "stick" contain this path, and the deeper mount wins. "sticky" below merely
    // starts with the same letters, so it belongs to "/". Neither "sticky" nor "usb/inner" exists
    // on disk: the lookup does not need the path to be there.
    QCOMPARE(driveOf("stick/inner"), at("stick") + QStringLiteral(" [STICK]"));
    QCOMPARE(driveOf("stick"), at("stick") + QStringLiteral(" [STICK]"));
    QCOMPARE(driveOf("sticky"), QStringLiteral("/ [root]"));
    QCOMPARE(volumeOfPath(at("usb/inner")).error().number, int(ErrDeviceUnavailable));
}

void ListControlsTest::goneVolumeIsUnavailable()
{
    DirList dirs;
    QVERIFY(dirs.SetPath(at("stick/inner")).ok());
    // Takes "stick" out of the offered drives, while its directories stay on disk. They still lie
    // below "/", so a lookup by mount path alone would now open them as part of the root; the
    // error expected here rules that out.
    volumes_.pop_back();
    const Status status = dirs.SetPath(at("stick"));
    QVERIFY(!status);
    QCOMPARE(status.error().number, int(ErrDeviceUnavailable));
    QCOMPARE(dirs.Path(), at("stick/inner"));
}

void ListControlsTest::hostVolumesAreTheMountsThatHoldFiles()
{
    // An empty source brings back the host's real mounts, so the checks below can name no mount
    // but "/".
    setVolumeSource({});
    const std::vector<Volume> host = mountedVolumes();
    QVERIFY(!host.empty());
    QCOMPARE(host.front().mountPath, QStringLiteral("/"));
    for (const Volume& volume : host) {
        QVERIFY2(!volume.name.isEmpty(), qPrintable(volume.mountPath));
        for (const char* system : {"/proc", "/sys", "/dev"})
            QVERIFY2(!volume.mountPath.startsWith(QLatin1String(system)), qPrintable(volume.mountPath));
    }
    // The tree itself lies on some mount of the host, so the lookup must find one, whichever it
    // is.
    QVERIFY(!driveOf("").isEmpty());
}

void ListControlsTest::dirListShowsAncestorsThenSubdirectories()
{
    DirList dirs;
    QVERIFY(dirs.SetPath(at("") + u'/').ok());
    QCOMPARE(dirs.Path(), at(""));
    QStringList expected;
    // Walks from the tree's root up to "/", prepending each step, so for /tmp/x the result is "/",
    // "/tmp", "/tmp/x". The test for the root comes after the prepend, so that "/" is included.
    for (QDir up(at("")); ; up.cdUp()) {
        expected.prepend(up.absolutePath());
        if (up.isRoot())
            break;
    }
    QCOMPARE(dirs.HighlightedPath(), at(""));
    // Case is ignored in the order: "stick" precedes "Sub" because t comes before u, whereas byte
    // order would put "Sub" first. The hidden .git is left out, and "usb" is listed though its
    // drive is not ready.
    expected << at("alpha") << at("stick") << at("Sub") << at("usb");
    QCOMPARE(dirs.EntryPaths(), expected);
}

void ListControlsTest::dirListRefusesWhatItCannotOpen_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<int>("number");
    QTest::newRow("missing") << "missing" << int(ErrPathNotFound);
    QTest::newRow("a file") << "b.bmp" << int(ErrPathNotFound);
    QTest::newRow("below a file") << "b.bmp/x" << int(ErrPathNotFound);
    QTest::newRow("drive not ready") << "usb" << int(ErrDeviceUnavailable);
    // System calls end a path at the NUL and would see just "Sub", which exists and is the
    // directory already open, so the name must be refused before it gets that far.
    QTest::newRow("NUL inside") << QStringLiteral("Sub") + QChar(0) + QStringLiteral("x") << int(ErrBadFileName);
    QTest::newRow("name too long") << QString(5000, u'n') << int(ErrBadFileName);
    QTest::newRow("closed directory") << "closed" << int(ErrPermissionDenied);
}

void ListControlsTest::dirListRefusesWhatItCannotOpen()
{
    QFETCH(QString, relative);
    QFETCH(int, number);
    // Made here and not in init() because mode 0 does not keep the superuser out; under that
    // account the row is skipped.
    if (relative == u"closed") {
        if (::geteuid() == 0)
            QSKIP("permissions do not bind the superuser");
        QVERIFY(QDir().mkpath(at(relative)));
        QCOMPARE(::chmod(QFile::encodeName(at(relative)).constData(), 0), 0);
    }
    DirList dirs;
    QVERIFY(dirs.SetPath(at("Sub")).ok());
    // Created after the first SetPath(), so that only a signal from the refused call could be
    // counted.
    QSignalSpy changes(&dirs, &DirList::changed);
    const Status status = dirs.SetPath(at(relative));
    QVERIFY(!status);
    QCOMPARE(status.error().number, number);
    QCOMPARE(dirs.Path(), at("Sub"));
    QCOMPARE(changes.count(), 0);
}

void ListControlsTest::dirListChangesOnlyOnAChangeAndBeforeReturning()
{
    DirList dirs;
    QVERIFY(dirs.SetPath(at("")).ok());
    QStringList seenInHandler;
    // The handler asks the list for its path, which proves that the new path is in place when the
    // signal is raised. No event loop runs before the checks, so the signal must also arrive
    // before SetPath() returns.
    connect(&dirs, &DirList::changed, this, [&] { seenInHandler << dirs.Path(); });
    QVERIFY(dirs.SetPath(at("") + u'/').ok());
    QVERIFY(seenInHandler.isEmpty());
    // Relative paths start from the list's own directory, not from that of the process.
    QVERIFY(dirs.SetPath(QStringLiteral("Sub/")).ok());
    QCOMPARE(seenInHandler, QStringList{at("Sub")});
    QVERIFY(dirs.SetPath(QStringLiteral("..")).ok());
    QCOMPARE(seenInHandler, (QStringList{at("Sub"), at("")}));
}

void ListControlsTest::driveTextOpensThatDrivesCurrentDirectory()
{
    DirList dirs;
    QVERIFY(dirs.SetPath(at("stick")).ok());
    QCOMPARE(dirs.Path(), at("stick"));
    // Leaves "stick" while in "stick/inner". Naming the drive by its text later returns there and
    // not to its mount path; in the same way "/ [root]" returns to "Sub", the last directory used
    // on that drive.
    QVERIFY(dirs.SetPath(at("stick/inner")).ok());
    QVERIFY(dirs.SetPath(at("Sub")).ok());
    QVERIFY(dirs.SetPath(driveOf("stick")).ok());
    QCOMPARE(dirs.Path(), at("stick/inner"));
    QVERIFY(dirs.SetPath(QStringLiteral("/ [root]")).ok());
    QCOMPARE(dirs.Path(), at("Sub"));
    QCOMPARE(dirs.SetPath(usbDrive()).error().number, int(ErrDeviceUnavailable));
    QCOMPARE(dirs.Path(), at("Sub"));
}

void ListControlsTest::driveListChangesOnlyForAnotherDrive()
{
    DriveList drives;
    QCOMPARE(drives.count(), 3);
    QVERIFY(drives.SetDrive(at("Sub")).ok());
    QCOMPARE(drives.Drive(), QStringLiteral("/ [root]"));
    QStringList seenInHandler;
    connect(&drives, &DriveList::changed, this, [&] { seenInHandler << drives.Drive(); });
    QVERIFY(drives.SetDrive(QStringLiteral("/ [root]")).ok());
    // "alpha" is another directory but on the same drive, so nothing changes and no signal is
    // raised.
    QVERIFY(drives.SetDrive(at("alpha")).ok());
    QVERIFY(seenInHandler.isEmpty());
    QVERIFY(drives.SetDrive(at("stick/inner")).ok());
    QCOMPARE(seenInHandler, QStringList{driveOf("stick")});
    // Unlike DirList, the drive list accepts a drive that is not ready. This is the second signal;
    // the unknown text after it is refused and adds none.
    QVERIFY(drives.SetDrive(usbDrive()).ok());
    QCOMPARE(drives.Drive(), usbDrive());
    QCOMPARE(drives.SetDrive(QStringLiteral("no such drive")).error().number, int(ErrDeviceUnavailable));
    QCOMPARE(seenInHandler.size(), 2);
}

void ListControlsTest::fileListFiltersAndSortsByName_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("bitmaps, any case, hidden too, no pipe")
        << "*.bmp" << QStringList{".hidden.bmp", "a.BMP", "b.bmp", "Photo.bmp", "photo.bmp"};
    // "*.*" also takes README, which has no dot. Names that differ only in case stand with the
    // capital first, as Photo.bmp before photo.bmp.
    QTest::newRow("every file") << "*.*"
                                << QStringList{".hidden.bmp", "a.BMP", "b.bmp", "c.ico", "d.cur",
                                               "Photo.bmp", "photo.bmp", "README"};
    QTest::newRow("two patterns") << "*.CUR;*.ico" << QStringList{"c.ico", "d.cur"};
    QTest::newRow("nothing") << "*.wmf" << QStringList{};
}

void ListControlsTest::fileListFiltersAndSortsByName()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, entries);
    FileList files;
    QVERIFY(files.SetPath(at("")).ok());
    files.SetPattern(pattern);
    QCOMPARE(files.Entries(), entries);
}

void ListControlsTest::fileNameSetterTakesItsThreeForms_data()
{
    // "text" is what the setter gets, "number" the expected error with 0 for success, and the rest
    // is the state afterwards. In the failing rows that state equals the one before the call: the
    // tree's root, "*.*" and no selection.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("current");
    QTest::newRow("plain name") << "b.bmp" << 0 << "" << "*.*" << "b.bmp";
    QTest::newRow("exact name before another case") << "photo.bmp" << 0 << "" << "*.*" << "photo.bmp";
    // Without an exact match, case is ignored, and of the two candidates the one listed first is
    // taken.
    QTest::newRow("name in another case") << "PHOTO.BMP" << 0 << "" << "*.*" << "Photo.bmp";
    QTest::newRow("pattern") << "*.ico" << 0 << "" << "*.ico" << "";
    QTest::newRow("directory") << "{root}/Sub/" << 0 << "Sub" << "*.*" << "";
    QTest::newRow("directory and pattern") << "{root}/Sub/*.cur" << 0 << "Sub" << "*.cur" << "";
    QTest::newRow("relative directory and name") << "Sub/x.bmp" << 0 << "Sub" << "*.*" << "x.bmp";
    QTest::newRow("missing name") << "zzz.bmp" << int(ErrFileNotFound) << "" << "*.*" << "";
    QTest::newRow("empty") << "" << int(ErrBadFileName) << "" << "*.*" << "";
    QTest::newRow("missing directory") << "{root}/missing/b.bmp" << int(ErrPathNotFound) << "" << "*.*" << "";
    QTest::newRow("drive not ready") << "{root}/usb/b.bmp" << int(ErrDeviceUnavailable) << "" << "*.*" << "";
}

void ListControlsTest::fileNameSetterTakesItsThreeForms()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    QFETCH(QString, path);
    QFETCH(QString, pattern);
    QFETCH(QString, current);
    FileList files;
    QVERIFY(files.SetPath(at("")).ok());
    const Status status = files.SetFileName(text.replace(QStringLiteral("{root}"), at("")));
    QCOMPARE(status.ok() ? 0 : status.error().number, number);
    QCOMPARE(files.Path(), at(path));
    QCOMPARE(files.Pattern(), pattern);
    QCOMPARE(files.FileName(), current);
    QCOMPARE(files.SelectedEntries(), current.isEmpty() ? QStringList{} : QStringList{current});
}

void ListControlsTest::userClicksAloneRaiseTheClick()
{
    FileList files;
    QVERIFY(files.SetPath(at("")).ok());
    files.resize(200, 300);
    files.show();
    QVERIFY(QTest::qWaitForWindowExposed(&files));
    QSignalSpy clicks(&files, &FileList::userClicked);
    files.SelectOnly(1);
    QCOMPARE(clicks.count(), 0);
    // With the pattern "*.*" the rows are 0 .hidden.bmp, 1 a.BMP, 2 b.bmp, 3 c.ico, 4 d.cur, 5
    // Photo.bmp, 6 photo.bmp and 7 README. The plain click selects 2, Shift extends that to 2 to
    // 4, and Ctrl adds 6.
    const auto clickRow = [&](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(files.viewport(), Qt::LeftButton, modifiers, files.visualItemRect(files.item(row)).center());
    };
    clickRow(2, Qt::NoModifier);
    clickRow(4, Qt::ShiftModifier);
    clickRow(6, Qt::ControlModifier);
    QCOMPARE(clicks.count(), 3);
    QCOMPARE(files.SelectedEntries(), (QStringList{"b.bmp", "c.ico", "d.cur", "photo.bmp"}));
    // Moving with the keyboard counts as a user click too: from row 6 it goes to row 7, and that
    // row replaces the whole selection.
    QTest::keyClick(&files, Qt::Key_Down);
    QCOMPARE(clicks.count(), 4);
    QCOMPARE(files.SelectedEntries(), QStringList{"README"});
}

void ListControlsTest::typingALetterFindsTheNextDirectory()
{
    DirList dirs;
    QVERIFY(dirs.SetPath(at("")).ok());
    dirs.resize(200, 300);
    dirs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dirs));
    // The highlight starts on the tree's root, and the next entry with an s, in either case, is
    // "stick". Typing moves just the highlight; the open directory stays the same, as the last
    // check shows.
    QTest::keyClick(&dirs, Qt::Key_S);
    QCOMPARE(dirs.HighlightedPath(), at("stick"));
    // The same letter again, as a new search, goes on to the next directory with it.
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClick(&dirs, Qt::Key_S);
    QCOMPARE(dirs.HighlightedPath(), at("Sub"));
    QCOMPARE(dirs.Path(), at(""));
}

QTEST_MAIN(ListControlsTest)
#include "ListControlsTest.moc"
