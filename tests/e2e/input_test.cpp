// Real pointer input on the board window, read back from screenshots: the
// pointer's shape, a spin entered by a click, its animation and its advice.
#include "running_board.h"

#include <gtest/gtest.h>

#include <X11/cursorfont.h>

#include <cstdlib>
#include <sstream>

using namespace e2e;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

struct Point {
    int x, y;
};

Point middle_of(ScreenRect r) { return { r.x + r.width / 2, r.y + r.height / 2 }; }

std::string describe(BoardLook const& look)
{
    std::ostringstream text;
    text << "lit tiles:";
    for (int n : look.lit_tiles())
        text << ' ' << n;
    int others = 0;
    for (auto t : look.tiles)
        others += t == TileLook::Other;
    text << "; tiles neither lit nor crossed: " << others << "; badges:";
    for (int b : look.lit_badges)
        text << ' ' << b;
    text << "; bar columns: " << look.bar_orange_columns << "; yellow in circle: " << look.yellow_pixels_in_circle;
    return text.str();
}

bool only_lit(BoardLook const& look, int number)
{
    for (int n = 0; n <= 36; ++n)
        if (look.tiles[static_cast<std::size_t>(n)] != (n == number ? TileLook::Lit : TileLook::Crossed))
            return false;
    return true;
}

bool ready_with_one_badge(BoardLook const& look)
{
    return look.all_lit() && look.lit_badges.size() == 1 && look.bar_orange_columns == 0;
}

long long ms_since(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

}

TEST(BoardInput, PointerIsTheHandOverLitTilesAndTheArrowElsewhere)
{
    XSession x;
    // The standard shapes, as this server draws them, to compare with.
    PointerShape hand = x.font_cursor(XC_hand2);
    PointerShape arrow = x.font_cursor(XC_left_ptr);
    ASSERT_FALSE(hand.argb.empty());
    ASSERT_FALSE(hand.same_image(arrow));

    RunningBoard board(x);
    struct Case {
        char const* name;
        Point at;
        PointerShape const& expected;
    };
    auto check = [&](std::vector<Case> const& cases) {
        for (auto const& c : cases) {
            SCOPED_TRACE(c.name);
            PointerShape seen = board.pointer_at(c.at.x, c.at.y, c.expected);
            EXPECT_TRUE(seen.same_image(c.expected)) << "cursor name '" << seen.name << "'";
        }
    };
    // Each case moves from a place of the other shape, so every change is seen.
    check({
        { "lit tile 17", middle_of(tile_rect(17)), hand },
        { "banner", { 100, 30 }, arrow },
        { "lit tile 0", middle_of(tile_rect(0)), hand },
        { "disabled Re-Calculate", { 380, 63 }, arrow },
        { "lit tile 36", middle_of(tile_rect(36)), hand },
        { "grey between the rows", { 100, 115 }, arrow },
        { "bottom row at x 72 (tile 1)", { 72, 160 }, hand },
        { "footer strip", { 10, 200 }, arrow },
    });

    // After a spin on 17 the other tiles are crossed out: no hand over them.
    board.click(middle_of(tile_rect(17)).x, middle_of(tile_rect(17)).y);
    BoardLook look = board.wait_look([](BoardLook const& l) { return only_lit(l, 17); }, 3s);
    ASSERT_TRUE(only_lit(look, 17)) << describe(look);
    check({
        { "crossed tile 5", middle_of(tile_rect(5)), arrow },
        { "lit tile 17 while animating", middle_of(tile_rect(17)), hand },
        { "crossed tile 0", middle_of(tile_rect(0)), arrow },
    });
}

// At calendar second 1000000000 every new-advice tick moves the bar by 1 and
// draws bet index 3 (BLACK), every kept-advice tick moves it by 4: the
// new-advice animation takes exactly 100 ticks of 50 ms, the kept-advice one
// 25 ticks of 30 ms.
TEST(BoardInput, SpinsEnteredByClicksAreShownAndAdvisedOnAPinnedClock)
{
    XSession x;
    RunningBoard board(x, pinned_clock());

    BoardLook start = board.wait_look([](BoardLook const& l) { return l.yellow_pixels_in_circle == 0; }, 2s);
    EXPECT_TRUE(start.all_lit()) << describe(start);
    EXPECT_TRUE(start.lit_badges.empty()) << describe(start);
    EXPECT_EQ(start.bar_orange_columns, 0);
    EXPECT_EQ(start.yellow_pixels_in_circle, 0) << "the number circle is not blank before the first spin";

    // First spin, 17: a miss against no advice, so the new advice is drawn.
    auto clicked = Clock::now();
    board.click(middle_of(tile_rect(17)).x, middle_of(tile_rect(17)).y);
    bool shown = false;
    BoardLook entered = board.wait_look(
        [](BoardLook const& l) { return only_lit(l, 17) && l.yellow_pixels_in_circle > 0; }, 2s, &shown);
    ASSERT_TRUE(shown) << describe(entered);
    EXPECT_LT(ms_since(clicked), 1000);
    // The digits sit in the middle of the 15-pixel circle.
    int left_margin = entered.yellow_left - number_circle.x;
    int right_margin = number_circle.x + number_circle.width - 1 - entered.yellow_right;
    EXPECT_LE(std::abs(left_margin - right_margin), 1) << left_margin << " vs " << right_margin;
    EXPECT_GE(entered.yellow_right - entered.yellow_left, 5) << "too narrow for two digits";

    // The long bar runs.
    BoardLook running = board.wait_look([](BoardLook const& l) { return l.bar_orange_columns > 0; }, 2s);
    ASSERT_GT(running.bar_orange_columns, 0) << describe(running);

    // Clicks while it runs change nothing: the picked tile again, a crossed tile, the zero.
    ClientShot circle_before = board.shot();
    for (int number : { 17, 5, 0 })
        board.click(middle_of(tile_rect(number)).x, middle_of(tile_rect(number)).y);
    // Once the bar has moved on, those clicks have been handled.
    int columns_then = running.bar_orange_columns;
    BoardLook after_clicks
        = board.wait_look([&](BoardLook const& l) { return l.bar_orange_columns > columns_then + 8; }, 3s);
    EXPECT_TRUE(only_lit(after_clicks, 17)) << describe(after_clicks);
    EXPECT_EQ(after_clicks.yellow_pixels_in_circle, entered.yellow_pixels_in_circle);
    EXPECT_EQ(after_clicks.yellow_left, entered.yellow_left);
    EXPECT_EQ(after_clicks.yellow_right, entered.yellow_right);
    for (int y = number_circle.y; y < number_circle.y + number_circle.height; ++y)
        for (int x_ = number_circle.x; x_ < number_circle.x + number_circle.width; ++x_)
            ASSERT_EQ(board.shot().at(x_, y), circle_before.at(x_, y)) << "circle pixel " << x_ << "," << y;

    bool ended = false;
    BoardLook advised = board.wait_look(ready_with_one_badge, 15s, &ended);
    long long new_advice_ms = ms_since(clicked);
    ASSERT_TRUE(ended) << describe(advised);
    EXPECT_EQ(advised.lit_badges, std::vector<int> { 3 }) << "BLACK is the advice drawn at this second";
    EXPECT_GE(new_advice_ms, 4950) << "100 ticks of 50 ms";
    EXPECT_LT(new_advice_ms, 9000);
    EXPECT_EQ(advised.yellow_pixels_in_circle, entered.yellow_pixels_in_circle) << "17 stays in the circle";
    std::printf("new-advice animation seen to end %lld ms after the click\n", new_advice_ms);

    // Second spin, 20: black, so a win, and the advice is kept.
    clicked = Clock::now();
    board.click(middle_of(tile_rect(20)).x, middle_of(tile_rect(20)).y);
    BoardLook second = board.wait_look([](BoardLook const& l) { return only_lit(l, 20); }, 2s, &shown);
    ASSERT_TRUE(shown) << describe(second);
    advised = board.wait_look(ready_with_one_badge, 10s, &ended);
    long long kept_advice_ms = ms_since(clicked);
    ASSERT_TRUE(ended) << describe(advised);
    EXPECT_EQ(advised.lit_badges, std::vector<int> { 3 });
    EXPECT_GE(kept_advice_ms, 740) << "25 ticks of 30 ms";
    EXPECT_LT(kept_advice_ms, 4000);
    std::printf("kept-advice animation seen to end %lld ms after the click\n", kept_advice_ms);
}

TEST(BoardInput, ZeroOnTheRealClockEndsWithOneBadgeAndAllTilesLit)
{
    XSession x;
    RunningBoard board(x);
    auto clicked = Clock::now();
    board.click(middle_of(tile_rect(0)).x, middle_of(tile_rect(0)).y);
    bool shown = false;
    BoardLook entered = board.wait_look(
        [](BoardLook const& l) { return only_lit(l, 0) && l.yellow_pixels_in_circle > 0; }, 2s, &shown);
    ASSERT_TRUE(shown) << describe(entered);

    // A step of 0 holds the bar for the rest of its second, so the length varies.
    bool ended = false;
    BoardLook advised = board.wait_look(ready_with_one_badge, 30s, &ended);
    long long animation_ms = ms_since(clicked);
    ASSERT_TRUE(ended) << describe(advised);
    EXPECT_GE(animation_ms, 1000) << "at least 20 ticks of 50 ms";
    std::printf("new-advice animation on the real clock: %lld ms\n", animation_ms);
}
