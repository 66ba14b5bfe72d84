#include "framework/x11/top_level.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <vector>

namespace fw::x11 {

namespace {

void set_cardinals(Connection const& c, Window window, Atom property, Atom type, std::vector<long> const& values)
{
    // Format 32 data travels as longs in Xlib, whatever a long's size.
    XChangeProperty(c.display, window, property, type, 32, PropModeReplace,
        reinterpret_cast<unsigned char const*>(values.data()), static_cast<int>(values.size()));
}

void set_utf8(Connection const& c, Window window, Atom property, std::string const& text)
{
    XChangeProperty(c.display, window, property, c.atoms.UTF8_STRING, 8, PropModeReplace,
        reinterpret_cast<unsigned char const*>(text.data()), static_cast<int>(text.size()));
}

// WM_NAME is Latin-1 (STRING); window managers that read only it get the
// title with anything outside ASCII as '?'. _NET_WM_NAME carries it whole.
std::string ascii_only(std::string const& text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            result += text[i];
            continue;
        }
        result += '?';
        while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80)
            ++i;
    }
    return result;
}

// The Motif hints, which window managers read for the buttons on the frame.
void ask_for_close_box_only(Connection const& c, Window window)
{
    constexpr long hints_functions = 1, hints_decorations = 2;
    constexpr long func_move = 1l << 2, func_close = 1l << 5;
    constexpr long decor_border = 1l << 1, decor_title = 1l << 3, decor_menu = 1l << 4;
    set_cardinals(c, window, c.atoms._MOTIF_WM_HINTS, c.atoms._MOTIF_WM_HINTS,
        { hints_functions | hints_decorations, func_move | func_close, decor_border | decor_title | decor_menu, 0, 0 });
}

void set_icon(Connection const& c, Window window, TPicture const& icon, bool with_2x)
{
    std::vector<long> data;
    data.reserve(2 + icon.Pixels.size());
    data.push_back(icon.Width);
    data.push_back(icon.Height);
    for (std::uint32_t pixel : icon.Pixels)
        data.push_back(static_cast<long>(pixel | 0xFF000000u)); // ARGB, opaque
    // The property holds any number of sizes; the desktop picks the one
    // that fits its scale.
    if (with_2x && icon.Pixels2x.size() == 4 * icon.Pixels.size()) {
        data.push_back(2 * icon.Width);
        data.push_back(2 * icon.Height);
        for (std::uint32_t pixel : icon.Pixels2x)
            data.push_back(static_cast<long>(pixel | 0xFF000000u));
    }
    set_cardinals(c, window, c.atoms._NET_WM_ICON, XA_CARDINAL, data);
}

// WM_NORMAL_HINTS: the place, as the user's choice so that it is kept,
// measured to the frame's top-left corner (north-west gravity); the size
// fixed by min = max. The caller frees them with XFree.
XSizeHints* size_hints(TopLevelSettings const& s)
{
    XSizeHints* size = XAllocSizeHints();
    size->flags = USPosition | PPosition | PSize | PWinGravity;
    size->x = s.left;
    size->y = s.top;
    size->width = s.width;
    size->height = s.height;
    size->win_gravity = NorthWestGravity;
    if (s.fixed_size) {
        size->flags |= PMinSize | PMaxSize;
        size->min_width = size->max_width = s.width;
        size->min_height = size->max_height = s.height;
    }
    return size;
}

}

Window create_top_level(Connection const& c, TopLevelSettings const& s, long event_mask)
{
    Display* display = c.display;
    XSetWindowAttributes attributes {};
    attributes.background_pixmap = 0; // None: nothing painted by the server
    attributes.border_pixel = 0;
    attributes.colormap = c.colormap;
    attributes.event_mask = event_mask;
    Window window
        = XCreateWindow(display, c.root, s.left, s.top, static_cast<unsigned>(s.width), static_cast<unsigned>(s.height),
            0, c.depth, InputOutput, c.visual, CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attributes);

    XSizeHints* size = size_hints(s);
    XWMHints* wm = XAllocWMHints();
    wm->flags = InputHint | StateHint | WindowGroupHint;
    wm->input = True;
    wm->initial_state = NormalState;
    wm->window_group = s.transient_for ? s.transient_for : window;
    XClassHint* class_hint = XAllocClassHint();
    class_hint->res_name = const_cast<char*>("morvane");
    class_hint->res_class = const_cast<char*>("Morvane");
    std::string latin = ascii_only(s.title);
    XTextProperty name {};
    name.value = reinterpret_cast<unsigned char*>(latin.data());
    name.encoding = XA_STRING;
    name.format = 8;
    name.nitems = latin.size();
    // WM_NAME, WM_ICON_NAME, WM_NORMAL_HINTS, WM_HINTS, WM_CLASS, and
    // WM_CLIENT_MACHINE from the host's name, which _NET_WM_PID needs.
    XSetWMProperties(display, window, &name, &name, nullptr, 0, size, wm, class_hint);
    XFree(size);
    XFree(wm);
    XFree(class_hint);

    set_utf8(c, window, c.atoms._NET_WM_NAME, s.title);
    set_utf8(c, window, c.atoms._NET_WM_ICON_NAME, s.title);
    set_cardinals(c, window, c.atoms._NET_WM_PID, XA_CARDINAL, { static_cast<long>(getpid()) });
    Atom protocols[] = { c.atoms.WM_DELETE_WINDOW, c.atoms._NET_WM_PING };
    XSetWMProtocols(display, window, protocols, 2);
    set_cardinals(c, window, c.atoms._NET_WM_WINDOW_TYPE, XA_ATOM,
        { static_cast<long>(s.dialog ? c.atoms._NET_WM_WINDOW_TYPE_DIALOG : c.atoms._NET_WM_WINDOW_TYPE_NORMAL) });
    // The state a window manager reads when it first maps the window; one
    // that already runs is asked again once the window is mapped.
    std::vector<long> state;
    if (s.stay_on_top)
        state.push_back(static_cast<long>(c.atoms._NET_WM_STATE_ABOVE));
    if (s.dialog && s.transient_for)
        state.push_back(static_cast<long>(c.atoms._NET_WM_STATE_MODAL));
    if (!state.empty())
        set_cardinals(c, window, c.atoms._NET_WM_STATE, XA_ATOM, state);
    if (s.transient_for)
        XSetTransientForHint(display, window, s.transient_for);
    if (s.close_box_only)
        ask_for_close_box_only(c, window);
    if (s.icon && !s.icon->Empty())
        set_icon(c, window, *s.icon, s.icon_2x);
    return window;
}

void resize_top_level(Connection const& c, Window window, TopLevelSettings const& s, bool icon_changed)
{
    // The hints first: a window manager holds the window to the sizes they
    // allow, and it reads them before the request to resize, which comes
    // after them on the connection.
    XSizeHints* size = size_hints(s);
    XSetWMNormalHints(c.display, window, size);
    XFree(size);
    if (icon_changed && s.icon && !s.icon->Empty())
        set_icon(c, window, *s.icon, s.icon_2x);
    XResizeWindow(c.display, window, static_cast<unsigned>(s.width), static_cast<unsigned>(s.height));
}

}
