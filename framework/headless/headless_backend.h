// A backend without a display, for tests: a virtual clock moved by hand,
// input injected as a script, and a screen that holds what was presented.
// It never sleeps: waiting moves the virtual clock straight to the next
// scripted input or timer deadline.
#pragma once

#include "framework/backend.h"
#include "framework/clock.h"

#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace fw::headless {

class HeadlessBackend final : public Backend, public Clock {
public:
    // `scale`: the device scale the window reports, 1 as at 96 pixels per inch.
    explicit HeadlessBackend(double scale = 1.0);
    ~HeadlessBackend() override;

    // --- the clock ---
    std::uint64_t monotonic_ms() const override { return m_now_ms; }
    std::uint32_t calendar_second() const override { return m_calendar_second; }
    void set_calendar_second(std::uint32_t second) { m_calendar_second = second; }
    void set_now_ms(std::uint64_t now_ms) { m_now_ms = now_ms; }
    // Waiting never moves the clock past this limit.
    void set_wait_limit_ms(std::uint64_t limit_ms) { m_limit_ms = limit_ms; }

    // --- input ---
    // Queues `event` for delivery when the clock reaches `at_ms` (now, if earlier).
    void inject(InputEvent event, std::uint64_t at_ms = 0);
    // The window moves to a screen of another density when the clock
    // reaches `at_ms`: the scale changes and ScaleChanged is delivered.
    void change_scale(double scale, std::uint64_t at_ms = 0);
    bool has_input_due_by(std::uint64_t ms) const;

    // --- the window as the user would see it ---
    bool window_open() const { return m_window_open; }
    std::string const& window_title() const { return m_title; }
    Rgb screen_pixel(int x, int y) const { return m_screen.pixel(x, y); }
    Framebuffer const& screen() const { return m_screen; }
    TCursor cursor() const { return m_cursor; }
    // Presented pixels and calls since the last reset.
    long long presented_pixels() const { return m_presented_pixels; }
    int present_calls() const { return m_present_calls; }
    void reset_present_counters();
    std::vector<std::string> const& errors_shown() const { return m_errors; }
    // Paints at most `rows` client rows a turn, as a page does (0: all).
    void set_paint_rows_per_turn(int rows) { m_paint_rows = rows; }
    // Makes initialize() fail as if no display could be reached.
    void fail_initialize(std::string message) { m_initialize_failure = std::move(message); }

    // --- the user's language ---
    // What the platform would report (none: English).
    void set_languages(std::vector<std::string> languages) { m_languages = std::move(languages); }
    // The catalogue the platform would hold for `language`, in place of the
    // one built in (a damaged one, say).
    void set_catalogue(std::string language, std::string bytes)
    {
        m_catalogues[std::move(language)] = std::move(bytes);
    }

    // --- Backend ---
    std::vector<std::string> preferred_languages() const override { return m_languages; }
    std::optional<std::string> catalogue(std::string const& language) const override;
    void initialize() override;
    void open_window(TForm const& form) override;
    void close_window() override;
    double scale() const override { return m_scale; }
    void resize_window(TForm const& form) override;
    bool wait_input(std::optional<std::uint64_t> deadline_ms, InputEvent& event) override;
    void present(Framebuffer const& frame, std::span<Rect const> rects) override;
    int paint_rows_per_turn() const override { return m_paint_rows; }
    void set_cursor(TCursor cursor) override { m_cursor = cursor; }
    void show_error(std::string_view title, std::string_view message) override;

private:
    Clock const* m_previous_clock = nullptr;
    struct Scheduled {
        std::uint64_t at_ms;
        InputEvent event;
        double scale = 0; // what a ScaleChanged brings
    };
    void schedule(Scheduled scheduled);

    double m_scale = 1.0;
    std::uint64_t m_now_ms = 0;
    std::uint32_t m_calendar_second = 0;
    std::uint64_t m_limit_ms = std::numeric_limits<std::uint64_t>::max();
    std::deque<Scheduled> m_input;
    Framebuffer m_screen { 0, 0 };
    bool m_window_open = false;
    int m_paint_rows = 0;
    std::string m_title;
    TCursor m_cursor = TCursor::crDefault;
    long long m_presented_pixels = 0;
    int m_present_calls = 0;
    std::vector<std::string> m_errors;
    std::string m_initialize_failure;
    std::vector<std::string> m_languages;
    std::map<std::string, std::string> m_catalogues;
};

}
