/*
 * Keeps one absolute deadline in the clock's milliseconds, restarted from now when the interval or
 * enabled state changes. Sleeping compares the shared handler count with the one Ticked stored;
 * while they match, Deadline and CatchUp use GridPointFrom to step over quiet ticks in whole
 * intervals.
 */
#include "framework/timer.h"

#include "framework/clock.h"

namespace fw {

TTimer::TTimer(std::string name, std::uint64_t const* handler_runs)
    : m_name(std::move(name))
    , m_handler_runs(handler_runs)
{
    Restart();
}

void TTimer::SetInterval(unsigned interval_ms)
{
    if (interval_ms == m_interval_ms)
        return;
    m_interval_ms = interval_ms;
    Restart();
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Restart();
}

void TTimer::Restart() { m_deadline_ms = clock().monotonic_ms() + m_interval_ms; }

std::optional<std::uint64_t> TTimer::ScheduledTick() const
{
    if (!m_enabled || m_interval_ms == 0 || !OnTimer)
        return std::nullopt;
    return m_deadline_ms;
}

std::optional<std::uint64_t> TTimer::Deadline() const
{
    auto scheduled = ScheduledTick();
    if (scheduled && Sleeping())
        return GridPointFrom(clock().monotonic_ms() + 1);
    return scheduled;
}

bool TTimer::Sleeping() const { return SkipQuietTicks && m_handler_runs && m_runs_at_last_tick == *m_handler_runs; }

std::uint64_t TTimer::GridPointFrom(std::uint64_t from_ms) const
{
    if (m_deadline_ms >= from_ms || m_interval_ms == 0)
        return m_deadline_ms;
    std::uint64_t behind = from_ms - m_deadline_ms;
    // Rounds up to whole intervals: with deadline 1000, interval 250 and `from_ms` 1600, 600
    // behind makes 3 steps and gives 1750.
    std::uint64_t steps = (behind + m_interval_ms - 1) / m_interval_ms;
    return m_deadline_ms + steps * m_interval_ms;
}

void TTimer::CatchUp(std::uint64_t now_ms, bool including_now)
{
    if (Sleeping())
        m_deadline_ms = GridPointFrom(including_now ? now_ms : now_ms + 1);
}

void TTimer::Ticked()
{
    if (m_handler_runs)
        m_runs_at_last_tick = *m_handler_runs;
}

bool TTimer::DueAt(std::uint64_t now_ms) const
{
    auto deadline = ScheduledTick();
    return deadline && *deadline <= now_ms;
}

void TTimer::Rearm(std::uint64_t now_ms)
{
    m_deadline_ms += m_interval_ms;
    // With interval 100 and deadline 1000, a tick taken at 1050 re-arms to 1100, but one taken at
    // 1250 re-arms to 1350 and starts a new grid there.
    if (m_deadline_ms <= now_ms)
        m_deadline_ms = now_ms + m_interval_ms;
}

}
