#include "framework/timer.h"

#include "framework/clock.h"

namespace fw {

TTimer::TTimer(std::string name)
    : m_name(std::move(name))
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

std::optional<std::uint64_t> TTimer::Deadline() const
{
    if (!m_enabled || m_interval_ms == 0 || !OnTimer)
        return std::nullopt;
    return m_deadline_ms;
}

bool TTimer::DueAt(std::uint64_t now_ms) const
{
    auto deadline = Deadline();
    return deadline && *deadline <= now_ms;
}

void TTimer::Rearm(std::uint64_t now_ms)
{
    m_deadline_ms += m_interval_ms;
    if (m_deadline_ms <= now_ms)
        m_deadline_ms = now_ms + m_interval_ms;
}

}
