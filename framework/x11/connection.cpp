#include "framework/x11/connection.h"

#include "framework/exception.h"
#include "framework/words.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <unistd.h>

namespace fw::x11 {

namespace {

// Global because Xlib's error handler is global too and is passed no user data. It is a flag, not
// a count: with nested pairs, the first end_tolerating_errors ends the tolerance for all.
bool tolerating_errors = false;

bool is_set(char const* name)
{
    // A variable that is set but empty counts as not set.
    char const* value = std::getenv(name);
    return value && *value;
}

// Xlib calls this when the connection breaks (the server ended, the socket
// closed) and exits the process when it returns, with status 1 and a message
// of its own. Ours says what happened in the program's words; _exit, because
// nothing may touch the dead connection again, as destructors would.
int on_connection_lost(Display* display)
{
    std::string const message = fill(
        tr("Lost the connection to the display %s: the X server closed it or ended."), { XDisplayString(display) });
    std::fprintf(stderr, "morvane: %s\n", message.c_str());
    _exit(1);
}

int on_protocol_error(Display* display, XErrorEvent* error)
{
    if (tolerating_errors)
        return 0;
    char text[256] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    // TRANSLATORS: %1$s is the X server's own words for the error, %2$s.%3$s
    // the request's numbers.
    std::string const message = fill(tr("The X server refused a request (%1$s; request %2$s.%3$s)."),
        { text, std::to_string(error->request_code), std::to_string(error->minor_code) });
    std::fprintf(stderr, "morvane: %s\n", message.c_str());
    _exit(1);
}

std::string xwayland_note()
{
    // XWayland sets DISPLAY: without it, a Wayland session has no X server.
    std::string note;
    if (is_set("WAYLAND_DISPLAY"))
        note.append(" ").append(tr("This is a Wayland session: the window needs an X display, which XWayland provides "
                                   "(install and enable it)."));
    return note;
}

}

void open_connection(Connection& connection)
{
    if (!is_set("DISPLAY")) {
        std::string_view const why = std::getenv("DISPLAY")
            ? tr("Cannot open the display: DISPLAY is empty, so there is no X display to show the window on.")
            : tr("Cannot open the display: DISPLAY is not set, so there is no X display to show the window on.");
        throw Exception(std::string(why) + xwayland_note());
    }
    connection.name = std::getenv("DISPLAY");
    XSetIOErrorHandler(on_connection_lost);
    XSetErrorHandler(on_protocol_error);
    connection.display = XOpenDisplay(nullptr);
    if (!connection.display)
        throw Exception(fill(tr("Cannot open the display %s: no X server answers there, or it refused the connection."),
                            { connection.name })
            + xwayland_note());
    Display* display = connection.display;
    connection.screen = XDefaultScreen(display);
    connection.root = XRootWindow(display, connection.screen);
    connection.visual = XDefaultVisual(display, connection.screen);
    connection.depth = XDefaultDepth(display, connection.screen);
    connection.colormap = XDefaultColormap(display, connection.screen);

    XVisualInfo wanted {};
    wanted.visualid = XVisualIDFromVisual(connection.visual);
    int found = 0;
    XVisualInfo* info = XGetVisualInfo(display, VisualIDMask, &wanted, &found);
    bool true_colour = info && found > 0 && info->c_class == TrueColor;
    if (info)
        XFree(info);
    if (!true_colour || (connection.depth != 24 && connection.depth != 32)) {
        // Closed, so that nothing (the error box) tries to draw on it.
        XCloseDisplay(display);
        connection.display = nullptr;
        // TRANSLATORS: %1$s is the display's name, %2$s the depth in bits;
        // TrueColor is the name of a kind of X visual.
        std::string_view const pattern = true_colour
            ? tr("Cannot use the display %1$s: its default visual is TrueColor of depth %2$s, and the window needs "
                 "TrueColor of depth 24 or 32.")
            : tr("Cannot use the display %1$s: its default visual is not TrueColor of depth %2$s, and the window needs "
                 "TrueColor of depth 24 or 32.");
        throw Exception(fill(pattern, { connection.name, std::to_string(connection.depth) }));
    }

    char* names[] = {
#define MORVANE_X11_ATOM_NAME(name) const_cast<char*>(#name),
        MORVANE_X11_ATOMS(MORVANE_X11_ATOM_NAME)
#undef MORVANE_X11_ATOM_NAME
    };
    Atom atoms[std::size(names)] {};
    XInternAtoms(display, names, static_cast<int>(std::size(names)), False, atoms);
    std::size_t i = 0;
#define MORVANE_X11_ATOM_STORE(name) connection.atoms.name = atoms[i++];
    MORVANE_X11_ATOMS(MORVANE_X11_ATOM_STORE)
#undef MORVANE_X11_ATOM_STORE
}

bool window_manager_running(Connection const& connection)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // A missing property still returns Success, with type 0 and count 0, so the type and count
    // decide.
    bool running = XGetWindowProperty(connection.display, connection.root, connection.atoms._NET_SUPPORTING_WM_CHECK, 0,
                       1, False, XA_WINDOW, &type, &format, &count, &remaining, &data)
            == Success
        && type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return running;
}

void send_to_window_manager(Connection const& connection, Window window, Atom type, long d0, long d1, long d2, long d3)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    // Format 32 carries five items, which Xlib takes as longs. The fifth is not set here and stays
    // 0.
    event.xclient.format = 32;
    event.xclient.data.l[0] = d0;
    event.xclient.data.l[1] = d1;
    event.xclient.data.l[2] = d2;
    event.xclient.data.l[3] = d3;
    XSendEvent(connection.display, connection.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void begin_tolerating_errors(Display*) { tolerating_errors = true; }

void end_tolerating_errors(Display* display)
{
    // Errors come back after the request: wait for them while still tolerant.
    XSync(display, False);
    tolerating_errors = false;
}

}
