// What the timers cost on screen: a status tick that changes no visible text
// presents nothing, and an animation tick presents its bar and what changed.
#include "tests/harness.h"
#include "tests/model/reference_board.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using testing_support::BoardHarness;
// One of the board's timers, as a case names it.
using BoardTimer = fw::TTimer* TMorvane_3::*;

constexpr long long circle_pixels = 15 * 13;
constexpr long long long_bar_pixels = 441 * 9;
constexpr long long small_bar_pixels = 91 * 14;
constexpr long long badge_pixels = 57 * 32; // its last row lies below the client area

constexpr model::Box small_bar { 336, 56, 91, 14 };

// Moves time in steps of at most `step_ms`, turning the calendar second on
// every whole virtual second so that the animations' steps change.
void advance_with_calendar(BoardHarness& h, std::uint64_t ms)
{
    std::uint64_t target = h.now_ms() + ms;
    while (h.now_ms() < target) {
        std::uint64_t next_second = (h.now_ms() / 1000 + 1) * 1000;
        std::uint64_t stop = std::min(target, next_second);
        h.advance(stop - h.now_ms());
        if (h.now_ms() == next_second)
            h.set_calendar_second(1000000000u + static_cast<std::uint32_t>(next_second / 1000));
    }
}

bool busy(TMorvane_3 const& b) { return b.Timer1->Enabled() || b.Timer2->Enabled() || b.RecalculateTimer->Enabled(); }

void finish_animation(BoardHarness& h)
{
    for (int i = 0; i < 100000 && busy(h.board()); ++i)
        advance_with_calendar(h, 10);
    ASSERT_FALSE(busy(h.board()));
}

void spin(BoardHarness& h, int number) { h.click(*lit_tiles(h.board())[static_cast<std::size_t>(number)]); }

// A number that wins against the advice now lit.
int winning_number(TMorvane_3 const& b)
{
    for (int n = 1; n <= 36; ++n)
        if (model::covers(b.Current_Bet->Tag, n))
            return n;
    return 0;
}

std::optional<std::uint64_t> earliest_other_deadline(TMorvane_3 const& b)
{
    std::optional<std::uint64_t> earliest;
    for (fw::TTimer const* t : { b.Timer1, b.Timer2, b.RecalculateTimer })
        if (auto d = t->Deadline(); d && (!earliest || *d < *earliest))
            earliest = d;
    return earliest;
}

// Runs up to the next status tick that falls on no other timer's deadline,
// then runs that tick alone and reports the pixels it presented.
long long run_lone_status_tick(BoardHarness& h)
{
    TMorvane_3& b = h.board();
    for (;;) {
        std::uint64_t status = b.Show_Data->Deadline().value();
        auto other = earliest_other_deadline(b);
        if (!other || *other > status)
            break;
        h.advance(*other - h.now_ms());
    }
    h.advance(*b.Show_Data->Deadline() - h.now_ms() - 1);
    h.backend().reset_present_counters();
    h.advance(1);
    return h.backend().presented_pixels();
}

}

TEST(PaintCost, StatusTickThatChangesNoVisibleTextPresentsNothing)
{
    struct Case {
        char const* name;
        std::function<void(BoardHarness&)> reach;
    } const cases[] {
        { "before the first spin", [](BoardHarness&) {} },
        { "ready after a miss",
            [](BoardHarness& h) {
                spin(h, 7);
                finish_animation(h);
            } },
        { "ready after a zero",
            [](BoardHarness& h) {
                spin(h, 0);
                finish_animation(h);
            } },
        { "ready after a win",
            [](BoardHarness& h) {
                spin(h, 7);
                finish_animation(h);
                spin(h, winning_number(h.board()));
                finish_animation(h);
            } },
        { "during the new-advice animation", [](BoardHarness& h) { spin(h, 17); } },
        { "during the kept-advice animation",
            [](BoardHarness& h) {
                spin(h, 17);
                finish_animation(h);
                spin(h, winning_number(h.board()));
                ASSERT_TRUE(h.board().Timer2->Enabled());
            } },
        { "during the re-calculate run",
            [](BoardHarness& h) {
                h.board().ReCalculate->SetEnabled(true);
                h.click(*h.board().ReCalculate);
                ASSERT_TRUE(h.board().RecalculateTimer->Enabled());
            } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        BoardHarness h;
        c.reach(h);
        TMorvane_3 const& b = h.board();
        // The first tick may still have a new number for the circle: then it
        // presents the circle and nothing else.
        for (int tick = 0; tick < 12; ++tick) {
            SCOPED_TRACE("tick " + std::to_string(tick));
            std::string circle_after = b.Current_Num->Tag < 0 ? "" : std::to_string(b.Current_Num->Tag);
            bool circle_changes = b.Current_Num->Caption() != circle_after;
            EXPECT_EQ(run_lone_status_tick(h), circle_changes ? circle_pixels : 0);
            EXPECT_EQ(b.Current_Num->Caption(), circle_after);
        }
    }
}

TEST(PaintCost, AnimationTickPresentsItsBarAndWhatChanged)
{
    struct Case {
        char const* name;
        std::function<void(BoardHarness&)> start;
        BoardTimer timer;
        model::Box bar;
        long long bar_pixels;
    } const cases[] {
        { "first new advice", [](BoardHarness& h) { spin(h, 7); }, &TMorvane_3::Timer1, model::long_bar,
            long_bar_pixels },
        { "new advice after a zero, putting out the old badge",
            [](BoardHarness& h) {
                spin(h, 7);
                finish_animation(h);
                spin(h, 0);
            },
            &TMorvane_3::Timer1, model::long_bar, long_bar_pixels },
        { "kept advice",
            [](BoardHarness& h) {
                spin(h, 7);
                finish_animation(h);
                spin(h, winning_number(h.board()));
            },
            &TMorvane_3::Timer2, model::long_bar, long_bar_pixels },
        { "re-calculate run",
            [](BoardHarness& h) {
                h.board().ReCalculate->SetEnabled(true);
                h.click(*h.board().ReCalculate);
            },
            &TMorvane_3::RecalculateTimer, small_bar, small_bar_pixels },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        BoardHarness h;
        c.start(h);
        TMorvane_3& b = h.board();
        fw::TTimer* timer = b.*(c.timer);
        fw::TCGauge* gauge = c.timer == &TMorvane_3::RecalculateTimer ? b.CGauge2 : b.CGauge1;
        ASSERT_TRUE(timer->Enabled());
        int ticks = 0;
        while (timer->Enabled() && ticks < 5000) {
            ++ticks;
            // Bring the clock to just before the tick, with the circle up to date.
            advance_with_calendar(h, *timer->Deadline() - h.now_ms() - 1);
            fw::Framebuffer before = h.backend().screen();
            int progress_before = gauge->Progress();
            auto badges = bet_badges(b);
            auto tiles = lit_tiles(b);
            std::vector<bool> badge_before, tile_before;
            for (auto* badge : badges)
                badge_before.push_back(badge->Visible());
            for (auto* tile : tiles)
                tile_before.push_back(tile->Visible());

            h.backend().reset_present_counters();
            h.advance(1);

            // Where a change may show: the bar, and every badge or tile whose visibility changed.
            std::vector<model::Box> allowed { c.bar };
            long long changed_controls = 0;
            for (std::size_t i = 0; i < badges.size(); ++i)
                if (badges[i]->Visible() != badge_before[i]) {
                    allowed.push_back(model::badge_boxes[i]);
                    changed_controls += badge_pixels;
                }
            for (std::size_t n = 0; n < tiles.size(); ++n)
                if (tiles[n]->Visible() != tile_before[n])
                    allowed.push_back(model::tile_box(static_cast<int>(n)));
            fw::Framebuffer const& after = h.backend().screen();
            for (int y = 0; y < after.height(); ++y)
                for (int x = 0; x < after.width(); ++x) {
                    bool inside = std::any_of(
                        allowed.begin(), allowed.end(), [&](model::Box const& box) { return box.contains(x, y); });
                    if (!inside && !(after.pixel(x, y) == before.pixel(x, y)))
                        FAIL() << "tick " << ticks << " changed " << x << "," << y
                               << " outside the bar and the changed controls";
                }
            if (timer->Enabled()) {
                // A middle tick: the bar when it moved, plus the old badge on the first tick.
                long long bar = gauge->Progress() != progress_before ? c.bar_pixels : 0;
                EXPECT_EQ(h.backend().presented_pixels(), bar + changed_controls) << "tick " << ticks;
            }
        }
        EXPECT_FALSE(timer->Enabled());
        EXPECT_GE(ticks, 20);
        EXPECT_EQ(gauge->Progress(), 0);
    }
}
