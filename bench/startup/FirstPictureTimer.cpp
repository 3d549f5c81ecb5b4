// Starts a program and prints how many milliseconds pass until the screen shows a block of the
// given colour (a picture of that colour, on the screen at last), or "timeout". The screen is
// read whole every few milliseconds; the program is ended once the colour shows.
//   first_picture_timer RRGGBB COMMAND [ARGUMENTS...]
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>

#include <cstdio>

namespace {

constexpr int kGrid = 8;        // pixels between the points looked at
constexpr int kPointsNeeded = 64; // a block of at least 64 x 64 pixels, not a stray icon
constexpr qint64 kTimeoutMs = 20000;

bool colourShows(const QImage& screen, QRgb colour)
{
    int found = 0;
    for (int y = 0; y < screen.height(); y += kGrid) {
        const auto* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); x += kGrid)
            found += (row[x] & 0xFFFFFFu) == (colour & 0xFFFFFFu);
    }
    return found >= kPointsNeeded;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: first_picture_timer RRGGBB COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    const QRgb colour = arguments[1].toUInt(nullptr, 16);
    QScreen* screen = QGuiApplication::primaryScreen();
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    program.start(arguments[2], arguments.mid(3));
    qint64 shownAt = -1;
    while (clock.elapsed() < kTimeoutMs && program.state() != QProcess::NotRunning) {
        const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        if (colourShows(shot, colour)) {
            shownAt = clock.elapsed();
            break;
        }
        QThread::msleep(2);
    }
    program.kill();
    program.waitForFinished(5000);
    if (shownAt < 0)
        std::printf("timeout\n");
    else
        std::printf("%lld\n", shownAt);
    return shownAt < 0 ? 1 : 0;
}
