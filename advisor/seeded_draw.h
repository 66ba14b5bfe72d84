// The time-seeded draw: a linear congruential generator over a 64-bit state,
// reseeded from the calendar second before every use. Its exact arithmetic is
// part of the advisor's behaviour, so it is ours, not the standard library's.
#pragma once

#include <cstdint>

namespace advisor {

class SeededDraw {
public:
    // The low word takes one 32-bit step from the seed; the high word is 0.
    void reseed(std::uint32_t seed)
    {
        std::uint32_t low = seed * reseed_multiplier + 1u;
        m_state = low;
    }

    // Advances the whole 64-bit state; returns its high word, top bit cleared.
    std::int32_t draw()
    {
        m_state = m_state * draw_multiplier + 1u;
        return static_cast<std::int32_t>((m_state >> 32) & 0x7FFFFFFFu);
    }

    std::uint64_t state() const { return m_state; }

private:
    static constexpr std::uint32_t reseed_multiplier = 0x015A4E35u;
    static constexpr std::uint64_t draw_multiplier = 0x0000015A00004E35ull;

    std::uint64_t m_state = 0;
};

}
