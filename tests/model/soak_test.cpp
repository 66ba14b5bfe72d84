// A whole day at the table on the virtual clock: a spin every few seconds for
// 24 hours. Live allocations and their bytes stay flat, and the timers keep
// their cadence to the millisecond. This binary counts every allocation.
#include "tests/harness.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <new>
#include <random>

namespace {

long long live_allocations = 0;
long long live_bytes = 0;
long long allocation_calls = 0; // every one, freed or not

// The bytes the C library really set aside for `p`.
long long allocated_bytes(void* p)
{
#if defined(_WIN32)
    return static_cast<long long>(_msize(p));
#else
    return static_cast<long long>(malloc_usable_size(p));
#endif
}

void* counted_alloc(std::size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    ++live_allocations;
    ++allocation_calls;
    live_bytes += allocated_bytes(p);
    return p;
}

void counted_free(void* p) noexcept
{
    if (!p)
        return;
    --live_allocations;
    live_bytes -= allocated_bytes(p);
    std::free(p);
}

}

void* operator new(std::size_t size) { return counted_alloc(size); }
void* operator new[](std::size_t size) { return counted_alloc(size); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }
void* operator new(std::size_t size, std::nothrow_t const&) noexcept
{
    try {
        return counted_alloc(size);
    } catch (std::bad_alloc const&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::nothrow_t const& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, std::nothrow_t const&) noexcept { counted_free(p); }
void operator delete[](void* p, std::nothrow_t const&) noexcept { counted_free(p); }

namespace {

using testing_support::BoardHarness;

// Checks that a timer ticks exactly one interval after it was turned on and
// then exactly every interval, by wrapping its handler. One that skips its
// quiet ticks must tick on its grid: a whole number of intervals later.
class CadenceWatch {
public:
    CadenceWatch(BoardHarness& h, fw::TTimer& timer)
        : m_h(h)
        , m_timer(timer)
        , m_handler(timer.OnTimer)
    {
        m_timer.OnTimer = [this](fw::TObject* sender) {
            std::uint64_t now = m_h.now_ms();
            bool on_grid = now >= m_expected_ms && (now - m_expected_ms) % m_timer.Interval() == 0;
            if (m_timer.SkipQuietTicks ? !on_grid : now != m_expected_ms)
                ++m_off_beat;
            ++m_ticks;
            m_expected_ms = now + m_timer.Interval();
            m_handler(sender);
        };
    }
    ~CadenceWatch() { m_timer.OnTimer = m_handler; }

    // The timer was just turned on.
    void started() { m_expected_ms = m_h.now_ms() + m_timer.Interval(); }
    long ticks() const { return m_ticks; }
    long off_beat() const { return m_off_beat; }

private:
    BoardHarness& m_h;
    fw::TTimer& m_timer;
    fw::TNotifyEvent m_handler;
    std::uint64_t m_expected_ms = 0;
    long m_ticks = 0;
    long m_off_beat = 0;
};

}

TEST(LongSession, TwentyFourHoursOfSpinsKeepMemoryFlatAndTimersOnTheBeat)
{
    constexpr std::uint32_t first_second = 1700000000u;
    constexpr std::uint64_t hour_ms = 3600 * 1000;
    constexpr int hours = 24;

    BoardHarness h(first_second);
    TMorvane_3& b = h.board();
    CadenceWatch status(h, *b.Show_Data);
    status.started();
    b.Show_Data->SetEnabled(true); // already on: the count does not restart
    CadenceWatch new_advice(h, *b.Timer1);
    CadenceWatch kept_advice(h, *b.Timer2);

    std::mt19937 rng(42);
    std::uint64_t next_spin_ms = 3000;
    long spins = 0;
    long zeros = 0;
    std::vector<long long> hourly_allocations, hourly_bytes;
    hourly_allocations.reserve(hours + 1);
    hourly_bytes.reserve(hours + 1);

    for (std::uint64_t second = 0; second < hours * 3600; ++second) {
        std::uint64_t second_start = second * 1000;
        if (next_spin_ms < second_start + 1000) {
            h.advance(next_spin_ms - h.now_ms());
            bool was_busy = b.Timer1->Enabled() || b.Timer2->Enabled();
            std::size_t number = rng() % 37;
            h.click(*lit_tiles(b)[number]);
            if (!was_busy) {
                ++spins;
                zeros += number == 0;
                (b.Timer1->Enabled() ? new_advice : kept_advice).started();
            }
            next_spin_ms += 2000 + rng() % 5000; // a spin every 2 to 7 seconds
        }
        h.advance(second_start + 1000 - h.now_ms());
        h.set_calendar_second(first_second + static_cast<std::uint32_t>(second + 1));
        if ((second + 1) % 3600 == 0) {
            hourly_allocations.push_back(live_allocations);
            hourly_bytes.push_back(live_bytes);
        }
    }

    EXPECT_EQ(h.now_ms(), hours * hour_ms);
    EXPECT_GT(spins, 10000);
    EXPECT_EQ(b.Wins->Tag + b.Miss->Tag + zeros, spins);
    // The refresh sleeps between spins: it ticks after each handler, on its grid.
    EXPECT_GT(status.ticks(), spins);
    EXPECT_LT(status.ticks(), static_cast<long>(hours * hour_ms / 20 / 2));
    EXPECT_EQ(status.off_beat(), 0);
    EXPECT_EQ(b.Show_Data->Deadline(), hours * hour_ms + 20);
    EXPECT_GT(new_advice.ticks(), 0);
    EXPECT_GT(kept_advice.ticks(), 0);
    EXPECT_EQ(new_advice.off_beat(), 0);
    EXPECT_EQ(kept_advice.off_beat(), 0);

    // After the first hour nothing may pile up.
    std::string trail;
    for (std::size_t i = 0; i < hourly_allocations.size(); ++i)
        trail += "hour " + std::to_string(i + 1) + ": " + std::to_string(hourly_allocations[i]) + " allocations, "
            + std::to_string(hourly_bytes[i]) + " bytes\n";
    SCOPED_TRACE(trail);
    ASSERT_EQ(hourly_allocations.size(), static_cast<std::size_t>(hours));
    for (std::size_t i = 1; i < hourly_allocations.size(); ++i) {
        EXPECT_EQ(hourly_allocations[i], hourly_allocations[0]) << "hour " << i + 1;
        EXPECT_EQ(hourly_bytes[i], hourly_bytes[0]) << "hour " << i + 1;
    }
    std::printf("%s", trail.c_str());
}

// The loop's own work for a tick, the pass over the due timers and the paint,
// takes nothing from the heap, not even for a moment: a minute of spins and
// animations with every timer ticking allocates nothing once warm.
TEST(LongSession, TicksAndTheirPaintsAllocateNothing)
{
    BoardHarness h(1700000000u);
    TMorvane_3& b = h.board();
    b.ReCalculate->SetEnabled(true);
    // The calendar second follows the virtual clock, so that the draws move
    // on. Only the running counts: the test's own clicks queue their input.
    long long while_running = 0;
    auto run_for = [&](std::uint64_t ms) {
        long long before = allocation_calls;
        for (std::uint64_t end = h.now_ms() + ms; h.now_ms() < end;) {
            h.advance(100);
            h.set_calendar_second(1700000000u + static_cast<std::uint32_t>(h.now_ms() / 1000));
        }
        while_running += allocation_calls - before;
    };
    auto spin_and_recalculate = [&](int round) {
        h.click(*lit_tiles(b)[static_cast<std::size_t>(round % 37)]);
        run_for(8000);
        h.click(*b.ReCalculate);
        run_for(4000);
    };
    for (int round = 0; round < 3; ++round) // warm: every caption text has been seen
        spin_and_recalculate(round);
    while_running = 0;
    std::uint64_t start = h.now_ms();
    for (int round = 3; h.now_ms() - start < 120000; ++round)
        spin_and_recalculate(round);
    EXPECT_EQ(while_running, 0);
}
