// The advisor end to end on the board: spin entry and scoring, the two advice
// animations, re-calculate and the status captions, on the virtual clock.
#include "board/tile_grid.h"
#include "tests/harness.h"
#include "tests/model/reference_board.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <string>

namespace {

using fw::Rgb;
using testing_support::BoardHarness;
// One of the board's timers, as a case names it.
using BoardTimer = fw::TTimer* TMorvane_3::*;

// A calendar second whose two draws the cases below rely on. The first,
// 892468699, makes a new-advice step of 1, a kept-advice step of 4 and a
// re-calculate offset of 3; the second, 1896159423, the bet BLACK at offset 0
// and a re-calculate step of 3.
constexpr std::uint32_t pinned_second = 1000000000u;
// The colour circle_ink takes for the number's digits; a pixel of any other colour counts as
// background.
constexpr Rgb yellow { 255, 255, 0 };

// The first calendar second from 1000000000 on whose draws satisfy `wanted`.
std::uint32_t find_second(std::function<bool(std::int32_t d1, std::int32_t d2)> const& wanted)
{
    // The loop ends only at a match, so `wanted` must hold for some second.
    for (std::uint32_t second = pinned_second;; ++second) {
        model::SeededLcg draw; // the draw as the rules define it, not the code under test
        draw.reseed(second);
        // The order matters: a new-advice tick takes its step from the first draw and its bet from
        // the second, as AdvisorModel::tick does.
        std::int32_t d1 = draw.draw();
        std::int32_t d2 = draw.draw();
        if (wanted(d1, d2))
            return second;
    }
}

// The count tells the board's state: 37 at rest, 1 while an advice animation shows the number
// alone, 0 after All_Disabled.
int lit_tile_count(TMorvane_3 const& board)
{
    int count = 0;
    for (auto* tile : lit_tiles(board))
        count += tile->Visible() ? 1 : 0;
    return count;
}

// Bets come out in rising order, so comparing with a list of one bet checks both that its badge is
// lit and that no other is.
std::vector<int> lit_badges(TMorvane_3 const& board)
{
    std::vector<int> lit;
    auto badges = bet_badges(board);
    for (int bet = 0; bet < 6; ++bet)
        if (badges[static_cast<std::size_t>(bet)]->Visible())
            lit.push_back(bet);
    return lit;
}

// Whether the screen shows `picture` on the tile of `number`, leaving out the
// edge columns that neighbouring tiles share.
bool shows_picture(BoardHarness const& h, int number, fw::TPicture const& picture)
{
    // The picture is read with its own width as the stride, so it must be at least as large as the
    // tile's rectangle.
    fw::Rect r = board::tile_rect(number);
    for (int y = 0; y < r.height; ++y)
        for (int x = 1; x < r.width - 1; ++x)
            if (h.pixel(r.left + x, r.top + y)
                != fw::Framebuffer::unpack(picture.Pixels[static_cast<std::size_t>(y * picture.Width + x)]))
                return false;
    return true;
}

// `number` is 0 to 36 and is used as an index, so lit_tiles must list the tiles in the order of
// their numbers.
void click_tile(BoardHarness& h, int number) { h.click(*lit_tiles(h.board())[static_cast<std::size_t>(number)]); }

// --- single ticks -----------------------------------------------------------

// One or more ticks of one timer in a fixed calendar second, called directly.
TEST(AdviceTick, TicksInAKnownSecondStepTheBarAndDrawTheBet)
{
    // With offset 3 a remainder of 5 gives 5 + 3 = 8, past the last bet, 5; taking 6 off leaves 2,
    // RED. The first draw is left free here, so that row cannot name a bar position.
    std::uint32_t red_remainder = find_second([](std::int32_t, std::int32_t d2) { return d2 % 6 == 5; });
    struct Case {
        char const* name;
        std::uint32_t second;
        // A pointer to member, because the table is built before any case has its board.
        BoardTimer timer;
        int ticks;
        std::int32_t offset_before;
        std::int32_t bet_before; // its badge lit when it is one
        int bar_before;
        std::optional<int> bar_after; // of the timer's own bar; unset: not the point of the case
        std::int32_t bet_after;
        std::int32_t offset_after;
    } const cases[] = {
        { "new advice, offset 0: BLACK", pinned_second, &TMorvane_3::Timer1, 1, 0, -1, 40, 41, 3, 0 },
        { "new advice, offset 3 wraps 3 + 3 to 1-18", pinned_second, &TMorvane_3::Timer1, 1, 3, -1, 40, 41, 0, 3 },
        { "new advice, offset 3 shifts a remainder of 5 to RED", red_remainder, &TMorvane_3::Timer1, 1, 3, -1, 0,
            std::nullopt, 2, 3 },
        { "new advice, two ticks in one second take the same step and bet", pinned_second, &TMorvane_3::Timer1, 2, 0,
            -1, 0, 2, 3, 0 },
        { "kept advice keeps the bet and puts its badge out", pinned_second, &TMorvane_3::Timer2, 1, 0, 2, 40, 44, 2,
            0 },
        { "re-calculate draws offset 3 and steps 3", pinned_second, &TMorvane_3::RecalculateTimer, 1, 0, -1, 0, 3, -1,
            3 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        BoardHarness h(c.second);
        TMorvane_3& b = h.board();
        fw::TTimer* timer = b.*c.timer;
        // The two advice timers share CGauge1; only re-calculate fills CGauge2.
        fw::TCGauge* bar = timer == b.RecalculateTimer ? b.CGauge2 : b.CGauge1;
        // The offset lives in ReCalculate's Tag and the bet in Current_Bet's, so a case can start
        // from any pair without playing up to it.
        b.ReCalculate->Tag = c.offset_before;
        b.Current_Bet->Tag = c.bet_before;
        if (c.bet_before >= 0)
            bet_badges(b)[static_cast<std::size_t>(c.bet_before)]->SetVisible(true);
        bar->SetProgress(c.bar_before);
        timer->SetEnabled(true);
        // Calling the handler by hand leaves the virtual clock alone, so both ticks of the
        // two-tick case draw from one second: 0 + 1 + 1 = 2, and BLACK each time.
        for (int i = 0; i < c.ticks; ++i)
            timer->OnTimer(timer);
        if (c.bar_after) {
            EXPECT_EQ(bar->Progress(), *c.bar_after);
        }
        EXPECT_EQ(b.Current_Bet->Tag, c.bet_after);
        EXPECT_EQ(b.ReCalculate->Tag, c.offset_after);
        // No case comes near 100, so the run must still be on and no badge may be lit yet.
        EXPECT_TRUE(timer->Enabled());
        EXPECT_TRUE(lit_badges(b).empty());
    }
}

TEST(AdviceTick, TheBarStopsExactlyAtOneHundredThroughTheClamp)
{
    // A new-advice step is the first draw modulo 6, so 0 to 5; a kept-advice step is the same draw
    // modulo 5, so 0 to 4.
    std::uint32_t step5 = find_second([](std::int32_t d1, std::int32_t) { return d1 % 6 == 5; });
    std::uint32_t step1 = find_second([](std::int32_t d1, std::int32_t) { return d1 % 6 == 1; });
    std::uint32_t kept_step3 = find_second([](std::int32_t d1, std::int32_t) { return d1 % 5 == 3; });
    struct Case {
        char const* name;
        bool kept;
        std::uint32_t second;
        int start;
        // The bar after the tick. It is 0 where the run ends, because the tick that reaches 100
        // also resets it: 98 + 5 = 103 is clamped to 100 and then cleared.
        int after;
        bool ends;
    } const cases[] = {
        { "new advice, 98 + 5 ends at 100", false, step5, 98, 0, true },
        { "new advice, 98 + 1 goes on", false, step1, 98, 99, false },
        { "kept advice, 98 + 3 ends at 100", true, kept_step3, 98, 0, true },
        { "kept advice, 99 + 4 ends", true, pinned_second, 99, 0, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        BoardHarness h(c.second);
        TMorvane_3& b = h.board();
        fw::TTimer* timer = c.kept ? b.Timer2 : b.Timer1;
        // A kept-advice run draws no bet, so one must be there for its badge to be lit at the end.
        b.Current_Bet->Tag = 4;
        // Puts all lit tiles out, so that finding 37 of them afterwards proves the end of the run
        // brought them back.
        b.All_Disabled->Click();
        b.CGauge1->SetProgress(c.start);
        timer->SetEnabled(true);
        timer->OnTimer(timer);
        EXPECT_EQ(b.CGauge1->Progress(), c.after);
        EXPECT_EQ(timer->Enabled(), !c.ends);
        EXPECT_EQ(lit_tile_count(b), c.ends ? 37 : 0);
        EXPECT_EQ(lit_badges(b).size(), c.ends ? 1u : 0u);
    }
}

TEST(ReCalculate, FromNinetyNineTheStepOfThreeClampsToOneHundredAndEndsTheRun)
{
    BoardHarness h(pinned_second);
    TMorvane_3& b = h.board();
    b.RecalculateTimer->SetEnabled(true);
    b.CGauge2->SetProgress(99);
    // Neither the starting 0 nor the expected 3, so the check below shows that the tick wrote a
    // new offset.
    b.ReCalculate->Tag = 1;
    // 99 + 3 = 102 is clamped to 100, which resets the bar and stops the timer in the same tick.
    b.RecalculateTimerTimer(b.RecalculateTimer);
    EXPECT_EQ(b.CGauge2->Progress(), 0);
    EXPECT_FALSE(b.RecalculateTimer->Enabled());
    EXPECT_EQ(b.ReCalculate->Tag, 3);
    // Neither the advice nor the long bar moved.
    EXPECT_EQ(b.CGauge1->Progress(), 0);
    EXPECT_EQ(b.Current_Bet->Tag, -1);
    EXPECT_EQ(lit_tile_count(b), 37);
}

TEST(ReCalculate, AClickStartsTheRunOnlyWhileEnabledAndIdle)
{
    BoardHarness h(pinned_second);
    TMorvane_3& b = h.board();
    // Created disabled: a click reaches nothing.
    h.click(*b.ReCalculate);
    EXPECT_FALSE(b.RecalculateTimer->Enabled());

    // From here on the button itself takes clicks; what turns the next one away is the running
    // advice timer.
    b.ReCalculate->SetEnabled(true);
    h.advance(1);
    click_tile(h, 5);
    ASSERT_TRUE(b.Timer1->Enabled());
    h.click(*b.ReCalculate);
    EXPECT_FALSE(b.RecalculateTimer->Enabled()) << "ignored while an advice animation runs";
    h.run_until_idle();

    // The same click as before, now with no animation running, is accepted.
    h.click(*b.ReCalculate);
    EXPECT_TRUE(b.RecalculateTimer->Enabled());
    EXPECT_EQ(b.CGauge2->Progress(), 0);
    EXPECT_EQ(b.ReCalculate->Tag, 0) << "the offset waits for the first tick";
    h.run_until_idle();
    EXPECT_EQ(b.ReCalculate->Tag, 3);
    EXPECT_EQ(b.CGauge2->Progress(), 0);
}

// --- lengths ----------------------------------------------------------------

TEST(AnimationLength, TheLargestStepsGiveTheShortestRuns)
{
    // The largest step a new-advice tick can take, so no run of that kind can be shorter.
    std::uint32_t new_advice_5 = find_second([](std::int32_t d1, std::int32_t) { return d1 % 6 == 5; });
    struct Case {
        char const* name;
        std::uint32_t second;
        std::function<void(BoardHarness&)> start;
        BoardTimer timer;
        // Ticks until the timer stops: 100 / 5 = 20 and 100 / 4 = 25. Steps of 3 reach 99 after 33
        // ticks, and the 34th is clamped and ends the run.
        int ticks;
    } const cases[] = {
        { "new advice, steps of 5", new_advice_5, [](BoardHarness& h) { click_tile(h, 0); }, &TMorvane_3::Timer1, 20 },
        { "kept advice, steps of 4", pinned_second,
            [](BoardHarness& h) {
                // Bet 0 is 1-18, which covers the 1 clicked next: a win, and so the kept-advice
                // timer.
                h.board().Current_Bet->Tag = 0;
                click_tile(h, 1);
            },
            &TMorvane_3::Timer2, 25 },
        { "re-calculate, steps of 3", pinned_second,
            [](BoardHarness& h) {
                h.board().ReCalculate->SetEnabled(true);
                h.board().ReCalculate->Click();
            },
            &TMorvane_3::RecalculateTimer, 34 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        BoardHarness h(c.second);
        fw::TTimer* timer = h.board().*c.timer;
        c.start(h);
        ASSERT_TRUE(timer->Enabled());
        int ticks = 0;
        while (timer->Enabled()) {
            // One interval a turn gives one tick a turn. The expected counts hold only while the
            // calendar second, and with it the step, stays the same.
            h.advance(timer->Interval());
            ++ticks;
            // Keeps a run that fails to end from hanging the test.
            ASSERT_LT(ticks, 1000);
        }
        EXPECT_EQ(ticks, c.ticks);
    }
}

// --- a whole spin -----------------------------------------------------------

TEST(Spin, FromClickToLitBadge)
{
    BoardHarness h(pinned_second);
    TMorvane_3& b = h.board();
    click_tile(h, 17);
    EXPECT_EQ(b.Current_Num->Tag, 17);
    EXPECT_EQ(lit_tile_count(b), 1);
    EXPECT_TRUE(b.Num_17->Visible());
    EXPECT_TRUE(b.Timer1->Enabled());
    // The user sees 17 alone: every other tile shows its crossed picture.
    for (int n = 0; n <= 36; ++n)
        EXPECT_EQ(shows_picture(h, n, n == 17 ? *b.Num_17->Picture() : *b.Image0->Picture()), true) << n;

    int ticks = 0;
    while (b.Timer1->Enabled()) {
        h.advance(50);
        ++ticks;
        // The last tick brings back the tiles and lights the badge, so these checks apply only
        // while the timer still runs after the tick.
        if (b.Timer1->Enabled()) {
            ASSERT_EQ(lit_tile_count(b), 1) << "tick " << ticks;
            ASSERT_TRUE(lit_badges(b).empty()) << "tick " << ticks;
        }
        ASSERT_LT(ticks, 2000);
    }
    EXPECT_EQ(b.CGauge1->Progress(), 0);
    // Compared with the Tag rather than a fixed bet: what matters here is that the badge and the
    // stored advice agree.
    EXPECT_EQ(lit_badges(b), std::vector<int> { b.Current_Bet->Tag });
    EXPECT_EQ(lit_tile_count(b), 37);
    // The end of a new-advice run must not set off either of the other two animations.
    EXPECT_FALSE(b.Timer2->Enabled());
    EXPECT_FALSE(b.RecalculateTimer->Enabled());
    EXPECT_TRUE(b.Show_Data->Enabled());
    for (int n = 0; n <= 36; ++n)
        EXPECT_TRUE(shows_picture(h, n, *lit_tiles(b)[static_cast<std::size_t>(n)]->Picture())) << n;
}

TEST(Spin, ScoringOfEachCase)
{
    struct Case {
        char const* name;
        // The advice in force when the number comes up; -1 is none, which no number can win.
        std::int32_t bet_before;
        int number;
        int wins, misses;
        // A win or a zero leaves the caption as it was until the status refresh, hence "Miss" in
        // those cases.
        std::string miss_caption;
        // Picks the timer that must run: Timer1 for new advice, Timer2 for kept. Only a win keeps
        // the advice; zero counts as neither win nor miss and still draws anew.
        bool new_advice;
    } const cases[] = {
        { "zero: no count, new advice", 2, 0, 0, 0, "Miss", true },
        { "first spin with no advice is a miss", -1, 7, 0, 1, "1", true },
        { "RED covers 1: a win keeps the advice", 2, 1, 1, 0, "Miss", false },
        { "RED misses 2", 2, 2, 0, 1, "1", true },
        { "zero with no advice", -1, 0, 0, 0, "Miss", true },
        { "19-36 covers 36", 5, 36, 1, 0, "Miss", false },
        { "1-18 misses 19", 0, 19, 0, 1, "1", true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        BoardHarness h(pinned_second);
        TMorvane_3& b = h.board();
        // Set by hand so that each case meets a chosen bet, not the one the second would draw.
        b.Current_Bet->Tag = c.bet_before;
        click_tile(h, c.number);
        EXPECT_EQ(b.Current_Num->Tag, c.number);
        EXPECT_EQ(b.Wins->Tag, c.wins);
        EXPECT_EQ(b.Miss->Tag, c.misses);
        EXPECT_EQ(b.Miss->Caption(), c.miss_caption) << "written at once only for a miss";
        EXPECT_EQ(b.Timer1->Enabled(), c.new_advice);
        EXPECT_EQ(b.Timer2->Enabled(), !c.new_advice);
        EXPECT_EQ(b.Current_Bet->Tag, c.bet_before) << "the bet changes only at the first tick";
    }
}

TEST(Spin, AWinLightsTheSameBadgeAgainAndAMissDrawsAnew)
{
    BoardHarness h(pinned_second);
    TMorvane_3& b = h.board();
    click_tile(h, 4); // first spin: a miss, new advice
    h.run_until_idle();
    std::int32_t advice = b.Current_Bet->Tag;
    ASSERT_EQ(advice, 3) << "BLACK, drawn in the pinned second";
    click_tile(h, 4); // BLACK covers 4
    EXPECT_TRUE(b.Timer2->Enabled());
    h.run_until_idle();
    EXPECT_EQ(b.Wins->Tag, 1);
    EXPECT_EQ(lit_badges(b), std::vector<int> { 3 });

    click_tile(h, 4); // the same number again is scored again
    h.run_until_idle();
    EXPECT_EQ(b.Wins->Tag, 2);
    click_tile(h, 3); // RED: a miss
    EXPECT_TRUE(b.Timer1->Enabled());
    h.run_until_idle();
    // The first spin and this one; the two wins between them left the count alone.
    EXPECT_EQ(b.Miss->Tag, 2);
    // Only the number of badges is checked, because a new draw may give the same bet again, as it
    // does when the second has not changed.
    EXPECT_EQ(lit_badges(b).size(), 1u);
}

TEST(Spin, ProcessorBeforeAnyNumberDoesNothing)
{
    BoardHarness h(pinned_second);
    TMorvane_3& b = h.board();
    // No tile has been clicked, so there is no number to score and nothing to animate.
    b.Processor->Click();
    EXPECT_FALSE(b.Timer1->Enabled());
    EXPECT_FALSE(b.Timer2->Enabled());
    EXPECT_EQ(b.Miss->Tag, 0);
    EXPECT_EQ(b.Wins->Tag, 0);
}

// --- the busy rule ----------------------------------------------------------

TEST(BusyRule, ClicksOnTilesChangeNothingWhileBusy)
{
    struct Case {
        char const* name;
        std::function<void(BoardHarness&)> start;
    } const cases[] = {
        { "new-advice animation", [](BoardHarness& h) { click_tile(h, 9); } },
        { "kept-advice animation",
            [](BoardHarness& h) {
                // Bet 4 has to cover 9 for the click to start the kept-advice run and not a new
                // one.
                h.board().Current_Bet->Tag = 4;
                click_tile(h, 9);
            } },
        { "re-calculate run",
            [](BoardHarness& h) {
                h.board().ReCalculate->SetEnabled(true);
                h.board().ReCalculate->Click();
            } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        BoardHarness h(pinned_second);
        TMorvane_3& b = h.board();
        c.start(h);
        // Two ticks of the 50 ms timer or three of the 30 ms one. In the pinned second they step
        // by 1 and 4, which leaves the bar at 2 or 12, far from the end.
        h.advance(100);
        // Flags and counts go into one list of ints, so a single comparison catches a changed
        // number, a score, a started or stopped timer and a tile switched on or off.
        auto snapshot = [&b] {
            std::vector<int> s { b.Current_Num->Tag, b.Wins->Tag, b.Miss->Tag, b.Timer1->Enabled(), b.Timer2->Enabled(),
                b.RecalculateTimer->Enabled() };
            for (auto* tile : lit_tiles(b))
                s.push_back(tile->Visible());
            return s;
        };
        auto before = snapshot();
        std::string miss_caption = b.Miss->Caption();
        // Goes over all 37 places, the number in play included, since clicking that one again must
        // not score either.
        for (int n = 0; n <= 36; ++n) {
            fw::Rect r = board::tile_rect(n);
            h.click_at(r.left + 16, r.top + 12); // the lit tile, or the crossed one it uncovered
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(b.Miss->Caption(), miss_caption);
    }
}

TEST(BusyRule, ADoubleClickIsScoredOnce)
{
    BoardHarness h(pinned_second);
    TMorvane_3& b = h.board();
    click_tile(h, 12);
    click_tile(h, 12);
    // No time passes between the clicks, so the bet is still -1 at the second one; scoring it too
    // would make this 2.
    EXPECT_EQ(b.Miss->Tag, 1);
    EXPECT_EQ(b.Wins->Tag, 0);
}

// --- status captions --------------------------------------------------------

struct CircleInk {
    int pixels = 0;
    // Start values outside the scanned columns, so the first yellow pixel sets both. With no ink
    // they stay at 1000 and -1 and mean nothing; check `pixels` first.
    int left = 1000, right = -1;
};

CircleInk circle_ink(BoardHarness const& h)
{
    CircleInk ink;
    // Both bounds are half-open: rows 198 to 210 and columns 209 to 223, whose middle column is
    // 216.
    for (int y = 198; y < 211; ++y)
        for (int x = 209; x < 224; ++x)
            if (h.pixel(x, y) == yellow) {
                ++ink.pixels;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
    return ink;
}

TEST(StatusCaptions, BeforeTheFirstSpinTheCircleIsBlankAndTheHiddenCaptionsMirrorTheTags)
{
    BoardHarness h(pinned_second);
    // The first status refresh, which replaces the captions the board was created with.
    h.advance(20);
    TMorvane_3& b = h.board();
    // The circle is the exception: it stays blank without a number, while the other three write
    // their Tags out, -1 included.
    EXPECT_EQ(b.Current_Num->Caption(), "");
    EXPECT_EQ(b.Wins->Caption(), "0");
    EXPECT_EQ(b.Miss->Caption(), "0");
    EXPECT_EQ(b.Current_Bet->Caption(), "-1");
    EXPECT_EQ(circle_ink(h).pixels, 0);
}

TEST(StatusCaptions, TheCircleShowsTheNumberWithinOneTickCentred)
{
    // One digit and two, for the centring, and 0, which must be drawn like any number and not be
    // taken for no number.
    for (int number : { 0, 7, 17, 36 }) {
        SCOPED_TRACE(number);
        BoardHarness h(pinned_second);
        h.advance(20);
        // Counted from the harness's start, the click falls at 27 ms, and 13 ms more reach 40, the
        // next multiple of 20.
        h.advance(7); // clicks fall between ticks
        click_tile(h, number);
        h.advance(13); // the next status tick
        EXPECT_EQ(h.board().Current_Num->Caption(), std::to_string(number));
        CircleInk ink = circle_ink(h);
        // Must come before the middle is worked out, which needs at least one pixel of ink.
        ASSERT_GT(ink.pixels, 0);
        // Centred in columns 209..223: the ink's middle lies within a pixel of 216.
        EXPECT_NEAR((ink.left + ink.right) / 2.0, 216.0, 1.0);
    }
}

TEST(StatusCaptions, CountsOfTenAndMoreHaveNoPadding)
{
    BoardHarness h(pinned_second);
    TMorvane_3& b = h.board();
    // The refresh builds its captions from the Tags, so setting them saves playing ten or more
    // spins.
    b.Wins->Tag = 10;
    b.Miss->Tag = 11;
    b.Current_Bet->Tag = 5;
    h.advance(20);
    EXPECT_EQ(b.Wins->Caption(), "10");
    EXPECT_EQ(b.Miss->Caption(), "11");
    EXPECT_EQ(b.Current_Bet->Caption(), "5");
}

TEST(StatusCaptions, ATickThatChangesNoTextRepaintsNothing)
{
    BoardHarness h(pinned_second);
    h.advance(20); // the first tick blanks the circle
    h.backend().reset_present_counters();
    // Ten refresh periods of 20 ms, in which no pixel may be sent.
    h.advance(200);
    EXPECT_EQ(h.backend().presented_pixels(), 0) << "before the first spin";

    click_tile(h, 14);
    h.run_until_idle();
    // The refresh still has to write the texts the spin changed; only after that do the counters
    // start from a settled board.
    h.advance(20);
    h.backend().reset_present_counters();
    h.advance(200);
    EXPECT_EQ(h.backend().presented_pixels(), 0) << "after a spin";
}

// Between spins nothing can change what the refresh shows, so the idle board
// does not wake at all: no tick, no paint, no deadline for the loop to sleep
// to. The next spin still reaches the circle on the refresh's 20 ms grid.
TEST(StatusCaptions, AnIdleBoardSleepsAndTheNextSpinShowsOnTheRefreshGrid)
{
    for (bool after_a_spin : { false, true }) {
        SCOPED_TRACE(after_a_spin ? "after a spin" : "before the first spin");
        BoardHarness h(pinned_second);
        TMorvane_3& b = h.board();
        if (after_a_spin) {
            click_tile(h, 14);
            h.run_until_idle();
        }
        h.advance(20);
        long ticks = 0;
        fw::TNotifyEvent refresh = b.Show_Data->OnTimer;
        // Wraps the board's own handler: the count goes up and the refresh still does its work,
        // which the caption checks below depend on.
        b.Show_Data->OnTimer = [&](fw::TObject* sender) {
            ++ticks;
            refresh(sender);
        };
        h.backend().reset_present_counters();
        // 500 points of the 20 ms grid go by, and the handler may run at none of them.
        h.advance(10000);
        EXPECT_EQ(ticks, 0);
        EXPECT_EQ(h.backend().present_calls(), 0);
        EXPECT_EQ(h.application().MainForm()->NextTimerDeadline(), std::nullopt);

        h.advance(7); // off the grid
        std::uint64_t clicked_at = h.now_ms();
        click_tile(h, 9);
        // The integer division drops the part since the last grid point: a click at 10027 gives
        // 501, and (501 + 1) * 20 = 10040. A click exactly on the grid would wait for the
        // following point.
        std::uint64_t next_grid_point = (clicked_at / 20 + 1) * 20;
        // Stops 1 ms short of the grid point, so the next millisecond alone decides between too
        // early and on time.
        h.advance(next_grid_point - h.now_ms() - 1);
        EXPECT_NE(b.Current_Num->Caption(), "9") << "before the grid point";
        h.advance(1);
        EXPECT_EQ(b.Current_Num->Caption(), "9") << "at the grid point";
        EXPECT_GT(ticks, 0);
    }
}

TEST(StatusCaptions, TheSameNumberTwiceLeavesTheCircleAndMovesTheCounts)
{
    BoardHarness h(pinned_second);
    TMorvane_3& b = h.board();
    click_tile(h, 22);
    h.run_until_idle();
    h.advance(20);
    auto ink = circle_ink(h).pixels;
    click_tile(h, 22);
    h.advance(20);
    EXPECT_EQ(circle_ink(h).pixels, ink);
    // The sum is checked because whether the second spin wins depends on the bet the first one
    // drew; either way it counts once.
    EXPECT_EQ(b.Wins->Tag + b.Miss->Tag, 2);
}

// --- a replay against a model of the rules ----------------------------------

// The advisor's scoring and bar, compactly, for checking a long scripted
// session; which bet covers which number comes from the reference model.
struct AdvisorModel {
    // -1 stands for no number yet, and for `bet` no advice yet, as on the board's own Tags.
    int number = -1;
    int bet = -1;
    int wins = 0;
    int misses = 0;
    int bar = 0;
    // Stays 0 throughout the replay, which never re-calculates; it is kept so that the bet formula
    // is the whole rule.
    int offset = 0;
    // Set by spin and cleared by the tick that fills the bar. Spin only when idle, as the board
    // ignores clicks while it is busy.
    enum { idle, new_advice, kept_advice } running = idle;

    void spin(int n)
    {
        number = n;
        // Zero is tested before the bet, so it can reach neither count. On the first spin the bet
        // is -1, which covers nothing, so any other number is a miss.
        if (n == 0) {
            running = new_advice;
        } else if (model::covers(bet, n)) {
            ++wins;
            running = kept_advice;
        } else {
            ++misses;
            running = new_advice;
        }
    }

    void tick(std::uint32_t second)
    {
        // Seeded afresh on each tick, so ticks within one calendar second repeat the same draws,
        // and no state is carried over but the bar, the bet and the offset.
        model::SeededLcg draw;
        draw.reseed(second);
        if (running == new_advice) {
            // In second 1000000000 the draw 892468699 % 6 gives a step of 1. A step of 0 is
            // possible too, and then the bar stands still for a tick.
            bar = std::min(100, bar + draw.draw() % 6);
            // 1896159423 % 6 is 3: with offset 0 that is bet 3, BLACK; with offset 3 the sum is 6
            // and wraps to 0, 1-18. For offsets up to 5 the sum is at most 10, so taking 6 off
            // once is enough.
            int s = draw.draw() % 6 + offset;
            bet = s > 5 ? s - 6 : s;
        } else {
            // A kept-advice tick makes one draw only and leaves `bet` alone.
            bar = std::min(100, bar + draw.draw() % 5);
        }
        // The clamp above makes the comparison exact: the bar cannot step past 100.
        if (bar == 100) {
            bar = 0;
            running = idle;
        }
    }
};

TEST(Replay, SixtySpinsFollowTheRules)
{
    // A fixed seed, and remainders in place of a library distribution: the standard fixes what
    // mt19937 puts out, so the script is the same on each run and platform.
    std::mt19937 script(20261215u);
    std::uint32_t second = 1700000000u;
    BoardHarness h(second);
    TMorvane_3& b = h.board();
    AdvisorModel model;
    // Spins on every number, some twice in a row, with zeros among them.
    for (int spin = 0; spin < 60; ++spin) {
        SCOPED_TRACE(testing::Message() << "spin " << spin << " at second " << second);
        // Spins 3, 10, 17 and so on up to 59 repeat the number before; the others draw from 0 to
        // 36.
        int number = spin % 7 == 3 ? model.number : static_cast<int>(script() % 37);
        // The model's -1 is no tile. Spin 0 is not a repeat, so this matters only if the pattern
        // above is changed.
        if (number < 0)
            number = 0;
        click_tile(h, number);
        // The model takes each spin and tick right after the board, and the two are compared at
        // once, so a failure points to the first step where they part.
        model.spin(number);
        ASSERT_EQ(b.Current_Num->Tag, model.number);
        ASSERT_EQ(b.Wins->Tag, model.wins);
        ASSERT_EQ(b.Miss->Tag, model.misses);
        ASSERT_EQ(b.Timer1->Enabled(), model.running == AdvisorModel::new_advice);
        ASSERT_EQ(b.Timer2->Enabled(), model.running == AdvisorModel::kept_advice);
        ASSERT_EQ(lit_tile_count(b), 1);

        int ticks = 0;
        // The model decides how long to go on; that the board stopped on the same tick is checked
        // after the loop.
        while (model.running != AdvisorModel::idle) {
            // The clock stands still for a while, steps on, or now and then jumps.
            switch (script() % 8) {
            case 0: second += 1; break;
            // Moves on by 1 to 100 seconds. Six results in eight leave the second alone, so runs
            // of ticks with the same draws come up as well.
            case 1: second += 1 + script() % 100; break;
            default: break;
            }
            // Must come before the advance, as the tick inside it draws from this second; the
            // model then gets the same one.
            h.set_calendar_second(second);
            // The interval of the timer that is running, so the board makes exactly one tick for
            // the model's one.
            h.advance(model.running == AdvisorModel::new_advice ? 50 : 30);
            model.tick(second);
            ASSERT_EQ(b.CGauge1->Progress(), model.bar) << "tick " << ticks;
            ASSERT_EQ(b.Current_Bet->Tag, model.bet) << "tick " << ticks;
            // The count goes up inside this assertion, so the tick numbers in the messages above
            // depend on it.
            ASSERT_LT(++ticks, 5000);
        }
        ASSERT_FALSE(b.Timer1->Enabled());
        ASSERT_FALSE(b.Timer2->Enabled());
        ASSERT_EQ(lit_tile_count(b), 37);
        ASSERT_EQ(lit_badges(b), std::vector<int> { model.bet });
        // Waits 20 to 3019 ms. At least 20 are needed for the refresh to write the captions
        // compared next; the rest varies where on the grid the next click falls.
        h.advance(20 + script() % 3000); // the player waits for the next spin
        ASSERT_EQ(b.Current_Num->Caption(), std::to_string(model.number));
        ASSERT_EQ(b.Wins->Caption(), std::to_string(model.wins));
        ASSERT_EQ(b.Miss->Caption(), std::to_string(model.misses));
        ASSERT_EQ(b.Current_Bet->Caption(), std::to_string(model.bet));
    }
    // Shows that the script really went through both outcomes; a replay with hardly any wins would
    // leave the kept-advice rules untested.
    EXPECT_GT(model.wins, 5);
    EXPECT_GT(model.misses, 5);
}

}
