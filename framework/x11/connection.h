// The display connection shared by the X11 backend's parts: the Display, the
// screen and visual in use and the atoms they name. Included only by
// framework/x11/*.cpp, since Xlib's macros (None, Expose, ...) clash with
// the framework's names.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace fw::x11 {

// Interned in one round trip at start-up.
#define MORVANE_X11_ATOMS(X)                                                                                           \
    X(WM_PROTOCOLS)                                                                                                    \
    X(WM_DELETE_WINDOW)                                                                                                \
    X(WM_STATE)                                                                                                        \
    X(UTF8_STRING)                                                                                                     \
    X(_MOTIF_WM_HINTS)                                                                                                 \
    X(_NET_WM_PING)                                                                                                    \
    X(_NET_WM_NAME)                                                                                                    \
    X(_NET_WM_ICON_NAME)                                                                                               \
    X(_NET_WM_PID)                                                                                                     \
    X(_NET_WM_ICON)                                                                                                    \
    X(_NET_WM_STATE)                                                                                                   \
    X(_NET_WM_STATE_ABOVE)                                                                                             \
    X(_NET_WM_STATE_MODAL)                                                                                             \
    X(_NET_WM_STATE_MAXIMIZED_VERT)                                                                                    \
    X(_NET_WM_STATE_MAXIMIZED_HORZ)                                                                                    \
    X(_NET_WM_STATE_FULLSCREEN)                                                                                        \
    X(_NET_WM_WINDOW_TYPE)                                                                                             \
    X(_NET_WM_WINDOW_TYPE_NORMAL)                                                                                      \
    X(_NET_WM_WINDOW_TYPE_DIALOG)                                                                                      \
    X(_NET_ACTIVE_WINDOW)                                                                                              \
    X(_NET_SUPPORTING_WM_CHECK)

struct Atoms {
#define MORVANE_X11_ATOM_MEMBER(name) Atom name = 0;
    MORVANE_X11_ATOMS(MORVANE_X11_ATOM_MEMBER)
#undef MORVANE_X11_ATOM_MEMBER
};

struct Connection {
    Display* display = nullptr;
    std::string name; // as given to XOpenDisplay, for messages
    int screen = 0;
    Window root = 0;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    Atoms atoms;
};

// Opens the display named by DISPLAY, checks its visual and interns the
// atoms. Throws Exception with a message for the user when it cannot.
void open_connection(Connection& connection);

// Whether an EWMH window manager runs: one that answers client messages.
bool window_manager_running(Connection const& connection);

// Sends the window manager a client message about `window`, as EWMH asks:
// to the root window, for the window manager's substructure redirect.
void send_to_window_manager(
    Connection const& connection, Window window, Atom type, long d0, long d1 = 0, long d2 = 0, long d3 = 0);

// X protocol errors that a request may earn in a race it cannot avoid (the
// input focus on a window just unmapped) are ignored between these calls;
// any other ends the program with a message.
void begin_tolerating_errors(Display* display);
void end_tolerating_errors(Display* display);

}
