// What the framework asks of a platform: a window to show the form in, input,
// presentation of changed rectangles, pointer shapes and the exception display.
// The real window and the headless test backend both implement it.
#pragma once

#include "framework/framebuffer.h"
#include "framework/geometry.h"
#include "framework/keys.h"
#include "framework/words.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

class TForm;

enum class TCursor {
    crDefault, // the control sets none: the window's arrow applies
    crArrow,
    crHandPoint,
};

struct InputEvent {
    enum class Kind {
        Press,        // left button down at `at`
        Release,      // left button up at `at`
        Move,         // pointer moved to `at`
        Leave,        // pointer left the client area
        CloseRequest, // close box, window menu, Alt+F4, window manager
        Expose,       // the window system lost the window's pixels
        ScaleChanged, // the window's device scale changed: scale() has the new one
        Key,          // a key went down (or repeats): `key`
        FocusIn,      // the window took the keyboard focus
        FocusOut,     // the window lost it
        FocusNode,    // assistive technology gave the focus to access node `node`
        TakeNode,     // assistive technology took access node `node`, as a click
    };
    Kind kind = Kind::Move;
    Point at {}; // in device pixels, from the client area's top-left corner
    KeyStroke key {};
    std::size_t node = 0; // as AccessTree numbers the form's nodes
};

class Backend {
public:
    virtual ~Backend() = default;

    // The user's languages, most wanted first, as the platform names them
    // ("fr_FR.UTF-8", "pt-BR"); empty where it names none. Asked before
    // initialize(), so that its errors are in the user's words.
    virtual std::vector<std::string> preferred_languages() const { return {}; }
    // The compiled catalogue of `language` ("fr", "pt_BR"), from wherever
    // this platform keeps it: built into the program unless said otherwise.
    virtual std::optional<std::string> catalogue(std::string const& language) const
    {
        auto const built_in = built_in_catalogue(language);
        return built_in ? std::optional<std::string>(*built_in) : std::nullopt;
    }
    // Connects to the display. Throws Exception when there is none.
    virtual void initialize() = 0;
    // Creates and shows the window for `form`, which stays alive until
    // close_window(). Its client area is form.DeviceWidth() x
    // form.DeviceHeight() device pixels; the form has taken scale() already.
    virtual void open_window(TForm const& form) = 0;
    virtual void close_window() = 0;

    // Device pixels per 96-ppi pixel where the window is (1 at 96 pixels per
    // inch). When it changes, the backend reports ScaleChanged; the form
    // takes the new scale and then asks for resize_window().
    virtual double scale() const { return 1.0; }
    // Gives the open window the form's new device size; frames presented
    // from here on have that size.
    virtual void resize_window(TForm const&) {}

    // Waits until an input event arrives or the monotonic clock reaches
    // `deadline_ms` (no deadline: wait for input alone). Returns true with
    // `event` filled when input arrived.
    virtual bool wait_input(std::optional<std::uint64_t> deadline_ms, InputEvent& event) = 0;

    // Shows the rectangles of `frame`, which is the client area in device
    // pixels, as are the rectangles.
    virtual void present(Framebuffer const& frame, std::span<Rect const> rects) = 0;
    // The most client rows one paint takes, from the top of what waits; the
    // rest waits for the next turn (PaintPending). 0: all at once. A page,
    // whose turns share a phone's main thread with its input, paints a
    // whole new board over several turns.
    virtual int paint_rows_per_turn() const { return 0; }
    virtual void set_cursor(TCursor cursor) = 0;
    // The platform shows the keyboard focus itself (a page's focused
    // element): the form draws no ring of its own.
    virtual bool shows_focus_itself() const { return false; }
    // The modal error box: the message, an error icon and OK.
    virtual void show_error(std::string_view title, std::string_view message) = 0;
    // A turn of the loop has run its input and timers, before its paint (and
    // the window is first shown): the platform may read the form (what
    // assistive technology is told) and hand it what waited for the loop.
    virtual void turn_ended(TForm&) {}
};

}
