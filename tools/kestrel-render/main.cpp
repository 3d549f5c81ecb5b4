// kestrel-render INPUT OUTPUT.png [WIDTHxHEIGHT]
// Draws INPUT at its natural size, or at the given size, through the same path the viewer
// paints with (a metafile played at that size, a bitmap scaled), and writes a PNG.
#include "picture/Loader.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QRegularExpression>

#include <cstdio>

using namespace kestrel;
using namespace kestrel::picture;

namespace {

int fail(const Error& error)
{
    std::fprintf(stderr, "Error %d: %s\n", error.number, qPrintable(error.text));
    return 1;
}

int usage()
{
    std::fprintf(stderr, "usage: kestrel-render INPUT OUTPUT.png [WIDTHxHEIGHT]\n");
    return 2;
}

std::optional<QSize> parseSize(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^([1-9][0-9]{0,5})x([1-9][0-9]{0,5})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return QSize(match.captured(1).toInt(), match.captured(2).toInt());
}

// A metafile's inches at the dpi the viewer shows them at on this screen.
double screenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : 96;
}

} // namespace

int main(int argc, char** argv)
{
    // Metafile text needs a font database, which needs a platform; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() < 3 || arguments.size() > 4)
        return usage();
    const DecodeLimits limits;
    const Result<Picture> picture = loadPicture(arguments[1], limits, screenDpi());
    if (!picture)
        return fail(picture.error());
    QSize size = picture->naturalSize();
    if (arguments.size() == 4) {
        const std::optional<QSize> requested = parseSize(arguments[3]);
        if (!requested)
            return usage();
        size = *requested;
    }
    if (qint64(size.width()) * size.height() > limits.pixels)
        return fail(Error::withText(ErrPictureTooLarge, QStringLiteral("%1 x %2 pixels is more than the %3 pixels allowed")
                                                             .arg(size.width()).arg(size.height()).arg(limits.pixels)));
    const QImage canvas = picture->rendered(size, Qt::transparent);
    if (canvas.isNull())
        return fail(Error::fromNumber(ErrOutOfMemory));
    if (!canvas.save(arguments[2], "PNG"))
        return fail(Error::withText(ErrPathFileAccess, QStringLiteral("cannot write %1").arg(arguments[2])));
    return 0;
}
