// The test harness: the board window on the headless backend, driven by
// injected pointer input and the virtual clock, read back from the screen.
#pragma once

#include "board/unit1.h"
#include "framework/application.h"
#include "framework/framebuffer.h"
#include "framework/headless/headless_backend.h"
#include "framework/keys.h"

#include <cstdint>
#include <memory>

namespace testing_support {

class BoardHarness {
public:
    // Builds the window and shows it, as the entry routine does, at virtual
    // time 0 and calendar second `calendar_second`, on a screen whose device
    // scale is `scale`. Pointer places are in device pixels.
    explicit BoardHarness(std::uint32_t calendar_second = 1000000000u, bool show = true, double scale = 1.0);
    ~BoardHarness();

    TMorvane_3& board() { return *m_board; }
    fw::headless::HeadlessBackend& backend() { return m_backend; }
    fw::TApplication& application() { return *m_application; }

    // Pointer input, delivered now; each runs the loop until the input is handled.
    void press(int x, int y);
    void release(int x, int y);
    void move(int x, int y);
    void click_at(int x, int y);
    // A click at the middle of the control.
    void click(fw::TControl const& control);
    // A key on the window, delivered now.
    void key(fw::KeyStroke stroke);
    // The window takes or loses the keyboard focus.
    void window_focus(bool focused);

    // Moves time forward by `ms`, deadline to deadline, firing timers and
    // painting exactly as the real loop does.
    void advance(std::uint64_t ms);
    // Runs until no advice animation or re-calculate run is on, or `limit_ms` passes.
    void run_until_idle(std::uint64_t limit_ms = 600000);
    void set_calendar_second(std::uint32_t second) { m_backend.set_calendar_second(second); }
    std::uint64_t now_ms() const { return m_backend.monotonic_ms(); }

    fw::Rgb pixel(int x, int y) const { return m_backend.screen_pixel(x, y); }

private:
    void settle();

    fw::headless::HeadlessBackend m_backend;
    std::unique_ptr<fw::TApplication> m_application;
    TMorvane_3* m_board = nullptr;
};

// The largest mean difference per channel, in levels, between `half`, a
// frame at 96 ppi, and `twice`, the same frame drawn at twice the density
// and reduced by half with an area filter.
double reduced_difference(fw::Framebuffer const& half, fw::Framebuffer const& twice);

}
