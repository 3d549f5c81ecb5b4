#include "viewer/ViewerType.h"

#include "platform/design/Environment.h"
#include "platform/design/MenuText.h"
#include "platform/design/MessageBox.h"
#include "platform/design/Twips.h"
#include "platform/design/WindowIcon.h"
#include "platform/widgets/Keys.h"
#include "platform/widgets/ScrollingClient.h"
#include "viewer/CopyPicture.h"
#include "viewer/EditWithPaint.h"
#include "viewer/PictureFile.h"
#include "viewer/PictureProperties.h"
#include "viewer/PictureReadout.h"
#include "viewer/PrintPicture.h"
#include "viewer/SavePicture.h"
#include "viewer/WindowMenu.h"
#include "viewer/Zoom.h"

#include <QAction>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QRectF>
#include <QWidget>

#include <algorithm>
#include <iterator>

using namespace kestrel;

namespace {

// One icon for every viewer: its pixmaps are read from the file once, not once for each window.
const QIcon& viewerIcon()
{
    static const QIcon icon = windowIconFromFile(QStringLiteral(":/viewer.ico"));
    return icon;
}

// The design's places, in twips: the window's (its first place; the frame cascades them) and
// the picture's before the load step moves it to the corner.
constexpr QRectF kWindowDesign(1095, 2085, 6720, 4230);
constexpr QRectF kImageDesign(2760, 1890, 1215, 495);

} // namespace

ViewerType::ViewerType(MdiFrameForm& frame) : MdiChildForm(frame) {}

QList<QMenu*> ViewerType::ChildMenus() const { return {FileMain.data(), WindowMain.data()}; }

QWidget* ViewerType::CreateDesign()
{
    client_ = new ScrollingClient;
    client_->setObjectName(QStringLiteral("ViewerType"));
    client_->setWindowIcon(viewerIcon());
    client_->installEventFilter(this);
    client_->viewport()->installEventFilter(this);
    connect(client_, &ScrollingClient::ControlWheel, this, &ViewerType::zoomAtPointer);

    Image1 = new ImageControl(client_->Canvas());
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->Move(kImageDesign.left(), kImageDesign.top());
    Image1->SetWidth(kImageDesign.width());
    Image1->SetHeight(kImageDesign.height());
    connect(Image1, &ImageControl::DblClick, this, [this] { SetWindowState(StateMaximized); });
    connect(Image1, &ImageControl::Changed, this, &ViewerType::LabelChanged);
    connect(Image1, &ImageControl::PointerOver, this, [this](QPoint pixel) { followPointer(pixel); });
    connect(Image1, &ImageControl::PointerLeft, this, [this] { followPointer(std::nullopt); });
    player_ = new AnimationPlayer(*Image1);
    pointer_.reset();

    pictureWatch_ = new FileWatch(client_);
    connect(pictureWatch_, &FileWatch::changed, this, &ViewerType::reloadPicture);

    createMenus(client_);
    return client_;
}

QWidget* ViewerType::PlaceWindow(QWidget* design)
{
    QWidget* subWindow = MdiChildForm::PlaceWindow(design);
    const QRect designed = twipsToPixels(kWindowDesign.left(), kWindowDesign.top(), kWindowDesign.width(),
                                         kWindowDesign.height());
    subWindow->setGeometry(QRect(Frame().NextChildPlace(*this, designed.size()), designed.size()));
    subWindow->setWindowIcon(design->windowIcon());
    return subWindow;
}

void ViewerType::createMenus(QWidget* owner)
{
    createFileMenu(owner);
    createWindowMenu(owner);
}

void ViewerType::createFileMenu(QWidget* owner)
{
    FileMain = new QMenu(QStringLiteral("&File"), owner);
    FileMain->setObjectName(QStringLiteral("FileMain"));
    FileOpen = FileMain->addAction(QStringLiteral("&Open"));
    FileOpen->setObjectName(QStringLiteral("FileOpen"));
    FileEdit = FileMain->addAction(QStringLiteral("&Edit [???]"));
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    FileCopy = FileMain->addAction(QStringLiteral("&Copy"));
    FileCopy->setObjectName(QStringLiteral("FileCopy"));
    FileSaveAs = FileMain->addAction(QStringLiteral("Save &As…"));
    FileSaveAs->setObjectName(QStringLiteral("FileSaveAs"));
    FilePrint = FileMain->addAction(QStringLiteral("&Print…"));
    FilePrint->setObjectName(QStringLiteral("FilePrint"));
    FileProperties = FileMain->addAction(QStringLiteral("P&roperties…"));
    FileProperties->setObjectName(QStringLiteral("FileProperties"));
    FileSep = FileMain->addSeparator();
    FileSep->setObjectName(QStringLiteral("FileSep"));
    FileExit = FileMain->addAction(QStringLiteral("E&xit"));
    FileExit->setObjectName(QStringLiteral("FileExit"));
    connect(FileOpen, &QAction::triggered, this, &ViewerType::FileOpen_Click);
    connect(FileEdit, &QAction::triggered, this, &ViewerType::FileEdit_Click);
    connect(FileCopy, &QAction::triggered, this, &ViewerType::FileCopy_Click);
    connect(FileSaveAs, &QAction::triggered, this, &ViewerType::FileSaveAs_Click);
    connect(FilePrint, &QAction::triggered, this, &ViewerType::FilePrint_Click);
    connect(FileProperties, &QAction::triggered, this, &ViewerType::FileProperties_Click);
    connect(FileExit, &QAction::triggered, this, &ViewerType::FileExit_Click);
}

void ViewerType::createWindowMenu(QWidget* owner)
{
    static const char* const kArrangeCaptions[] = {"&Cascade", "Tile &Horizontal", "Tile &Vertical",
                                                   "&Arrange Icons"};
    WindowMain = new QMenu(QStringLiteral("&Window"), owner);
    WindowMain->setObjectName(QStringLiteral("WindowMain"));
    for (int index = 0; index < 4; ++index) {
        WindowArrange[index] = WindowMain->addAction(QString::fromLatin1(kArrangeCaptions[index]));
        WindowArrange[index]->setObjectName(QStringLiteral("WindowArrange_%1").arg(index));
        connect(WindowArrange[index], &QAction::triggered, this, [this, index] { WindowArrange_Click(index); });
    }
    WindowMinAll = WindowMain->addAction(QStringLiteral("&Minimize All"));
    WindowMinAll->setObjectName(QStringLiteral("WindowMinAll"));
    mnuClose = WindowMain->addAction(QStringLiteral("C&lose All"));
    mnuClose->setObjectName(QStringLiteral("mnuClose"));
    connect(WindowMain, &QMenu::aboutToShow, this, &ViewerType::WindowMain_Click);
    connect(WindowMinAll, &QAction::triggered, this, &ViewerType::WindowMinAll_Click);
    connect(mnuClose, &QAction::triggered, this, &ViewerType::mnuClose_Click);
}

// Load step: the picture goes to the top-left corner without border.
void ViewerType::FormLoad()
{
    Image1->Move(0, 0);
    Image1->SetBorderStyle(0);
}

// Closing step: whoever keeps the slots takes this viewer's back.
void ViewerType::FormUnload()
{
    emit Closing();
    pictureWatch_->stop();
}

// The event's type is tested first: while the client is being destroyed its events still come
// here, and reading the pointer to it then would treat a plain QWidget as the client.
bool ViewerType::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && client_ && watched == client_->viewport()) {
        SetWindowState(StateMaximized);
        return true;
    }
    if (event->type() == QEvent::KeyPress && client_ && watched == client_) {
        return pictureKey(*static_cast<QKeyEvent*>(event));
    }
    return MdiChildForm::eventFilter(watched, event);
}

// "+" and "-" are the zoom buttons' own commands; "0" and "F" set the natural and the fitting
// size; the others are the viewer's own commands, whose menu items show no key. Any other key
// goes on to the scrolling.
bool ViewerType::pictureKey(const QKeyEvent& key)
{
    const std::optional<KeyCommand> command = keyCommandOf(key);
    if (!command)
        return false;
    switch (*command) {
    case KeyCommand::ZoomIn: ZoomIn(); return true;
    case KeyCommand::ZoomOut: ZoomOut(); return true;
    case KeyCommand::NaturalSize: Image1->SetStretch(false); return true;
    case KeyCommand::FitToWindow: FitImage(*Image1, client_->ClientSize()); return true;
    case KeyCommand::Copy: FileCopy_Click(); return true;
    case KeyCommand::SaveAs: FileSaveAs_Click(); return true;
    case KeyCommand::Print: FilePrint_Click(); return true;
    case KeyCommand::NextPicture: emit StepRequested(1); return true;
    case KeyCommand::PreviousPicture: emit StepRequested(-1); return true;
    case KeyCommand::Properties: FileProperties_Click(); return true;
    case KeyCommand::NextEntry: StepEntry(1); return true;
    case KeyCommand::PreviousEntry: StepEntry(-1); return true;
    case KeyCommand::NextBackdrop: NextBackdrop(); return true;
    default: return false;
    }
}

// One zoom step a notch, the picture point under the pointer staying where it is.
void ViewerType::zoomAtPointer(int notches, QPoint position)
{
    const QPointF pointer = position + client_->ScrollOffset();
    const QPointF corner = Image1->pos();
    const QSizeF before(Image1->Width(), Image1->Height());
    for (int step = 0; step < std::abs(notches); ++step)
        ZoomImage(*Image1, notches > 0 ? ZoomDirection::In : ZoomDirection::Out);
    const double scaleX = Image1->Width() / before.width();
    const double scaleY = Image1->Height() / before.height();
    const QPointF moved(corner.x() + (pointer.x() - corner.x()) * scaleX, corner.y() + (pointer.y() - corner.y()) * scaleY);
    client_->ScrollTo((moved - QPointF(position)).toPoint());
}

void ViewerType::watchPictureFile(const QString& path) { pictureWatch_->watch(path); }

void ViewerType::SetShownPicture(const picture::Picture& picture)
{
    Image1->SetPicture(picture);
    player_->play(picture);
}

QString ViewerType::EntryLabel() const { return EntryReadout(Image1->Picture(), player_->shownFrame()); }

QString ViewerType::PointerLabel() const
{
    if (!pointer_ || Image1->Picture().isNull())
        return {};
    return PixelReadout(Image1->Picture(), *pointer_);
}

void ViewerType::followPointer(std::optional<QPoint> pixel)
{
    pointer_ = pixel;
    emit LabelChanged();
}

void ViewerType::ZoomIn() { ZoomImage(*Image1, ZoomDirection::In); }

void ViewerType::ZoomOut() { ZoomImage(*Image1, ZoomDirection::Out); }

void ViewerType::FileOpen_Click() { emit OpenRequested(); }

void ViewerType::FileEdit_Click() { EditWithPaint(*this); }

void ViewerType::FileExit_Click() { EndProgram(); }

void ViewerType::FileCopy_Click() { CopyPicture(*Image1); }

void ViewerType::FileSaveAs_Click() { SaveAs(*Image1, client_); }

void ViewerType::FilePrint_Click() { PrintShownPicture(*Image1, client_); }

void ViewerType::FileProperties_Click() { ShowProperties(*Image1); }

// Steps in the directory's order, round from the last entry to the first. An entry that cannot
// be shown is reported and the one shown stays.
void ViewerType::StepEntry(int direction)
{
    const picture::StoredFormat& format = Image1->Picture().storedFormat();
    if (format.entryCount <= 1)
        return;
    const int entry = (format.entry + direction + format.entryCount) % format.entryCount;
    const Result<picture::Picture> loaded = loadPictureFileEntry(Image1->Tag, entry);
    if (!loaded) {
        MsgBox(QStringLiteral("Error %1 showing entry %2 of %3: %4")
                   .arg(loaded.error().number).arg(entry + 1).arg(format.entryCount).arg(loaded.error().text),
               MessageWarning);
        return;
    }
    Image1->SetStretch(false);
    SetShownPicture(loaded.value());
}

void ViewerType::NextBackdrop()
{
    using Backdrop = ImageControl::Backdrop;
    static constexpr Backdrop kOrder[] = {Backdrop::Window, Backdrop::Checkerboard, Backdrop::Black, Backdrop::White};
    const auto shown = std::find(std::begin(kOrder), std::end(kOrder), Image1->CurrentBackdrop());
    Image1->SetBackdrop(kOrder[(std::distance(std::begin(kOrder), shown) + 1) % std::size(kOrder)]);
}

// The Window menu's arrange items stand in the order of the codes.
void ViewerType::WindowArrange_Click(int index) { Frame().Arrange(ArrangeCode(index)); }

void ViewerType::WindowMain_Click()
{
    WindowMinAll->setText(MinimizeAllCaptionForOpenMenu());
    rebuildWindowList();
}

void ViewerType::WindowMinAll_Click() { MinimizeOrRestoreAll(WindowMinAll->text()); }

void ViewerType::mnuClose_Click() { emit CloseAllRequested(); }

// A file caught half-written (a bitmap whose rows stop early) or unreadable keeps the picture
// shown; the next change tries again. The zoom stays while the natural size does; a picture of
// another size starts at its own.
void ViewerType::reloadPicture()
{
    Result<picture::Picture> loaded = loadPictureFile(Image1->Tag);
    if (!loaded || loaded->isCutShort())
        return;
    if (loaded->naturalSize() != Image1->Picture().naturalSize())
        Image1->SetStretch(false);
    SetShownPicture(loaded.value());
}

// The frame's children, listed at the end of the menu; the active one is checked. The list is
// found in the menu itself, everything after "C&lose All", so it goes with the window when the
// window is unloaded and nothing of it is left for the next load of this slot.
void ViewerType::rebuildWindowList()
{
    const QList<QAction*> items = WindowMain->actions();
    qDeleteAll(items.mid(items.indexOf(mnuClose.data()) + 1));
    WindowMain->addSeparator();
    MdiChildForm* active = Frame().ActiveChild();
    int number = 0;
    for (Form* form : LoadedForms()) {
        auto* child = qobject_cast<MdiChildForm*>(form);
        if (!child)
            continue;
        QAction* entry = WindowMain->addAction(QStringLiteral("&%1 %2").arg(++number).arg(MenuTextOf(child->Caption())));
        entry->setCheckable(true);
        entry->setChecked(child == active);
        connect(entry, &QAction::triggered, child, [child] { child->Activate(); });
    }
}
