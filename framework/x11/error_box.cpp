/*
 * Shows a modal message box by running an event loop of its own on the shared display connection
 * until the box is dismissed. The box is painted into a framebuffer, create_top_level makes a
 * window of that size, and WindowImage sends the pixels. The loop drains Xlib's queue, sleeps and
 * starts over, handing events for other windows to the caller's callback. OK's sunken look follows
 * the pointer while button 1 is held.
 */
#include "framework/x11/error_box.h"

#include "framework/message_box.h"
#include "framework/rounding.h"
#include "framework/x11/top_level.h"
#include "framework/x11/wait.h"
#include "framework/x11/window_image.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace fw::x11 {

// Returns false for anything but a ping, so that a caller can go on to test the same message for
// WM_DELETE_WINDOW.
bool answer_ping(Connection const& c, XEvent const& event)
{
    if (event.type != ClientMessage || event.xclient.message_type != c.atoms.WM_PROTOCOLS
        || static_cast<Atom>(event.xclient.data.l[0]) != c.atoms._NET_WM_PING)
        return false;
    XEvent reply = event;
    // The reply is the ping itself, sent to the root with only the window field changed: the
    // timestamp and the pinged window in its data let the window manager match it.
    reply.xclient.window = c.root;
    XSendEvent(c.display, c.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &reply);
    return true;
}

namespace {

// Where the box goes: over the middle of the owner's client area, else of the screen.
Point box_place(Connection const& c, Window owner, int width, int height)
{
    int centre_x = XDisplayWidth(c.display, c.screen) / 2;
    int centre_y = XDisplayHeight(c.display, c.screen) / 2;
    XWindowAttributes attributes {};
    Window child = 0;
    int x = 0, y = 0;
    // The attributes give a position relative to the parent, which may be the window manager's
    // frame, so the origin is translated to root coordinates. With no owner, or when either call
    // fails, the screen's centre stands.
    if (owner && XGetWindowAttributes(c.display, owner, &attributes)
        && XTranslateCoordinates(c.display, owner, c.root, 0, 0, &x, &y, &child)) {
        centre_x = x + attributes.width / 2;
        centre_y = y + attributes.height / 2;
    }
    // An owner of 400 by 300 at (100, 200) has its centre at (300, 350), so a box of 300 by 120
    // goes to (150, 290). A place that would be negative becomes 0, which keeps the top-left
    // corner on the screen.
    return { std::max(0, centre_x - width / 2), std::max(0, centre_y - height / 2) };
}

}

Time run_error_box(Connection const& c, Window owner, std::string_view title, std::string_view message, double scale,
    std::function<void(XEvent const&)> const& other_window_event, std::function<void()> const& sleep)
{
    Display* display = c.display;
    ScaledMessageBox drawn(layout_message_box(message), scale);
    MessageBoxLayout const& layout = drawn.layout();
    Framebuffer const& frame = drawn.frame();
    // The OK button as the pointer finds it, in device pixels.
    auto on_ok = [&](int x, int y) { return layout.ok_button.contains(drawn.to_layout(Point { x, y })); };

    TopLevelSettings settings;
    settings.title = std::string(title);
    Point place = box_place(c, owner, frame.width(), frame.height());
    settings.left = place.x;
    settings.top = place.y;
    settings.width = frame.width();
    settings.height = frame.height();
    settings.fixed_size = true;
    settings.close_box_only = true;
    settings.stay_on_top = true; // the board stays on top, and the box must show above it
    settings.dialog = true;
    settings.transient_for = owner;
    long const events
        = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | ButtonMotionMask | StructureNotifyMask;
    Window box = create_top_level(c, settings, events);
    GC gc = XCreateGC(display, box, 0, nullptr);
    WindowImage image;
    XMapRaised(display, box);

    bool pressed = false;     // button 1 went down on OK and is held
    bool over_button = false; // ... with the pointer on OK
    bool focused = false;
    bool done = false;
    Time dismissed_at = CurrentTime;
    // Paints the whole box but sends only OK's rectangle, rounded outward so that no partly
    // covered edge pixel is left stale. At scale 1.25 a button from 101 to 181 covers 126.25 to
    // 226.25 and is sent as 126 to 227.
    auto repaint = [&](bool sunk) {
        drawn.paint(sunk);
        Rect button = layout.ok_button;
        Rect device { floor_to_int(button.left * scale), floor_to_int(button.top * scale), 0, 0 };
        device.width = ceil_to_int(button.right() * scale) - device.left;
        device.height = ceil_to_int(button.bottom() * scale) - device.top;
        image.put(c, box, gc, frame, device.intersected(frame.bounds()));
    };
    // close_requested leaves the signal's flag set, so once the box has gone the backend's
    // wait_input still finds it and reports a close request for the board.
    while (!done && !close_requested()) {
        while (!done && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            // X sends this to clients without their selecting it, and it concerns no particular
            // window, so it has to be handled before the window test.
            if (event.type == MappingNotify) {
                XRefreshKeyboardMapping(&event.xmapping);
                continue;
            }
            if (event.xany.window != box) {
                other_window_event(event);
                continue;
            }
            switch (event.type) {
            case MapNotify:
                // A window manager that maps the box under others is asked again.
                if (window_manager_running(c))
                    send_to_window_manager(
                        c, box, c.atoms._NET_WM_STATE, 1, static_cast<long>(c.atoms._NET_WM_STATE_ABOVE));
                break;
            case Expose:
                if (event.xexpose.count == 0) {
                    image.put(c, box, gc, frame, frame.bounds());
                    if (!focused) {
                        // For Enter and Escape. The box may be unmapped again
                        // by now, which earns an error that means nothing.
                        focused = true;
                        begin_tolerating_errors(display);
                        XSetInputFocus(display, box, RevertToParent, CurrentTime);
                        end_tolerating_errors(display);
                    }
                }
                break;
            case ButtonPress:
                if (event.xbutton.button == Button1 && on_ok(event.xbutton.x, event.xbutton.y)) {
                    pressed = over_button = true;
                    repaint(true);
                }
                break;
            case MotionNotify:
                if (pressed) {
                    bool over = on_ok(event.xmotion.x, event.xmotion.y);
                    if (over != over_button) {
                        over_button = over;
                        repaint(over);
                    }
                }
                break;
            case ButtonRelease:
                if (event.xbutton.button == Button1 && pressed) {
                    pressed = false;
                    // The press grabbed the pointer, so the release arrives even from outside the
                    // box. Letting go off OK cancels the click and the box stays open.
                    done = on_ok(event.xbutton.x, event.xbutton.y);
                    dismissed_at = event.xbutton.time;
                    if (!done)
                        repaint(false);
                }
                break;
            case KeyPress: {
                // Index 0 is the key's unshifted symbol, so holding Shift makes no difference.
                KeySym key = XLookupKeysym(&event.xkey, 0);
                done = key == XK_Return || key == XK_KP_Enter || key == XK_Escape;
                dismissed_at = event.xkey.time;
                break;
            }
            case ClientMessage:
                if (!answer_ping(c, event) && event.xclient.message_type == c.atoms.WM_PROTOCOLS
                    && static_cast<Atom>(event.xclient.data.l[0]) == c.atoms.WM_DELETE_WINDOW) {
                    done = true;
                    dismissed_at = static_cast<Time>(event.xclient.data.l[1]); // ICCCM: the triggering event's time
                }
                break;
            default: break;
            }
        }
        if (!done && !close_requested()) {
            if (sleep)
                sleep();
            else
                wait_for_input(XConnectionNumber(display), std::nullopt);
        }
    }
    image.release();
    XFreeGC(display, gc);
    XDestroyWindow(display, box);
    // Xlib only queues the requests above; without the flush the box could linger on the screen.
    XFlush(display);
    return dismissed_at;
}

}
