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
    explicit TTimer(std::string name);

    std::string const& Name() const { return m_name; }
    std::int32_t Tag = 0;
    TNotifyEvent OnTimer;

    unsigned Interval() const { return m_interval_ms; }
    // A new interval restarts the count of an enabled timer.
    void SetInterval(unsigned interval_ms);
    bool Enabled() const { return m_enabled; }
    // Turning on starts the count now; setting the value it has changes nothing.
    void SetEnabled(bool enabled);

    // When the next tick falls due; none while the timer cannot tick.
    std::optional<std::uint64_t> Deadline() const;
    bool DueAt(std::uint64_t now_ms) const;
    // Moves the deadline past `now_ms` before a tick is delivered. Re-arming
    // from the old deadline keeps the cadence; a timer that fell more than one
    // interval behind waits a whole interval, so at most one tick is ever owed.
    void Rearm(std::uint64_t now_ms);

private:
    void Restart();

    std::string m_name;
    unsigned m_interval_ms = 1000;
    bool m_enabled = true;
    std::uint64_t m_deadline_ms = 0;
};

}
