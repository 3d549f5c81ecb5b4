#include "frame/MDIForm1.h"

#include "frame/About.h"
#include "frame/PictureInfo.h"
#include "platform/design/Environment.h"
#include "platform/design/MessageBox.h"
#include "platform/design/ToolkitWarmUp.h"
#include "platform/design/Twips.h"
#include "platform/design/WindowIcon.h"
#include "platform/system/FileDrop.h"
#include "platform/widgets/Keys.h"
#include "registry/ViewerRegistry.h"
#include "viewer/ViewerType.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <utility>

using namespace kestrel;

namespace {

struct ButtonDesign {
    const char* name;
    const char* caption;
    double left;
    double width;
};

// Places on the toolbar strip, in twips; all at top 0 and 360 high.
constexpr ButtonDesign kToolbarButtons[] = {
    {"cmdOpen", "Open", 0, 720},
    {"ZoomIn", "Zoom In +", 720, 960},
    {"ZoomOut", "Zoom Out -", 1680, 1065},
    {"cmdAbout", "?", 2740, 540},
    {"Command1", "&Quit", 3420, 720},
};
constexpr double kButtonHeight = 360;
constexpr double kStripHeight = 420;
// The picture's line starts a little right of the last button and takes the rest of the strip.
constexpr double kPictureInfoGap = 120;
constexpr const ButtonDesign& kLastButton = kToolbarButtons[std::size(kToolbarButtons) - 1];
constexpr double kPictureInfoLeft = kLastButton.left + kLastButton.width + kPictureInfoGap;
// The frame's designed place in twips, before the load step sizes and centres it on the screen.
constexpr double kFrameLeft = 1095;
constexpr double kFrameTop = 1800;
constexpr double kFrameWidth = 6720;
constexpr double kFrameHeight = 4230;
// Of the screen's width and height, in the load step.
constexpr double kFrameShareOfScreenWidth = 0.8;
constexpr double kFrameShareOfScreenHeight = 0.7;

// The space a caption needs on its button, a space's width clear of the frame on either side.
int captionRoom(const QPushButton& button, const QFontMetrics& metrics)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    const int contents = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).width();
    return contents - 2 * metrics.horizontalAdvance(u' ');
}

bool captionsFit(const QList<QPushButton*>& buttons, const QFont& font)
{
    const QFontMetrics metrics(font);
    return std::all_of(buttons.begin(), buttons.end(), [&](QPushButton* button) {
        return metrics.boundingRect(button->text()).width() <= captionRoom(*button, metrics);
    });
}

// The buttons keep their designed sizes, which were made for a smaller default font: the
// caption font steps down from the default until every caption fits.
void fitCaptionFont(const QList<QPushButton*>& buttons)
{
    constexpr double kStep = 0.5;
    constexpr double kSmallest = 6;
    QFont font = buttons.front()->font();
    while (font.pointSizeF() - kStep >= kSmallest && !captionsFit(buttons, font))
        font.setPointSizeF(font.pointSizeF() - kStep);
    for (QPushButton* button : buttons)
        button->setFont(font);
}

} // namespace

MDIForm1& MDIForm1::instance()
{
    static MDIForm1* frame = new MDIForm1; // lives until the process ends
    return *frame;
}

ViewerType* MDIForm1::ActiveViewer() const { return qobject_cast<ViewerType*>(ActiveChild()); }

void MDIForm1::SetZoomButtonsEnabled(bool enabled)
{
    if (ZoomIn)
        ZoomIn->setEnabled(enabled);
    if (ZoomOut)
        ZoomOut->setEnabled(enabled);
}

QWidget* MDIForm1::CreateDesign()
{
    Q_INIT_RESOURCE(resources);
    auto* window = new QMainWindow;
    window->setObjectName(QStringLiteral("MDIForm1"));
    window->setWindowTitle(QStringLiteral("Kestrel"));
    // The program's icon, also for the windows that have none of their own: the label Qt makes
    // for a maximized viewer's menu would otherwise read Qt's default icon, and with it every
    // image format plugin of Qt's, as the first viewer is made.
    const QIcon icon = windowIconFromFile(QStringLiteral(":/kestrel.ico"));
    QApplication::setWindowIcon(icon);
    window->setWindowIcon(icon);
    window->setGeometry(twipsToPixels(kFrameLeft, kFrameTop, kFrameWidth, kFrameHeight));

    auto* client = new QWidget(window);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createToolbarStrip(client));
    auto* workspace = new MdiWorkspace(client);
    workspace->setObjectName(QStringLiteral("Workspace"));
    workspace->setBackground(QApplication::palette().brush(QPalette::Dark));
    workspace->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    workspace->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(workspace, 1);
    window->setCentralWidget(client);

    createMenu(window);
    AttachWorkspace(window, workspace);
    showMenus(OwnMenus());
    connectHandlers(window);
    return window;
}

QWidget* MDIForm1::createToolbarStrip(QWidget* parent)
{
    Picture1 = new QWidget(parent);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFixedHeight(twipsToPixelsY(kStripHeight));
    Picture1->setFocusPolicy(Qt::TabFocus);
    QWidget* previous = Picture1;
    for (const ButtonDesign& design : kToolbarButtons) {
        auto* button = new QPushButton(QString::fromLatin1(design.caption), Picture1);
        button->setObjectName(QString::fromLatin1(design.name));
        button->setGeometry(twipsToPixels(design.left, 0, design.width, kButtonHeight));
        button->setAutoDefault(false);
        button->installEventFilter(this);
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
    cmdOpen = Picture1->findChild<QPushButton*>(QStringLiteral("cmdOpen"));
    ZoomIn = Picture1->findChild<QPushButton*>(QStringLiteral("ZoomIn"));
    ZoomOut = Picture1->findChild<QPushButton*>(QStringLiteral("ZoomOut"));
    cmdAbout = Picture1->findChild<QPushButton*>(QStringLiteral("cmdAbout"));
    Command1 = Picture1->findChild<QPushButton*>(QStringLiteral("Command1"));
    QFont aboutFont(QStringLiteral("MS Sans Serif"));
    aboutFont.setPointSizeF(9.75);
    aboutFont.setBold(true);
    cmdAbout->setFont(aboutFont);
    createPictureInfo();
    return Picture1;
}

// A plain label: no focus, so the tab order and the buttons stay as they are.
void MDIForm1::createPictureInfo()
{
    PictureInfo = new QLabel(Picture1);
    PictureInfo->setObjectName(QStringLiteral("PictureInfo"));
    PictureInfo->setTextFormat(Qt::PlainText);
    PictureInfo->setFocusPolicy(Qt::NoFocus);
    PictureInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    PictureInfo->setGeometry(twipsToPixels(kPictureInfoLeft, 0, 0, kButtonHeight));
    Picture1->installEventFilter(this);
}

// A toolbar button shows that it has the focus however it got it (the style draws the mark only
// after a key moved the focus): with the focus there, Escape quits.
bool MDIForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && qobject_cast<QPushButton*>(watched) && window())
        window()->setAttribute(Qt::WA_KeyboardFocusChange);
    if (watched == Picture1 && event->type() == QEvent::Resize && PictureInfo)
        PictureInfo->resize(std::max(0, Picture1->width() - PictureInfo->x()), PictureInfo->height());
    return MdiFrameForm::eventFilter(watched, event);
}

// The frame's keys, whichever of its windows has the focus; the design's menus carry none.
void MDIForm1::createKeys(QWidget* window)
{
    const std::pair<KeyCommand, void (MDIForm1::*)()> commands[] = {
        {KeyCommand::Quit, &MDIForm1::quitUnlessViewerHasKeyboard},
        {KeyCommand::OpenFiles, &MDIForm1::cmdOpen_Click},
        {KeyCommand::CloseChild, &MDIForm1::closeActiveViewer},
        {KeyCommand::FullScreen, &MDIForm1::toggleFullScreen},
        {KeyCommand::Exit, &MDIForm1::FileExit_Click},
    };
    for (const auto& [command, handler] : commands) {
        auto* shortcut = new QShortcut(window);
        shortcut->setKeys(shortcutsOf(command));
        connect(shortcut, &QShortcut::activated, this, handler);
    }
}

void MDIForm1::closeActiveViewer()
{
    if (ViewerType* viewer = ActiveViewer())
        viewer->Unload();
}

void MDIForm1::toggleFullScreen() { window()->setWindowState(window()->windowState() ^ Qt::WindowFullScreen); }

void MDIForm1::createMenu(QWidget* window)
{
    FileMain = new QMenu(QStringLiteral("&File"), window);
    FileMain->setObjectName(QStringLiteral("FileMain"));
    FileOpen = FileMain->addAction(QStringLiteral("&Open"));
    FileOpen->setObjectName(QStringLiteral("FileOpen"));
    FileMain->addSeparator()->setObjectName(QStringLiteral("sep"));
    FileExit = FileMain->addAction(QStringLiteral("E&xit"));
    FileExit->setObjectName(QStringLiteral("FileExit"));
}

void MDIForm1::connectHandlers(QWidget* window)
{
    connect(cmdOpen, &QPushButton::clicked, this, &MDIForm1::cmdOpen_Click);
    connect(FileOpen, &QAction::triggered, this, &MDIForm1::cmdOpen_Click);
    connect(ZoomIn, &QPushButton::clicked, this, &MDIForm1::ZoomIn_Click);
    connect(ZoomOut, &QPushButton::clicked, this, &MDIForm1::ZoomOut_Click);
    connect(cmdAbout, &QPushButton::clicked, this, &MDIForm1::cmdAbout_Click);
    connect(Command1, &QPushButton::clicked, this, &MDIForm1::Command1_Click);
    connect(FileExit, &QAction::triggered, this, &MDIForm1::FileExit_Click);
    auto* drop = new FileDropTarget(window);
    connect(drop, &FileDropTarget::filesDropped, this, &MDIForm1::openDroppedFiles);
    createKeys(window);
    connect(this, &MdiFrameForm::ActiveChildChanged, PictureInfo, [this] { followActiveViewer(); });
}

void MDIForm1::followActiveViewer()
{
    disconnect(activeImageChanged_);
    ViewerType* viewer = ActiveViewer();
    if (viewer)
        activeImageChanged_ = connect(viewer, &ViewerType::LabelChanged, PictureInfo, [this] { ShowPictureInfo(); });
    SetZoomButtonsEnabled(viewer != nullptr);
    ShowPictureInfo();
}

void MDIForm1::ShowPictureInfo()
{
    ViewerType* viewer = ActiveViewer();
    if (!viewer) {
        PictureInfo->setText({});
        return;
    }
    QStringList parts{viewer->EntryLabel(), PictureInfoText(*viewer->Image1), viewer->PointerLabel()};
    parts.removeAll(QString());
    PictureInfo->setText(parts.join(QStringLiteral("   ")));
}

QList<QMenu*> MDIForm1::OwnMenus() const { return {FileMain.data()}; }

void MDIForm1::FormLoad()
{
    ViewerRegistry::CurrentPath = AppPath();
    SetZoomButtonsEnabled(false);
    Picture1->setAutoFillBackground(true);
    QPalette strip = Picture1->palette();
    strip.setBrush(QPalette::Window, QApplication::palette().brush(QPalette::Button));
    Picture1->setPalette(strip);
    sizeAndCentre();
    const FirstShowPreparation preparation(*window());
    // The first step that measures text: Qt's fonts may still be loading on the warm-up thread.
    fitCaptionFont({cmdOpen, ZoomIn, ZoomOut, Command1});
}

void MDIForm1::sizeAndCentre()
{
    SetWidth(ScreenWidthTwips() * kFrameShareOfScreenWidth);
    SetHeight(ScreenHeightTwips() * kFrameShareOfScreenHeight);
    SetLeft((ScreenWidthTwips() - Width()) / 2);
    SetTop((ScreenHeightTwips() - Height()) / 2);
}

// The width and height are the outer ones, title bar and borders included.
void MDIForm1::FrameMarginsKnown() { sizeAndCentre(); }

// Closing the frame closes every viewer through its own closing step, then the program ends.
void MDIForm1::FormUnload()
{
    ViewerRegistry::CloseAllViewers();
    QCoreApplication::quit();
}

void MDIForm1::cmdOpen_Click() { ViewerRegistry::OpenFiles(); }

void MDIForm1::ZoomIn_Click()
{
    if (ViewerType* viewer = ActiveViewer())
        viewer->ZoomIn();
}

void MDIForm1::ZoomOut_Click()
{
    if (ViewerType* viewer = ActiveViewer())
        viewer->ZoomOut();
}

void MDIForm1::cmdAbout_Click() { MsgBox(AboutText(), MessageInformation, AboutTitle()); }

void MDIForm1::Command1_Click() { EndProgram(); }

void MDIForm1::FileExit_Click() { EndProgram(); }

// Files dropped on the frame or on any viewer open as a selection in the File Selector would.
void MDIForm1::openDroppedFiles(const QStringList& files) { ViewerRegistry::openPaths(files); }

// Escape chooses "&Quit", the frame's cancel button, only while no viewer is open or one of the
// toolbar's controls has the focus. Otherwise the keyboard belongs to the active viewer, also
// while the focus is left on the menu bar after a menu was opened and closed.
void MDIForm1::quitUnlessViewerHasKeyboard()
{
    QWidget* focus = QApplication::focusWidget();
    const bool onToolbar = focus && (focus == Picture1 || Picture1->isAncestorOf(focus));
    if (ActiveChild() && !onToolbar)
        return;
    Command1->click();
}
