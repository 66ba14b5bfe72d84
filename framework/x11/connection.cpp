/*
 * Connects to the X server that DISPLAY names and fills a Connection with its screen, visual and
 * atoms. open_connection has to run first, since the other functions use the display, root window
 * or atoms it stored. Failures it finds itself are thrown as Exception, while those Xlib reports
 * go to two handlers that print a message and end the process. One process-wide flag, switched by
 * begin_tolerating_errors and end_tolerating_errors, makes the protocol error handler return
 * instead.
 */
#include "framework/x11/connection.h"

#include "framework/exception.h"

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
    std::fprintf(stderr, "morvane: Lost the connection to the display %s: the X server closed it or ended.\n",
        XDisplayString(display));
    _exit(1);
}

// Errors arrive some time after the request that caused them, so the call stack here may have
// nothing to do with it; the request codes in the message tell which one it was. When the handler
// returns, Xlib drops the error and carries on.
int on_protocol_error(Display* display, XErrorEvent* error)
{
    if (tolerating_errors)
        return 0;
    char text[256] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "morvane: The X server refused a request (%s; request %d.%d).\n", text,
        static_cast<int>(error->request_code), static_cast<int>(error->minor_code));
    _exit(1);
}

std::string xwayland_note()
{
    // XWayland sets DISPLAY: without it, a Wayland session has no X server.
    return is_set("WAYLAND_DISPLAY")
        ? " This is a Wayland session: the window needs an X display, which XWayland provides (install and enable it)."
        : "";
}

}

void open_connection(Connection& connection)
{
    if (!is_set("DISPLAY"))
        throw Exception(std::string("Cannot open the display: DISPLAY is ")
            + (std::getenv("DISPLAY") ? "empty" : "not set") + ", so there is no X display to show the window on."
            + xwayland_note());
    connection.name = std::getenv("DISPLAY");
    // Both handlers go in before XOpenDisplay, so that they already cover the first requests on
    // the new connection.
    XSetIOErrorHandler(on_connection_lost);
    XSetErrorHandler(on_protocol_error);
    connection.display = XOpenDisplay(nullptr);
    if (!connection.display)
        throw Exception("Cannot open the display " + connection.name
            + ": no X server answers there, or it refused the connection." + xwayland_note());
    Display* display = connection.display;
    connection.screen = XDefaultScreen(display);
    connection.root = XRootWindow(display, connection.screen);
    connection.visual = XDefaultVisual(display, connection.screen);
    connection.depth = XDefaultDepth(display, connection.screen);
    connection.colormap = XDefaultColormap(display, connection.screen);

    XVisualInfo wanted {};
    // The class is looked up by visual ID because Xlib keeps Visual opaque. The returned list is
    // ours to free, so the answer is copied to a bool first.
    wanted.visualid = XVisualIDFromVisual(connection.visual);
    int found = 0;
    XVisualInfo* info = XGetVisualInfo(display, VisualIDMask, &wanted, &found);
    bool true_colour = info && found > 0 && info->c_class == TrueColor;
    if (info)
        XFree(info);
    // For example, a 16-bit TrueColor screen passes the first test and fails the second, and the
    // message then says "TrueColor of depth 16".
    if (!true_colour || (connection.depth != 24 && connection.depth != 32)) {
        // Closed, so that nothing (the error box) tries to draw on it.
        XCloseDisplay(display);
        connection.display = nullptr;
        throw Exception("Cannot use the display " + connection.name + ": its default visual is "
            + (true_colour ? "TrueColor" : "not TrueColor") + " of depth " + std::to_string(connection.depth)
            + ", and the window needs TrueColor of depth 24 or 32.");
    }

    // The same macro list makes the names here and the stores below, so the atom at index i
    // belongs to the name at index i. XInternAtoms takes non-const strings, hence the casts.
    char* names[] = {
#define MORVANE_X11_ATOM_NAME(name) const_cast<char*>(#name),
        MORVANE_X11_ATOMS(MORVANE_X11_ATOM_NAME)
#undef MORVANE_X11_ATOM_NAME
    };
    Atom atoms[std::size(names)] {};
    // False creates the atoms that the server does not have yet, instead of returning 0 for them.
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
