/*
 * Simulates time, input and the screen in memory. Scripted events wait in a queue sorted by due
 * time; each wait moves the clock to the nearest wake-up and hands over at most one event.
 * Presenting copies the given rectangles to the simulated screen and counts them. The object also
 * serves as the installed clock for as long as it lives.
 */
#include "framework/headless/headless_backend.h"

#include "framework/exception.h"
#include "framework/form.h"

#include <algorithm>
#include <stdexcept>

namespace fw::headless {

HeadlessBackend::HeadlessBackend(double scale)
    : m_previous_clock(install_clock(this))
    , m_scale(scale)
{
}

HeadlessBackend::~HeadlessBackend()
{
    // A clock installed later than this one stays in place.
    if (&clock() == this)
        install_clock(m_previous_clock);
}

void HeadlessBackend::inject(InputEvent event, std::uint64_t at_ms) { schedule({ at_ms, event }); }

void HeadlessBackend::change_scale(double scale, std::uint64_t at_ms)
{
    schedule({ at_ms, { InputEvent::Kind::ScaleChanged, {} }, scale });
}

void HeadlessBackend::schedule(Scheduled scheduled)
{
    // A time already past becomes now, which keeps the queue in order of delivery.
    scheduled.at_ms = std::max(scheduled.at_ms, m_now_ms);
    // The search lands after equal times, so events due together keep their order of injection: a
    // new 10 goes between 10 and 20.
    auto it = std::upper_bound(m_input.begin(), m_input.end(), scheduled.at_ms,
        [](std::uint64_t at, Scheduled const& s) { return at < s.at_ms; });
    m_input.insert(it, scheduled);
}

bool HeadlessBackend::has_input_due_by(std::uint64_t ms) const
{
    return !m_input.empty() && m_input.front().at_ms <= ms;
}

void HeadlessBackend::reset_present_counters()
{
    m_presented_pixels = 0;
    m_present_calls = 0;
}

std::optional<std::string> HeadlessBackend::catalogue(std::string const& language) const
{
    if (auto const given = m_catalogues.find(language); given != m_catalogues.end())
        return given->second;
    return Backend::catalogue(language);
}

void HeadlessBackend::initialize()
{
    if (!m_initialize_failure.empty())
        throw Exception(m_initialize_failure);
}

void HeadlessBackend::open_window(TForm const& form)
{
    m_screen = Framebuffer(form.DeviceWidth(), form.DeviceHeight());
    m_title = form.Caption;
    m_window_open = true;
}

void HeadlessBackend::resize_window(TForm const& form)
{
    m_screen = Framebuffer(form.DeviceWidth(), form.DeviceHeight());
}

void HeadlessBackend::close_window() { m_window_open = false; }

bool HeadlessBackend::wait_input(std::optional<std::uint64_t> deadline_ms, InputEvent& event)
{
    constexpr auto never = std::numeric_limits<std::uint64_t>::max();
    // With input at 50, a deadline of 30 and a limit of 100, this call stops at 30 and returns
    // false; the input stays queued.
    std::uint64_t wake
        = std::min({ m_input.empty() ? never : m_input.front().at_ms, deadline_ms.value_or(never), m_limit_ms });
    if (wake == never)
        throw std::logic_error("headless loop would wait forever: no input, no timer, no limit");
    // A deadline already past must not turn the clock back.
    m_now_ms = std::max(m_now_ms, wake);
    // Input due at the same moment as the deadline is delivered first.
    if (!m_input.empty() && m_input.front().at_ms <= m_now_ms) {
        event = m_input.front().event;
        // The scale changes on delivery, so until then scale() reports the old one.
        if (event.kind == InputEvent::Kind::ScaleChanged)
            m_scale = m_input.front().scale;
        m_input.pop_front();
        return true;
    }
    return false;
}

void HeadlessBackend::present(Framebuffer const& frame, std::span<Rect const> rects)
{
    ++m_present_calls;
    for (Rect const& rect : rects) {
        Rect r = rect.intersected(frame.bounds()).intersected(m_screen.bounds());
        // Overlapping rectangles are counted once each, as they are copied.
        m_presented_pixels += r.area();
        for (int y = r.top; y < r.bottom(); ++y)
            m_screen.blit(r.left, y, r.width, 1, frame.row(y) + r.left, r);
    }
}

void HeadlessBackend::show_error(std::string_view, std::string_view message) { m_errors.emplace_back(message); }

}
