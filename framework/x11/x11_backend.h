// The real window on Linux, on Xlib: the client area is our framebuffer, put
// into the window one changed rectangle at a time. Knows nothing of the
// board. Xlib's headers stay out of this one: their macros (None, Expose, ...)
// clash with the framework's names.
#pragma once

#include "framework/backend.h"
#include "framework/clock.h"

#include <deque>
#include <memory>

namespace fw::x11 {

class X11Backend final : public Backend, public Clock {
public:
    X11Backend();
    ~X11Backend() override;
    X11Backend(X11Backend const&) = delete;
    X11Backend& operator=(X11Backend const&) = delete;

    std::uint64_t monotonic_ms() const override;
    std::uint32_t calendar_second() const override;

    // gettext's rules over the environment (locale_env.h), and the
    // catalogues installed beside the program.
    std::vector<std::string> preferred_languages() const override;
    std::optional<std::string> catalogue(std::string const& language) const override;
    void initialize() override;
    void open_window(TForm const& form) override;
    void close_window() override;
    // The desktop's scale (Xft.dpi over 96, rounded to a quarter), read when
    // the display is opened and again whenever the desktop changes it; 1
    // without it.
    double scale() const override;
    // The window takes the form's new device size; its top-left corner stays.
    void resize_window(TForm const& form) override;
    bool wait_input(std::optional<std::uint64_t> deadline_ms, InputEvent& event) override;
    void present(Framebuffer const& frame, std::span<Rect const> rects) override;
    void set_cursor(TCursor cursor) override;
    void show_error(std::string_view title, std::string_view message) override;
    // Tells assistive technology of the form, where it is on
    // (accessibility.h).
    void turn_ended(TForm& form) override;

private:
    struct State; // the connection, the window and what draws into it
    std::unique_ptr<State> m_x;
    Clock const* m_previous_clock = nullptr;
};

}
