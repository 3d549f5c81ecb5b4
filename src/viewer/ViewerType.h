#pragma once

#include "platform/system/FileWatch.h"
#include "platform/widgets/ImageControl.h"
#include "platform/widgets/MdiFrame.h"
#include "platform/widgets/ScrollingClient.h"
#include "viewer/AnimationPlayer.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <optional>

class QKeyEvent;

// The child window that shows one picture, with its "&File" and "&Window" menus. It knows only
// its frame; the commands that act on all viewers it asks for by its signals.
class ViewerType : public kestrel::MdiChildForm {
    Q_OBJECT
public:
    explicit ViewerType(kestrel::MdiFrameForm& frame);

    QList<QMenu*> ChildMenus() const override;

    // Shows the picture again, without a message, whenever its file changes on disk.
    void watchPictureFile(const QString& path);
    // Puts a picture on Image1; an animated one starts playing.
    void SetShownPicture(const kestrel::picture::Picture& picture);

    // The viewer's parts of the frame's toolbar label: which entry or frame it shows, and the
    // pixel under the pointer while the pointer is over the picture.
    QString EntryLabel() const;
    QString PointerLabel() const;
    // One zoom step of the picture, as the frame's zoom buttons and the "+" and "-" keys make.
    void ZoomIn();
    void ZoomOut();

    // Design members, valid while the viewer is loaded.
    QPointer<kestrel::ImageControl> Image1;
    QPointer<QMenu> FileMain;
    QPointer<QAction> FileOpen;
    QPointer<QAction> FileEdit;
    QPointer<QAction> FileCopy;
    QPointer<QAction> FileSaveAs;
    QPointer<QAction> FilePrint;
    QPointer<QAction> FileProperties;
    QPointer<QAction> FileSep;
    QPointer<QAction> FileExit;
    QPointer<QMenu> WindowMain;
    QPointer<QAction> WindowArrange[4];
    QPointer<QAction> WindowMinAll;
    QPointer<QAction> mnuClose;

    void FileOpen_Click();
    void FileEdit_Click();
    void FileCopy_Click();
    void FileSaveAs_Click();
    void FilePrint_Click();
    void FileProperties_Click();
    // Ctrl+Page Down and Ctrl+Page Up: the icon's next or previous entry, at natural size.
    void StepEntry(int direction);
    // B: what shows behind transparent pixels, in turn the window colour, a checkerboard, black
    // and white.
    void NextBackdrop();
    void FileExit_Click();
    void WindowArrange_Click(int index);
    void WindowMain_Click();
    void WindowMinAll_Click();
    void mnuClose_Click();

signals:
    // What EntryLabel(), PointerLabel() or the picture's own description say has changed.
    void LabelChanged();
    // The Open command and Close All, from this viewer's menus.
    void OpenRequested();
    void CloseAllRequested();
    // Space and Backspace: the picture `step` places on in this viewer's folder.
    void StepRequested(int step);
    // The closing step has begun; the viewer's Tag still holds its slot.
    void Closing();

protected:
    QWidget* CreateDesign() override;
    QWidget* PlaceWindow(QWidget* design) override;
    void FormLoad() override;
    void FormUnload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createMenus(QWidget* owner);
    void createFileMenu(QWidget* owner);
    void createWindowMenu(QWidget* owner);
    void rebuildWindowList();
    bool pictureKey(const QKeyEvent& key);
    void followPointer(std::optional<QPoint> pixel);
    void zoomAtPointer(int notches, QPoint position);
    void reloadPicture();

    QPointer<kestrel::ScrollingClient> client_;
    QPointer<kestrel::FileWatch> pictureWatch_;
    QPointer<AnimationPlayer> player_;
    std::optional<QPoint> pointer_;
};
