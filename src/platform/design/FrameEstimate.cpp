/*
 * Asks the window manager over xcb how wide a frame it would put round a window, by means of a 1
 * by 1 probe window that is never mapped. estimatedFrameMargins() runs the steps in their needed
 * order: look up the atoms, check that the request is supported, create the probe, send the
 * request, poll the probe's property and destroy the probe. The helpers share no state beyond the
 * connection and the atoms handed to them. Where a step gives no answer the result is zero
 * margins, the same as for a window without a frame.
 */
#include "platform/design/FrameEstimate.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace kestrel {

namespace {

// A window manager that claims to answer answers within a few milliseconds; one that does not
// holds the window up no longer than this.
constexpr qint64 kAnswerWaitMs = 100;
constexpr unsigned long kPollMs = 1;

// xcb allocates replies with malloc and leaves them to the caller, so they are released with free,
// not delete.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

struct Atoms {
    xcb_atom_t supported = XCB_ATOM_NONE;
    xcb_atom_t request = XCB_ATOM_NONE;
    xcb_atom_t extents = XCB_ATOM_NONE;
};

Atoms internAtoms(xcb_connection_t* connection)
{
    static const std::array<const char*, 3> kNames = {"_NET_SUPPORTED", "_NET_REQUEST_FRAME_EXTENTS",
                                                      "_NET_FRAME_EXTENTS"};
    std::array<xcb_intern_atom_cookie_t, 3> cookies{};
    // All three requests go out before the first reply is awaited, so the lookup costs about one
    // round trip instead of three.
    for (std::size_t i = 0; i < kNames.size(); ++i)
        cookies[i] = xcb_intern_atom(connection, 0, uint16_t(std::strlen(kNames[i])), kNames[i]);
    std::array<xcb_atom_t, 3> atoms{};
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        ReplyPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookies[i], nullptr), &std::free);
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    // The order must match both kNames and the fields of Atoms.
    return {atoms[0], atoms[1], atoms[2]};
}

// The length counts 32-bit units, so 4 asks for at most 16 bytes. The reply is null when the
// request fails.
ReplyPointer<xcb_get_property_reply_t> property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                                uint32_t longs)
{
    return {xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, XCB_ATOM_ANY, 0, longs),
                                   nullptr),
            &std::free};
}

bool windowManagerEstimates(xcb_connection_t* connection, xcb_window_t root, const Atoms& atoms)
{
    constexpr uint32_t kMostAtoms = 1024;
    const auto supported = property(connection, root, atoms.supported, kMostAtoms);
    // A property that is not set comes back as a reply with format 0, so it ends here too.
    if (!supported || supported->format != 32)
        return false;
    const auto* listed = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
    const int count = xcb_get_property_value_length(supported.get()) / int(sizeof(xcb_atom_t));
    return std::find(listed, listed + count, atoms.request) != listed + count;
}

void askForExtents(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, const Atoms& atoms)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atoms.request;
    // The message names the probe but goes to the root window, with the event masks under which a
    // window manager listens there.
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

// The extents are left, right, top and bottom.
std::optional<QMargins> extentsOf(xcb_connection_t* connection, xcb_window_t window, const Atoms& atoms)
{
    const auto extents = property(connection, window, atoms.extents, 4);
    // Four 32-bit values make 16 bytes. Until the window manager has set the property this gives
    // nullopt, which awaitExtents() takes as "ask again".
    if (!extents || extents->format != 32 || xcb_get_property_value_length(extents.get()) != 16)
        return std::nullopt;
    const auto* sides = static_cast<const uint32_t*>(xcb_get_property_value(extents.get()));
    // QMargins takes left, top, right, bottom, so the middle two change places: extents 1, 2, 30,
    // 4 become QMargins(1, 30, 2, 4).
    return QMargins(int(sides[0]), int(sides[2]), int(sides[1]), int(sides[3]));
}

// The window manager frames a window of its own kind the same way.
xcb_window_t createProbe(xcb_connection_t* connection, xcb_window_t root)
{
    const xcb_window_t probe = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    return probe;
}

// Reads the property again and again instead of waiting for an event, so Qt's event queue is left
// alone. The calling thread is blocked meanwhile, and the property is read at least once.
QMargins awaitExtents(xcb_connection_t* connection, xcb_window_t window, const Atoms& atoms)
{
    QDeadlineTimer deadline(kAnswerWaitMs);
    do {
        if (const std::optional<QMargins> margins = extentsOf(connection, window, atoms))
            return *margins;
        QThread::msleep(kPollMs);
    } while (!deadline.hasExpired());
    return {};
}

} // namespace

QMargins estimatedFrameMargins()
{
    // Null when the application runs on a platform other than X11.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return {};
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const Atoms atoms = internAtoms(connection);
    // Without this check, a window manager that does not know the request would cost the full
    // wait.
    if (!windowManagerEstimates(connection, root, atoms))
        return {};
    const xcb_window_t probe = createProbe(connection, root);
    askForExtents(connection, root, probe, atoms);
    const QMargins margins = awaitExtents(connection, probe, atoms);
    xcb_destroy_window(connection, probe);
    // xcb buffers requests; the flush sends the destruction now.
    xcb_flush(connection);
    return margins;
}

} // namespace kestrel
