// The test's own connection to the X server that shows the program: finds its
// window, reads window-manager properties, takes screenshots, reads the
// pointer's shape and sends real input through XTest.
// Kept free of X11 headers so that test files can use plain names.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

using XId = unsigned long; // an X window or atom

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(ScreenRect const&) const = default;
};

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(Rgb const&) const = default;
};

// A screenshot of part of the screen, addressed in screen coordinates.
struct Shot {
    ScreenRect area;
    std::vector<Rgb> pixels;
    Rgb at(int screen_x, int screen_y) const
    {
        return pixels[static_cast<std::size_t>((screen_y - area.y) * area.width + (screen_x - area.x))];
    }
};

struct SizeHints {
    bool has_min = false, has_max = false;
    int min_width = 0, min_height = 0, max_width = 0, max_height = 0;
};

struct PointerShape {
    std::string name; // empty when the cursor was made without one
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<std::uint32_t> argb;
    bool same_image(PointerShape const& other) const
    {
        return width == other.width && height == other.height && xhot == other.xhot && yhot == other.yhot
            && argb == other.argb;
    }
};

// Polls `condition` until it holds or `timeout` passes; true if it held.
bool wait_for(std::function<bool()> const& condition, std::chrono::milliseconds timeout);

class XSession {
public:
    XSession(); // connects to $DISPLAY; throws if it cannot
    ~XSession();
    XSession(XSession const&) = delete;
    XSession& operator=(XSession const&) = delete;

    XId root() const;
    XId atom(char const* name);

    // The top-level client window whose _NET_WM_PID is `pid`, once the window
    // manager has it mapped; 0 if none appeared within `timeout`. A window
    // `other_than` is passed over (a program's second window: find its first).
    XId find_client_window(int pid, std::chrono::milliseconds timeout, XId other_than = 0);
    XId transient_for(XId window); // WM_TRANSIENT_FOR, 0 if none
    bool viewable(XId window);
    // The window manager's frame around a client: its ancestor just below the root.
    XId frame_of(XId window);
    ScreenRect rect_on_screen(XId window);
    XId active_window();
    // The middle of the close button that the window manager draws on `frame`:
    // the right-most button of the title bar (openbox's layout ends in C).
    std::optional<std::pair<int, int>> close_box(XId frame);
    // Top-level windows from bottom to top.
    std::vector<XId> stacking_order();

    std::string title(XId window); // _NET_WM_NAME, else WM_NAME
    // The bytes of an 8-bit property (STRING, UTF8_STRING, ...) and its type's
    // name; NUL-separated lists (WM_CLASS) keep their NULs.
    std::pair<std::string, std::string> text_property(XId window, char const* property);
    std::vector<XId> atoms(XId window, char const* property);
    std::vector<long> cardinals(XId window, char const* property);
    SizeHints size_hints(XId window);
    long wm_state(XId window); // 1 normal, 3 iconic, -1 none

    Shot grab(ScreenRect area);

    PointerShape cursor();
    // The image the server gives a cursor of the standard X cursor font,
    // for comparing with the program's pointer.
    PointerShape font_cursor(unsigned shape);

    // Real input, as a user would give it.
    void move_pointer(int screen_x, int screen_y);
    void click(int screen_x, int screen_y);
    void press_keys(std::vector<char const*> const& key_names); // held in order, released in reverse

    // Messages to the window manager and to clients.
    void send_wm_state_request(XId window, long action, char const* first, char const* second = nullptr);
    void send_close_request(XId window);    // _NET_CLOSE_WINDOW, as a pager or task bar does
    void send_delete_window(XId window);    // WM_DELETE_WINDOW, straight to the client
    void send_iconify_request(XId window);  // WM_CHANGE_STATE IconicState (ICCCM)
    void send_activate_request(XId window); // _NET_ACTIVE_WINDOW
    void request_resize(XId window, int width, int height);

    // A plain window of ours, filled with one colour; managed by the window
    // manager unless `override_redirect`.
    XId create_window(ScreenRect rect, Rgb colour, char const* title, bool override_redirect = false);
    void destroy_window(XId window);
    void raise(XId window);

    // What happens to `window` as it happens, for state that passes quickly
    // (a minimise undone at once): "map", "unmap", and the names of changed
    // properties, in order since the last call.
    void watch(XId window);
    std::vector<std::string> happenings();

    void sync();

private:
    struct Impl;
    Impl* m_impl;
};

}
