// The board in a web page: the form's framebuffer goes into the page's
// <canvas> one changed rectangle at a time, and the page's pointer events,
// timers and clocks come in through board.js, this backend's browser half.
// Knows nothing of the board.
//
// The canvas's backing store is its size on screen in device pixels, as the
// page measures it; the scale is that width over the board's width, so the
// browser never resamples what the form paints. The page reports every new
// measure (a zoom, another screen, a phone's narrower page, the floating
// window resized), and a new scale reaches the form as ScaleChanged.
#pragma once

#include "framework/backend.h"
#include "framework/clock.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace fw::web {

class WebBackend final : public Backend, public Clock {
public:
    WebBackend();
    ~WebBackend() override;
    WebBackend(WebBackend const&) = delete;
    WebBackend& operator=(WebBackend const&) = delete;

    // performance.now() and Date.now(), the page's two clocks.
    std::uint64_t monotonic_ms() const override;
    std::uint32_t calendar_second() const override;

    // navigator.languages.
    std::vector<std::string> preferred_languages() const override;
    // Also sets the page's lang and its words in the language in use.
    void initialize() override;
    void open_window(TForm const& form) override;
    void close_window() override;
    double scale() const override { return m_scale; }
    void resize_window(TForm const& form) override;
    // The page runs the loop: a turn never waits, it takes what the page
    // has queued and returns at once.
    bool wait_input(std::optional<std::uint64_t> deadline_ms, InputEvent& event) override;
    void present(Framebuffer const& frame, std::span<Rect const> rects) override;
    // The rows of about `paint_pixels_per_turn` device pixels: a whole
    // board at 96 ppi in four turns, at ratio 3 in thirty-two. The board
    // painted at density 2 and resampled to a phone's scale took a phone's
    // main thread, 4x slower than this machine's, for over 100 ms in one
    // go, and in turns of twice these rows up to 27 ms each, which a tap
    // during the board's start waited behind.
    int paint_rows_per_turn() const override { return m_paint_rows; }
    static constexpr int paint_pixels_per_turn = 32000;
    void set_cursor(TCursor cursor) override;
    // The page's accessible layer shows the focus on its own elements
    // (board_access.js, page.css): the canvas draws no ring.
    bool shows_focus_itself() const override { return true; }
    void show_error(std::string_view title, std::string_view message) override;

    // How many rectangles have reached the canvas so far.
    std::uint64_t presents() const { return m_presents; }

    // Input from the page's pointer events, taken by the next turn.
    void queue_input(InputEvent const& event);
    bool has_input() const { return !m_input.empty(); }

    // The page measured the canvas: `device_width` device pixels across,
    // which is `css_scale` times the board's width unrounded (its width in
    // CSS pixels times devicePixelRatio, over the board's width in board
    // pixels). A new scale is queued as ScaleChanged once the window is open.
    void measured(int board_width, int device_width, double css_scale);

    // The scale for a canvas `device_width` device pixels across that shows
    // a board `board_width` board pixels wide at `css_scale` unrounded. It is
    // `css_scale` where that gives the same device width, so that a ratio of
    // 1.5 draws exactly as a scale of 1.5 does elsewhere; else the measured
    // width over the board's. Within 0.5 to 8, the scales the form takes;
    // `fallback` where the measure makes no sense (nothing measured, a
    // hidden canvas).
    static double scale_for(int board_width, int device_width, double css_scale, double fallback);

private:
    Clock const* m_previous_clock = nullptr;
    std::deque<InputEvent> m_input;
    // A few rows of the changed rectangle at a time, as ImageData wants its
    // pixels: R, G, B, A bytes. Small, so that the program's memory stays small.
    std::vector<std::uint32_t> m_strip;
    int m_width = 0;
    int m_height = 0;
    double m_scale = 1.0;
    int m_paint_rows = 1;
    std::uint64_t m_presents = 0;
    bool m_open = false;
};

}
