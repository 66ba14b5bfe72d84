// The one seam through which the program reads time: monotonic milliseconds
// for timers and the calendar second for the advisor's seed.
#pragma once

#include <cstdint>

namespace fw {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint64_t monotonic_ms() const = 0;
    // Whole seconds since 1970-01-01 00:00:00 UTC, wrapped to 32 bits.
    virtual std::uint32_t calendar_second() const = 0;
};

// The clock installed by the running backend. Until one is installed the
// time stands at zero.
Clock const& clock();
// Installs `clock` (none: the stopped clock) and returns the one it replaces,
// so that a backend can put the previous clock back when it goes.
Clock const* install_clock(Clock const* clock);

}
