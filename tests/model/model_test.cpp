// The board window driven by long random runs of pointer input, timer
// advances and calendar-second changes, checked after every event against the
// reference model. A failure prints its seed and a shrunk event list.
#include "tests/harness.h"
#include "tests/model/reference_board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using model::Coverage;
using model::ReferenceBoard;

// Seeded random event lists are applied step by step to a board window and to the reference model,
// and the two are compared after each step. An event list is plain data and each replay starts
// from a new window and model, so a failing list can be cut, replayed and cut again until little
// is left. The path runs from EventSource through Replay to the shrinker and the printed report.
// The last part plays one list on two windows that differ only in how they treat quiet status
// ticks, and compares the times and hashes of their screen changes.
struct Event {
    enum class Kind { press, release, move, leave, advance, late_wake, set_second, enable_recalculate };
    Kind kind = Kind::advance;
    int x = 0;
    int y = 0;
    // Time to move for advance, lateness for late_wake; the other kinds leave it at 0.
    std::uint64_t ms = 0;
    std::uint32_t second = 0;
};

// The switch has no default, so a new kind without a case here would show up as an empty line in
// the failure report.
std::string describe(Event const& e)
{
    std::ostringstream out;
    switch (e.kind) {
    case Event::Kind::press: out << "press " << e.x << "," << e.y; break;
    case Event::Kind::release: out << "release " << e.x << "," << e.y; break;
    case Event::Kind::move: out << "move " << e.x << "," << e.y; break;
    case Event::Kind::leave: out << "leave"; break;
    case Event::Kind::advance: out << "advance " << e.ms << " ms"; break;
    case Event::Kind::late_wake: out << "loop wakes " << e.ms << " ms late"; break;
    case Event::Kind::set_second: out << "calendar second " << e.second; break;
    case Event::Kind::enable_recalculate: out << "enable ReCalculate by hand"; break;
    }
    return out.str();
}

// --- generating events ------------------------------------------------------

class EventSource {
public:
    explicit EventSource(std::uint64_t seed)
        : m_rng(seed)
    {
    }

    // n must not be 0. Plain modulo on the engine's output, and not a standard distribution, keeps
    // a seed's event list the same with every standard library.
    std::uint64_t below(std::uint64_t n) { return m_rng() % n; }
    // Both ends are included: between(1, 3) gives 1, 2 or 3. low must not be above high, or the
    // subtraction wraps.
    std::uint64_t between(std::uint64_t low, std::uint64_t high) { return low + below(high - low + 1); }

    std::pair<int, int> point()
    {
        // One draw picks the region: 45 % tiles, 10 % the button, 7 % the window's edges, and the
        // remaining 38 % anywhere in or near the window.
        std::uint64_t r = below(100);
        if (r < 45) { // on a tile, edges and shared columns included
            model::Box box = model::tile_box(static_cast<int>(below(37)));
            return { box.left + static_cast<int>(below(33)), box.top + static_cast<int>(below(25)) };
        }
        if (r < 55) // on Re-Calculate or one pixel around it
            return { static_cast<int>(between(335, 428)), static_cast<int>(between(55, 71)) };
        // Columns 0..440 and rows 0..225 are inside, so -1, 441 and 226 miss by one pixel. Each
        // axis decides on its own whether to take an edge value, which gives corners as well as
        // points along one side.
        if (r < 62) { // on and just past the client area's edges
            constexpr int xs[] { -1, 0, 440, 441 };
            constexpr int ys[] { -1, 0, 225, 226 };
            return { below(2) ? xs[below(4)] : static_cast<int>(below(441)),
                below(2) ? ys[below(4)] : static_cast<int>(below(226)) };
        }
        // The shift by 30 comes after the cast to int, because the unsigned draw could not go
        // below zero. The result covers x from -30 to 470 and y from -30 to 255.
        return { static_cast<int>(between(0, 500)) - 30, static_cast<int>(between(0, 285)) - 30 };
    }

    std::uint64_t advance_ms()
    {
        // Short steps dominate: half the draws are under 20 ms or one of the listed intervals, and
        // only one in a hundred goes past 3000 ms. The first range includes 0, an advance in which
        // no time passes.
        std::uint64_t r = below(100);
        if (r < 25)
            return below(20);
        if (r < 50) {
            constexpr std::uint64_t intervals[] { 20, 30, 40, 50, 60, 100, 120, 150, 200 };
            return intervals[below(std::size(intervals))];
        }
        if (r < 85)
            return between(20, 500);
        if (r < 99)
            return between(500, 3000);
        return between(3000, 30000);
    }

    std::uint32_t next_second(std::uint32_t second)
    {
        // The calendar second is free to repeat, go back or jump, unlike the virtual clock.
        // Unsigned arithmetic wraps both ways: second 5 less 100 becomes 4294967201.
        std::uint64_t r = below(100);
        if (r < 50)
            return second + 1; // wraps at 2^32
        if (r < 65)
            return second;
        if (r < 75)
            return second - static_cast<std::uint32_t>(between(1, 100000));
        if (r < 85)
            return second + static_cast<std::uint32_t>(between(2, 1000));
        // Lands on one of the last three values before the wrap, so at most three steps of +1 lead
        // to 0.
        if (r < 92)
            return 0xFFFFFFFFu - static_cast<std::uint32_t>(below(3));
        return static_cast<std::uint32_t>(m_rng());
    }

    // `with_stalls`: the loop now and then wakes late, as on a stalled machine.
    std::vector<Event> session(std::size_t count, bool with_recalculate, bool with_stalls = true)
    {
        // The list can end one longer than `count`, since a whole click adds two events after a
        // single size test; the reserve allows for it.
        std::vector<Event> events;
        events.reserve(count + 1);
        // One session in four starts sixteen seconds before the wrap to 0, so that ordinary +1
        // steps can cross it.
        std::uint32_t second = below(4) == 0 ? 0xFFFFFFF0u : static_cast<std::uint32_t>(m_rng());
        // Every generated session sets the second first. Shrinking may drop this event; the window
        // and the model then stay on the second they were built with.
        events.push_back({ Event::Kind::set_second, 0, 0, 0, second });
        if (with_recalculate)
            events.push_back({ Event::Kind::enable_recalculate });
        std::pair<int, int> last_press { 0, 0 };
        while (events.size() < count) {
            // Shares in thousandths: 170 presses, 150 releases, 160 whole clicks, 100 moves, 15
            // leaves, 245 advances, 140 second changes and 20 stalls.
            std::uint64_t r = below(1000);
            if (r < 170) {
                last_press = point();
                events.push_back({ Event::Kind::press, last_press.first, last_press.second });
            } else if (r < 320) {
                // Half of the releases return to the last press point, so a click can also
                // complete with other events between its two halves. The rest fall anywhere, and a
                // release may come with no press before it.
                auto [x, y] = below(2) ? last_press : point();
                events.push_back({ Event::Kind::release, x, y });
            } else if (r < 480) { // a whole click at one point
                last_press = point();
                events.push_back({ Event::Kind::press, last_press.first, last_press.second });
                events.push_back({ Event::Kind::release, last_press.first, last_press.second });
            } else if (r < 580) {
                auto [x, y] = point();
                events.push_back({ Event::Kind::move, x, y });
            } else if (r < 595) {
                events.push_back({ Event::Kind::leave });
            } else if (r < 840) {
                events.push_back({ Event::Kind::advance, 0, 0, advance_ms() });
            } else if (r < 980) {
                second = next_second(second);
                events.push_back({ Event::Kind::set_second, 0, 0, 0, second });
            } else if (with_stalls) {
                // Both branches make one draw from the same range, so turning stalls off changes
                // the kind of these events and leaves the rest of the seed's list as it was.
                events.push_back({ Event::Kind::late_wake, 0, 0, between(1, 2000) });
            } else {
                events.push_back({ Event::Kind::advance, 0, 0, between(1, 2000) });
            }
        }
        return events;
    }

private:
    std::mt19937_64 m_rng;
};

// --- replaying events on the window and the model ---------------------------

fw::Rgb const orange { 255, 128, 0 };
fw::Rgb const black { 0, 0, 0 };

// Paints every shown control from scratch, back to front, as the whole window
// would look if nothing had been painted before.
fw::Framebuffer fresh_paint(TMorvane_3 const& board)
{
    // Painting goes to a frame of its own, so the window's screen stays untouched for the
    // comparison.
    fw::Framebuffer frame(board.ClientWidth(), board.ClientHeight());
    fw::Rect all = frame.bounds();
    frame.fill_rect(all, board.Color, all);
    for (auto const& control : board.Controls()) {
        // A control reaching past the client area is cropped to it, and one wholly outside gives
        // an empty clip and is skipped.
        fw::Rect clip = all.intersected(control->BoundsRect());
        if (control->Visible() && !clip.empty())
            control->Paint(frame, clip);
    }
    return frame;
}

// Keeps one window and one model in step from the same calendar second. Each event must reach both
// sides before check() runs, and check() also remembers the last counts, so one Replay serves one
// event list only.
class Replay {
public:
    // The reference model delivers every status tick, so by default the
    // window does too; `sleep_when_quiet` keeps the window as it ships, with
    // quiet status ticks skipped.
    explicit Replay(bool sleep_when_quiet = false)
        : m_window(1000000000u)
        , m_model(1000000000u)
    {
        // Set before the first event, so one rule holds for the whole replay.
        m_window.board().Show_Data->SkipQuietTicks = sleep_when_quiet;
    }

    ReferenceBoard const& model() const { return m_model; }
    testing_support::BoardHarness& window() { return m_window; }

    void apply(Event const& e)
    {
        auto& backend = m_window.backend();
        switch (e.kind) {
        case Event::Kind::press:
            m_window.press(e.x, e.y);
            m_model.press(e.x, e.y);
            break;
        case Event::Kind::release:
            m_window.release(e.x, e.y);
            m_model.release(e.x, e.y);
            break;
        case Event::Kind::move:
            m_window.move(e.x, e.y);
            m_model.move(e.x, e.y);
            break;
        case Event::Kind::leave:
            // The leave goes straight to the backend, and the advance by 0 follows it at the same
            // virtual time, so the model needs no time step either.
            backend.inject({ fw::InputEvent::Kind::Leave, {} });
            m_window.advance(0);
            m_model.leave();
            break;
        case Event::Kind::advance:
            m_window.advance(e.ms);
            m_model.advance(e.ms);
            break;
        case Event::Kind::late_wake: {
            // The loop did not run for a while (a stalled machine): one turn at the late time.
            std::uint64_t late = m_window.now_ms() + e.ms;
            // Unlike an advance, the clock jumps over all deadlines in between before the loop
            // runs once. From 1000 ms with a lateness of 300, both the clock and the wait limit
            // stand at 1300, so the turn has no later time to wait for.
            backend.set_now_ms(late);
            backend.set_wait_limit_ms(late);
            m_window.application().RunTurn();
            m_model.late_wake(e.ms);
            break;
        }
        case Event::Kind::set_second:
            m_window.set_calendar_second(e.second);
            m_model.calendar_second = e.second;
            break;
        case Event::Kind::enable_recalculate:
            m_window.board().ReCalculate->SetEnabled(true);
            // One turn with nothing due, so the change is painted as any other.
            backend.set_wait_limit_ms(m_window.now_ms());
            m_window.application().RunTurn();
            m_model.recalculate_enabled = true;
            break;
        }
    }

    // Empty when the window agrees with the model and keeps its invariants.
    std::string check(bool compare_whole_screen)
    {
        // Differences are gathered in `out` and not returned at the first one, so a report shows
        // everything that went wrong after the same event.
        TMorvane_3 const& b = m_window.board();
        ReferenceBoard const& m = m_model;
        std::ostringstream out;
        auto expect = [&out](auto const& actual, auto const& expected, char const* what) {
            if (!(actual == expected))
                out << what << " is " << actual << ", the model says " << expected << "\n";
        };

        // Invariants that hold whatever the model says.
        int animations = b.Timer1->Enabled() + b.Timer2->Enabled() + b.RecalculateTimer->Enabled();
        // Each Enabled() adds 0 or 1, so the sum counts running animations. Show_Data is left out
        // because the status timer may run beside any of them.
        if (animations > 1)
            out << animations << " animations run at once\n";
        // Compared with the previous check, not with the model, so a count falling from 5 to 4 is
        // reported even if the model falls too.
        if (b.Wins->Tag < m_last_wins || b.Miss->Tag < m_last_miss)
            out << "a count went down\n";
        m_last_wins = b.Wins->Tag;
        m_last_miss = b.Miss->Tag;
        if (b.Current_Bet->Tag < -1 || b.Current_Bet->Tag > 5)
            out << "bet index " << b.Current_Bet->Tag << " out of -1..5\n";
        if (b.ReCalculate->Tag < 0 || b.ReCalculate->Tag > 3)
            out << "draw offset " << b.ReCalculate->Tag << " out of 0..3\n";
        for (auto* gauge : { b.CGauge1, b.CGauge2 })
            if (gauge->Progress() < 0 || gauge->Progress() > 100)
                out << gauge->Name() << " at " << gauge->Progress() << " out of 0..100\n";

        expect(b.Current_Num->Tag, m.current_num, "Current_Num tag");
        expect(b.Current_Bet->Tag, m.current_bet, "Current_Bet tag");
        expect(b.Wins->Tag, m.wins, "Wins tag");
        expect(b.Miss->Tag, m.miss, "Miss tag");
        expect(b.ReCalculate->Tag, m.draw_offset, "ReCalculate tag");
        auto lit = lit_tiles(b);
        auto crossed = crossed_tiles(b);
        for (std::size_t n = 0; n < 37; ++n) {
            if (lit[n]->Visible() != m.lit[n])
                out << "lit tile " << n << (m.lit[n] ? " hidden" : " shown") << "\n";
            // Tested against a constant: a crossed tile must stay shown whether its lit tile is
            // shown or not.
            if (!crossed[n]->Visible())
                out << "crossed tile " << n << " hidden\n";
        }
        auto badges = bet_badges(b);
        for (std::size_t i = 0; i < 6; ++i)
            if (badges[i]->Visible() != m.badges[i])
                out << "badge " << i << (m.badges[i] ? " dark" : " lit") << "\n";
        expect(b.CGauge1->Progress(), m.long_gauge, "CGauge1");
        expect(b.CGauge2->Progress(), m.small_gauge, "CGauge2");
        // Paired with m.timers by position, so this order must be the model's order of timer ids.
        fw::TTimer const* timers[] { b.Timer1, b.Timer2, b.Show_Data, b.RecalculateTimer };
        for (std::size_t i = 0; i < 4; ++i) {
            auto const& t = m.timers[i];
            expect(timers[i]->Enabled(), t.enabled, timers[i]->Name().c_str());
            // Deadlines count only while the timer is enabled; an enabled timer without one reads
            // as 0. The joined name is a temporary that lives until the call ends, which is long
            // enough for its c_str().
            if (t.enabled)
                expect(timers[i]->Deadline().value_or(0), t.deadline_ms, (timers[i]->Name() + " deadline").c_str());
        }
        expect(b.Wins->Caption(), m.wins_text, "Wins caption");
        expect(b.Miss->Caption(), m.miss_text, "Miss caption");
        expect(b.Current_Bet->Caption(), m.bet_text, "Current_Bet caption");
        expect(b.Current_Num->Caption(), m.num_text, "Current_Num caption");
        expect(b.ReCalculate->Enabled(), m.recalculate_enabled, "ReCalculate enabled");
        expect(m_window.now_ms(), m.now_ms, "virtual time");
        // Without a pointer position the model has no cursor to predict, so the cursor is left
        // unchecked.
        if (m.pointer) {
            bool hand = m_window.backend().cursor() == fw::TCursor::crHandPoint;
            expect(hand, m.hand_cursor(), "hand cursor");
        }

        // The long bar on screen: filled share rounded down, orange, then black.
        int filled = 441 * m.long_gauge / 100;
        // Progress 41 gives 441 * 41 / 100 = 180 filled columns: 179 must be orange and 180 black.
        // At 0 there is no orange column to test, and at 100 no black one.
        if (filled > 0 && !(m_window.pixel(filled - 1, 76) == orange))
            out << "long bar not orange at column " << filled - 1 << "\n";
        if (filled < 441 && !(m_window.pixel(filled, 76) == black))
            out << "long bar not black at column " << filled << "\n";

        if (compare_whole_screen) {
            fw::Framebuffer expected = fresh_paint(b);
            fw::Framebuffer const& screen = m_window.backend().screen();
            // The scan runs only if nothing else was reported. The break leaves just the inner
            // loop; the tellp() test then stops the rows, so a single differing pixel is named.
            for (int y = 0; y < expected.height() && out.tellp() == 0; ++y)
                for (int x = 0; x < expected.width(); ++x)
                    if (!(screen.pixel(x, y) == expected.pixel(x, y))) {
                        out << "screen at " << x << "," << y << " differs from a fresh paint of the window\n";
                        break;
                    }
        }
        return out.str();
    }

private:
    testing_support::BoardHarness m_window;
    ReferenceBoard m_model;
    std::int32_t m_last_wins = 0;
    std::int32_t m_last_miss = 0;
};

// Comparing every pixel is costly, so it is done at events 0, 97, 194 and so on. Damage seen only
// on screen may therefore be reported up to 96 events after it arose.
constexpr std::size_t screen_check_every = 97;

struct Failure {
    // Keeping index + 1 events keeps the failure.
    std::size_t index; // of the event after which the check failed
    std::string what;
};

// Stops at the first event whose check fails, and fills `coverage` only when the whole list
// passes. The last event always gets the full screen comparison, so a screen failure is still
// found after the list has been cut to end at it.
std::optional<Failure> replay(std::vector<Event> const& events, Coverage* coverage = nullptr)
{
    Replay r;
    for (std::size_t i = 0; i < events.size(); ++i) {
        r.apply(events[i]);
        std::string what = r.check(i % screen_check_every == 0 || i + 1 == events.size());
        if (!what.empty())
            return Failure { i, what };
    }
    if (coverage)
        *coverage = r.model().coverage;
    return std::nullopt;
}

// Delta debugging: drops ever smaller chunks while the list still fails, and
// cuts the list after the event where it fails.
template<typename Replayer>
std::vector<Event> shrink(std::vector<Event> events, Replayer fails, std::size_t budget = 4000)
{
    // Number of chunks the list is split into. Ten events with nothing removable are tried in
    // chunks of 5, then 3, 2 and 1 as parts goes 2, 4, 8, 10.
    std::size_t parts = 2;
    // Each candidate replay uses up one unit of budget. When it runs out, the list reached so far
    // is returned: it still fails, but may not be the shortest.
    while (events.size() >= 2 && budget > 0) {
        // Rounded up, so a chunk is never empty and the loop below always moves forward.
        std::size_t chunk = (events.size() + parts - 1) / parts;
        bool reduced = false;
        for (std::size_t start = 0; start < events.size() && budget > 0; start += chunk) {
            std::vector<Event> candidate(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(start));
            candidate.insert(candidate.end(),
                events.begin() + static_cast<std::ptrdiff_t>(std::min(start + chunk, events.size())), events.end());
            --budget;
            // Any failure counts, not just the original one, so the shrunk list may end up showing
            // a different mismatch.
            if (std::optional<Failure> failure = fails(candidate)) {
                // Events after the failing one cannot matter: a failure at index 12 leaves 13
                // events.
                candidate.resize(failure->index + 1);
                events = std::move(candidate);
                // One chunk is gone, so one part fewer keeps the chunk size about the same. The
                // scan starts again from the front of the new list.
                parts = std::max<std::size_t>(parts - 1, 2);
                reduced = true;
                break;
            }
        }
        if (!reduced) {
            // Chunks were already single events and none could be dropped, so finer splitting is
            // impossible.
            if (parts >= events.size())
                break;
            parts = std::min(events.size(), parts * 2);
        }
    }
    return events;
}

std::uint64_t env_number(char const* name, std::uint64_t fallback)
{
    char const* text = std::getenv(name);
    // Unset and empty variables both give the fallback. Base 0 accepts decimal, 0x hexadecimal and
    // leading-zero octal, so 010 reads as 8.
    return text && *text ? std::strtoull(text, nullptr, 0) : fallback;
}

std::uint64_t session_seed(std::uint64_t seed, std::uint64_t session)
{
    // The SplitMix64 mixing steps turn neighbouring session numbers into unrelated seeds. Each
    // step can be undone, so two sessions of one seed never share a result; the unsigned overflow
    // is intended.
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ull * (session + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}

// Second 1000000000: the seed every known-value check of the draw starts from.
TEST(ReferenceModel, DrawReseededAtAKnownSecondGivesItsKnownValues)
{
    model::SeededLcg draw;
    draw.reseed(1000000000u);
    EXPECT_EQ(draw.state, 2224542209u);
    EXPECT_EQ(draw.draw(), 892468699);
    EXPECT_EQ(draw.draw(), 1896159423);
    EXPECT_EQ(draw.draw(), 156159598);
}

TEST(ReferenceModel, TicksAtAKnownSecondStepTheBarsAndDrawTheBet)
{
    // The two new-advice rows differ only in the offset: the bet drawn is 3, and 3 + 3 = 6 wraps
    // to 0 among the six bets. The kept-advice row must leave the bet at -1, and the re-calculate
    // row must change the offset and not the bet.
    struct Case {
        char const* name;
        model::TimerId timer;
        int offset;
        int expected_gauge;
        int expected_bet;
        int expected_offset;
    } const cases[] {
        { "new advice, offset 0", model::timer1, 0, 41, 3, 0 },
        { "new advice, offset 3 wraps", model::timer1, 3, 41, 0, 3 },
        { "kept advice keeps the bet", model::timer2, 0, 44, -1, 0 },
        { "re-calculate", model::recalculate_timer, 0, 3, -1, 3 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ReferenceBoard m(1000000000u);
        m.draw_offset = c.offset;
        (c.timer == model::recalculate_timer ? m.small_gauge : m.long_gauge)
            = c.timer == model::recalculate_timer ? 0 : 40;
        m.tick(c.timer);
        EXPECT_EQ(c.timer == model::recalculate_timer ? m.small_gauge : m.long_gauge, c.expected_gauge);
        EXPECT_EQ(m.current_bet, c.expected_bet);
        EXPECT_EQ(m.draw_offset, c.expected_offset);
    }
}

// The numbers where a range ends or the colours change their parity.
TEST(ReferenceModel, CoversTheNumbersAtTheRangeAndColourEdges)
{
    // Each row takes one bet from each of the pairs 0/5, 1/4 and 2/3: 0 up to 18 and 5 from 19, 1
    // for even and 4 for odd numbers. Hence three bets cover each number listed.
    struct Case {
        int number;
        std::array<int, 3> bets;
    } const cases[] { { 1, { 0, 2, 4 } }, { 2, { 0, 1, 3 } }, { 10, { 0, 1, 3 } }, { 11, { 0, 3, 4 } },
        { 12, { 0, 1, 2 } }, { 18, { 0, 1, 2 } }, { 19, { 2, 4, 5 } }, { 28, { 1, 3, 5 } }, { 29, { 3, 4, 5 } },
        { 30, { 1, 2, 5 } }, { 36, { 1, 2, 5 } } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.number);
        // -1 and 6 lie just outside the six bets and appear in no row, so they must cover nothing.
        for (int bet = -1; bet <= 6; ++bet)
            EXPECT_EQ(model::covers(bet, c.number), std::find(c.bets.begin(), c.bets.end(), bet) != c.bets.end())
                << bet;
    }
    // No bet covers number 0, whatever the advice.
    for (int bet = -1; bet <= 6; ++bet)
        EXPECT_FALSE(model::covers(bet, 0));
}

// The shrinker, on a planted failure: "the second accepted spin fails" must
// come down to the few events that make two spins.
TEST(ModelBasedRandomTest, ShrinksAFailureToTheEventsThatShowIt)
{
    // Has the same form as replay() but looks only at the model's spin count, so the shrinker is
    // tested with a known answer while the window itself is sound.
    auto second_spin_fails = [](std::vector<Event> const& list) -> std::optional<Failure> {
        Replay r;
        for (std::size_t i = 0; i < list.size(); ++i) {
            r.apply(list[i]);
            if (r.model().coverage.accepted_spins >= 2)
                return Failure { i, "planted" };
        }
        return std::nullopt;
    };
    std::vector<Event> events = EventSource(7).session(3000, false);
    // The shrinker needs a list that fails to begin with.
    ASSERT_TRUE(second_spin_fails(events));
    std::vector<Event> shortest = shrink(events, second_spin_fails);
    std::string listing;
    for (Event const& e : shortest)
        listing += describe(e) + "\n";
    SCOPED_TRACE(listing);
    ASSERT_TRUE(second_spin_fails(shortest));
    // Two presses, two releases and, between the spins, time and perhaps a new second.
    EXPECT_GE(shortest.size(), 5u);
    EXPECT_LE(shortest.size(), 8u);
}

TEST(ModelBasedRandomTest, WindowFollowsTheRulesThroughRandomSessions)
{
    std::uint64_t const seed = env_number("MORVANE_MODEL_SEED", 20240611);
    std::uint64_t const total_events = env_number("MORVANE_MODEL_EVENTS", 240000);
    constexpr std::size_t session_events = 24000;
    // Rounded up to whole sessions: 240000 events make 10 sessions, and 24001 would make 2.
    std::size_t const sessions = static_cast<std::size_t>((total_events + session_events - 1) / session_events);

    Coverage sum;
    for (std::size_t s = 0; s < sessions; ++s) {
        // Odd sessions enable ReCalculate, so at least two sessions are needed to see both
        // variants.
        bool with_recalculate = s % 2 == 1;
        EventSource source(session_seed(seed, s));
        std::vector<Event> events = source.session(session_events, with_recalculate);
        Coverage coverage;
        if (auto failure = replay(events, &coverage)) {
            // Cutting first makes every candidate replay during shrinking shorter.
            events.resize(failure->index + 1);
            // The lambda is needed because a default argument is not part of a function's type:
            // replay passed directly could not be called with the list alone.
            std::vector<Event> shortest = shrink(events, [](std::vector<Event> const& list) { return replay(list); });
            // Run again for its message, since the short list may fail in another way than the
            // long one did.
            auto final_failure = replay(shortest);
            std::ostringstream report;
            report << "seed " << seed << " (MORVANE_MODEL_SEED=" << seed << "), session " << s
                   << (with_recalculate ? " with ReCalculate enabled" : "") << ": after event " << failure->index
                   << ":\n"
                   << failure->what << "shortest event list (" << shortest.size() << " events), failing with:\n"
                   << (final_failure ? final_failure->what : std::string("(no longer fails)\n"));
            for (Event const& e : shortest)
                report << "  " << describe(e) << "\n";
            FAIL() << report.str();
        }
        // Added field by field, so a new Coverage counter has to be added here as well before its
        // total can be tested.
        sum.accepted_spins += coverage.accepted_spins;
        sum.wins += coverage.wins;
        sum.misses += coverage.misses;
        sum.zeros += coverage.zeros;
        sum.ignored_tile_clicks += coverage.ignored_tile_clicks;
        sum.recalculate_runs += coverage.recalculate_runs;
        sum.ended_new_advice += coverage.ended_new_advice;
        sum.ended_kept_advice += coverage.ended_kept_advice;
        sum.ended_recalculate += coverage.ended_recalculate;
        sum.late_passes_with_overdue_timers += coverage.late_passes_with_overdue_timers;
        sum.clamped_last_steps += coverage.clamped_last_steps;
    }
    std::printf(
        "seed %llu, %zu sessions of %zu events: %ld spins (%ld wins, %ld misses, %ld zeros), %ld ignored tile "
        "clicks, %ld re-calculate runs, animations ended %ld/%ld/%ld, %ld clamped last steps, %ld overdue ticks\n",
        static_cast<unsigned long long>(seed), sessions, session_events, sum.accepted_spins, sum.wins, sum.misses,
        sum.zeros, sum.ignored_tile_clicks, sum.recalculate_runs, sum.ended_new_advice, sum.ended_kept_advice,
        sum.ended_recalculate, sum.clamped_last_steps, sum.late_passes_with_overdue_timers);
    // The run must have reached every state, or it proved little.
    EXPECT_GT(sum.wins, 0);
    EXPECT_GT(sum.misses, 0);
    EXPECT_GT(sum.zeros, 0);
    EXPECT_GT(sum.ignored_tile_clicks, 0);
    EXPECT_GT(sum.ended_new_advice, 0);
    EXPECT_GT(sum.ended_kept_advice, 0);
    EXPECT_GT(sum.ended_recalculate, 0);
    EXPECT_GT(sum.clamped_last_steps, 0);
    EXPECT_GT(sum.late_passes_with_overdue_timers, 0);
}

namespace {

// What a window showed, sampled at every virtual millisecond: each change of
// the screen, with when it came and the event it came in.
struct ScreenChange {
    std::uint64_t at_ms;
    std::size_t event;
    std::uint64_t hash;
    // Time, event index and hash must all match, so the right picture one millisecond late still
    // counts as a difference.
    bool operator==(ScreenChange const&) const = default;
};

// Reduces a frame to one number, so a history need not store whole frames; equal hashes are taken
// as equal screens.
std::uint64_t screen_hash(fw::Framebuffer const& screen)
{
    std::uint64_t h = 0xcbf29ce484222325ull; // FNV-1a over the pixel words
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            h = (h ^ screen.row(y)[x]) * 0x100000001b3ull;
    return h;
}

struct ScreenHistory {
    std::vector<ScreenChange> changes;
    // Counts the ticks that reached the handler, so skipped ones do not appear.
    long status_ticks = 0;
};

// Replays `events` one virtual millisecond at a time. Only one window runs at
// a time: the running backend is the program's one clock.
ScreenHistory screen_history(std::vector<Event> const& events, bool sleep_when_quiet)
{
    ScreenHistory history;
    Replay r(sleep_when_quiet);
    fw::TTimer& status = *r.window().board().Show_Data;
    // Copied before the handler is replaced, so the counting wrapper can still run the real
    // refresh.
    fw::TNotifyEvent refresh = status.OnTimer;
    status.OnTimer = [&](fw::TObject* sender) {
        ++history.status_ticks;
        refresh(sender);
    };
    auto const& backend = r.window().backend();
    // No present count is negative, so the first sample always records the starting screen.
    int seen_presents = -1;
    auto sample = [&](std::size_t index) {
        // Only a present changes the screen.
        if (backend.present_calls() == seen_presents)
            return;
        seen_presents = backend.present_calls();
        std::uint64_t hash = screen_hash(backend.screen());
        // A present that leaves the pixels as they were is no change. The two windows may present
        // a different number of times, and only visible differences should count.
        if (history.changes.empty() || history.changes.back().hash != hash)
            history.changes.push_back({ r.window().now_ms(), index, hash });
    };
    for (std::size_t i = 0; i < events.size(); ++i) {
        Event const& e = events[i];
        // Events other than advances are applied whole and sampled once, at the time they leave
        // the clock at.
        if (e.kind != Event::Kind::advance) {
            r.apply(e);
            sample(i);
            continue;
        }
        // An advance of 0 ms runs no step here and leaves no sample, on both windows alike.
        for (std::uint64_t ms = 0; ms < e.ms; ++ms) {
            r.apply({ Event::Kind::advance, 0, 0, 1 });
            sample(i);
        }
    }
    // The wrapper refers to locals of this function, so it is removed before they go out of scope;
    // the window in `r` is destroyed after `refresh`.
    status.OnTimer = refresh;
    return history;
}

}

// The same random sessions on a window that skips quiet status ticks and on
// one that delivers them all: the screens must agree at every virtual
// millisecond. Stalls of the loop are left out: a sleeping refresh does not
// see them, so its grid does not shift as a woken one's does (see
// TimerSkippingQuietTicks.KeepsItsGridThroughAStall).
TEST(ModelBasedRandomTest, SkippingQuietStatusTicksChangesNoFrame)
{
    std::uint64_t const seed = env_number("MORVANE_MODEL_SEED", 20240611);
    std::size_t const sessions = env_number("MORVANE_TWIN_SESSIONS", 4);
    std::size_t const session_events = env_number("MORVANE_TWIN_EVENTS", 6000);
    long delivered_sleeping = 0;
    long delivered_awake = 0;
    std::size_t screen_changes = 0;
    for (std::size_t s = 0; s < sessions; ++s) {
        SCOPED_TRACE("session " + std::to_string(s) + " of seed " + std::to_string(seed));
        // The changed seed gives lists other than those of the test above for the same environment
        // seed. The last argument turns stalls off.
        std::vector<Event> events
            = EventSource(session_seed(seed ^ 0x51EE9, s)).session(session_events, s % 2 == 1, false);
        ScreenHistory sleeping = screen_history(events, true);
        ScreenHistory awake = screen_history(events, false);
        // Stops at the end of the shorter history. If one has 120 changes and the other the same
        // 120 and one more, the first iterator is at its end and the second is not, so both must
        // be tested.
        auto [first_s, first_a] = std::mismatch(
            sleeping.changes.begin(), sleeping.changes.end(), awake.changes.begin(), awake.changes.end());
        if (first_s != sleeping.changes.end() || first_a != awake.changes.end()) {
            auto where = [&](auto it, auto end) {
                // The end test comes first because an end iterator cannot be read.
                return it == end ? std::string("no further change")
                                 : "a change at " + std::to_string(it->at_ms) + " ms in event "
                        + std::to_string(it->event) + " (" + describe(events[it->event]) + ")";
            };
            FAIL() << "skipping quiet ticks: " << where(first_s, sleeping.changes.end())
                   << "; delivering all: " << where(first_a, awake.changes.end());
        }
        screen_changes += sleeping.changes.size();
        delivered_sleeping += sleeping.status_ticks;
        delivered_awake += awake.status_ticks;
    }
    std::printf("%zu screen changes agree; status ticks delivered: %ld skipping quiet ones, %ld otherwise\n",
        screen_changes, delivered_sleeping, delivered_awake);
    // Two empty histories would agree as well, so the sessions must show more than 100 changes
    // each on average: over 400 for four sessions.
    EXPECT_GT(screen_changes, sessions * 100) << "the sessions showed too little";
    // If skipping had no effect, both counts would be equal and the comparison above would prove
    // nothing.
    EXPECT_LT(delivered_sleeping, delivered_awake / 2) << "the refresh hardly ever slept";
}
