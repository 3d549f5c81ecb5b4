#pragma once

#include "platform/widgets/MdiFrame.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

class ViewerType;

// The main frame: toolbar strip, "&File" menu, zoom commands and the About message. There is
// one for the life of the program.
class MDIForm1 : public kestrel::MdiFrameForm {
    Q_OBJECT
public:
    static MDIForm1& instance();

    // The active child as a viewer window, or null.
    ViewerType* ActiveViewer() const;

    // Design members, valid while the frame is loaded.
    QPointer<QWidget> Picture1;
    QPointer<QPushButton> cmdOpen;
    QPointer<QPushButton> ZoomIn;
    QPointer<QPushButton> ZoomOut;
    QPointer<QPushButton> cmdAbout;
    QPointer<QPushButton> Command1;
    QPointer<QLabel> PictureInfo;
    QPointer<QMenu> FileMain;
    QPointer<QAction> FileOpen;
    QPointer<QAction> FileExit;

    void cmdOpen_Click();
    void ZoomIn_Click();
    void ZoomOut_Click();
    void cmdAbout_Click();
    void Command1_Click();
    void FileExit_Click();
    // The label follows the active viewer's picture and zoom.
    void ShowPictureInfo();
    void openDroppedFiles(const QStringList& files);

protected:
    QWidget* CreateDesign() override;
    void FormLoad() override;
    void FormUnload() override;
    void FrameMarginsKnown() override;
    QList<QMenu*> OwnMenus() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MDIForm1() = default;
    QWidget* createToolbarStrip(QWidget* parent);
    void createPictureInfo();
    // The zoom buttons are on while a viewer is active, the label follows its picture and zoom.
    void followActiveViewer();
    void SetZoomButtonsEnabled(bool enabled);
    void createMenu(QWidget* window);
    void connectHandlers(QWidget* window);
    void createKeys(QWidget* window);
    void closeActiveViewer();
    void toggleFullScreen();
    void quitUnlessViewerHasKeyboard();
    void sizeAndCentre();

    QMetaObject::Connection activeImageChanged_;
};
