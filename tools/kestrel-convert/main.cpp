// kestrel-convert [--to png|svg|pdf] [--size WxH | --scale F] [-o DIR] [--jobs N] [--force] FILE...
// Converts each picture into DIR; exits 0 when all were written, 1 when some failed, 2 for a
// usage error.
#include "Conversion.h"
#include "ConvertOptions.h"
#include "ProcessPool.h"

#include "base/NativeName.h"
#include "picture/PictureMemory.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace kestrel;
using namespace kestrel::convert;

namespace {

int usageError(const QString& text)
{
    std::fprintf(stderr, "kestrel-convert: %s\n%s", qPrintable(text), qPrintable(convertUsage()));
    return 2;
}

// A line on the terminal that counts the files done; nothing when the output goes elsewhere.
class Progress {
public:
    explicit Progress(int total) : total_(total), shown_(::isatty(STDOUT_FILENO) == 1) {}
    void update(int ended)
    {
        if (shown_)
            std::fprintf(stdout, "\r%d of %d converted", ended, total_), std::fflush(stdout);
    }
    void clearLine()
    {
        if (shown_)
            std::fprintf(stdout, "\r\033[K"), std::fflush(stdout);
    }
    void finish()
    {
        if (shown_)
            std::fprintf(stdout, "\n");
    }

private:
    int total_;
    bool shown_;
};

std::unique_ptr<QGuiApplication> application;

// Qt's own diagnostics (a runtime folder that is not set, for one) would bury the lines that name
// the files that failed.
void discardQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

// Each worker draws with a toolkit of its own, on the offscreen platform: no display is needed,
// and the memory the pictures may hold is shared out between the workers.
void startToolkit(int argc, char** argv, int workers)
{
    qInstallMessageHandler(discardQtMessages);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int savedCount = argc;
    application = std::make_unique<QGuiApplication>(savedCount, argv);
    picture::setPictureMemoryBudget(picture::pictureMemoryBudget() / workers);
}

int convertAll(const ConvertOptions& options, int argc, char** argv)
{
    const std::vector<std::optional<QString>> sameOutput = earlierFilesWithSameOutput(options);
    Progress progress(int(options.files.size()));
    int ended = 0;
    int failed = 0;
    PoolTasks tasks;
    tasks.startWorker = [&] { startToolkit(argc, argv, options.jobs); };
    tasks.runItem = [&](int index) -> std::optional<QString> {
        if (const std::optional<QString>& earlier = sameOutput[std::size_t(index)])
            return QStringLiteral("%1 writes the same file").arg(readableName(*earlier));
        return convertFile(options.files[index], options);
    };
    tasks.itemEnded = [&](int index, const std::optional<QString>& failure) {
        if (failure) {
            ++failed;
            progress.clearLine();
            std::fprintf(stderr, "kestrel-convert: %s: %s\n", qPrintable(readableName(options.files[index])),
                         qPrintable(*failure));
        }
        progress.update(++ended);
    };
    runInProcesses(int(options.files.size()), options.jobs, tasks);
    progress.finish();
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << nameFromNative(argv[i]);
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        std::fputs(qPrintable(convertUsage()), stdout);
        return 0;
    }
    const auto parsed = parseConvertOptions(arguments, QThread::idealThreadCount());
    if (const auto* error = std::get_if<UsageError>(&parsed))
        return usageError(error->text);
    return convertAll(std::get<ConvertOptions>(parsed), argc, argv);
}
