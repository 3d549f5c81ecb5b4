#pragma once

#include "platform/design/Flag.h"
#include "platform/design/Form.h"
#include "platform/widgets/DirList.h"
#include "platform/widgets/DriveList.h"
#include "platform/widgets/FileList.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>

// What the File Selector shares with its caller, who keeps it between runs: the directory it
// opens in, which a confirmed choice replaces, and the full paths of the files chosen.
struct SelectorState {
    QString& currentPath;
    QStringList& selectedFiles;
};

// The "File Selector" dialog: drives, directories and files of one directory, a filter list,
// an entry box for a name, a pattern or a path, and the path line. It exists only while
// RunFileSelector runs.
class FileOpen : public kestrel::Form {
    Q_OBJECT
public:
    explicit FileOpen(SelectorState state) : state_(state) {}

    // Design members, valid while the dialog is loaded.
    QPointer<QLineEdit> Text1;
    QPointer<QLabel> Label1;
    QPointer<kestrel::DirList> Dir1;
    QPointer<kestrel::FileList> File1;
    QPointer<kestrel::DriveList> Drive1;
    QPointer<QComboBox> Combo1;
    QPointer<QPushButton> Command1;
    QPointer<QPushButton> Command2;

    // Navigation.
    void Combo1_Click();
    void Dir1_Change();
    void Dir1_Enter();
    void Drive1_Change();
    void File1_PatternChange();
    void File1_PathChange();
    void Text1_GotFocus();

    // Selection, typed entry and confirmation.
    void File1_Click();
    void Text1_Enter();
    void Command1_Click();
    void Command2_Click();

protected:
    QWidget* CreateDesign() override;
    void FormLoad() override;
    void FrameMarginsKnown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls(QWidget* dialog);
    void chainTabOrder();
    void connectHandlers();
    void addFilters();
    void centreOnScreen();
    void showPathLine(const QString& directory);
    void focusEntryBox();
    // A typed entry or a directory that cannot be applied or opened.
    void reportFileError(const kestrel::Error& error);
    bool consumeEnter(QObject* watched, QEvent* event);

    SelectorState state_;
};

// Prepares and runs the dialog in the state's current path with the bitmap filter. True when
// files were chosen: their full paths are then in the state's selected files, in the file list's
// order.
Flag RunFileSelector(SelectorState state);
