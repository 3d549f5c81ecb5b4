// Starts a program and prints how many milliseconds pass until the screen shows a block of the
// given colour (a picture of that colour, on the screen at last), or "timeout". The program is
// ended once the colour shows.
//   first_picture_timer RRGGBB COMMAND [ARGUMENTS...]
// The screen is looked at on a grid of points, one row of the grid at a time: every row is asked
// of the X server at once and the answers are read after, so one look costs one round trip and
// a megabyte, not the eight of the whole screen (which took 10 to 20 ms a look, longer than the
// differences being timed).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kGrid = 8;          // pixels between the points looked at
constexpr int kPointsNeeded = 64; // a block of at least 64 x 64 pixels, not a stray icon
constexpr qint64 kTimeoutMs = 20000;

struct Screen {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    int width = 0;
    int height = 0;
};

// The pixels of a 24-bit screen come 32 bits each, blue first.
int pointsOfColourInRow(const xcb_get_image_reply_t& reply, int width, quint32 colour)
{
    const auto* pixels = reinterpret_cast<const quint32*>(xcb_get_image_data(&reply));
    const int length = xcb_get_image_data_length(&reply) / int(sizeof(quint32));
    int found = 0;
    for (int x = 0; x < width && x < length; x += kGrid)
        found += (pixels[x] & 0xFFFFFFu) == colour;
    return found;
}

bool colourShows(const Screen& screen, quint32 colour)
{
    std::vector<xcb_get_image_cookie_t> rows;
    for (int y = 0; y < screen.height; y += kGrid)
        rows.push_back(xcb_get_image(screen.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen.root, 0, int16_t(y),
                                     uint16_t(screen.width), 1, ~0u));
    int found = 0;
    for (xcb_get_image_cookie_t row : rows) {
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
            xcb_get_image_reply(screen.connection, row, nullptr), &std::free);
        if (reply)
            found += pointsOfColourInRow(*reply, screen.width, colour);
    }
    return found >= kPointsNeeded;
}

bool openScreen(Screen& screen)
{
    int number = 0;
    screen.connection = xcb_connect(nullptr, &number);
    if (xcb_connection_has_error(screen.connection))
        return false;
    xcb_screen_iterator_t each = xcb_setup_roots_iterator(xcb_get_setup(screen.connection));
    for (; each.rem && number > 0; --number)
        xcb_screen_next(&each);
    if (!each.rem || each.data->root_depth != 24)
        return false;
    screen.root = each.data->root;
    screen.width = each.data->width_in_pixels;
    screen.height = each.data->height_in_pixels;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: first_picture_timer RRGGBB COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    Screen screen;
    if (!openScreen(screen)) {
        std::fprintf(stderr, "first_picture_timer: needs an X display of depth 24\n");
        return 2;
    }
    const quint32 colour = arguments[1].toUInt(nullptr, 16) & 0xFFFFFFu;
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    program.start(arguments[2], arguments.mid(3));
    qint64 shownAt = -1;
    while (clock.elapsed() < kTimeoutMs && program.state() != QProcess::NotRunning) {
        if (colourShows(screen, colour)) {
            shownAt = clock.elapsed();
            break;
        }
        QThread::msleep(1);
    }
    program.kill();
    program.waitForFinished(5000);
    xcb_disconnect(screen.connection);
    if (shownAt < 0)
        std::printf("timeout\n");
    else
        std::printf("%lld\n", shownAt);
    return shownAt < 0 ? 1 : 0;
}
