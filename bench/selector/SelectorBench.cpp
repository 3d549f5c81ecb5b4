// Entering a directory of 50,000 files in the File Selector, and moving by one arrow key in its
// file list there, beside a plain QListWidget filled with the same names by QDir. Both sides are
// shown and painted before the clock stops.

#include "platform/design/MessageBox.h"
#include "selector/FileOpen.h"
#include "support/RatioReport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int kFiles = 50000;

// A directory of many pictures' names (empty files: only the listing is timed) beside a small one
// to come from.
struct BigFolder {
    // Must stay declared before the two paths, which are built from it in member order; its
    // destructor removes the directory and its files.
    QTemporaryDir root;
    QString big = root.filePath(QStringLiteral("big"));
    QString small = root.filePath(QStringLiteral("small"));

    BigFolder()
    {
        QDir().mkpath(big);
        QDir().mkpath(small);
        // Padding to five digits, picture00000.bmp to picture49999.bmp, makes name order equal
        // number order. Each QFile is a temporary that closes at the end of its statement, so
        // handles do not pile up.
        for (int i = 0; i < kFiles; ++i)
            QFile(QStringLiteral("%1/picture%2.bmp").arg(big).arg(i, 5, 10, QLatin1Char('0'))).open(QIODevice::WriteOnly);
    }
};

BigFolder& folder()
{
    static BigFolder files;
    return files;
}

// Sends the key straight to the widget, then runs the events it posted, such as repaints, so that
// they count in the caller's timing.
void pressDown(QWidget* list)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(list, &press);
    QApplication::sendEvent(list, &release);
    QCoreApplication::processEvents();
}

// The dialog shown as RunFileSelector prepares it, without the modal loop around it.
std::unique_ptr<FileOpen> shownSelector()
{
    // Static, so that both outlive the returned dialog however SelectorState holds them.
    static QString currentPath;
    static QStringList selectedFiles;
    auto dialog = std::make_unique<FileOpen>(SelectorState{currentPath, selectedFiles});
    dialog->Load();
    dialog->File1->SetPattern(QStringLiteral("*.bmp"));
    (void)dialog->Dir1->SetPath(folder().small);
    dialog->Show();
    QCoreApplication::processEvents();
    return dialog;
}

void KestrelEnterDirectory(benchmark::State& state)
{
    const std::unique_ptr<FileOpen> dialog = shownSelector();
    // Each timed pass starts from the small, empty directory; the way back, which also drops the
    // 50,000 names, runs with the clock stopped.
    for (auto _ : state) {
        (void)dialog->Dir1->SetPath(folder().big);
        QCoreApplication::processEvents();
        state.PauseTiming();
        (void)dialog->Dir1->SetPath(folder().small);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["files"] = double(kFiles);
    dialog->Unload();
}

void KestrelArrowKey(benchmark::State& state)
{
    const std::unique_ptr<FileOpen> dialog = shownSelector();
    (void)dialog->Dir1->SetPath(folder().big);
    dialog->File1->setFocus();
    dialog->File1->SelectOnly(0);
    // Handles the events left by filling the list now, so that the first timed key press does not
    // pay for them.
    QCoreApplication::processEvents();
    for (auto _ : state) {
        pressDown(dialog->File1);
        // On the last row, 49,999, Down has nowhere to go and would time a key that moves nothing,
        // so the selection returns to row 0 off the clock.
        if (dialog->File1->currentRow() == kFiles - 1) {
            state.PauseTiming();
            dialog->File1->SelectOnly(0);
            state.ResumeTiming();
        }
    }
    dialog->Unload();
}

// The peer: what a plain program does to show the same names.
struct PlainList {
    QListWidget list;

    PlainList()
    {
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        list.resize(145, 121);
        list.show();
        QCoreApplication::processEvents();
    }

    // Filling from the small directory leaves the list empty, so clear() has nothing to remove in
    // the timed call that follows.
    void fill(const QString& directory)
    {
        list.clear();
        list.addItems(QDir(directory).entryList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Name | QDir::IgnoreCase));
        QCoreApplication::processEvents();
    }
};

void PlainListEnterDirectory(benchmark::State& state)
{
    PlainList plain;
    for (auto _ : state) {
        plain.fill(folder().big);
        state.PauseTiming();
        plain.fill(folder().small);
        state.ResumeTiming();
    }
}

void PlainListArrowKey(benchmark::State& state)
{
    PlainList plain;
    plain.fill(folder().big);
    plain.list.setFocus();
    plain.list.setCurrentRow(0);
    for (auto _ : state) {
        pressDown(&plain.list);
        if (plain.list.currentRow() == kFiles - 1) {
            state.PauseTiming();
            plain.list.setCurrentRow(0);
            state.ResumeTiming();
        }
    }
}

} // namespace

// MinTime becomes part of the reported name, "/min_time:2.000" for 2.0, and the ratios in main
// look runs up by that full name. Change both together, or the ratio's line is left out of the
// table.
BENCHMARK(KestrelEnterDirectory)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PlainListEnterDirectory)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(KestrelArrowKey)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(PlainListArrowKey)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    // Has to come before QApplication, which picks its platform plugin when constructed.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kestrel::setMessageBoxHandler([](const QString& text, int, const QString&) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    });
    // Creates the files before the benchmarks start. PlainListEnterDirectory first asks for them
    // inside its timed loop, so run alone it would otherwise time their creation.
    folder();
    return bench::runWithRatios(argc, argv,
                                {
                                    {"enter 50,000 files / plain QListWidget", "KestrelEnterDirectory/min_time:2.000",
                                     "PlainListEnterDirectory/min_time:2.000", 1.0},
                                    {"arrow key in 50,000 files / plain QListWidget", "KestrelArrowKey/min_time:1.000",
                                     "PlainListArrowKey/min_time:1.000", 1.0},
                                });
}
