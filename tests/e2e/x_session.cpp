/*
 * Drives and observes another program's windows over one Xlib connection, which Impl holds
 * together with the event log and the list of windows made here. Questions about windows go
 * through property, tree and geometry queries; pointer and key input goes through XTest; requests
 * to the window manager go through Impl::client_message. X errors are swallowed, so a query on a
 * window that has gone answers empty, zero or false. Sending a request does not wait for the
 * window manager to act on it, so callers poll for the outcome with wait_for. To log passing
 * events, watch must run before the action and happenings after it.
 */
#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <stdexcept>
#include <thread>

namespace e2e {

// The condition is tested before the clock, so a zero timeout still tests it once, and a sleep
// that runs past the deadline is followed by one last test. A slow condition can overrun the
// timeout, as it is not interrupted.
bool wait_for(std::function<bool()> const& condition, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

struct XSession::Impl {
    Display* display = nullptr;
    Window root = 0;
    std::vector<Window> watched;
    // One log for all watched windows: entries do not say which window they came from.
    std::vector<std::string> happenings;
    // Windows made by create_window and not yet destroyed; the destructor destroys what is left.
    std::vector<Window> own_windows;

    // Reads events of watched windows into `happenings`; nothing else is selected.
    void drain()
    {
        // XNextEvent blocks on an empty queue, so XPending guards each call and the loop ends once
        // nothing more has arrived.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            switch (event.type) {
            case MapNotify: happenings.emplace_back("map"); break;
            case UnmapNotify: happenings.emplace_back("unmap"); break;
            case PropertyNotify: {
                char* name = XGetAtomName(display, event.xproperty.atom);
                happenings.emplace_back(name ? name : "?");
                if (name)
                    XFree(name);
                break;
            }
            // StructureNotifyMask also brings moves, resizes and reparenting; they are taken off
            // the queue and not logged.
            default: break;
            }
        }
    }

    // Sends `to` a message whose subject is `about`. The two differ for window manager requests,
    // which go to the root but name the client. Data values left out, and the fifth, stay 0.
    void client_message(Window to, Window about, Atom type, long l0, long l1 = 0, long l2 = 0, long l3 = 0)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = about;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        event.xclient.data.l[0] = l0;
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        // A window manager holds SubstructureRedirectMask on the root, so this mask makes the
        // server hand it the message. With an empty mask the event goes to the client that created
        // the window, whatever that client has selected.
        long mask = to == root ? SubstructureRedirectMask | SubstructureNotifyMask : NoEventMask;
        XSendEvent(display, to, False, mask, &event);
        XFlush(display);
    }
};

namespace {

// Swallows errors about windows that vanish while we look at them.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

}

XSession::XSession()
    : m_impl(new Impl)
{
    m_impl->display = XOpenDisplay(nullptr);
    if (!m_impl->display) {
        // The destructor does not run when a constructor throws, so Impl must be freed here.
        delete m_impl;
        throw std::runtime_error("cannot open the X display");
    }
    // The handler holds for the whole process, not just this connection. Xlib's default one would
    // end the process on the first error, such as BadWindow for a window closed between two
    // queries.
    XSetErrorHandler(ignore_x_errors);
    m_impl->root = DefaultRootWindow(m_impl->display);
}

XSession::~XSession()
{
    // Needs the open connection, so it comes before XCloseDisplay.
    for (Window w : m_impl->own_windows)
        XDestroyWindow(m_impl->display, w);
    XCloseDisplay(m_impl->display);
    delete m_impl;
}

XId XSession::root() const { return m_impl->root; }

// False creates the atom if no client has used the name yet, so a name never fails for being
// unknown to the server.
XId XSession::atom(char const* name) { return XInternAtom(m_impl->display, name, False); }

void XSession::sync() { XSync(m_impl->display, False); }

// Accepts a property of any type, which lets atoms and wm_state share it. A missing property, one
// that is not of format 32 and a vanished window all give an empty vector.
std::vector<long> XSession::cardinals(XId window, char const* property)
{
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    std::vector<long> result;
    // Up to 64 k values: a 32 x 32 icon with its size is 1026 of them.
    if (XGetWindowProperty(m_impl->display, window, atom(property), 0, 65536, False, AnyPropertyType, &type, &format,
            &count, &after, &data)
            == Success
        && data) {
        // Xlib hands over format 32 data as an array of long, even where long has 64 bits, so the
        // cast must be to long and not to a 32-bit type.
        if (format == 32) {
            auto* values = reinterpret_cast<long*>(data);
            result.assign(values, values + count);
        }
        XFree(data);
    }
    return result;
}

std::vector<XId> XSession::atoms(XId window, char const* property)
{
    std::vector<XId> result;
    for (long value : cardinals(window, property))
        result.push_back(static_cast<XId>(value));
    return result;
}

// WM_STATE holds the state first and an icon window after it; only the state is returned.
long XSession::wm_state(XId window)
{
    auto values = cardinals(window, "WM_STATE");
    return values.empty() ? -1 : values[0];
}

bool XSession::viewable(XId window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_impl->display, window, &attributes))
        return false;
    // IsViewable requires every ancestor to be mapped too, so a mapped client inside an unmapped
    // frame counts as not viewable.
    return attributes.map_state == IsViewable;
}

XId XSession::transient_for(XId window)
{
    Window owner = 0;
    if (!XGetTransientForHint(m_impl->display, window, &owner))
        return 0;
    return owner;
}

// Takes the first match, with each child of the root tried before its own children and siblings
// from bottom to top. The tree is read afresh at each poll, since a window manager may reparent
// the client meanwhile.
XId XSession::find_client_window(int pid, std::chrono::milliseconds timeout, XId other_than)
{
    XId found = 0;
    wait_for(
        [&] {
            Window root_return, parent_return;
            Window* children = nullptr;
            unsigned count = 0;
            // Clients hang below the window manager's frames: look two levels down.
            std::vector<Window> candidates;
            if (XQueryTree(m_impl->display, m_impl->root, &root_return, &parent_return, &children, &count)) {
                for (unsigned i = 0; i < count; ++i) {
                    candidates.push_back(children[i]);
                    Window* grandchildren = nullptr;
                    unsigned grand_count = 0;
                    if (XQueryTree(
                            m_impl->display, children[i], &root_return, &parent_return, &grandchildren, &grand_count)) {
                        candidates.insert(candidates.end(), grandchildren, grandchildren + grand_count);
                        if (grandchildren)
                            XFree(grandchildren);
                    }
                }
                if (children)
                    XFree(children);
            }
            for (Window candidate : candidates) {
                auto pids = cardinals(candidate, "_NET_WM_PID");
                // A process can own helper windows that carry its pid too. Those without WM_STATE
                // give -1 here and are passed over, as are iconic or still unmapped windows.
                if (candidate != other_than && !pids.empty() && pids[0] == pid && wm_state(candidate) == NormalState
                    && viewable(candidate)) {
                    found = candidate;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

// Climbs parent by parent. For a client inside a frame, the first pass moves to the frame, the
// second finds the root above it and returns the frame. An unframed window is returned itself, and
// if a query fails the last window reached is returned.
XId XSession::frame_of(XId window)
{
    Window current = window;
    for (;;) {
        Window root_return, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_impl->display, current, &root_return, &parent, &children, &count))
            return current;
        if (children)
            XFree(children);
        if (parent == m_impl->root || parent == 0)
            return current;
        current = parent;
    }
}

ScreenRect XSession::rect_on_screen(XId window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_impl->display, window, &attributes))
        return {};
    int x = 0, y = 0;
    Window child;
    // The attributes give a position relative to the parent, which under a window manager is the
    // frame, so the window's own origin is translated to root coordinates instead.
    XTranslateCoordinates(m_impl->display, window, m_impl->root, 0, 0, &x, &y, &child);
    return { x, y, attributes.width, attributes.height };
}

XId XSession::active_window()
{
    auto values = atoms(m_impl->root, "_NET_ACTIVE_WINDOW");
    // 0 if the window manager does not set the property, and also if it is set to no window.
    return values.empty() ? 0 : values[0];
}

// Finds the button by geometry alone, looking at the frame's children for bars and at their
// children for square buttons. Empty if nothing fits.
std::optional<std::pair<int, int>> XSession::close_box(XId frame)
{
    auto children_of = [&](Window window) {
        Window root_return, parent_return;
        Window* children = nullptr;
        unsigned count = 0;
        std::vector<Window> result;
        if (XQueryTree(m_impl->display, window, &root_return, &parent_return, &children, &count)) {
            result.assign(children, children + count);
            if (children)
                XFree(children);
        }
        return result;
    };
    ScreenRect frame_rect = rect_on_screen(frame);
    std::optional<std::pair<int, int>> best;
    for (Window bar : children_of(frame)) {
        ScreenRect bar_rect = rect_on_screen(bar);
        // The title bar: a strip along the frame's top, nearly its full width.
        if (!viewable(bar) || bar_rect.y - frame_rect.y > 4 || bar_rect.width < frame_rect.width - 8
            || bar_rect.height < 8 || bar_rect.height > 40)
            continue;
        for (Window button : children_of(bar)) {
            ScreenRect b = rect_on_screen(button);
            if (!viewable(button) || b.width != b.height || b.width < 6 || b.width > 32)
                continue;
            // Compares centres, so the right-most button wins whatever order the server lists them
            // in. An 18 x 18 button at (420, 104) gives (429, 113).
            if (!best || b.x + b.width / 2 > best->first)
                best = std::pair { b.x + b.width / 2, b.y + b.height / 2 };
        }
    }
    return best;
}

// XQueryTree lists children bottom-most first, which is the order returned. Under a window manager
// that frames its clients the entries are frames, so look for frame_of(window) rather than the
// client. Unmapped windows are listed as well.
std::vector<XId> XSession::stacking_order()
{
    Window root_return, parent_return;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<XId> result;
    if (XQueryTree(m_impl->display, m_impl->root, &root_return, &parent_return, &children, &count)) {
        result.assign(children, children + count);
        if (children)
            XFree(children);
    }
    return result;
}

std::pair<std::string, std::string> XSession::text_property(XId window, char const* property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::pair<std::string, std::string> result;
    // The length counts 32-bit units, so 4096 reads up to 16384 bytes; anything longer is cut off
    // there.
    if (XGetWindowProperty(m_impl->display, window, atom(property), 0, 4096, False, AnyPropertyType, &type, &format,
            &count, &after, &data)
            == Success
        && data && format == 8) {
        result.first.assign(reinterpret_cast<char*>(data), count);
        char* type_name = XGetAtomName(m_impl->display, type);
        if (type_name) {
            result.second = type_name;
            XFree(type_name);
        }
    }
    // Freed outside the branch above, because a property of another format is also returned in
    // allocated memory.
    if (data)
        XFree(data);
    return result;
}

std::string XSession::title(XId window)
{
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    std::string result;
    if (XGetWindowProperty(m_impl->display, window, atom("_NET_WM_NAME"), 0, 1024, False, atom("UTF8_STRING"), &type,
            &format, &count, &after, &data)
            == Success
        && data) {
        result.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        return result;
    }
    // Reached when _NET_WM_NAME gave no data, as for clients that set only the older WM_NAME.
    char* name = nullptr;
    if (XFetchName(m_impl->display, window, &name) && name) {
        result = name;
        XFree(name);
    }
    return result;
}

SizeHints XSession::size_hints(XId window)
{
    XSizeHints hints {};
    long supplied = 0;
    SizeHints result;
    if (!XGetWMNormalHints(m_impl->display, window, &hints, &supplied))
        return result;
    // The flags tell which sizes the client really gave. The numbers are copied either way, so
    // check has_min and has_max before using them.
    result.has_min = hints.flags & PMinSize;
    result.has_max = hints.flags & PMaxSize;
    result.min_width = hints.min_width;
    result.min_height = hints.min_height;
    result.max_width = hints.max_width;
    result.max_height = hints.max_height;
    return result;
}

// Reads from the root, so the shot holds whatever is visible there, including other windows that
// overlap the area. The pointer's image is not part of it.
Shot XSession::grab(ScreenRect area)
{
    XImage* image = XGetImage(m_impl->display, m_impl->root, area.x, area.y, static_cast<unsigned>(area.width),
        static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    // An area reaching beyond the screen makes the server refuse, and with errors swallowed that
    // shows up as a null image.
    if (!image)
        throw std::runtime_error("XGetImage failed");
    // Counts the zero bits below a channel's mask: 0xff0000 gives 16. The test for a zero mask
    // keeps the loop from running forever.
    auto shift_of = [](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return shift;
    };
    int red_shift = shift_of(image->red_mask), green_shift = shift_of(image->green_mask),
        blue_shift = shift_of(image->blue_mask);
    Shot shot { area, {} };
    shot.pixels.reserve(static_cast<std::size_t>(area.width * area.height));
    // Row by row, as Shot::at expects: with an area at (10, 20) and 100 wide, the pixel at (12,
    // 21) is number 102.
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            unsigned long value = XGetPixel(image, x, y);
            shot.pixels.push_back({ static_cast<std::uint8_t>((value & image->red_mask) >> red_shift),
                static_cast<std::uint8_t>((value & image->green_mask) >> green_shift),
                static_cast<std::uint8_t>((value & image->blue_mask) >> blue_shift) });
        }
    }
    XDestroyImage(image);
    return shot;
}

PointerShape XSession::cursor()
{
    PointerShape shape;
    XFixesCursorImage* image = XFixesGetCursorImage(m_impl->display);
    if (!image)
        return shape;
    shape.name = image->name ? image->name : "";
    shape.width = image->width;
    shape.height = image->height;
    shape.xhot = image->xhot;
    shape.yhot = image->yhot;
    // XFixes stores each 32-bit ARGB pixel in an unsigned long, so the pixels are narrowed one at
    // a time; a block copy would interleave padding where long has 64 bits.
    for (int i = 0; i < image->width * image->height; ++i)
        shape.argb.push_back(static_cast<std::uint32_t>(image->pixels[i]));
    XFree(image);
    return shape;
}

PointerShape XSession::font_cursor(unsigned shape)
{
    // Shown on a window of our own under the pointer, then read back as the
    // server draws it. The window manager leaves the probe where it is.
    XId probe = create_window({ 0, 0, 40, 40 }, { 0, 0, 0 }, "cursor probe", true);
    Cursor font_shape = XCreateFontCursor(m_impl->display, shape);
    XDefineCursor(m_impl->display, probe, font_shape);
    XSync(m_impl->display, False);
    // The pointer must come after the mapping: the server shows the cursor of the window under the
    // pointer, and an unmapped probe cannot be that window.
    wait_for([&] { return viewable(probe); }, std::chrono::seconds(2));
    ScreenRect where = rect_on_screen(probe);
    move_pointer(where.x + 20, where.y + 20);
    wait_for(
        [&] {
            Window root_return, child;
            int root_x, root_y, x, y;
            unsigned mask;
            XQueryPointer(m_impl->display, probe, &root_return, &child, &root_x, &root_y, &x, &y, &mask);
            return x == 20 && y == 20;
        },
        std::chrono::seconds(2));
    // Read while the probe still exists, since destroying it would bring back the cursor of
    // whatever lies below. The pointer itself is not moved back afterwards.
    PointerShape result = cursor();
    destroy_window(probe);
    XFreeCursor(m_impl->display, font_shape);
    XSync(m_impl->display, False);
    return result;
}

void XSession::move_pointer(int screen_x, int screen_y)
{
    // The last argument of the XTest calls is a delay in milliseconds; CurrentTime is 0, so there
    // is none. The XSync means the server has handled the motion on return, though the program
    // under the pointer may not have.
    XTestFakeMotionEvent(m_impl->display, DefaultScreen(m_impl->display), screen_x, screen_y, CurrentTime);
    XSync(m_impl->display, False);
}

void XSession::click(int screen_x, int screen_y)
{
    move_pointer(screen_x, screen_y);
    XTestFakeButtonEvent(m_impl->display, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_impl->display, 1, False, CurrentTime);
    XSync(m_impl->display, False);
}

void XSession::press_keys(std::vector<char const*> const& key_names)
{
    std::vector<KeyCode> codes;
    for (char const* name : key_names)
        codes.push_back(XKeysymToKeycode(m_impl->display, XStringToKeysym(name)));
    // All keys go down before one comes up, so modifiers listed first cover the later keys:
    // Control_L, q gives Control down, q down, q up, Control up.
    for (KeyCode code : codes)
        XTestFakeKeyEvent(m_impl->display, code, True, CurrentTime);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        XTestFakeKeyEvent(m_impl->display, *it, False, CurrentTime);
    XSync(m_impl->display, False);
}

// `action` is 0 to remove, 1 to add and 2 to toggle. One message can carry two states, such as
// both maximised directions, and a null `second` is sent as 0. The final 1 marks the sender as an
// ordinary application.
void XSession::send_wm_state_request(XId window, long action, char const* first, char const* second)
{
    m_impl->client_message(m_impl->root, window, atom("_NET_WM_STATE"), action, static_cast<long>(atom(first)),
        second ? static_cast<long>(atom(second)) : 0, 1);
}

void XSession::send_close_request(XId window)
{
    m_impl->client_message(m_impl->root, window, atom("_NET_CLOSE_WINDOW"), CurrentTime, 1);
}

void XSession::send_delete_window(XId window)
{
    // Recipient and subject are the same window, so this bypasses the window manager and reaches
    // the client directly.
    m_impl->client_message(
        window, window, atom("WM_PROTOCOLS"), static_cast<long>(atom("WM_DELETE_WINDOW")), CurrentTime);
}

void XSession::send_iconify_request(XId window)
{
    m_impl->client_message(m_impl->root, window, atom("WM_CHANGE_STATE"), IconicState);
}

void XSession::send_activate_request(XId window)
{
    // The 2 marks a request made on the user's behalf, as from a pager.
    m_impl->client_message(m_impl->root, window, atom("_NET_ACTIVE_WINDOW"), 2, CurrentTime, 0);
}

void XSession::request_resize(XId window, int width, int height)
{
    // For a managed window the server redirects this to the window manager, which may choose
    // another size or refuse, so poll the size rather than assume it.
    XResizeWindow(m_impl->display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(m_impl->display);
}

XId XSession::create_window(ScreenRect rect, Rgb colour, char const* title, bool override_redirect)
{
    // Packed as 0xRRGGBB, so grey 128 becomes 0x808080. This relies on a visual with red in the
    // high byte, whereas grab works the layout out from the masks.
    unsigned long pixel
        = (static_cast<unsigned long>(colour.r) << 16) | (static_cast<unsigned long>(colour.g) << 8) | colour.b;
    Window window = XCreateSimpleWindow(m_impl->display, m_impl->root, rect.x, rect.y,
        static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height), 0, 0, pixel);
    // Must be set before mapping, because that is when the server decides whether to pass the map
    // request to the window manager.
    if (override_redirect) {
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        XChangeWindowAttributes(m_impl->display, window, CWOverrideRedirect, &attributes);
    }
    XStoreName(m_impl->display, window, title);
    // Ask for the place we were given, as a user-placed window.
    XSizeHints hints {};
    hints.flags = USPosition | PPosition;
    hints.x = rect.x;
    hints.y = rect.y;
    XSetWMNormalHints(m_impl->display, window, &hints);
    XMapRaised(m_impl->display, window);
    // Only the server has caught up at this point. A managed window may still be waiting for the
    // window manager to map it.
    XSync(m_impl->display, False);
    m_impl->own_windows.push_back(window);
    return window;
}

void XSession::destroy_window(XId window)
{
    XDestroyWindow(m_impl->display, window);
    // Forgotten here so that the destructor does not destroy it a second time.
    std::erase(m_impl->own_windows, window);
    XSync(m_impl->display, False);
}

void XSession::raise(XId window)
{
    // The direct call suits windows that are not managed; for managed ones the window manager
    // decides, so it is also asked to activate the window and to restack it on top.
    XRaiseWindow(m_impl->display, window);
    send_activate_request(window);
    m_impl->client_message(m_impl->root, window, atom("_NET_RESTACK_WINDOW"), 2, 0, Above);
    XSync(m_impl->display, False);
}

void XSession::watch(XId window)
{
    // Replaces whatever event mask this connection had on the window before.
    XSelectInput(m_impl->display, window, StructureNotifyMask | PropertyChangeMask);
    XSync(m_impl->display, False);
    // Events from before the watch are read and thrown away, so the log starts empty. This also
    // drops unread entries of other windows watched earlier.
    m_impl->drain();
    m_impl->happenings.clear();
}

std::vector<std::string> XSession::happenings()
{
    // The round trip brings in the events the server has already generated, so the drain that
    // follows does not miss them.
    XSync(m_impl->display, False);
    m_impl->drain();
    // Each call empties the log, so a caller polling for an entry must remember what earlier calls
    // returned.
    auto result = std::move(m_impl->happenings);
    m_impl->happenings.clear();
    return result;
}

}
