// The board window as built: places, start state, stacking, hit tests and
// what its gauges and background draw.
#include "board/tile_grid.h"
#include "tests/harness.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using fw::Rect;
using fw::Rgb;
using testing_support::BoardHarness;

constexpr Rgb black { 0, 0, 0 };
constexpr Rgb orange { 255, 128, 0 };
constexpr Rgb red { 255, 0, 0 };
constexpr Rgb window_grey { 128, 128, 128 };

// Returns the first control of that name, or null if there is none. The board keeps ownership, so
// the pointer is good only while the board lives.
fw::TControl const* find(TMorvane_3 const& board, std::string const& name)
{
    for (auto const& control : board.Controls())
        if (control->Name() == name)
            return control.get();
    return nullptr;
}

TEST(Board, WindowSettings)
{
    // None of the tests that pass false here reads a pixel, sends input or moves the clock; those
    // that do use the default harness.
    BoardHarness h(1000000000u, false);
    TMorvane_3& b = h.board();
    EXPECT_EQ(b.Caption, "Morvane 3.0");
    EXPECT_EQ(b.Left, 218);
    EXPECT_EQ(b.Top, 157);
    EXPECT_EQ(b.ClientWidth(), 441);
    // The client rows are 0 to 225, so controls placed at 256 or lower count as visible but lie
    // outside the window.
    EXPECT_EQ(b.ClientHeight(), 226);
    EXPECT_EQ(b.Color, window_grey);
    EXPECT_TRUE(b.StayOnTop);
    EXPECT_FALSE(b.Resizable);
    EXPECT_FALSE(b.MinimizeBox);
    EXPECT_FALSE(b.MaximizeBox);
}

TEST(Board, EveryControlStartsAtItsPlaceWithItsState)
{
    BoardHarness h(1000000000u, false);
    struct Case {
        char const* name;
        // Left, top, width and height. The banner is wider than the client area, and Re-Calculate
        // is one pixel wider and one taller than the small bar it covers.
        Rect bounds;
        bool visible;
        bool enabled;
        // Current_Num's tag takes the number of a clicked tile. It starts at -1 because 0 is
        // itself a tile.
        std::int32_t tag;
    } const cases[] = {
        { "Image38", { 0, 0, 457, 73 }, true, true, 0 },
        { "CGauge2", { 336, 56, 91, 14 }, true, true, 0 },
        { "Image37", { 0, 184, 441, 41 }, true, true, 0 },
        { "CGauge1", { 0, 72, 441, 9 }, true, true, 0 },
        { "Current_Num", { 209, 198, 15, 13 }, true, true, -1 },
        { "Bet_1_18", { 27, 194, 57, 33 }, false, true, 0 },
        { "Bet_Even", { 85, 194, 57, 33 }, false, true, 0 },
        { "Bet_Red", { 145, 194, 57, 33 }, false, true, 0 },
        { "Bet_Black", { 248, 194, 57, 33 }, false, true, 0 },
        { "Bet_Odd", { 307, 194, 57, 33 }, false, true, 0 },
        { "Bet_19_36", { 365, 194, 57, 33 }, false, true, 0 },
        { "Wins", { 40, 272, 24, 13 }, true, true, 0 },
        { "Current_Bet", { 96, 256, 56, 13 }, true, true, -1 },
        { "Miss", { 72, 272, 21, 13 }, true, true, 0 },
        { "ReCalculate", { 336, 56, 92, 15 }, true, false, 0 },
        { "All_Enabled", { 336, 272, 75, 25 }, true, true, 0 },
        { "All_Disabled", { 240, 272, 75, 25 }, true, true, 0 },
        { "Processor", { 144, 272, 75, 25 }, true, true, 0 },
        { "Show_Bets", { 144, 304, 75, 25 }, true, true, 0 },
        { "Hide_Bets", { 224, 304, 75, 25 }, true, true, 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const* control = find(h.board(), c.name);
        // Stops the test on a missing name before the pointer is used.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->BoundsRect(), c.bounds);
        EXPECT_EQ(control->Visible(), c.visible);
        EXPECT_EQ(control->Enabled(), c.enabled);
        EXPECT_EQ(control->Tag, c.tag);
    }
    TMorvane_3& b = h.board();
    // The caption does not follow the tag at the start: it reads 2 while the tag is -1. The first
    // status tick blanks it.
    EXPECT_EQ(b.Current_Num->Caption(), "2");
    EXPECT_EQ(b.Wins->Caption(), "Wins");
    EXPECT_EQ(b.Current_Bet->Caption(), "Current_Bet");
    EXPECT_EQ(b.Miss->Caption(), "Miss");
    EXPECT_EQ(b.ReCalculate->Caption(), "Re-Calculate");
    EXPECT_EQ(b.CGauge1->Progress(), 0);
    EXPECT_EQ(b.CGauge2->Progress(), 0);
    EXPECT_EQ(b.ReCalculate->Tag, 0);
}

TEST(Board, TimersStartWithTheirIntervalsAndOnlyTheStatusRefreshRuns)
{
    BoardHarness h(1000000000u, false);
    struct Case {
        fw::TTimer const* timer;
        unsigned interval_ms;
        bool enabled;
    } const cases[] = {
        { h.board().Timer1, 50, false },
        { h.board().Timer2, 30, false },
        { h.board().Show_Data, 20, true },
        { h.board().RecalculateTimer, 40, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.timer->Name());
        EXPECT_EQ(c.timer->Interval(), c.interval_ms);
        EXPECT_EQ(c.timer->Enabled(), c.enabled);
        EXPECT_EQ(c.timer->Tag, 0);
    }
    // Catches a fifth timer that the table would not mention.
    EXPECT_EQ(h.board().Timers().size(), 4u);
}

TEST(Board, TilesLieOnTheGridLitOverCrossed)
{
    // Columns of three from the left, the top row holding the multiples of three.
    int const rows[3][12] = {
        { 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36 },
        { 2, 5, 8, 11, 14, 17, 20, 23, 26, 29, 32, 35 },
        { 1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 34 },
    };
    // The rows are 32 apart and the tiles 25 high, which leaves seven rows of background between
    // them.
    int const row_top[3] = { 88, 120, 152 };
    // The zero stands apart from the grid: it covers columns 7 to 39, and the first grid column
    // starts at 40.
    std::map<int, Rect> expected { { 0, { 7, 120, 33, 25 } } };
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 12; ++column)
            expected[rows[row][column]] = { 40 + 32 * column, row_top[row], 33, 25 };

    BoardHarness h(1000000000u, false);
    auto lit = lit_tiles(h.board());
    auto crossed = crossed_tiles(h.board());
    // The table has to hold all of 0 to 36, because operator[] on the map would quietly add a
    // default rectangle for a number left out.
    for (int n = 0; n <= 36; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(lit[n]->BoundsRect(), expected[n]);
        EXPECT_EQ(crossed[n]->BoundsRect(), expected[n]);
        // The names tie each array index to its control, so a helper that returned the tiles in
        // another order would fail here.
        EXPECT_EQ(lit[n]->Name(), "Num_" + std::to_string(n));
        EXPECT_EQ(crossed[n]->Name(), "Image" + std::to_string(n));
        EXPECT_TRUE(lit[n]->Visible());
        EXPECT_TRUE(crossed[n]->Visible());
        EXPECT_EQ(lit[n]->Cursor, fw::TCursor::crHandPoint);
        EXPECT_EQ(crossed[n]->Cursor, fw::TCursor::crDefault);
    }
}

// A control later in the list lies above an earlier one and wins the hit test where they overlap.
// Creating controls in another order therefore changes both the picture and what a click reaches.
TEST(Board, StackingOrderIsCreationOrder)
{
    BoardHarness h(1000000000u, false);
    std::vector<std::string> expected { "Image38", "CGauge2" };
    for (int n = 36; n >= 0; --n)
        expected.push_back("Image" + std::to_string(n));
    expected.push_back("Image37");
    // The tiles 0 to 3 come last, so they win the column shared with their right-hand neighbours:
    // 1 lies over 4. Elsewhere the higher number wins, as 7 does over 4.
    for (int n : { 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
             31, 32, 33, 34, 35, 36, 0, 1, 2, 3 })
        expected.push_back("Num_" + std::to_string(n));
    // The long bar comes after the banner and so covers its last row. Re-Calculate comes after the
    // small bar and so lies over it.
    for (char const* name : { "CGauge1", "Current_Num", "Bet_1_18", "Bet_Even", "Bet_Red", "Bet_Black", "Bet_Odd",
             "Bet_19_36", "Wins", "Current_Bet", "Miss", "ReCalculate", "All_Enabled", "All_Disabled", "Processor",
             "Show_Bets", "Hide_Bets" })
        expected.push_back(name);
    std::vector<std::string> actual;
    for (auto const& control : h.board().Controls())
        actual.push_back(control->Name());
    // Comparing whole lists also catches a missing or additional control.
    EXPECT_EQ(actual, expected);
}

TEST(Board, HitTestsFollowTheStackingOrder)
{
    BoardHarness h;
    TMorvane_3& b = h.board();
    struct Case {
        char const* name;
        int x, y;
        // Null stands for bare background. Hidden and disabled controls are passed over: 50, 200
        // lies inside the hidden 1-18 badge but reaches the footer, and 380, 62 falls through
        // Re-Calculate to the small bar.
        fw::TControl const* expected;
    } const cases[] = {
        { "shared column x 72 of the bottom row goes to 1, not 4", 72, 160, b.Num_1 },
        { "shared column x 104 of the bottom row goes to 7, not 4", 104, 160, b.Num_7 },
        { "shared column x 72 of the top row goes to 3", 72, 90, b.Num_3 },
        { "shared column x 200 of the middle row goes to the right-hand 17", 200, 130, b.Num_17 },
        { "the zero", 7, 120, b.Num_0 },
        { "between rows: background", 100, 148, nullptr },
        { "disabled Re-Calculate passes to the small bar", 380, 62, b.CGauge2 },
        { "Re-Calculate's extra row shows the banner", 380, 70, b.Image38 },
        { "the banner's last row lies under the long bar", 100, 72, b.CGauge1 },
        { "circle", 216, 204, b.Current_Num },
        { "a footer well", 50, 200, b.Image37 },
        { "grey row 225", 100, 225, nullptr },
        { "outside the client area", 100, 260, nullptr },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(b.ControlAt({ c.x, c.y }), c.expected);
    }
}

TEST(Board, AHiddenLitTileUncoversItsCrossedTileWhichTakesNoClick)
{
    BoardHarness h;
    TMorvane_3& b = h.board();
    b.Num_17->SetVisible(false);
    b.PaintDirty();
    // 216, 132 is the middle of tile 17. The crossed tile is still found by the hit test; it just
    // has no hand cursor and no effect when clicked.
    EXPECT_EQ(b.ControlAt({ 216, 132 }), b.Image17);
    h.move(216, 132);
    EXPECT_EQ(h.backend().cursor(), fw::TCursor::crArrow);
    h.click_at(216, 132);
    // A tag still at -1 shows that no number was chosen, and the two stopped timers that the click
    // started nothing.
    EXPECT_EQ(b.Current_Num->Tag, -1);
    EXPECT_FALSE(b.Timer1->Enabled());
    EXPECT_FALSE(b.Timer2->Enabled());

    b.Num_17->SetVisible(true);
    b.PaintDirty();
    // The mouse has stayed where it was, so the cursor has to follow the tile's return without a
    // new move.
    EXPECT_EQ(h.backend().cursor(), fw::TCursor::crHandPoint);
    h.click_at(216, 132);
    EXPECT_EQ(b.Current_Num->Tag, 17);
}

TEST(Board, ADisabledReCalculateShowsTheArrowAndItsClickRunsNothing)
{
    BoardHarness h;
    TMorvane_3& b = h.board();
    // This point lies inside both Re-Calculate and the small bar. Neither the disabled button nor
    // the bar beneath may show a hand or start the recalculation.
    h.move(380, 62);
    EXPECT_EQ(h.backend().cursor(), fw::TCursor::crArrow);
    h.click_at(380, 62);
    EXPECT_FALSE(b.RecalculateTimer->Enabled());
    EXPECT_EQ(b.ReCalculate->Tag, 0);
}

TEST(Board, GaugesDrawTheFloorShareOfTheirInnerRectangle)
{
    BoardHarness h;
    TMorvane_3& b = h.board();
    struct Probe {
        // Points sit on either side of an edge, so a fill one pixel too long or too short fails.
        // Those on the small bar keep to its border, clear of the Re-Calculate caption drawn over
        // it.
        int x, y;
        Rgb expected;
    };
    struct Case {
        char const* name;
        fw::TCGauge* gauge;
        int value;
        std::vector<Probe> probes;
    } const cases[] = {
        { "long bar empty", b.CGauge1, 0, { { 0, 72, black }, { 440, 80, black }, { 220, 76, black } } },
        { "long bar full", b.CGauge1, 100,
            { { 0, 72, orange }, { 440, 72, orange }, { 0, 80, orange }, { 440, 80, orange } } },
        // 441 * 50 / 100 = 220.5: 220 columns, 0 to 219.
        { "long bar half", b.CGauge1, 50, { { 219, 76, orange }, { 220, 76, black } } },
        // 441 * 1 / 100 = 4.41: columns 0 to 3.
        { "long bar at 1", b.CGauge1, 1, { { 3, 76, orange }, { 4, 76, black } } },
        // Inner rectangle 337..425 x 57..68 inside a black frame.
        { "small bar full", b.CGauge2, 100,
            { { 337, 57, red }, { 425, 68, red }, { 336, 56, black }, { 426, 69, black }, { 336, 62, black },
                { 426, 62, black } } },
        { "small bar empty", b.CGauge2, 0, { { 337, 57, black }, { 425, 68, black } } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // One board serves all cases, so each sets its gauge before looking and relies on nothing
        // left by the case before.
        c.gauge->SetProgress(c.value);
        for (auto const& p : c.probes)
            EXPECT_EQ(h.pixel(p.x, p.y), p.expected) << "at " << p.x << "," << p.y;
    }
    // Every one of the 441 columns of the full long bar, on its first and last rows.
    b.CGauge1->SetProgress(100);
    // A fill share rounded wrongly at 100 would leave the last column black. Rows 72 and 80 are
    // the first and last of the bar's nine.
    for (int x = 0; x < 441; ++x) {
        ASSERT_EQ(h.pixel(x, 72), orange) << x;
        ASSERT_EQ(h.pixel(x, 80), orange) << x;
    }
}

TEST(Board, GaugeValuesClampIntoTheirRange)
{
    BoardHarness h;
    for (fw::TCGauge* gauge : { h.board().CGauge1, h.board().CGauge2 }) {
        SCOPED_TRACE(gauge->Name());
        // The value is limited when it is set, not just when drawn: reading back gives 100 for 103
        // and 0 for -2.
        gauge->SetProgress(103);
        EXPECT_EQ(gauge->Progress(), 100);
        gauge->SetProgress(-2);
        EXPECT_EQ(gauge->Progress(), 0);
    }
}

TEST(Board, TheWindowGreyShowsWhereNothingCoversTheClientArea)
{
    BoardHarness h;
    // The points lie in the gaps: rows 81 to 87 under the long bar, 145 to 151 between tile rows,
    // 177 to 183 above the footer, and the margins left of column 7 and right of column 424. Row
    // 224 is within the footer's bounds but still shows grey.
    for (auto [x, y] : { std::pair { 0, 81 }, { 440, 87 }, { 200, 81 }, { 3, 100 }, { 430, 150 }, { 100, 148 },
             { 0, 177 }, { 440, 183 }, { 50, 224 }, { 440, 225 }, { 0, 225 } }) {
        EXPECT_EQ(h.pixel(x, y), window_grey) << "at " << x << "," << y;
    }
}

TEST(Board, CurrentNumberShowsItsStartingCaptionUntilTheFirstTickThenBlank)
{
    BoardHarness h;
    // Counts the yellow caption pixels inside Current_Num, which covers columns 209 to 223 and
    // rows 198 to 210.
    auto yellow_pixels = [&] {
        int count = 0;
        for (int y = 198; y < 211; ++y)
            for (int x = 209; x < 224; ++x)
                count += h.pixel(x, y) == Rgb { 255, 255, 0 } ? 1 : 0;
        return count;
    };
    EXPECT_GT(yellow_pixels(), 0); // "2", on the very first paint
    // Show_Data has an interval of 20 ms, so this is just enough for its first tick. The count
    // above has to be taken before it.
    h.advance(20);
    EXPECT_EQ(yellow_pixels(), 0);
    for (int y = 198; y < 211; ++y)
        for (int x = 209; x < 224; ++x)
            ASSERT_EQ(h.pixel(x, y), black) << x << "," << y;
}

TEST(Board, ReCalculateCaptionIsGreyedWhileDisabledAndWhiteWhenEnabled)
{
    BoardHarness h;
    TMorvane_3& b = h.board();
    // Scans exactly the button's rectangle, columns 336 to 427 and rows 56 to 70, including what
    // shows through from beneath it.
    auto count = [&](Rgb color) {
        int n = 0;
        for (int y = 56; y < 71; ++y)
            for (int x = 336; x < 428; ++x)
                n += h.pixel(x, y) == color ? 1 : 0;
        return n;
    };
    // Greyed: shadow-grey letters with a white etch.
    EXPECT_GT(count({ 128, 128, 128 }), 20);
    int white_when_disabled = count({ 255, 255, 255 });
    EXPECT_GT(white_when_disabled, 0);
    b.ReCalculate->SetEnabled(true);
    h.advance(1);
    h.move(0, 100);
    // Zero grey here also shows that nothing under the button has this shade, so the grey counted
    // earlier came from the disabled caption.
    EXPECT_EQ(count({ 128, 128, 128 }), 0);
    EXPECT_GT(count({ 255, 255, 255 }), 20);
}

}
