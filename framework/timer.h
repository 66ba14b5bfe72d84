// A timer owned by a form: ticks every Interval milliseconds while Enabled,
// on the loop's thread, never inside another handler.
#pragma once

#include "framework/controls.h"

#include <cstdint>
#include <optional>
#include <string>

namespace fw {

class TTimer final : public TObject {
public:
    // `handler_runs` counts the handlers its form has run; a timer that skips
    // quiet ticks reads it. A timer without one never skips.
    explicit TTimer(std::string name, std::uint64_t const* handler_runs = nullptr);

    std::string const& Name() const { return m_name; }
    std::int32_t Tag = 0;
    TNotifyEvent OnTimer;

    // For a timer whose handler only mirrors what other handlers write: a
    // tick is quiet when no handler has run since this timer's last tick, so
    // it could change nothing, and a quiet tick is skipped. While its next
    // tick would be quiet the timer sleeps: the loop does not wake for it.
    // Skipped ticks keep to the timer's own grid, so a tick that is delivered
    // falls on the same millisecond as it would if none were skipped.
    bool SkipQuietTicks = false;

    unsigned Interval() const { return m_interval_ms; }
    // A new interval restarts the count of an enabled timer.
    void SetInterval(unsigned interval_ms);
    bool Enabled() const { return m_enabled; }
    // Turning on starts the count now; setting the value it has changes nothing.
    void SetEnabled(bool enabled);

    // When the next tick falls due; none while the timer cannot tick. For a
    // sleeping timer, the next point of its grid after now.
    std::optional<std::uint64_t> Deadline() const;
    // Skips quiet ticks and no handler has run since its last tick.
    bool Sleeping() const;

    // --- used by the form's loop ---
    // The deadline as scheduled, which a sleeping timer may have left behind.
    std::optional<std::uint64_t> ScheduledTick() const;
    bool DueAt(std::uint64_t now_ms) const;
    // Moves a sleeping timer's deadline along its grid to the first point
    // after `now_ms` (`including_now`: at or after): the ticks it slept
    // through were skipped, not missed.
    void CatchUp(std::uint64_t now_ms, bool including_now);
    // Moves the deadline past `now_ms` before a tick is delivered. Re-arming
    // from the old deadline keeps the cadence; a timer that fell more than one
    // interval behind waits a whole interval, so at most one tick is ever owed.
    void Rearm(std::uint64_t now_ms);
    // The tick due now is quiet: the deadline moves one step along the grid.
    void SkipTick() { m_deadline_ms += m_interval_ms; }
    // A tick was delivered; handlers that run from here on wake the timer.
    void Ticked();

private:
    void Restart();
    // The first point of the timer's grid at or after `from_ms`.
    std::uint64_t GridPointFrom(std::uint64_t from_ms) const;

    std::string m_name;
    unsigned m_interval_ms = 1000;
    bool m_enabled = true;
    std::uint64_t m_deadline_ms = 0;
    std::uint64_t const* m_handler_runs = nullptr;
    // The count of handler runs when the last tick ended; none before the
    // first tick, which is never quiet.
    std::optional<std::uint64_t> m_runs_at_last_tick;
};

}
