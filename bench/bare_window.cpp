// The yardstick of the start-up comparison: a bare Xlib window of the board's
// size and place, above other windows, painted once from a 32-bit buffer when
// it is first exposed, then asleep until an event, with no timer. SIGTERM
// closes it with status 0, as it does the board. Knows nothing of the board.
//   bare_window [--scale N]   place and size times N (1 to 4), as the board's
//                             are on a desktop of N times 96 ppi
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

volatile sig_atomic_t terminated = 0;
void on_term(int) { terminated = 1; }

}

int main(int argc, char** argv)
{
    int scale = 1;
    if (argc == 3 && std::string(argv[1]) == "--scale" && std::string(argv[2]).size() == 1 && argv[2][0] >= '1'
        && argv[2][0] <= '4') {
        scale = argv[2][0] - '0';
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: bare_window [--scale 1|2|3|4]\n");
        return 2;
    }
    int const left = 218 * scale, top = 157 * scale, width = 441 * scale, height = 226 * scale;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    int screen = XDefaultScreen(display);
    if (XDefaultDepth(display, screen) != 24)
        return 1;
    Window root = XRootWindow(display, screen);

    XSetWindowAttributes attributes {};
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    Window window = XCreateWindow(display, root, left, top, width, height, 0, CopyFromParent, InputOutput,
        XDefaultVisual(display, screen), CWEventMask, &attributes);
    XSizeHints* size = XAllocSizeHints();
    size->flags = USPosition | PPosition | PMinSize | PMaxSize | PWinGravity;
    size->x = left;
    size->y = top;
    size->min_width = size->max_width = width;
    size->min_height = size->max_height = height;
    size->win_gravity = NorthWestGravity;
    XSetWMNormalHints(display, window, size);
    XFree(size);
    XStoreName(display, window, "bare");
    Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom above = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
    XChangeProperty(display, window, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&above), 1);
    Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &delete_window, 1);

    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0x808080u);
    XImage* image = XCreateImage(display, XDefaultVisual(display, screen), 24, ZPixmap, 0,
        reinterpret_cast<char*>(pixels.data()), width, height, 32, 0);
    image->byte_order = LSBFirst;
    GC gc = XCreateGC(display, window, 0, nullptr);
    XMapRaised(display, window);

    struct sigaction action {};
    action.sa_handler = on_term;
    sigaction(SIGTERM, &action, nullptr);
    sigset_t held, open_mask;
    sigemptyset(&held);
    sigaddset(&held, SIGTERM);
    sigprocmask(SIG_BLOCK, &held, &open_mask);

    bool open = true;
    while (open && !terminated) {
        while (open && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == Expose && event.xexpose.count == 0)
                XPutImage(display, window, gc, image, 0, 0, 0, 0, width, height);
            else if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == delete_window)
                open = false;
        }
        XFlush(display);
        pollfd connection { XConnectionNumber(display), POLLIN, 0 };
        if (open)
            ppoll(&connection, 1, nullptr, &open_mask);
    }
    image->data = nullptr;
    XDestroyImage(image);
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}
