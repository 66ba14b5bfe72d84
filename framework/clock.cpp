/*
 * Keeps one global pointer to the current clock, not owning it, so an installed clock must outlive
 * its use.
 */
#include "framework/clock.h"

namespace fw {

namespace {

class StoppedClock final : public Clock {
public:
    std::uint64_t monotonic_ms() const override { return 0; }
    std::uint32_t calendar_second() const override { return 0; }
};

StoppedClock const stopped_clock;
Clock const* installed_clock = &stopped_clock;

}

Clock const& clock() { return *installed_clock; }

Clock const* install_clock(Clock const* clock)
{
    // The stopped clock is reported as null, which install_clock() accepts to bring it back.
    Clock const* previous = installed_clock == &stopped_clock ? nullptr : installed_clock;
    installed_clock = clock ? clock : &stopped_clock;
    return previous;
}

}
