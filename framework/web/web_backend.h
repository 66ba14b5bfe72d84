// The board in a web page: the form's framebuffer goes into the page's
// <canvas> one changed rectangle at a time, and the page's pointer events,
// timers and clocks come in through board.js, this backend's browser half.
// Knows nothing of the board.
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

    void initialize() override;
    void open_window(TForm const& form) override;
    void close_window() override;
    // The page runs the loop: a turn never waits, it takes what the page
    // has queued and returns at once.
    bool wait_input(std::optional<std::uint64_t> deadline_ms, InputEvent& event) override;
    void present(Framebuffer const& frame, std::span<Rect const> rects) override;
    void set_cursor(TCursor cursor) override;
    void show_error(std::string_view title, std::string_view message) override;

    // Input from the page's pointer events, taken by the next turn.
    void queue_input(InputEvent const& event);
    bool has_input() const { return !m_input.empty(); }

private:
    Clock const* m_previous_clock = nullptr;
    std::deque<InputEvent> m_input;
    // A few rows of the changed rectangle at a time, as ImageData wants its
    // pixels: R, G, B, A bytes. Small, so that the program's memory stays small.
    std::vector<std::uint32_t> m_strip;
    int m_width = 0;
    int m_height = 0;
};

}
