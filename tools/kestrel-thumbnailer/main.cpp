// kestrel-thumbnailer -s SIZE INPUT OUTPUT
// Writes a PNG thumbnail of INPUT at OUTPUT, its longest edge at most SIZE, as file managers ask
// for through the thumbnailer entry. On any failure it writes nothing, says why in one line on
// standard error and exits with status 1 (2 for a wrong command line).
#include "FontSetup.h"
#include "RunLimits.h"
#include "Thumbnail.h"

#include "base/NativeName.h"
#include "picture/Loader.h"
#include "picture/PictureMemory.h"

#include <QGuiApplication>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <optional>

using namespace kestrel;
using namespace kestrel::thumbnailer;

namespace {

// The largest thumbnail the freedesktop rules name (extra-extra-large).
constexpr int kLargestEdge = 1024;
// Nothing times a thumbnailer out: past this it gives up by itself.
constexpr int kTimeLimitSeconds = 10;
// The address space the whole process may take, and the share of it the decoded pictures may hold.
constexpr long long kAddressSpaceCap = 3LL << 30;
constexpr qint64 kPictureMemory = qint64(1) << 30;
// Metafile sizes are their inches at the resolution file managers lay thumbnails out in.
constexpr double kMetafileDpi = 96;

int fail(const QString& text, int status = 1)
{
    std::fprintf(stderr, "kestrel-thumbnailer: %s\n", qPrintable(text));
    return status;
}

// Qt's own diagnostics (a runtime folder missing in a sandbox, for one) are not the caller's
// concern: the caller reads standard error as this program's one line.
void discardQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

// A caller may hand over a file: URI (%u) instead of a path (%i).
QString inputPath(const char* argument)
{
    const QString text = nameFromNative(argument);
    return text.startsWith(u"file://") ? QUrl(text).toLocalFile() : text;
}

struct Request {
    int longestEdge = 0;
    QString input;
    QString output;
};

std::optional<Request> parsedRequest(int argc, char** argv)
{
    if (argc != 5 || qstrcmp(argv[1], "-s") != 0)
        return std::nullopt;
    bool isNumber = false;
    const int longestEdge = QByteArray(argv[2]).toInt(&isNumber);
    if (!isNumber || longestEdge < 1 || longestEdge > kLargestEdge)
        return std::nullopt;
    return Request{longestEdge, inputPath(argv[3]), nameFromNative(argv[4])};
}

// Text needs the toolkit's font database, and so a platform; a raster is reduced and written
// without starting either, which is most of what a bitmap's thumbnail would cost.
struct Toolkit {
    std::optional<FontSetup> fonts;
    std::unique_ptr<QGuiApplication> application;

    void start(int& argc, char** argv)
    {
        fonts.emplace();
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    }
};

int thumbnail(const Request& request, int& argc, char** argv)
{
    const Result<picture::Picture> picture = picture::loadPicture(request.input, picture::DecodeLimits{}, kMetafileDpi);
    if (!picture)
        return fail(QStringLiteral("%1: %2").arg(readableName(request.input), picture.error().text));
    Toolkit toolkit;
    if (picture->isMetafile())
        toolkit.start(argc, argv);
    const QImage image = thumbnailOf(picture.value(), request.longestEdge);
    if (image.isNull())
        return fail(QStringLiteral("%1: %2").arg(readableName(request.input), errorText(ErrOutOfMemory)));
    if (const Status written = writeThumbnail(image, request.output); !written)
        return fail(QStringLiteral("%1: %2").arg(readableName(request.output), written.error().text));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    limitTimeAndMemory(kTimeLimitSeconds, kAddressSpaceCap);
    qInstallMessageHandler(discardQtMessages);
    const std::optional<Request> request = parsedRequest(argc, argv);
    if (!request)
        return fail(QStringLiteral("usage: kestrel-thumbnailer -s SIZE INPUT OUTPUT (SIZE from 1 to %1)").arg(kLargestEdge), 2);
    picture::setPictureMemoryBudget(kPictureMemory);
    return thumbnail(*request, argc, argv);
}
