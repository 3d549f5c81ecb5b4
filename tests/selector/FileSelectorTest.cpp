/*
 * Drives the real modal dialog with synthetic mouse, key and wheel events, and compares what its
 * controls show and what it hands back with a small directory tree on disk. Most tests pass a
 * lambda to runSelector, which starts the dialog, runs the lambda inside the dialog's own event
 * loop and returns a Run for the checks that follow. Two file-level variables carry the path and
 * the chosen names between test and dialog, so init resets them before each test. Volumes and
 * message boxes are replaced by hooks that read and write members of the test class, which lets a
 * test unplug a drive in mid-run or compare reported errors as data.
 */
#include "selector/FileOpen.h"

#include "picture/Loader.h"
#include "platform/design/Environment.h"
#include "platform/design/MessageBox.h"
#include "platform/system/PathRules.h"
#include "platform/system/Volumes.h"
#include "support/BareFrame.h"
#include "support/RawFile.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrel;

namespace {

// The state the dialog shares with its caller, kept here as the registry keeps it in the program.
QString currentPath;
// Holds bare names while the dialog is open, full paths once the choice is confirmed, and nothing
// after a cancel.
QStringList selectedFiles;

// One captured call of the message box hook. The defaulted comparison covers all three fields, so
// a whole list of messages can go into a single QCOMPARE.
struct Message {
    QString text;
    int style = 0;
    QString title;
    friend bool operator==(const Message&, const Message&) = default;
};

// What one run of the File Selector gave.
struct Run {
    // Both start as false, so a run whose dialog never appears reads as cancelled and not shown.
    Flag result = FlagFalse;
    bool shown = false;
    // Whether the dialog was still open when the test's actions had run.
    bool leftOpen = false;
};

// Finds the dialog by its type among the loaded forms, or gives null. The null result matters in
// itself: cleanup and the failure tests use it to show that no dialog stays loaded.
FileOpen* loadedSelector()
{
    for (Form* form : LoadedForms()) {
        if (auto* selector = dynamic_cast<FileOpen*>(form))
            return selector;
    }
    return nullptr;
}

// Runs the File Selector and acts on it once it shows. Whatever the actions leave open is
// cancelled, so that a failed check never leaves the modal dialog waiting.
Run runSelector(const std::function<void(FileOpen&)>& act = {})
{
    Run run;
    // The modal call further down does not return while the dialog is open, so the actions have to
    // be queued first. The zero timeout then fires from the dialog's event loop. The timer is
    // local, so if no loop ever runs it dies with this function and the references held by the
    // lambda are never used late.
    QTimer whenShown;
    whenShown.setSingleShot(true);
    QObject::connect(&whenShown, &QTimer::timeout, [&] {
        FileOpen* dialog = loadedSelector();
        if (!dialog)
            return;
        run.shown = true;
        // Keyboard focus is only real in an active window, and several tests check focusWidget or
        // send keys.
        dialog->window()->activateWindow();
        (void)QTest::qWaitForWindowActive(dialog->window());
        // An empty std::function throws when called, and the default argument is empty. A check
        // that fails inside the actions returns from their lambda only, so control still comes
        // back here and the dialog gets closed.
        if (act)
            act(*dialog);
        // Read before the cancel below, since afterwards a dialog closed by the test and one
        // closed here would look the same.
        run.leftOpen = dialog->IsLoaded();
        if (run.leftOpen)
            dialog->Command2_Click();
    });
    whenShown.start(0);
    // The dialog writes to both variables while it runs, and the tests read them during the run as
    // well as after it.
    run.result = RunFileSelector({currentPath, selectedFiles});
    return run;
}

// Item views take mouse events on their viewport, and visualItemRect is in viewport coordinates,
// so a click sent to the list widget itself would not fit the position.
void clickEntry(QListWidget* list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(list->item(row)).center());
}

void chooseFilter(FileOpen& dialog, int index)
{
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user, so the signal is raised by hand to imitate that choice.
    dialog.Combo1->setCurrentIndex(index);
    emit dialog.Combo1->activated(index);
}

// Replaces the whole content of the box, then confirms it with Return, which is where validation
// and navigation start.
void typeAndEnter(FileOpen& dialog, const QString& text)
{
    dialog.Text1->setText(text);
    QTest::keyClick(dialog.Text1, Qt::Key_Return);
}

// The focus chain is a ring that also holds widgets Tab does not stop at, so those are skipped.
// Coming round to the starting widget ends the loop, and that widget is then the result.
QWidget* nextTabStop(QWidget* widget)
{
    QWidget* next = widget->nextInFocusChain();
    while (next != widget && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

// Gives the text under which the drive list shows the volume holding the directory, or an empty
// string if there is none. The answer depends on the volumes at the moment of the call, so tests
// that remove a volume or count reads call it beforehand.
QString driveOfDirectory(const QString& directory)
{
    const Result<Volume> volume = volumeOfPath(directory);
    return volume ? driveText(volume.value()) : QString();
}

void chooseDrive(FileOpen& dialog, const QString& text)
{
    // Unlike the filter box, the drive list reacts to the change of index itself, so no signal is
    // emitted here. A text that is not listed gives index -1, which deselects.
    dialog.Drive1->setCurrentIndex(dialog.Drive1->findText(text));
}

// Whether the label shows its text as it stands rather than as markup.
bool showsPlainText(const QLabel* label)
{
    // With AutoText the label decides from its content, so it counts as plain only if Qt's own
    // test finds no markup in that content.
    return label->textFormat() == Qt::PlainText
           || (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
}

// Encodes a real picture in memory. Width and height differ, so a loader that swapped them would
// be noticed.
QByteArray bitmapBytes()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

} // namespace

// A small tree of pictures by name, a subdirectory, and two directories that the replaced volume
// source offers as drives: "stick" (ready) and "usb" (not ready).
class FileSelectorTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each test function and, for table-driven ones, around
    // each row, so no row sees files or messages left by another.
    void init();
    void cleanup();

    // Qt Test finds the tests as private slots and pairs a slot with the one of the same name
    // ending in _data, so the two names must change together.
    void designPlacesEveryControl();
    void firstRunOpensWithTheBitmapFilter();
    void navigationKeepsListsAndPathLineInStep_data();
    void navigationKeepsListsAndPathLineInStep();
    void startDirectoryOnAnotherDriveOpensThere();
    void singleMatchingFileBecomesCurrentWithoutAClick();
    void driveNotReadyIsReportedAndTheDriveListGoesBack();
    void deletedStartDirectoryFailsEveryRun();
    void startDriveNotReadyFallsBackToTheProgramDirectory();
    void programDirectoryUnreachableTooFails();
    void clicksShowTheSelectedNames();
    void confirmingGivesFullPathsInListOrder_data();
    void confirmingGivesFullPathsInListOrder();
    void typedEntryIsValidatedAndApplied_data();
    void typedEntryIsValidatedAndApplied();
    void typedExactNameConfirmsIt();
    void okWithNothingSelectedStaysOpenButKeepsTheDirectory();
    void everyWayOfClosingWithoutOkCancels_data();
    void everyWayOfClosingWithoutOkCancels();
    void driveWhoseDirectoryWasDeletedOpensTheNearestAncestor_data();
    void driveWhoseDirectoryWasDeletedOpensTheNearestAncestor();
    void goneVolumeChosenFromTheDriveListIsUnavailable();
    void driveListIsReadAgainWhenUsed_data();
    void driveListIsReadAgainWhenUsed();
    void directoryThatCannotBeOpenedIsReported_data();
    void directoryThatCannotBeOpenedIsReported();
    void oneNavigationReadsTheVolumesOnce_data();
    void oneNavigationReadsTheVolumesOnce();
    void namesThatAreNotUtf8ListAndOpen_data();
    void namesThatAreNotUtf8ListAndOpen();
    void namesWithMarkupShowAsPlainText();
    void clickOnTheEmptyPartClearsTheEntryBoxToo();
    void dialogIsATransientOfTheFrame();

private:
    // Cleaning the path drops a trailing separator and resolves dots. For a tree in /tmp/x, an
    // empty name gives /tmp/x, "Sub/" gives /tmp/x/Sub and ".." gives /tmp. A test that needs the
    // trailing separator has to add it afterwards.
    QString at(const QString& relative) const { return QDir::cleanPath(tree_->path() + u'/' + relative); }
    void verifyInStep(FileOpen& dialog, const QString& relative, const QString& pattern) const;

    // Optional so that init can create a fresh directory for each run and cleanup can delete it by
    // resetting. It is empty while a _data function runs, so at() must not be called there.
    std::optional<QTemporaryDir> tree_;
    // The hook returns a copy of this list at each read, so a change made in mid-run shows at the
    // dialog's next read. Index 1 must stay the "stick" volume, because tests unplug it by erasing
    // that position.
    std::vector<Volume> volumes_;
    std::vector<Message> messages_;
};

void FileSelectorTest::init()
{
    tree_.emplace();
    QVERIFY(tree_->isValid());
    // mkpath creates parents too, so "stick/inner" also makes "stick".
    for (const char* dir : {"Sub", "stick/inner", "usb"})
        QVERIFY(QDir().mkpath(at(QLatin1String(dir))));
    // Empty files are enough here because listing goes by name. The set is chosen for its counts:
    // four names match *.bmp, one of them in capitals, two match *.ico and only one matches *.cur.
    for (const char* name : {"a.bmp", "b.bmp", "C.BMP", "d.bmp", "one.cur", "x.ico", "y.ico", "README", "Sub/s.bmp",
                             "Sub/s.ico", "stick/inner/t.bmp"}) {
        QFile file(at(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The link points to its own name in its own directory, so resolving it can never reach a
    // target.
    QVERIFY(QFile::link(QStringLiteral("loop"), at("loop")));
    volumes_ = {Volume{"/", "root", true}, Volume{at("stick"), "STICK", true}, Volume{at("usb"), "USB", false}};
    setVolumeSource([this] { return volumes_; });
    messages_.clear();
    // Records the call and returns at once. A real box would be modal and would hold up the test
    // until someone closed it.
    setMessageBoxHandler([this](const QString& text, int style, const QString& title) {
        messages_.push_back({text, style, title});
    });
    selectedFiles.clear();
    // No trailing separator here, while a confirmed run leaves one, so the tests can tell an
    // untouched path from a rewritten one.
    currentPath = at("");
}

void FileSelectorTest::cleanup()
{
    // Each test has to end with its dialog gone, or the next run could find the old one in
    // loadedSelector.
    QVERIFY(!loadedSelector());
    // An empty handler brings the real message box back, which namesWithMarkupShowAsPlainText also
    // relies on.
    setMessageBoxHandler({});
    setVolumeSource({});
    ::chmod(QFile::encodeName(at("closed")).constData(), 0700);
    // Destroying the temporary directory deletes the tree. The mode of "closed" is restored before
    // that, so that its owner can enter it again, and the result of that call is ignored because
    // most tests never create the directory.
    tree_.reset();
}

// Checks that all views of the current place agree: directory list, file list, path line, entry
// box and drive list. A failing comparison marks the test as failed but returns from this helper
// only, so the caller's later checks still run.
void FileSelectorTest::verifyInStep(FileOpen& dialog, const QString& relative, const QString& pattern) const
{
    const QString directory = at(relative);
    QCOMPARE(dialog.Dir1->Path(), directory);
    QCOMPARE(dialog.File1->Path(), directory);
    QCOMPARE(dialog.File1->Pattern(), pattern);
    QCOMPARE(dialog.Label1->text(), joinPath(directory, pattern, PathStyle::Posix));
    QCOMPARE(dialog.Text1->text(), pattern);
    QCOMPARE(dialog.Drive1->Drive(), driveOfDirectory(directory));
}

void FileSelectorTest::designPlacesEveryControl()
{
    runSelector([](FileOpen& dialog) {
        QWidget* window = dialog.window();
        QCOMPARE(window->objectName(), QStringLiteral("FileOpen"));
        QCOMPARE(window->windowTitle(), QStringLiteral("File Selector"));
        // This height is the 3915 twips of the centring sum below: 3915 / 15 = 261 pixels.
        QCOMPARE(window->size(), QSize(302, 261));
        // Equal minimum and maximum sizes are what keeps the user from resizing the window.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(!(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);
        // Centred in twips: (9000 - 3915) / 2 = 2542.5 twips down, 169.5 pixels, shown at 170.
        QCOMPARE(window->pos(), QPoint(249, 170));
        // At 96 dpi a pixel is 15 twips; the tab order follows the table.
        const std::pair<const char*, QRect> design[] = {
            {"Text1", QRect(4, 4, 293, 22)},      {"Dir1", QRect(4, 44, 137, 137)},
            {"File1", QRect(152, 44, 145, 121)},  {"Drive1", QRect(4, 194, 137, 21)},
            {"Combo1", QRect(152, 194, 145, 21)}, {"Command1", QRect(76, 232, 65, 21)},
            {"Command2", QRect(152, 232, 65, 21)},
        };
        // Null for the first row, which has no predecessor. From then on each control must be the
        // next tab stop after the row before it, so reordering the table changes what is tested.
        QWidget* previous = nullptr;
        for (const auto& [name, rect] : design) {
            QWidget* control = window->findChild<QWidget*>(QLatin1String(name));
            QVERIFY2(control, name);
            QCOMPARE(control->geometry(), rect);
            if (previous)
                QCOMPARE(nextTabStop(previous), control);
            previous = control;
        }
        // Checked apart from the table because a label is not a tab stop and would break the
        // chain.
        QCOMPARE(window->findChild<QLabel*>("Label1")->geometry(), QRect(4, 28, 293, 13));
        QCOMPARE(dialog.Label1->textFormat(), Qt::PlainText); // a directory "<b>x" shows as named
        // In a dialog, Enter can press a default or auto-default button. Here Enter has its own
        // meaning in the entry box and in both lists, so neither button may claim it.
        for (QPushButton* button : {dialog.Command1.data(), dialog.Command2.data()})
            QVERIFY(!button->isDefault() && !button->autoDefault());
        QStringList filters;
        for (int i = 0; i < dialog.Combo1->count(); ++i)
            filters << dialog.Combo1->itemText(i);
        // The order counts as well as the texts, since chooseFilter selects by position: index 2
        // is the cursor filter.
        QCOMPARE(filters, (QStringList{"All Files(*.*)", "Bitmap Files(*.bmp)", "Cursor Files(*.cur;*.ani)",
                                       "DIB Files(*.dib)", "Icon Files(*.ico)", "Metafiles(*.wmf;*.emf)"}));
    });
}

void FileSelectorTest::firstRunOpensWithTheBitmapFilter()
{
    const Run run = runSelector([this](FileOpen& dialog) {
        verifyInStep(dialog, "", "*.bmp");
        QCOMPARE(dialog.Combo1->currentText(), QStringLiteral("Bitmap Files(*.bmp)"));
        QCOMPARE(dialog.Text1->selectedText(), QStringLiteral("*.bmp"));
        QCOMPARE(dialog.window()->focusWidget(), dialog.Text1.data());
        // C.BMP shows that both matching and sorting ignore case. By character code the capital
        // would come first, ahead of a.bmp.
        QCOMPARE(dialog.File1->Entries(), (QStringList{"a.bmp", "b.bmp", "C.BMP", "d.bmp"}));
        QVERIFY(dialog.File1->SelectedEntries().isEmpty());
    });
    QVERIFY(run.shown);
    // Nothing was confirmed, so runSelector cancelled the dialog and the result is false.
    QCOMPARE(run.result, FlagFalse);
    QVERIFY(messages_.empty());
}

enum class Navigation { Filter, DoubleClickDirectory, EnterOnDirectory, TypedPath, Drive, DriveAndBack };
// Makes the enum known to Qt's meta-type system, so that a column of the test table can hold it.
Q_DECLARE_METATYPE(Navigation)

void FileSelectorTest::navigationKeepsListsAndPathLineInStep_data()
{
    // What "target" means depends on the kind of navigation: a filter's text, a directory or a
    // typed path. The last two columns are the place and pattern expected afterwards.
    QTest::addColumn<Navigation>("navigation");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("filter choice") << Navigation::Filter << "Icon Files(*.ico)" << "" << "*.ico";
    QTest::newRow("double-click on a subdirectory") << Navigation::DoubleClickDirectory << "Sub" << "Sub" << "*.bmp";
    QTest::newRow("Enter on a subdirectory") << Navigation::EnterOnDirectory << "Sub" << "Sub" << "*.bmp";
    QTest::newRow("Enter on the parent") << Navigation::EnterOnDirectory << ".." << ".." << "*.bmp";
    QTest::newRow("typed path") << Navigation::TypedPath << "Sub" << "Sub" << "*.bmp";
    QTest::newRow("typed path, trailing separator") << Navigation::TypedPath << "Sub/" << "Sub" << "*.bmp";
    // The drive list is expected to follow a path that was typed, not only a drive that was
    // chosen.
    QTest::newRow("typed path on another drive")
        << Navigation::TypedPath << "stick/inner" << "stick/inner" << "*.bmp";
    QTest::newRow("drive change opens its root") << Navigation::Drive << "stick" << "stick" << "*.bmp";
    // Coming back to the first drive must open the directory that was left there, the tree's root,
    // and not the root of the volume.
    QTest::newRow("drive change and back") << Navigation::DriveAndBack << "stick" << "" << "*.bmp";
}

void FileSelectorTest::navigationKeepsListsAndPathLineInStep()
{
    QFETCH(Navigation, navigation);
    QFETCH(QString, target);
    QFETCH(QString, directory);
    QFETCH(QString, pattern);
    // Highlights the target directory's entry and gives its centre.
    const auto highlight = [&](FileOpen& dialog) {
        // A target that is not listed gives row -1. That clears the current row and yields a point
        // outside the viewport, so the step opens nothing and the comparison afterwards fails.
        const int row = int(dialog.Dir1->EntryPaths().indexOf(at(target)));
        dialog.Dir1->setCurrentRow(row);
        return row < 0 ? QPoint(-1, -1) : dialog.Dir1->visualItemRect(dialog.Dir1->item(row)).center();
    };
    runSelector([&](FileOpen& dialog) {
        switch (navigation) {
        case Navigation::Filter: chooseFilter(dialog, dialog.Combo1->findText(target)); break;
        case Navigation::DoubleClickDirectory:
            QTest::mouseDClick(dialog.Dir1->viewport(), Qt::LeftButton, {}, highlight(dialog));
            break;
        case Navigation::EnterOnDirectory:
            highlight(dialog);
            QTest::keyClick(dialog.Dir1, Qt::Key_Return);
            break;
        // The target is appended by hand because at() would strip the trailing separator that one
        // of the rows is about.
        case Navigation::TypedPath: typeAndEnter(dialog, at("") + u'/' + target); break;
        case Navigation::Drive: chooseDrive(dialog, driveOfDirectory(at(target))); break;
        case Navigation::DriveAndBack:
            chooseDrive(dialog, driveOfDirectory(at(target)));
            chooseDrive(dialog, QStringLiteral("/ [root]"));
            break;
        }
        verifyInStep(dialog, directory, pattern);
        // The pointer must have its normal shape again once the lists have been refilled.
        QCOMPARE(dialog.Pointer(), MousePointer::Default);
    });
    QVERIFY(messages_.empty());
}

void FileSelectorTest::startDirectoryOnAnotherDriveOpensThere()
{
    // The trailing separator is the form in which a confirmed run leaves the path, so this start
    // resembles a second use of the dialog.
    currentPath = at("stick/inner") + u'/';
    const Run run = runSelector([this](FileOpen& dialog) {
        verifyInStep(dialog, "stick/inner", "*.bmp");
        QCOMPARE(dialog.File1->Entries(), QStringList{"t.bmp"});
    });
    QVERIFY(run.shown);
}

void FileSelectorTest::singleMatchingFileBecomesCurrentWithoutAClick()
{
    runSelector([](FileOpen& dialog) {
        // Index 2 sets *.cur;*.ani, and one.cur is the only file in the tree's root that fits.
        chooseFilter(dialog, 2);
        QCOMPARE(dialog.File1->FileName(), QStringLiteral("one.cur"));
        QCOMPARE(dialog.File1->SelectedEntries(), QStringList{"one.cur"});
        QCOMPARE(dialog.window()->focusWidget(), dialog.File1.data());
        QCOMPARE(dialog.Text1->text(), QStringLiteral("*.cur;*.ani"));
        // The match is selected in the list, but the names shared with the caller change only with
        // a click or a confirmation, so they are still empty.
        QVERIFY(selectedFiles.isEmpty());
    });
}

void FileSelectorTest::driveNotReadyIsReportedAndTheDriveListGoesBack()
{
    runSelector([this](FileOpen& dialog) {
        // Leaves the start directory first, so that going back can be told apart from simply
        // reopening where the run began.
        QVERIFY(dialog.Dir1->SetPath(at("Sub")).ok());
        dialog.Drive1->setCurrentIndex(dialog.Drive1->findText(at("usb") + QStringLiteral(" [USB]")));
        // A failure from the drive list carries the number in front of its text. The same failure
        // from a typed path or from the directory list is expected without it.
        QCOMPARE(messages_, (std::vector<Message>{
                                {"68Device unavailable. No disk in drive?", MessageWarning, "Drive Error"}}));
        verifyInStep(dialog, "Sub", "*.bmp");
        QCOMPARE(dialog.Pointer(), MousePointer::Default);
    });
}

void FileSelectorTest::deletedStartDirectoryFailsEveryRun()
{
    currentPath = at("gone") + u'/';
    const Message expected{"Error 76 getting filename(s): Path not found", MessageWarning, "Kestrel"};
    // The second attempt shows that a failed start leaves nothing behind: again no dialog, exactly
    // one more message and the same path.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const Run run = runSelector();
        QCOMPARE(run.result, FlagFalse);
        QVERIFY(!run.shown);
        QVERIFY(!loadedSelector());
        QCOMPARE(messages_.size(), std::size_t(attempt));
        QCOMPARE(messages_.back(), expected);
        QCOMPARE(currentPath, at("gone") + u'/');
    }
}

void FileSelectorTest::startDriveNotReadyFallsBackToTheProgramDirectory()
{
    currentPath = at("usb") + u'/';
    // The directory "usb" exists on disk, but its volume is marked not ready, and that alone
    // triggers the fallback. No message is expected for it.
    const Run run = runSelector([](FileOpen& dialog) {
        QCOMPARE(dialog.Dir1->Path(), QDir::cleanPath(AppPath()));
        QCOMPARE(dialog.Label1->text(), joinPath(QDir::cleanPath(AppPath()), "*.bmp", PathStyle::Posix));
    });
    QVERIFY(run.shown);
    // The fallback replaces the shared path itself, and the cancel at the end of the run does not
    // undo that.
    QCOMPARE(currentPath, AppPath());
    QVERIFY(messages_.empty());
}

void FileSelectorTest::programDirectoryUnreachableTooFails()
{
    currentPath = at("usb") + u'/';
    // With the root volume not ready either, the program directory is out of reach as well, so
    // both the start and its fallback fail.
    volumes_ = {Volume{"/", "root", false}, Volume{at("usb"), "USB", false}};
    const Run run = runSelector();
    QVERIFY(!run.shown);
    QCOMPARE(run.result, FlagFalse);
    QCOMPARE(messages_, (std::vector<Message>{
                            {"Error 68 getting filename(s): Device unavailable", MessageWarning, "Kestrel"}}));
}

void FileSelectorTest::clicksShowTheSelectedNames()
{
    runSelector([](FileOpen& dialog) {
        // Rows follow the sorted list: 0 is a.bmp, 1 is b.bmp, 2 is C.BMP and 3 is d.bmp.
        clickEntry(dialog.File1, 3);
        QCOMPARE(dialog.Text1->text(), QStringLiteral("d.bmp"));
        clickEntry(dialog.File1, 0);
        // Shift extends the selection from row 0 to row 1, and Control then adds row 3 without
        // dropping them.
        clickEntry(dialog.File1, 1, Qt::ShiftModifier);
        clickEntry(dialog.File1, 3, Qt::ControlModifier);
        QCOMPARE(dialog.Text1->text(), QStringLiteral("a.bmp b.bmp d.bmp"));
        QCOMPARE(selectedFiles, (QStringList{"a.bmp", "b.bmp", "d.bmp"}));
        // C.BMP is added last but must appear third, so the names follow the list and not the
        // order of the clicks.
        clickEntry(dialog.File1, 2, Qt::ControlModifier);
        QCOMPARE(selectedFiles, (QStringList{"a.bmp", "b.bmp", "C.BMP", "d.bmp"}));
        // Each Control-click takes one selected row away, ending with row 2. Nothing is selected
        // then, yet C.BMP is still the current entry, and its name is what the box and the shared
        // list keep.
        for (int row : {0, 1, 3, 2})
            clickEntry(dialog.File1, row, Qt::ControlModifier);
        QVERIFY(dialog.File1->SelectedEntries().isEmpty());
        QCOMPARE(dialog.Text1->text(), QStringLiteral("C.BMP"));
        QCOMPARE(selectedFiles, QStringList{"C.BMP"});
        QVERIFY(dialog.Text1->selectedText().isEmpty());
        // Focus gained by mouse has to select the whole text. Just before, the text was set by the
        // dialog and had no selection.
        dialog.Text1->setFocus(Qt::MouseFocusReason);
        QCOMPARE(dialog.Text1->selectedText(), QStringLiteral("C.BMP"));
    });
}

enum class Confirmation { OkButton, EnterInEntryBox, EnterInFileList, DoubleClick };
Q_DECLARE_METATYPE(Confirmation)

void FileSelectorTest::confirmingGivesFullPathsInListOrder_data()
{
    QTest::addColumn<Confirmation>("confirmation");
    QTest::addColumn<QStringList>("chosen");
    const QStringList bAndD{"b.bmp", "d.bmp"};
    QTest::newRow("OK button") << Confirmation::OkButton << bAndD;
    QTest::newRow("Enter in the entry box, whatever it shows") << Confirmation::EnterInEntryBox << bAndD;
    QTest::newRow("Enter in the file list") << Confirmation::EnterInFileList << bAndD;
    QTest::newRow("double-click") << Confirmation::DoubleClick << QStringList{"d.bmp"};
}

void FileSelectorTest::confirmingGivesFullPathsInListOrder()
{
    QFETCH(Confirmation, confirmation);
    QFETCH(QStringList, chosen);
    const Run run = runSelector([&](FileOpen& dialog) {
        if (confirmation != Confirmation::DoubleClick) {
            // d.bmp is clicked before b.bmp on purpose, since the expected result is in list
            // order.
            clickEntry(dialog.File1, 3);
            clickEntry(dialog.File1, 1, Qt::ControlModifier);
        }
        switch (confirmation) {
        case Confirmation::OkButton: QTest::mouseClick(dialog.Command1, Qt::LeftButton); break;
        // On its own this text would be refused for its characters. With two files selected, Enter
        // confirms the selection and the text is not looked at.
        case Confirmation::EnterInEntryBox: typeAndEnter(dialog, QStringLiteral("no<such|name")); break;
        case Confirmation::EnterInFileList: QTest::keyClick(dialog.File1, Qt::Key_Enter); break;
        case Confirmation::DoubleClick:
            // A user's double-click begins with a click; QTest sends the second half only.
            clickEntry(dialog.File1, 3);
            QTest::mouseDClick(dialog.File1->viewport(), Qt::LeftButton, {},
                               dialog.File1->visualItemRect(dialog.File1->item(3)).center());
            break;
        }
    });
    QVERIFY(!run.leftOpen);
    QCOMPARE(run.result, FlagTrue);
    // Confirming stores the directory with a trailing separator, although the run started without
    // one.
    QCOMPARE(currentPath, at("") + u'/');
    QStringList paths;
    for (const QString& name : chosen)
        paths << at(name);
    QCOMPARE(selectedFiles, paths);
    QVERIFY(messages_.empty());
}

void FileSelectorTest::typedEntryIsValidatedAndApplied_data()
{
    // The {root} marker stands for the tree's path, which is not known yet because Qt Test calls
    // this function before init creates the tree. An empty title means that no message is
    // expected.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("entryBox");
    QTest::addColumn<QStringList>("selected");
    const QString none;
    const QString bad = QStringLiteral("Bad File Name");
    const QString fileError = QStringLiteral("File Error");
    const QStringList nothing;
    // After a refused name the box returns to the current pattern. The file and drive errors
    // further down leave the typed text in place, ready to be corrected.
    QTest::newRow("less than") << "a<b" << bad << "a<b is an invalid file name." << "" << "*.bmp" << "*.bmp" << nothing;
    QTest::newRow("greater than") << "a>b" << bad << "a>b is an invalid file name." << "" << "*.bmp" << "*.bmp" << nothing;
    QTest::newRow("bar") << "a|b" << bad << "a|b is an invalid file name." << "" << "*.bmp" << "*.bmp" << nothing;
    QTest::newRow("double quote") << "\"a\"" << bad << "\"a\" is an invalid file name." << "" << "*.bmp" << "*.bmp"
                                  << nothing;
    // A name that differs only in case selects the file but does not confirm it.
    // typedExactNameConfirmsIt covers the exact spelling, which closes the dialog.
    QTest::newRow("name in another case") << "B.BMP" << none << none << "" << "*.bmp" << "B.BMP"
                                          << QStringList{"b.bmp"};
    QTest::newRow("pattern") << "*.ico" << none << none << "" << "*.ico" << "*.ico" << nothing;
    QTest::newRow("two patterns") << "*.ICO;*.cur" << none << none << "" << "*.ICO;*.cur" << "*.ICO;*.cur" << nothing;
    // A typed pattern with a single match selects that file, as choosing a filter does, but the
    // box goes on showing the pattern.
    QTest::newRow("pattern with one match") << "*.cur" << none << none << "" << "*.cur" << "*.cur"
                                            << QStringList{"one.cur"};
    QTest::newRow("path") << "{root}/Sub" << none << none << "Sub" << "*.bmp" << "*.bmp" << nothing;
    QTest::newRow("path and pattern") << "{root}/Sub/*.ico" << none << none << "Sub" << "*.ico" << "*.ico"
                                      << QStringList{"s.ico"};
    QTest::newRow("path and name") << "{root}/Sub/s.bmp" << none << none << "Sub" << "*.bmp" << "*.bmp"
                                   << QStringList{"s.bmp"};
    QTest::newRow("missing name") << "zzz.bmp" << fileError << "File not found." << "" << "*.bmp" << "zzz.bmp"
                                  << nothing;
    QTest::newRow("empty") << "" << fileError << "Bad file name or number." << "" << "*.bmp" << "" << nothing;
    QTest::newRow("missing path") << "{root}/gone/" << fileError << "Path not found." << "" << "*.bmp"
                                  << "{root}/gone/" << nothing;
    // The link exists but cannot be resolved, so it is reported like a path that is missing.
    QTest::newRow("symlink loop") << "{root}/loop/" << fileError << "Path not found." << "" << "*.bmp"
                                  << "{root}/loop/" << nothing;
    QTest::newRow("directory name alone") << "Sub" << none << none << "Sub" << "*.bmp" << "*.bmp" << nothing;
    QTest::newRow("parent directory") << ".." << none << none << ".." << "*.bmp" << "*.bmp" << nothing;
    QTest::newRow("path on a drive not ready")
        << "{root}/usb/" << "Drive Error" << "Device unavailable. No disk in drive?" << "" << "*.bmp"
        << "{root}/usb/" << nothing;
}

void FileSelectorTest::typedEntryIsValidatedAndApplied()
{
    QFETCH(QString, typed);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, directory);
    QFETCH(QString, pattern);
    QFETCH(QString, entryBox);
    QFETCH(QStringList, selected);
    const QString root = at("");
    const Run run = runSelector([&](FileOpen& dialog) {
        typeAndEnter(dialog, QString(typed).replace(QStringLiteral("{root}"), root));
        QVERIFY(dialog.IsLoaded());
        QCOMPARE(dialog.Dir1->Path(), at(directory));
        QCOMPARE(dialog.File1->Path(), at(directory));
        QCOMPARE(dialog.File1->Pattern(), pattern);
        QCOMPARE(dialog.Label1->text(), joinPath(at(directory), pattern, PathStyle::Posix));
        QCOMPARE(dialog.Text1->text(), QString(entryBox).replace(QStringLiteral("{root}"), root));
        // The text is left fully selected in each case, so the next key typed replaces it.
        QCOMPARE(dialog.Text1->selectedText(), dialog.Text1->text());
        QCOMPARE(dialog.File1->SelectedEntries(), selected);
        // A typed pattern changes the file list but not the filter box, which keeps its opening
        // choice.
        QCOMPARE(dialog.Combo1->currentText(), QStringLiteral("Bitmap Files(*.bmp)"));
    });
    // None of these entries may close the dialog, not even those that end with a file selected.
    QVERIFY(run.leftOpen);
    const std::vector<Message> expected =
        title.isEmpty() ? std::vector<Message>{} : std::vector<Message>{{message, MessageWarning, title}};
    QCOMPARE(messages_, expected);
}

void FileSelectorTest::okWithNothingSelectedStaysOpenButKeepsTheDirectory()
{
    selectedFiles = QStringList{"left over"};
    const Run run = runSelector([this](FileOpen& dialog) {
        // Sub holds a single bitmap, but opening a directory does not select it, so OK has no file
        // to return.
        QVERIFY(dialog.Dir1->SetPath(at("Sub")).ok());
        QTest::mouseClick(dialog.Command1, Qt::LeftButton);
        QVERIFY(dialog.IsLoaded());
        // The path is stored as soon as OK is pressed, and the check after the run shows that the
        // later cancel does not take it back.
        QCOMPARE(currentPath, at("Sub") + u'/');
    });
    QVERIFY(run.leftOpen);
    QCOMPARE(run.result, FlagFalse);
    QCOMPARE(currentPath, at("Sub") + u'/');
}

void FileSelectorTest::typedExactNameConfirmsIt()
{
    const Run run = runSelector([](FileOpen& dialog) {
        // With a.bmp selected first, the result shows that an exact name typed afterwards wins
        // over a single clicked file.
        clickEntry(dialog.File1, 0);
        typeAndEnter(dialog, QStringLiteral("C.BMP"));
    });
    QVERIFY(!run.leftOpen);
    QCOMPARE(run.result, FlagTrue);
    QCOMPARE(selectedFiles, QStringList{at("C.BMP")});
    QVERIFY(messages_.empty());
}

enum class Closing { CancelButton, Escape, CloseBox };
Q_DECLARE_METATYPE(Closing)

void FileSelectorTest::everyWayOfClosingWithoutOkCancels_data()
{
    QTest::addColumn<Closing>("closing");
    QTest::newRow("Cancel") << Closing::CancelButton;
    QTest::newRow("Escape") << Closing::Escape;
    QTest::newRow("close box") << Closing::CloseBox;
}

void FileSelectorTest::everyWayOfClosingWithoutOkCancels()
{
    QFETCH(Closing, closing);
    const Run run = runSelector([&](FileOpen& dialog) {
        // The shared list must hold names before the dialog closes, or its being empty afterwards
        // would prove nothing.
        clickEntry(dialog.File1, 0);
        clickEntry(dialog.File1, 1, Qt::ControlModifier);
        QCOMPARE(selectedFiles, (QStringList{"a.bmp", "b.bmp"}));
        switch (closing) {
        case Closing::CancelButton: QTest::mouseClick(dialog.Command2, Qt::LeftButton); break;
        case Closing::Escape: QTest::keyClick(dialog.File1, Qt::Key_Escape); break;
        // close() sends the same close event as the box in the title bar.
        case Closing::CloseBox: dialog.window()->close(); break;
        }
    });
    QVERIFY(run.shown);
    QVERIFY(!run.leftOpen);
    QCOMPARE(run.result, FlagFalse);
    QVERIFY(selectedFiles.isEmpty());
    QCOMPARE(currentPath, at(""));
}

void FileSelectorTest::driveWhoseDirectoryWasDeletedOpensTheNearestAncestor_data()
{
    // The dialog opens "visited", moves to "away" on another drive, loses "deleted" from disk and
    // then has "drive" chosen again. "landing" is the closest directory that still exists.
    QTest::addColumn<QString>("visited");
    QTest::addColumn<QString>("away");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QString>("landing");
    QTest::newRow("a directory on a volume") << "stick/inner/deep" << "" << "stick/inner/deep" << "stick"
                                             << "stick/inner";
    // Deleting "inner" takes "deep" with it, so the search has to climb two levels, up to the
    // volume's own directory.
    QTest::newRow("everything below the volume's root") << "stick/inner/deep" << "" << "stick/inner" << "stick"
                                                        << "stick";
    QTest::newRow("a directory on the root volume") << "Sub/deep" << "stick" << "Sub/deep" << "" << "Sub";
}

void FileSelectorTest::driveWhoseDirectoryWasDeletedOpensTheNearestAncestor()
{
    QFETCH(QString, visited);
    QFETCH(QString, away);
    QFETCH(QString, deleted);
    QFETCH(QString, drive);
    QFETCH(QString, landing);
    QVERIFY(QDir().mkpath(at(visited)));
    runSelector([&](FileOpen& dialog) {
        const QString driveText = driveOfDirectory(at(drive));
        // This visit gives the drive a remembered directory, and leaving before the deletion makes
        // the dialog meet the loss only when it comes back.
        QVERIFY(dialog.Dir1->SetPath(at(visited)).ok());
        QVERIFY(dialog.Dir1->SetPath(at(away)).ok());
        QVERIFY(QDir(at(deleted)).removeRecursively());
        chooseDrive(dialog, driveText);
        verifyInStep(dialog, landing, "*.bmp");
    });
    QVERIFY(messages_.empty());
}

void FileSelectorTest::goneVolumeChosenFromTheDriveListIsUnavailable()
{
    runSelector([this](FileOpen& dialog) {
        // Taken while the volume is still present, because afterwards this lookup could no longer
        // give the text that the open list shows.
        const QString stick = driveOfDirectory(at("stick"));
        QVERIFY(dialog.Dir1->SetPath(at("stick/inner")).ok());
        QVERIFY(dialog.Dir1->SetPath(at("Sub")).ok());
        // Unplugged while the drive list still shows it.
        volumes_.erase(volumes_.begin() + 1);
        chooseDrive(dialog, stick);
        QCOMPARE(messages_, (std::vector<Message>{
                                {"68Device unavailable. No disk in drive?", MessageWarning, "Drive Error"}}));
        verifyInStep(dialog, "Sub", "*.bmp");
    });
}

enum class DriveListUse { EndKey, WheelDown };
Q_DECLARE_METATYPE(DriveListUse)

void FileSelectorTest::driveListIsReadAgainWhenUsed_data()
{
    QTest::addColumn<DriveListUse>("use");
    QTest::addColumn<QString>("mounted");
    // The volume mounted after the dialog opened sorts last for End and next to the root for the wheel.
    QTest::newRow("End key") << DriveListUse::EndKey << "zz";
    // The drives are sorted by path, so "aa" comes right after the root, one step away, while "zz"
    // comes after "usb" and is last.
    QTest::newRow("wheel") << DriveListUse::WheelDown << "aa";
}

void FileSelectorTest::driveListIsReadAgainWhenUsed()
{
    QFETCH(DriveListUse, use);
    QFETCH(QString, mounted);
    QVERIFY(QDir().mkpath(at(mounted)));
    runSelector([&](FileOpen& dialog) {
        // Added after the dialog has filled its list and at the end of the source, so the test
        // passes only if the dialog reads the volumes again and sorts them itself.
        volumes_.push_back(Volume{at(mounted), "LATE", true});
        dialog.Drive1->setFocus();
        if (use == DriveListUse::EndKey) {
            QTest::keyClick(dialog.Drive1, Qt::Key_End);
        } else {
            // An angle delta of -120 is one notch of a common mouse wheel, turned towards the
            // user, which moves the list down by one entry.
            const QPointF centre = QRectF(dialog.Drive1->rect()).center();
            QWheelEvent wheel(centre, dialog.Drive1->mapToGlobal(centre), {}, QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(dialog.Drive1, &wheel);
        }
        verifyInStep(dialog, mounted, "*.bmp");
    });
    QVERIFY(messages_.empty());
}

enum class Opening { DoubleClick, Enter };
Q_DECLARE_METATYPE(Opening)

void FileSelectorTest::directoryThatCannotBeOpenedIsReported_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<Opening>("opening");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::newRow("closed, double-click") << "closed" << Opening::DoubleClick << "File Error" << "Permission denied.";
    QTest::newRow("closed, Enter") << "closed" << Opening::Enter << "File Error" << "Permission denied.";
    // The directory is still on disk in these rows. The error has to come from its volume having
    // gone, not from a failure to open it.
    QTest::newRow("volume gone, double-click") << "stick" << Opening::DoubleClick << "Drive Error"
                                               << "Device unavailable. No disk in drive?";
    QTest::newRow("volume gone, Enter") << "stick" << Opening::Enter << "Drive Error"
                                        << "Device unavailable. No disk in drive?";
    QTest::newRow("deleted since listed") << "Sub" << Opening::Enter << "File Error" << "Path not found.";
}

void FileSelectorTest::directoryThatCannotBeOpenedIsReported()
{
    QFETCH(QString, directory);
    QFETCH(Opening, opening);
    QFETCH(QString, title);
    QFETCH(QString, message);
    if (directory == u"closed") {
        // The superuser can enter a directory whatever its mode, so the expected refusal would not
        // happen.
        if (::geteuid() == 0)
            QSKIP("permissions do not bind the superuser");
        QVERIFY(QDir().mkpath(at(directory)));
        QCOMPARE(::chmod(QFile::encodeName(at(directory)).constData(), 0), 0);
    }
    runSelector([&](FileOpen& dialog) {
        // Volume and directory are removed inside the run, after the list was filled, so the entry
        // can still be picked though nothing stands behind it any more.
        if (directory == u"stick")
            volumes_.erase(volumes_.begin() + 1);
        if (directory == u"Sub")
            QVERIFY(QDir(at(directory)).removeRecursively());
        const int row = int(dialog.Dir1->EntryPaths().indexOf(at(directory)));
        QVERIFY(row >= 0);
        dialog.Dir1->setCurrentRow(row);
        if (opening == Opening::Enter)
            QTest::keyClick(dialog.Dir1, Qt::Key_Return);
        else
            QTest::mouseDClick(dialog.Dir1->viewport(), Qt::LeftButton, {},
                               dialog.Dir1->visualItemRect(dialog.Dir1->item(row)).center());
        QCOMPARE(messages_, (std::vector<Message>{{message, MessageWarning, title}}));
        // A refused directory must leave the dialog where it was, with all its controls in
        // agreement.
        verifyInStep(dialog, "", "*.bmp");
    });
}

enum class Step { DoubleClickDirectory, TypedPath, DriveByKey, DriveChoice };
Q_DECLARE_METATYPE(Step)

void FileSelectorTest::oneNavigationReadsTheVolumesOnce_data()
{
    QTest::addColumn<Step>("step");
    QTest::newRow("double-click on a directory") << Step::DoubleClickDirectory;
    QTest::newRow("typed path") << Step::TypedPath;
    QTest::newRow("drive by keyboard") << Step::DriveByKey;
    QTest::newRow("drive chosen") << Step::DriveChoice;
}

void FileSelectorTest::oneNavigationReadsTheVolumesOnce()
{
    QFETCH(Step, step);
    int reads = 0;
    // Replaces the source set by init with one that returns the same volumes and counts how often
    // it is asked.
    setVolumeSource([&] {
        ++reads;
        return volumes_;
    });
    runSelector([&](FileOpen& dialog) {
        // Row and drive text are worked out before the counter is reset, so that neither these
        // lookups nor the opening of the dialog count as part of the navigation.
        const int row = int(dialog.Dir1->EntryPaths().indexOf(at("Sub")));
        const QString stick = driveOfDirectory(at("stick"));
        reads = 0;
        switch (step) {
        case Step::DoubleClickDirectory:
            QTest::mouseDClick(dialog.Dir1->viewport(), Qt::LeftButton, {},
                               dialog.Dir1->visualItemRect(dialog.Dir1->item(row)).center());
            break;
        case Step::TypedPath: typeAndEnter(dialog, at("Sub")); break;
        case Step::DriveByKey:
            dialog.Drive1->setFocus();
            // One step down from the root volume reaches "stick", the next drive by path.
            QTest::keyClick(dialog.Drive1, Qt::Key_Down);
            break;
        case Step::DriveChoice: chooseDrive(dialog, stick); break;
        }
        // Compared directly and before anything else, because verifyInStep looks up a drive itself
        // and could add to the count.
        QCOMPARE(reads, 1);
        QCOMPARE(dialog.Dir1->Path(), step == Step::DoubleClickDirectory || step == Step::TypedPath ? at("Sub")
                                                                                                   : at("stick"));
    });
    QVERIFY(messages_.empty());
}

enum class Pick { ClickAndOk, TypedName, DoubleClickInDirectory };
Q_DECLARE_METATYPE(Pick)

// Latin-1 names as old archives of pictures carry them: "café.bmp" and "résumé/ÿ.bmp".
void FileSelectorTest::namesThatAreNotUtf8ListAndOpen_data()
{
    QTest::addColumn<Pick>("pick");
    QTest::addColumn<QByteArray>("chosen");
    // The byte e9 is a letter in Latin-1, but followed by a full stop it is not valid UTF-8, so
    // the name cannot be decoded without loss.
    QTest::newRow("click and OK") << Pick::ClickAndOk << QByteArray("caf\xe9.bmp");
    QTest::newRow("typed as shown") << Pick::TypedName << QByteArray("caf\xe9.bmp");
    QTest::newRow("in a directory of such a name") << Pick::DoubleClickInDirectory << QByteArray("r\xe9sum\xe9/\xff.bmp");
}

void FileSelectorTest::namesThatAreNotUtf8ListAndOpen()
{
    QFETCH(Pick, pick);
    QFETCH(QByteArray, chosen);
    const QByteArray root = QFile::encodeName(at(""));
    // The directory is made by a system call on raw bytes, so the name reaches the disk exactly as
    // written here.
    QCOMPARE(::mkdir((root + "/r\xe9sum\xe9").constData(), 0700), 0);
    for (const char* name : {"/caf\xe9.bmp", "/r\xe9sum\xe9/\xff.bmp"})
        QVERIFY(makeRawFile(root + name, bitmapBytes()));
    // Each byte that cannot be decoded is expected to show as one replacement character, so the
    // file reads as "caf", that character and ".bmp".
    const QString replacement(QChar::ReplacementCharacter);
    const QString shownFile = "caf" + replacement + ".bmp";
    const Run run = runSelector([&](FileOpen& dialog) {
        // The four usual bitmaps and this one make five. It sorts after C.BMP and before d.bmp,
        // hence row 3.
        QCOMPARE(dialog.File1->count(), 5);
        QCOMPARE(dialog.File1->item(3)->text(), shownFile);
        switch (pick) {
        case Pick::ClickAndOk:
            clickEntry(dialog.File1, 3);
            QCOMPARE(dialog.Text1->text(), shownFile);
            QTest::mouseClick(dialog.Command1, Qt::LeftButton);
            break;
        case Pick::TypedName: typeAndEnter(dialog, shownFile); break;
        case Pick::DoubleClickInDirectory: {
            const QString shownDirectory = "r" + replacement + "sum" + replacement;
            const QList<QListWidgetItem*> found = dialog.Dir1->findItems(shownDirectory, Qt::MatchEndsWith);
            QCOMPARE(found.size(), 1);
            dialog.Dir1->setCurrentItem(found.front());
            QTest::keyClick(dialog.Dir1, Qt::Key_Return);
            QVERIFY(dialog.Label1->text().endsWith(shownDirectory + "/*.bmp"));
            QCOMPARE(dialog.File1->count(), 1);
            QCOMPARE(dialog.File1->item(0)->text(), replacement + ".bmp");
            clickEntry(dialog.File1, 0);
            QTest::mouseDClick(dialog.File1->viewport(), Qt::LeftButton, {},
                               dialog.File1->visualItemRect(dialog.File1->item(0)).center());
            break;
        }
        }
    });
    QCOMPARE(run.result, FlagTrue);
    QCOMPARE(selectedFiles.size(), 1);
    const QString path = selectedFiles.front();
    // The name on screen has lost its original byte, so only loading the picture proves that the
    // returned path still leads to the file. The size of 3 by 2 is the one bitmapBytes wrote.
    const Result<picture::Picture> loaded = picture::loadPicture(path, picture::DecodeLimits{}, 96);
    QVERIFY2(loaded.ok(), qPrintable(loaded.ok() ? QString() : loaded.error().text));
    QCOMPARE(loaded.value().naturalSize(), QSize(3, 2));
    QVERIFY(messages_.empty());
}

void FileSelectorTest::namesWithMarkupShowAsPlainText()
{
    QVERIFY(QDir().mkpath(at("<b>bold")));
    // Turns the recording hook off so that a real message box appears and its label can be
    // examined.
    setMessageBoxHandler({});
    bool boxSeen = false;
    runSelector([&](FileOpen& dialog) {
        QVERIFY(dialog.Dir1->SetPath(at("<b>bold")).ok());
        QCOMPARE(dialog.Label1->text(), at("<b>bold") + "/*.bmp");
        QVERIFY(showsPlainText(dialog.Label1));
        // Queued before the typing because typeAndEnter does not return while the box is open. The
        // lambda runs in the box's own event loop.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            boxSeen = true;
            // This is the object name Qt gives to the text label inside a QMessageBox.
            const QLabel* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(text);
            QCOMPARE(text->text(), QStringLiteral("<i>x.bmp is an invalid file name."));
            QVERIFY(showsPlainText(text));
            // Closing the box lets typeAndEnter return and the run go on.
            box->accept();
        });
        typeAndEnter(dialog, QStringLiteral("<i>x.bmp"));
    });
    // Without this check the test would pass even if no box had appeared, since the comparisons
    // sit inside the timer's lambda.
    QVERIFY(boxSeen);
}

void FileSelectorTest::clickOnTheEmptyPartClearsTheEntryBoxToo()
{
    runSelector([](FileOpen& dialog) {
        clickEntry(dialog.File1, 0);
        clickEntry(dialog.File1, 2, Qt::ShiftModifier);
        QCOMPARE(dialog.Text1->text(), QStringLiteral("a.bmp b.bmp C.BMP"));
        // The point lies ten pixels below the last row. The check that no item is there guards
        // against a layout in which the click would hit an entry.
        const QRect last = dialog.File1->visualItemRect(dialog.File1->item(dialog.File1->count() - 1));
        const QPoint below(last.center().x(), last.bottom() + 10);
        QVERIFY(!dialog.File1->itemAt(below));
        QTest::mouseClick(dialog.File1->viewport(), Qt::LeftButton, {}, below);
        QVERIFY(dialog.File1->SelectedEntries().isEmpty());
        // An empty selection leaves the box showing the current file name, so the three names from
        // before must be gone.
        QCOMPARE(dialog.Text1->text(), dialog.File1->FileName());
    });
}

void FileSelectorTest::dialogIsATransientOfTheFrame()
{
    testing::BareFrame frame;
    // The frame has to be on screen first, because the dialog is tied to its native window, and
    // the handles compared below exist only for windows that have been created.
    frame.Show();
    runSelector([&](FileOpen& dialog) {
        QWidget* window = dialog.window();
        QVERIFY(window->isWindow());
        QCOMPARE(window->parentWidget(), frame.window());
        QCOMPARE(window->windowHandle()->transientParent(), frame.window()->windowHandle());
        QVERIFY(!(window->windowFlags() & Qt::WindowMinimizeButtonHint));
    });
    // Unloaded explicitly so that the frame is no longer a loaded form when the test ends.
    frame.Unload();
}

// Supplies main with a QApplication, which widgets need. The include after it brings in the
// meta-object code for the class, needed here because Q_OBJECT is used in a source file rather
// than a header.
QTEST_MAIN(FileSelectorTest)
#include "FileSelectorTest.moc"
