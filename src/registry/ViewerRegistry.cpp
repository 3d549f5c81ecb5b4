#include "registry/ViewerRegistry.h"

#include "base/Error.h"
#include "base/NativeName.h"
#include "picture/Formats.h"
#include "picture/Picture.h"
#include "platform/design/MenuText.h"
#include "platform/design/MessageBox.h"
#include "platform/system/Directories.h"
#include "platform/system/PathRules.h"
#include "platform/widgets/MdiFrame.h"
#include "selector/FileOpen.h"
#include "viewer/PictureFile.h"
#include "viewer/ViewerType.h"

#include <QAction>
#include <QCoreApplication>

using namespace kestrel;

namespace ViewerRegistry {

std::vector<std::unique_ptr<ViewerType>> Viewers;
std::vector<Flag> SlotInUse;
QStringList SelectedFiles;
QString CurrentPath;

namespace {

MdiFrameForm* viewerFrame = nullptr;

// The slot a viewer's Tag names.
std::optional<SlotNumber> slotOf(const ViewerType& viewer)
{
    bool isNumber = false;
    const int slot = viewer.Tag.toInt(&isNumber);
    if (!isNumber || slot < 0 || std::size_t(slot) >= SlotInUse.size())
        return std::nullopt;
    return SlotNumber(slot);
}

// A closing viewer gives back the slot its Tag names.
void releaseSlotOf(const ViewerType& viewer)
{
    if (const std::optional<SlotNumber> slot = slotOf(viewer))
        SlotInUse[std::size_t(*slot)] = FlagFalse;
}

std::unique_ptr<ViewerType> createViewer()
{
    auto viewer = std::make_unique<ViewerType>(*viewerFrame);
    ViewerType* created = viewer.get();
    QObject::connect(created, &ViewerType::OpenRequested, created, &OpenFiles);
    QObject::connect(created, &ViewerType::CloseAllRequested, created, &CloseAllViewers);
    QObject::connect(created, &ViewerType::StepRequested, created, [created](int step) {
        if (const std::optional<SlotNumber> slot = slotOf(*created))
            StepThroughFolder(*slot, step);
    });
    QObject::connect(created, &ViewerType::Closing, created, [created] { releaseSlotOf(*created); });
    return viewer;
}

} // namespace

void AttachFrame(MdiFrameForm& frame) { viewerFrame = &frame; }

ViewerType& ViewerAt(SlotNumber slot)
{
    std::unique_ptr<ViewerType>& element = Viewers.at(std::size_t(slot));
    if (!element)
        element = createViewer();
    return *element;
}

SlotNumber AllocateViewerSlot()
{
    for (std::size_t slot = 0; slot < SlotInUse.size(); ++slot) {
        if (SlotInUse[slot] == FlagFalse) {
            SlotInUse[slot] = FlagTrue;
            return SlotNumber(slot);
        }
    }
    // With 32768 entries the last slot is 32767, the highest number a SlotNumber can hold.
    if (SlotInUse.size() >= std::size_t(kMaxSlots))
        return -1;
    SlotInUse.push_back(FlagTrue);
    // Only an empty pointer is added, to keep both tables the same length; ViewerAt makes the
    // object later.
    Viewers.emplace_back();
    return SlotNumber(Viewers.size() - 1);
}

void CloseAllViewers()
{
    for (const auto& viewer : Viewers) {
        if (viewer && viewer->IsLoaded())
            viewer->Unload();
    }
}

namespace {

QString loadFailureText(const QString& path, const Error& error)
{
    return QStringLiteral("Error %1 loading %2: %3").arg(error.number).arg(readableName(path), error.text);
}

// While a batch of files from outside opens (file arguments, a drop, a later start's files), its
// failures are gathered here and told in one box at its end; the Open command tells each at once.
struct Batch {
    QStringList failures;
    qsizetype tried = 0;
};
Batch* openingBatch = nullptr;

void reportLoadFailure(const QString& path, const Error& error)
{
    if (openingBatch)
        openingBatch->failures.append(loadFailureText(path, error));
    else
        MsgBox(loadFailureText(path, error), MessageWarning);
}

// The box lists the first few failures; the whole list is in its details.
constexpr qsizetype kFailuresListed = 8;

void reportBatchFailures(const Batch& batch)
{
    const QStringList& failures = batch.failures;
    if (failures.size() <= 1) {
        if (!failures.isEmpty())
            MsgBox(failures.front(), MessageWarning);
        return;
    }
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("%1 of %2 files could not be opened:").arg(failures.size()).arg(batch.tried);
    text += crlf + failures.first(std::min(failures.size(), kFailuresListed)).join(crlf);
    if (failures.size() > kFailuresListed)
        text += crlf + QStringLiteral("and %1 more (Show Details...)").arg(failures.size() - kFailuresListed);
    MsgBox(text, MessageWarning, QString(), failures.size() > kFailuresListed ? failures.join(crlf) : QString());
}

bool namesABitmap(const QString& fileName) { return fileName.right(3).toUpper() == QLatin1String("BMP"); }

ViewerType& openViewer(SlotNumber slot)
{
    ViewerType& viewer = ViewerAt(slot);
    viewer.Show();
    // The viewer's unload step reads this number back to know which slot to free.
    viewer.Tag = QString::number(slot);
    return viewer;
}

void openEach(const QStringList& paths)
{
    MdiFrameForm& frame = *viewerFrame;
    // A drop can arrive while a long list is opening; the outermost call owns the pointer.
    static int openingDepth = 0;
    if (openingDepth++ == 0)
        frame.PacePaints(true);
    frame.SetPointer(MousePointer::Hourglass);
    for (const QString& path : paths) {
        const SlotNumber slot = AllocateViewerSlot();
        if (slot < 0)
            reportLoadFailure(path, Error::fromNumber(ErrTooManyViewers));
        else
            LoadViewer(slot, path);
        // The window manager's questions are answered between files, and the frame is painted
        // once a frame, so a long list leaves a live frame under the hourglass and a window that
        // later ones cover within a frame is never painted; the user's input waits for the end.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (--openingDepth == 0) {
        frame.PacePaints(false);
        frame.SetPointer(MousePointer::Default);
    }
}

} // namespace

void OpenFiles()
{
    if (RunFileSelector({CurrentPath, SelectedFiles}) == FlagFalse)
        return;
    openEach(SelectedFiles);
}

void openPaths(QStringList paths)
{
    // A drop during a batch joins it: the outermost batch tells the failures of all.
    if (openingBatch) {
        openingBatch->tried += paths.size();
        openEach(paths);
        return;
    }
    Batch batch{{}, paths.size()};
    openingBatch = &batch;
    openEach(paths);
    openingBatch = nullptr;
    reportBatchFailures(batch);
}


void LoadViewer(SlotNumber slot, const QString& path)
{
    // The viewer opens before the file is read; one whose file fails to load gives its place
    // in the cascade back as it closes.
    ViewerType& viewer = openViewer(slot);
    Result<picture::Picture> loaded = loadPictureFile(path);
    if (!loaded) {
        reportLoadFailure(path, loaded.error());
        viewer.Unload();
        // The unload step frees the slot through the Tag as well; setting the flag twice does no
        // harm.
        SlotInUse[std::size_t(slot)] = FlagFalse;
        return;
    }
    ShowPicture(slot, loaded.value(), path);
    // Watching starts after ShowPicture, because a reload takes its path from the image's Tag,
    // which is set there.
    viewer.watchPictureFile(path);
}

namespace {

// The names of the pictures in the folder, in the File Selector's order, with `name` among them
// even when it is not there (deleted since, or of a kind its name does not tell).
QStringList picturesBeside(const QString& folder, const QString& name)
{
    QStringList names = directoryEntries(folder, EntryKind::Files);
    names.removeIf([](const QString& entry) { return !picture::namesAPicture(entry); });
    if (!names.contains(name)) {
        const auto before = [](const QString& a, const QString& b) { return a.toCaseFolded() < b.toCaseFolded(); };
        names.insert(std::lower_bound(names.begin(), names.end(), name, before), name);
    }
    return names;
}

// Shows the file in the slot's open viewer at its natural size, or reports why it cannot.
bool showInViewer(SlotNumber slot, const QString& path)
{
    Result<picture::Picture> loaded = loadPictureFile(path);
    if (!loaded) {
        reportLoadFailure(path, loaded.error());
        return false;
    }
    ViewerType& viewer = ViewerAt(slot);
    viewer.Image1->SetStretch(false);
    ShowPicture(slot, loaded.value(), path);
    viewer.watchPictureFile(path);
    return true;
}

} // namespace

void StepThroughFolder(SlotNumber slot, int step)
{
    const QString current = ViewerAt(slot).Image1->Tag;
    const PathStyle style = nativePathStyle();
    if (!hasDirectoryPart(current, style))
        return;
    const QString folder = parentDirectory(current, style);
    const QStringList names = picturesBeside(folder, fileNameOf(current, style));
    const qsizetype count = names.size();
    const qsizetype at = names.indexOf(fileNameOf(current, style));
    for (qsizetype distance = 1; distance < count; ++distance) {
        const qsizetype index = ((at + step * distance) % count + count) % count;
        if (showInViewer(slot, joinPath(folder, names[index], style)))
            return;
    }
}

void ShowPicture(SlotNumber slot, const picture::Picture& picture, const QString& path)
{
    ViewerType& viewer = ViewerAt(slot);
    if (!viewer.IsLoaded())
        openViewer(slot);
    const QString fileName = fileNameOf(path, nativePathStyle());
    viewer.SetShownPicture(picture);
    viewer.Image1->Tag = path;
    viewer.SetCaption(fileName);
    if (namesABitmap(fileName)) {
        viewer.FileEdit->setText(QStringLiteral("&Edit ") + MenuTextOf(fileName));
        viewer.FileEdit->setEnabled(true);
    } else {
        viewer.FileEdit->setText(QStringLiteral("&Edit"));
        viewer.FileEdit->setEnabled(false);
    }
    viewer.Refresh();
}

void ResetForTests()
{
    // Viewers are closed while SlotInUse still exists, since their unload step writes to it.
    CloseAllViewers();
    Viewers.clear();
    SlotInUse.clear();
    SelectedFiles.clear();
    CurrentPath.clear();
}

} // namespace ViewerRegistry
