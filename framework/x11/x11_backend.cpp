#include "framework/x11/x11_backend.h"

namespace fw::x11 {
// Named before Xlib's headers come in, whose macros Expose, FocusIn and
// FocusOut would replace the names.
constexpr InputEvent::Kind exposed_kind = InputEvent::Kind::Expose;
constexpr InputEvent::Kind focus_in_kind = InputEvent::Kind::FocusIn;
constexpr InputEvent::Kind focus_out_kind = InputEvent::Kind::FocusOut;
}

#include "framework/exception.h"
#include "framework/form.h"
#include "framework/rounding.h"
#include "framework/x11/access/accessibility.h"
#include "framework/x11/connection.h"
#include "framework/x11/desktop_scale.h"
#include "framework/x11/error_box.h"
#include "framework/x11/key_strokes.h"
#include "framework/x11/locale_env.h"
#include "framework/x11/pixel_layout.h"
#include "framework/x11/pointer_shapes.h"
#include "framework/x11/top_level.h"
#include "framework/x11/wait.h"
#include "framework/x11/window_image.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace fw::x11 {

struct X11Backend::State {
    Connection connection;
    double scale = 1.0; // the desktop's, as last read
    Window window = 0;
    TopLevelSettings settings; // what the window was made with; its size follows the scale
    GC gc = nullptr;
    WindowImage image;
    PointerShapes shapes;
    TForm const* form = nullptr;
    bool stay_on_top = false;
    bool exposed = false; // the window has been on screen: presents reach it
    bool mapped_once = false;
    bool mapped = false; // as the last MapNotify or UnmapNotify left it
    // The window's size as the window manager last made it; larger than the
    // board while it holds the window fullscreen.
    int window_width = 0;
    int window_height = 0;
    std::deque<InputEvent> pending; // what the board takes once the error box has gone
    // A window manager may hold a click back (to focus on click) and replay
    // it later: one given while the error box was open can reach the window
    // after the box has gone. Button events from before the box's dismissal
    // are dropped by their server time.
    Time input_blocked_until = CurrentTime;
    bool before_box_dismissed(Time time) const;
    // Keys held down, and the last release: the server's auto-repeat sends
    // a release and a press of the same key at the same time for each repeat.
    std::bitset<256> held;
    unsigned last_release_keycode = 0;
    Time last_release_time = CurrentTime;

    bool focused = false; // the window has the keyboard focus
    // Made with the window: it reads the window's place on the screen.
    std::unique_ptr<Accessibility> access;
    std::vector<pollfd> fds; // kept between waits: a wait allocates nothing

    Display* display() const { return connection.display; }
    Point window_origin();
    // Sleeps on the display, and on assistive technology's sockets where it
    // asks: true when a reader's request waits for the loop.
    bool sleep(std::optional<std::uint64_t> timeout_ms);
    bool translate(XEvent& event, InputEvent& out);
    bool translate_key(XKeyEvent& event, InputEvent& out);
    void first_mapped();
    void undo_minimise();
    void undo_resized_state();
    void paint_margins();
    void board_event_during_error_box(XEvent& event);
    std::vector<long> read_longs(Atom property, Atom type);
    std::string read_resources();
    bool rescaled(XPropertyEvent const& event);
};

std::vector<long> X11Backend::State::read_longs(Atom property, Atom type)
{
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display(), window, property, 0, 64, False, type, &actual, &format, &count, &remaining, &data)
            == Success
        && actual == type && format == 32 && data) {
        auto const* longs = reinterpret_cast<long const*>(data);
        values.assign(longs, longs + count);
    }
    if (data)
        XFree(data);
    return values;
}

// The root window's RESOURCE_MANAGER as it is now: Xlib's own copy is the
// one it read when it connected. Read whole, as Xlib reads it.
std::string X11Backend::State::read_resources()
{
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display(), connection.root, XA_RESOURCE_MANAGER, 0, 100000000L, False, XA_STRING, &actual,
            &format, &count, &remaining, &data)
            == Success
        && actual == XA_STRING && format == 8 && data)
        text.assign(reinterpret_cast<char const*>(data), count);
    if (data)
        XFree(data);
    return text;
}

// A desktop changes its scale by writing the root window's resources anew
// (GNOME's settings daemon, KDE, xrdb): true when that gave another scale,
// now in `scale`. Resources without Xft.dpi, or with a value that is not a
// number, give 1, as they would at start. Any other property of the root,
// or resources that leave the scale as it was, change nothing.
bool X11Backend::State::rescaled(XPropertyEvent const& event)
{
    if (event.atom != XA_RESOURCE_MANAGER)
        return false;
    double desktop = scale_from_resources(read_resources());
    if (desktop == scale)
        return false;
    scale = desktop;
    return true;
}

// Asked only by a reader wanting a place on the screen: a round trip.
Point X11Backend::State::window_origin()
{
    int x = 0, y = 0;
    Window child = 0;
    if (window)
        XTranslateCoordinates(display(), window, connection.root, 0, 0, &x, &y, &child);
    return { x, y };
}

bool X11Backend::State::sleep(std::optional<std::uint64_t> timeout_ms)
{
    fds.assign(1, { XConnectionNumber(display()), POLLIN, 0 });
    if (access)
        access->prepare(fds, timeout_ms);
    wait_for_input(fds, timeout_ms);
    return access && access->after_poll(fds, form);
}

void X11Backend::State::first_mapped()
{
    mapped_once = true;
    Atoms const& atoms = connection.atoms;
    // A window manager reads _NET_WM_STATE when it maps a window; one that
    // already ran is asked again, as EWMH wants for a mapped window. Sent
    // without asking whether one runs, which would cost a round trip before
    // the first frame: without one, the root passes the message to nobody.
    if (stay_on_top)
        send_to_window_manager(
            connection, window, atoms._NET_WM_STATE, 1, static_cast<long>(atoms._NET_WM_STATE_ABOVE));
    // Shown and activated, as a new main window is (source 1: an application).
    send_to_window_manager(connection, window, atoms._NET_ACTIVE_WINDOW, 1, CurrentTime);
}

// The window has no minimise box, but a window manager may offer one anyway
// (openbox on its window menu, KWin on its title bar, and on WM_CHANGE_STATE
// from others): a window turned into an icon is mapped again, which ICCCM
// defines as back to normal. Asked when the state becomes iconic and when
// the window is unmapped, since window managers do the two in either order.
// One that keeps an iconic window mapped (KWin, keeping its thumbnail) is
// asked to activate it instead, which brings it back.
void X11Backend::State::undo_minimise()
{
    auto state = read_longs(connection.atoms.WM_STATE, connection.atoms.WM_STATE);
    if (state.empty() || state[0] != IconicState)
        return;
    if (!mapped)
        XMapRaised(display(), window);
    else
        send_to_window_manager(connection, window, connection.atoms._NET_ACTIVE_WINDOW, 1, CurrentTime);
}

// Nor may it be maximised or fill the screen: the size hints forbid both,
// and a window manager that does either all the same (xfwm4 and KWin offer
// Fullscreen on their window menus, whatever the hints) is asked to take it
// back.
void X11Backend::State::undo_resized_state()
{
    Atoms const& atoms = connection.atoms;
    bool maximised = false, fullscreen = false;
    for (long value : read_longs(atoms._NET_WM_STATE, XA_ATOM)) {
        auto atom = static_cast<Atom>(value);
        maximised
            = maximised || atom == atoms._NET_WM_STATE_MAXIMIZED_VERT || atom == atoms._NET_WM_STATE_MAXIMIZED_HORZ;
        fullscreen = fullscreen || atom == atoms._NET_WM_STATE_FULLSCREEN;
    }
    if (maximised)
        send_to_window_manager(connection, window, atoms._NET_WM_STATE, 0,
            static_cast<long>(atoms._NET_WM_STATE_MAXIMIZED_VERT),
            static_cast<long>(atoms._NET_WM_STATE_MAXIMIZED_HORZ));
    if (fullscreen)
        send_to_window_manager(
            connection, window, atoms._NET_WM_STATE, 0, static_cast<long>(atoms._NET_WM_STATE_FULLSCREEN));
}

// While the window manager holds the window larger than the board (a
// fullscreen, until it is taken back), what lies past the board's frame is
// painted in the form's colour: the window has no background for the server
// to paint, and would show what was on the screen before.
void X11Backend::State::paint_margins()
{
    if (!form)
        return;
    int const width = form->DeviceWidth();
    int const height = form->DeviceHeight();
    if (window_width <= width && window_height <= height)
        return;
    Visual const* v = connection.visual;
    Rgb const c = form->Color;
    PixelLayout layout(v->red_mask, v->green_mask, v->blue_mask, connection.depth);
    XSetForeground(display(), gc, layout.convert((std::uint32_t { c.r } << 16) | (std::uint32_t { c.g } << 8) | c.b));
    if (window_width > width)
        XFillRectangle(display(), window, gc, width, 0, static_cast<unsigned>(window_width - width),
            static_cast<unsigned>(window_height));
    if (window_height > height)
        XFillRectangle(display(), window, gc, 0, height, static_cast<unsigned>(std::min(width, window_width)),
            static_cast<unsigned>(window_height - height));
}

bool X11Backend::State::before_box_dismissed(Time time) const
{
    if (input_blocked_until == CurrentTime)
        return false;
    // Server time is 32-bit milliseconds that wrap: compare by difference.
    auto difference
        = static_cast<std::int32_t>(static_cast<std::uint32_t>(time) - static_cast<std::uint32_t>(input_blocked_until));
    return difference <= 0;
}

// One X event in, at most one framework event out. Window-manager chores
// (pings, the state undone) are answered here and yield nothing.
bool X11Backend::State::translate(XEvent& event, InputEvent& out)
{
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        return false;
    }
    if (event.type == PropertyNotify && event.xproperty.window == connection.root) {
        if (!rescaled(event.xproperty))
            return false;
        out = { InputEvent::Kind::ScaleChanged, {} };
        return true;
    }
    if (event.xany.window != window)
        return false;
    switch (event.type) {
    case ButtonPress:
    case ButtonRelease:
        // Button 1 only; the wheel (4, 5) and the other buttons do nothing.
        if (event.xbutton.button != Button1 || before_box_dismissed(event.xbutton.time))
            return false;
        out = { event.type == ButtonPress ? InputEvent::Kind::Press : InputEvent::Kind::Release,
            { event.xbutton.x, event.xbutton.y } };
        return true;
    case MotionNotify: out = { InputEvent::Kind::Move, { event.xmotion.x, event.xmotion.y } }; return true;
    case KeyPress:
    case KeyRelease: return translate_key(event.xkey, out);
    case FocusIn:
    case FocusOut:
        // A grab's focus changes (the window manager's Alt+Tab, a menu) are
        // passing; the focus comes back with the ungrab's.
        if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab || event.xfocus.detail == NotifyPointer
            || event.xfocus.detail == NotifyInferior)
            return false;
        // A key released while another window had the focus is not held.
        held.reset();
        focused = event.type == FocusIn;
        out = { event.type == FocusIn ? focus_in_kind : focus_out_kind, {} };
        return true;
    case EnterNotify:
        // Crossings caused by a grab (the window manager's, on a click to
        // focus) are not the pointer moving.
        if (event.xcrossing.mode != NotifyNormal)
            return false;
        out = { InputEvent::Kind::Move, { event.xcrossing.x, event.xcrossing.y } };
        return true;
    case LeaveNotify:
        if (event.xcrossing.mode != NotifyNormal || event.xcrossing.detail == NotifyInferior)
            return false;
        out = { InputEvent::Kind::Leave, {} };
        return true;
    case Expose:
        // The last of a series: the framework presents the whole frame once.
        if (event.xexpose.count != 0)
            return false;
        paint_margins();
        exposed = true;
        out = { exposed_kind, {} };
        return true;
    case MapNotify:
        mapped = true;
        if (!mapped_once)
            first_mapped();
        return false;
    case UnmapNotify:
        mapped = false;
        undo_minimise();
        return false;
    case ConfigureNotify:
        window_width = event.xconfigure.width;
        window_height = event.xconfigure.height;
        return false;
    case PropertyNotify:
        if (event.xproperty.atom == connection.atoms.WM_STATE)
            undo_minimise();
        else if (event.xproperty.atom == connection.atoms._NET_WM_STATE)
            undo_resized_state();
        return false;
    case ClientMessage:
        if (answer_ping(connection, event))
            return false;
        // The close box, Close on the window menu, Alt+F4 and a pager's close
        // all reach the program as WM_DELETE_WINDOW.
        if (event.xclient.message_type == connection.atoms.WM_PROTOCOLS
            && static_cast<Atom>(event.xclient.data.l[0]) == connection.atoms.WM_DELETE_WINDOW) {
            out = { InputEvent::Kind::CloseRequest, {} };
            return true;
        }
        return false;
    default: return false;
    }
}

bool X11Backend::State::translate_key(XKeyEvent& event, InputEvent& out)
{
    if (event.keycode >= held.size())
        return false;
    if (event.type == KeyRelease) {
        held.reset(event.keycode);
        last_release_keycode = event.keycode;
        last_release_time = event.time;
        return false;
    }
    bool repeat
        = held.test(event.keycode) || (event.keycode == last_release_keycode && event.time == last_release_time);
    held.set(event.keycode);
    // The symbol as the layout gives it with the event's modifiers (Shift,
    // Num Lock for the keypad, the layout's group).
    KeySym keysym = NoSymbol;
    char text[8];
    XLookupString(&event, text, sizeof text, &keysym, nullptr);
    auto stroke = stroke_from_keysym(keysym, XLookupKeysym(&event, 0), XLookupKeysym(&event, 1), event.state);
    if (!stroke)
        return false;
    stroke->repeat = repeat;
    out = { InputEvent::Kind::Key, {} };
    out.key = *stroke;
    return true;
}

void X11Backend::State::board_event_during_error_box(XEvent& event)
{
    InputEvent translated;
    if (!translate(event, translated))
        return;
    switch (translated.kind) {
    case exposed_kind:
        // The board's pixels stay as the form last painted them.
        if (form)
            image.put(connection, window, gc, form->DeviceFrame(), form->DeviceFrame().bounds());
        break;
    case InputEvent::Kind::CloseRequest:
    case InputEvent::Kind::ScaleChanged:
    case focus_in_kind:
    case focus_out_kind:
        // The board takes the new scale, and its focus, once the box has gone.
        pending.push_back(translated);
        break;
    default: break; // the board takes no input while the box is open
    }
}

X11Backend::X11Backend()
    : m_x(std::make_unique<State>())
    , m_previous_clock(install_clock(this))
{
}

X11Backend::~X11Backend()
{
    close_window();
    if (Display* display = m_x->display()) {
        m_x->shapes.release(display);
        XCloseDisplay(display);
        m_x->connection.display = nullptr;
    }
    release_close_signals();
    if (&clock() == this)
        install_clock(m_previous_clock);
}

std::uint64_t X11Backend::monotonic_ms() const
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

std::uint32_t X11Backend::calendar_second() const { return static_cast<std::uint32_t>(std::time(nullptr)); }

std::vector<std::string> X11Backend::preferred_languages() const
{
    return gettext_languages([](char const* name) { return std::getenv(name); });
}

std::optional<std::string> X11Backend::catalogue(std::string const& language) const
{
    return read_installed_catalogue(language);
}

void X11Backend::initialize()
{
    if (m_x->display())
        return;
    open_connection(m_x->connection);
    // The root window's property changes from here on: a desktop sets a new
    // scale in its RESOURCE_MANAGER. Xlib read that property when it
    // connected, a few requests before, which saves a round trip before the
    // first frame. Sent at once, so that no change is missed while the
    // program builds its form.
    XSelectInput(m_x->display(), m_x->connection.root, PropertyChangeMask);
    XFlush(m_x->display());
    if (char const* resources = XResourceManagerString(m_x->display()))
        m_x->scale = scale_from_resources(resources);
    catch_close_signals();
}

double X11Backend::scale() const { return m_x->scale; }

void X11Backend::open_window(TForm const& form)
{
    if (!m_x->display())
        throw Exception("Cannot create the window: there is no connection to the display.");
    State& x = *m_x;
    TopLevelSettings& settings = x.settings;
    settings = {};
    settings.title = form.Caption;
    // The place, as the size, in the desktop's pixels.
    settings.left = round_to_int(form.Left * m_x->scale);
    settings.top = round_to_int(form.Top * m_x->scale);
    settings.width = form.DeviceWidth();
    settings.height = form.DeviceHeight();
    settings.fixed_size = !form.Resizable;
    settings.close_box_only = !form.MinimizeBox && !form.MaximizeBox;
    settings.stay_on_top = form.StayOnTop;
    settings.icon = form.Icon.get();
    settings.icon_2x = m_x->scale > 1.0;
    long const events = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask
        | LeaveWindowMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | FocusChangeMask;
    x.window = create_top_level(x.connection, settings, events);
    // Property changes only from here on: the window's own settings above
    // would each come back as an event to read before the first frame.
    XSelectInput(x.display(), x.window, events | PropertyChangeMask);
    x.gc = XCreateGC(x.display(), x.window, 0, nullptr);
    x.form = &form;
    x.stay_on_top = form.StayOnTop;
    if (!x.access)
        x.access = std::make_unique<Accessibility>([&x] { return x.window_origin(); });
    XMapRaised(x.display(), x.window);
    XFlush(x.display());
}

void X11Backend::resize_window(TForm const& form)
{
    State& x = *m_x;
    if (!x.window)
        return;
    x.settings.width = form.DeviceWidth();
    x.settings.height = form.DeviceHeight();
    bool icon_2x = x.scale > 1.0;
    bool icon_changed = icon_2x != x.settings.icon_2x;
    x.settings.icon_2x = icon_2x;
    resize_top_level(x.connection, x.window, x.settings, icon_changed);
    XFlush(x.display());
}

void X11Backend::close_window()
{
    State& x = *m_x;
    if (x.window) {
        x.image.release();
        XFreeGC(x.display(), x.gc);
        XDestroyWindow(x.display(), x.window);
        XFlush(x.display());
    }
    x.window = 0;
    x.gc = nullptr;
    x.form = nullptr;
    if (x.access)
        x.access->forget_form();
    x.focused = false;
    x.exposed = false;
    x.mapped_once = false;
    x.mapped = false;
    x.window_width = x.window_height = 0;
    x.pending.clear();
}

bool X11Backend::wait_input(std::optional<std::uint64_t> deadline_ms, InputEvent& event)
{
    State& x = *m_x;
    Display* display = x.display();
    if (!display)
        return false;
    for (;;) {
        if (!x.pending.empty()) {
            event = x.pending.front();
            x.pending.pop_front();
            return true;
        }
        if (take_close_request()) {
            event = { InputEvent::Kind::CloseRequest, {} };
            return true;
        }
        // XPending sends what is buffered and reads what has arrived; only
        // when Xlib holds nothing more may the loop sleep on the socket.
        while (XPending(display) > 0) {
            XEvent xevent;
            XNextEvent(display, &xevent);
            if (x.translate(xevent, event))
                return true;
        }
        std::optional<std::uint64_t> timeout_ms;
        if (deadline_ms) {
            std::uint64_t now = monotonic_ms();
            if (*deadline_ms <= now)
                return false;
            timeout_ms = *deadline_ms - now;
        }
        // A reader's requests wait for the end of this turn.
        if (x.sleep(timeout_ms))
            return false;
    }
}

void X11Backend::turn_ended(TForm& form)
{
    State& x = *m_x;
    if (!x.access || x.form != &form)
        return;
    // Asked once the first frame is on screen, never before it.
    if (x.exposed)
        x.access->begin();
    x.access->turn_ended(form, x.focused);
}

void X11Backend::present(Framebuffer const& frame, std::span<Rect const> rects)
{
    // Until the window is on screen its pixels would be thrown away; the first
    // exposure presents the whole frame.
    State& x = *m_x;
    if (!x.window || !x.exposed || rects.empty())
        return;
    for (Rect const& rect : rects) {
        Rect r = rect.intersected(frame.bounds());
        if (!r.empty())
            x.image.put(x.connection, x.window, x.gc, frame, r);
    }
    // At once: a gauge drawn inside a long handler is seen moving.
    XFlush(x.display());
}

void X11Backend::set_cursor(TCursor cursor)
{
    State& x = *m_x;
    if (x.window)
        XDefineCursor(x.display(), x.window, x.shapes.get(x.display(), cursor));
}

void X11Backend::show_error(std::string_view title, std::string_view message)
{
    State& x = *m_x;
    if (!x.display())
        return; // no display to show it on: the message went to standard error
    // A reader is still answered while the box is open; its clicks on the
    // board are dropped, as the pointer's are.
    x.input_blocked_until = run_error_box(
        x.connection, x.window, title, message, x.scale,
        [&x](XEvent const& event) {
            XEvent copy = event;
            x.board_event_during_error_box(copy);
        },
        [&x] {
            if (x.sleep(std::nullopt) && x.access)
                x.access->drop_clicks();
        });
}

}
