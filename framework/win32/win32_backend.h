// The real window on Windows, with plain Win32 and GDI: the client area is
// our framebuffer, kept in a DIB section and copied to the window one changed
// rectangle at a time. Knows nothing of the board.
#pragma once

#include "framework/backend.h"
#include "framework/clock.h"
#include "framework/win32/access/uia_provider.h"
#include "framework/win32/dib_surface.h"
#include "framework/win32/display_scale.h"
#include "framework/win32/input_queue.h"
#include "framework/win32/key_strokes.h"
#include "framework/win32/message_pump.h"

#include <windows.h>

namespace fw::win32 {

class Win32Backend final : public Backend, public Clock {
public:
    Win32Backend();
    ~Win32Backend() override;
    Win32Backend(Win32Backend const&) = delete;
    Win32Backend& operator=(Win32Backend const&) = delete;

    std::uint64_t monotonic_ms() const override;
    std::uint32_t calendar_second() const override;

    // The user's UI languages (GetUserPreferredUILanguages); the
    // catalogues are the program's own, built in.
    std::vector<std::string> preferred_languages() const override;
    void initialize() override;
    void open_window(TForm const& form) override;
    void close_window() override;
    // The DPI of the monitor the window is on, over 96; before the window
    // opens, the system's.
    double scale() const override;
    void resize_window(TForm const& form) override;
    bool wait_input(std::optional<std::uint64_t> deadline_ms, InputEvent& event) override;
    void present(Framebuffer const& frame, std::span<Rect const> rects) override;
    void set_cursor(TCursor cursor) override;
    void show_error(std::string_view title, std::string_view message) override;
    void turn_ended(TForm& form) override;

    // The window to UI Automation (tests reach its elements here).
    UiaProvider& automation() { return m_automation; }

private:
    // Nothing may unwind through user32's frames (on x64 Windows such an
    // exception can vanish without a trace): the window procedure and all
    // that it calls are noexcept.
    static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    void show_once();
    void undo_show_state() noexcept;
    HCURSOR cursor_handle() const noexcept;
    // Windows' suggested place and size for the window at a new DPI.
    void dpi_changed(UINT dpi, RECT const& suggested) noexcept;
    // The outer size of the board's window at `dpi`, for WM_GETDPISCALEDSIZE;
    // false where Windows' own linear scaling has to do.
    bool outer_size_at(UINT dpi, SIZE& size) const noexcept;
    bool pointer_over_client() const;

    Clock const* m_previous_clock = nullptr;
    LARGE_INTEGER m_counts_per_second {};
    HINSTANCE m_instance = nullptr;
    DisplayScale m_display;
    UINT m_dpi = USER_DEFAULT_SCREEN_DPI;
    DWORD m_style = 0;
    DWORD m_ex_style = 0;
    int m_board_width = 0; // the form's client area in board pixels
    int m_board_height = 0;
    ATOM m_window_class = 0;
    HWND m_window = nullptr;
    bool m_shown = false;
    bool m_button_down = false;
    bool m_tracking_leave = false;
    bool m_keeps_size = false;      // no maximise box: a maximise is undone
    bool m_never_minimised = false; // no minimise box: a minimise is undone
    TCursor m_cursor = TCursor::crDefault;
    HCURSOR m_arrow = nullptr;
    HCURSOR m_hand = nullptr;
    HICON m_icon = nullptr; // made from the form's picture when the program has no icon resource
    DibSurface m_surface;
    KeyStrokes m_keys;
    InputQueue m_input;
    MessagePump m_pump { m_input, *this };
    UiaProvider m_automation;
};

}
