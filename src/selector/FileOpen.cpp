#include "selector/FileOpen.h"

#include "base/NativeName.h"
#include "picture/Formats.h"
#include "platform/design/Environment.h"
#include "platform/design/MessageBox.h"
#include "platform/design/Twips.h"
#include "platform/design/WindowIcon.h"
#include "platform/system/PathRules.h"

#include <QDialog>
#include <QKeyEvent>

#include <functional>

using namespace kestrel;

namespace {

// Both sizes are in twips and are turned into pixels when the dialog is sized.
constexpr double kClientWidth = 4530;
constexpr double kClientHeight = 3915;

bool isEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Escape goes to the dialog's one Cancel procedure. With no default button, Enter presses only
// the button that has the focus; everywhere else the focused control's own handler decides.
class SelectorDialog : public QDialog {
public:
    SelectorDialog(std::function<void()> cancel, QWidget* owner) : QDialog(owner), cancel_(std::move(cancel)) {}

    // QDialog calls this for Escape. The base version is not called, so the dialog goes away only
    // through the callback, which also clears the selection.
    void reject() override { cancel_(); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        if (isEnter(event) && button) {
            button->click();
            return;
        }
        QDialog::keyPressEvent(event);
    }

private:
    std::function<void()> cancel_;
};

QPushButton* makeButton(const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in another
    // control would then click one of them.
    button->setAutoDefault(false);
    return button;
}

// Names and positions a control, in twips, and returns it with its own type, so that creating,
// placing and storing it fit in one statement.
template <typename Control>
Control* place(Control* control, const char* name, double left, double top, double width, double height)
{
    control->setObjectName(QLatin1String(name));
    control->setGeometry(twipsToPixels(left, top, width, height));
    return control;
}

// The pattern of a filter entry: what follows its first "(", without its last character.
QString patternOfFilter(const QString& entry)
{
    // In "Bitmap Files(*.bmp)" the bracket is at 12 and the size is 19, so 5 characters from 13
    // are taken: "*.bmp". An entry with no bracket, or with nothing after it, gives an empty
    // pattern.
    const qsizetype open = entry.indexOf(u'(');
    if (open < 0 || entry.size() - open < 2)
        return QString();
    return entry.mid(open + 1, entry.size() - open - 2);
}

// The first selected entry replaces what the list held; when nothing is selected it keeps it.
void storeByFillingRule(QStringList& target, const QStringList& selectedNames, const QString& prefix)
{
    if (selectedNames.isEmpty())
        return;
    target.clear();
    for (const QString& name : selectedNames)
        target << prefix + name;
}

// The dialog belongs to the frame, so that a window manager keeps it above the frame and
// minimizes the two together: never the dialog alone, leaving a frame that it blocks.
QWidget* frameWindow()
{
    for (Form* form : LoadedForms()) {
        if (form->IsMdiFrame())
            return form->window();
    }
    // With no frame loaded the dialog simply has no owner.
    return nullptr;
}

void reportStartFailure(const Error& error)
{
    MsgBox(QStringLiteral("Error %1 getting filename(s): %2").arg(error.number).arg(error.text), MessageWarning);
}

} // namespace

QWidget* FileOpen::CreateDesign()
{
    auto* dialog = new SelectorDialog([this] { Command2_Click(); }, frameWindow());
    dialog->setObjectName(QStringLiteral("FileOpen"));
    dialog->setWindowTitle(QStringLiteral("File Selector"));
    dialog->setWindowIcon(windowIconFromFile(QStringLiteral(":/selector.ico")));
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    dialog->setFixedSize(twipsToPixelsX(kClientWidth), twipsToPixelsY(kClientHeight));
    createControls(dialog);
    chainTabOrder();
    connectHandlers();
    return dialog;
}

void FileOpen::createControls(QWidget* dialog)
{
    Text1 = place(new QLineEdit(QStringLiteral("Text1"), dialog), "Text1", 60, 60, 4395, 330);
    Label1 = place(new QLabel(QStringLiteral("Label1"), dialog), "Label1", 60, 420, 4395, 195);
    // Names from the file system are never markup.
    Label1->setTextFormat(Qt::PlainText);
    Dir1 = place(new DirList(dialog), "Dir1", 60, 660, 2055, 2055);
    File1 = place(new FileList(dialog), "File1", 2280, 660, 2175, 1815);
    Drive1 = place(new DriveList(dialog), "Drive1", 60, 2910, 2055, 315);
    Combo1 = place(new QComboBox(dialog), "Combo1", 2280, 2910, 2175, 315);
    Command1 = place(makeButton(QStringLiteral("OK"), dialog), "Command1", 1140, 3480, 975, 315);
    Command2 = place(makeButton(QStringLiteral("Cancel"), dialog), "Command2", 2280, 3480, 975, 315);
}

void FileOpen::chainTabOrder()
{
    // Each control is linked to the one before it, so the array's order is the tab order. Label1
    // is left out because it takes no focus.
    QWidget* const order[] = {Text1, Dir1, File1, Drive1, Combo1, Command1, Command2};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void FileOpen::connectHandlers()
{
    connect(Combo1, &QComboBox::activated, this, &FileOpen::Combo1_Click);
    connect(Dir1, &DirList::changed, this, &FileOpen::Dir1_Change);
    connect(Dir1, &DirList::openFailed, this, &FileOpen::reportFileError);
    connect(Drive1, &DriveList::changed, this, &FileOpen::Drive1_Change);
    connect(File1, &FileList::patternChanged, this, &FileOpen::File1_PatternChange);
    connect(File1, &FileList::pathChanged, this, &FileOpen::File1_PathChange);
    connect(File1, &FileList::userClicked, this, &FileOpen::File1_Click);
    connect(File1, &QAbstractItemView::doubleClicked, this, &FileOpen::Command1_Click);
    connect(Command1, &QPushButton::clicked, this, &FileOpen::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &FileOpen::Command2_Click);
    // These filters bring Enter, and for Text1 also the gain of focus, to eventFilter before the
    // control sees them.
    Text1->installEventFilter(this);
    Dir1->installEventFilter(this);
    File1->installEventFilter(this);
}

void FileOpen::FormLoad()
{
    const QString start = CurDir();
    ErrorsSteppedOver steps;
    steps.run([&] { return Drive1->SetDrive(start); });
    steps.run([&] { return Dir1->SetPath(start); });
    steps.run([&] { return File1->SetPath(start); });
    // The results of the three steps are not examined, so the line is built from the directory
    // Dir1 really holds and not from start.
    showPathLine(Dir1->Path());
    Text1->setText(File1->Pattern());
    addFilters();
    Combo1->setCurrentIndex(0);
    centreOnScreen();
}

void FileOpen::addFilters()
{
    Combo1->addItems(picture::selectorFilters());
    Combo1->model()->sort(0);
}

// FormLoad has already centred the dialog once; the sum is repeated with the sizes in force now.
void FileOpen::FrameMarginsKnown() { centreOnScreen(); }

void FileOpen::centreOnScreen()
{
    SetLeft((ScreenWidthTwips() - Width()) / 2);
    SetTop((ScreenHeightTwips() - Height()) / 2);
}

bool FileOpen::eventFilter(QObject* watched, QEvent* event)
{
    // The window's close button counts as Cancel. The event is ignored and consumed, so the
    // closing is left to Command2_Click, which clears the selection too.
    if (watched == window() && event->type() == QEvent::Close) {
        event->ignore();
        Command2_Click();
        return true;
    }
    // The event is not consumed here: it goes on below, so that the entry box still takes the
    // focus as usual.
    if (watched == Text1 && event->type() == QEvent::FocusIn)
        Text1_GotFocus();
    if (consumeEnter(watched, event))
        return true;
    return Form::eventFilter(watched, event);
}

bool FileOpen::consumeEnter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !isEnter(static_cast<QKeyEvent*>(event)))
        return false;
    // Returning true keeps the key from the control and from the dialog. For other controls the
    // key goes on, so a focused button is still pressed by keyPressEvent.
    if (watched == Text1)
        Text1_Enter();
    else if (watched == Dir1)
        Dir1_Enter();
    else if (watched == File1)
        Command1_Click();
    else
        return false;
    return true;
}

void FileOpen::showPathLine(const QString& directory)
{
    Label1->setText(readableName(joinPath(directory, File1->Pattern(), nativePathStyle())));
}

// Focus asked for while the dialog is being prepared, before it shows, must do nothing.
void FileOpen::focusEntryBox()
{
    if (Text1->isVisible())
        Text1->setFocus();
}

// ----- Navigation -----

void FileOpen::Combo1_Click()
{
    // Only the file list is told; the path line and the entry box follow in File1_PatternChange.
    File1->SetPattern(patternOfFilter(Combo1->currentText()));
}

// The directory list has just opened its path, so the file list can fail to follow only if the
// directory went in between; it then keeps its last directory, and the next navigation reports.
void FileOpen::Dir1_Change()
{
    (void)File1->SetPath(Dir1->Path());
    showPathLine(Dir1->Path());
    Text1->setText(File1->Pattern());
}

void FileOpen::Dir1_Enter()
{
    Dir1->OpenHighlighted();
}

// Moves the directory list to the chosen drive. If that fails, the user is told and the drive list
// is set back to match the directory that Dir1 holds.
void FileOpen::Drive1_Change()
{
    ErrorsSteppedOver steps;
    SetPointer(MousePointer::Hourglass);
    steps.run([&] { return Dir1->SetPath(Drive1->Drive()); });
    // The pointer is put back before any message, so the box does not appear under an hourglass.
    SetPointer(MousePointer::Default);
    if (!steps.failed())
        return;
    const Error& error = steps.latest();
    MsgBox(QString::number(error.number) + error.text + QStringLiteral(". No disk in drive?"), MessageWarning,
           QStringLiteral("Drive Error"));
    // Back to the drive of the directory still open, which was reachable a moment ago; the failure
    // has just been reported, and should this step fail too the list keeps the drive chosen.
    (void)Drive1->SetDrive(Dir1->Path());
}

void FileOpen::File1_PatternChange()
{
    showPathLine(File1->Path());
    Text1->setText(File1->Pattern());
    Text1->selectAll();
    focusEntryBox();
    // A pattern that leaves exactly one file selects it at once and moves the focus from the entry
    // box to the list.
    if (File1->count() != 1)
        return;
    if (File1->isVisible())
        File1->setFocus();
    File1->SelectOnly(0);
}

// The file list has just opened its path, so the directory and drive lists follow to a place that
// can be reached; should one of them fail, it keeps what it showed, as a stepped-over error does.
void FileOpen::File1_PathChange()
{
    showPathLine(File1->Path());
    // This test ends the round trip: when the change came from Dir1_Change the two paths already
    // agree, and the directory list is left alone.
    if (File1->Path() != Dir1->Path())
        (void)Dir1->SetPath(File1->Path());
    (void)Drive1->SetDrive(File1->Path());
    Text1->setText(File1->Pattern());
}

void FileOpen::Text1_GotFocus()
{
    Text1->selectAll();
}

// ----- Selection, typed entry and confirmation -----

void FileOpen::File1_Click()
{
    const QStringList selected = File1->SelectedEntries();
    storeByFillingRule(state_.selectedFiles, selected, QString());
    if (selected.isEmpty())
        Text1->setText(File1->FileName());
    else
        Text1->setText(readableName(state_.selectedFiles.join(u' ')));
}

void FileOpen::Text1_Enter()
{
    // With several files selected the box shows their names joined by spaces, which is no single
    // file name, so the selection is confirmed without reading the text.
    if (File1->SelectedEntries().size() >= 2) {
        Command1_Click();
        return;
    }
    const QString typed = Text1->text();
    if (isBadFileName(typed, nativePathStyle())) {
        MsgBox(typed + QStringLiteral(" is an invalid file name."), MessageWarning, QStringLiteral("Bad File Name"));
        Text1->setText(File1->Pattern());
        focusEntryBox();
        Text1->selectAll();
        return;
    }
    if (const Status applied = File1->SetFileName(typed); !applied)
        reportFileError(applied.error());
    Text1->selectAll();
    focusEntryBox();
    // Only text that names the list's current entry confirms the dialog. When a typed pattern or
    // directory changes the list, the change handlers put the pattern into the box; the texts then
    // differ and the dialog stays open.
    if (File1->HasCurrentEntry() && File1->FileName() == Text1->text())
        Command1_Click();
}

void FileOpen::reportFileError(const Error& error)
{
    if (error.number == ErrDeviceUnavailable)
        MsgBox(error.text + QStringLiteral(". No disk in drive?"), MessageWarning, QStringLiteral("Drive Error"));
    else
        MsgBox(error.text + QStringLiteral("."), MessageWarning, QStringLiteral("File Error"));
}

void FileOpen::Command1_Click()
{
    state_.currentPath = directoryPrefix(Dir1->Path(), nativePathStyle());
    const QStringList selected = File1->SelectedEntries();
    storeByFillingRule(state_.selectedFiles, selected, state_.currentPath);
    if (!selected.isEmpty())
        Unload();
}

void FileOpen::Command2_Click()
{
    state_.selectedFiles.clear();
    Unload();
}

// ----- Running the dialog -----

Flag RunFileSelector(SelectorState state)
{
    state.selectedFiles.clear();
    FileOpen dialog(state);
    dialog.Load();
    dialog.Text1->setText(QStringLiteral("*.bmp"));
    dialog.File1->SetPattern(QStringLiteral("*.bmp"));
    dialog.Combo1->setCurrentIndex(dialog.Combo1->findText(picture::selectorFilterOf(QStringLiteral("bmp"))));
    Status opened = dialog.Dir1->SetPath(state.currentPath);
    if (!opened && opened.error().number == ErrDeviceUnavailable) {
        state.currentPath = AppPath();
        opened = dialog.Dir1->SetPath(state.currentPath);
    }
    if (!opened) {
        reportStartFailure(opened.error());
        dialog.Unload();
        return FlagFalse;
    }
    dialog.ShowModal();
    return state.selectedFiles.isEmpty() ? FlagFalse : FlagTrue;
}
