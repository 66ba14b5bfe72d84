// The board on screens of other densities: the window's device size, where
// clicks land, and that what it shows at a higher density is the 96-ppi
// board drawn finer, not another board. Pointer places are device pixels.
#include "tests/harness.h"

#include "advisor/busy.h"
#include "board/tile_grid.h"
#include "framework/area_scaler.h"
#include "framework/clock.h"
#include "framework/exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

using testing_support::BoardHarness;
using testing_support::reduced_difference;

// How far a frame painted at twice the density, reduced by half with an
// area filter, may stray from the same frame at 96 ppi: the mean difference
// per channel in levels, the same bound as for each 2x picture against its
// 96-ppi picture (tests/pictures).
constexpr double fidelity_levels = 3.0;

struct ScaleCase {
    double scale;
    int width, height; // round(441 s) x round(226 s)
};

ScaleCase const scales[] = {
    { 1.0, 441, 226 },
    { 1.25, 551, 283 },
    { 1.5, 662, 339 },
    { 2.0, 882, 452 },
    { 2.5, 1103, 565 },
};

TEST(DeviceScale, TheClientAreaIsTheBoardTimesTheScaleRounded)
{
    std::vector<ScaleCase> sizes(std::begin(scales), std::end(scales));
    sizes.push_back({ 7.25, 3197, 1639 }); // about the largest phone screen, held sideways
    for (ScaleCase const& c : sizes) {
        SCOPED_TRACE(c.scale);
        BoardHarness h(1000000000u, true, c.scale);
        EXPECT_EQ(h.board().DeviceWidth(), c.width);
        EXPECT_EQ(h.board().DeviceHeight(), c.height);
        EXPECT_EQ(h.backend().screen().width(), c.width);
        EXPECT_EQ(h.backend().screen().height(), c.height);
        // The board's own coordinates do not move.
        EXPECT_EQ(h.board().ClientWidth(), 441);
        EXPECT_EQ(h.board().ClientHeight(), 226);
        EXPECT_EQ(h.board().Num_17->BoundsRect(), (fw::Rect { 200, 120, 33, 25 }));
    }
}

TEST(DeviceScale, AScaleOutsideWhatAScreenCanHaveIsRefused)
{
    BoardHarness h;
    for (double bad : { 0.0, -1.0, 0.25, 8.5, std::nan("") }) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(h.board().SetScale(bad), fw::Exception);
        EXPECT_EQ(h.board().Scale(), 1.0);
    }
}

// A screen that reports a scale no screen has: the error display says so,
// and the window stays as it was.
TEST(DeviceScale, ABackendReportingAnImpossibleScaleGetsAnErrorNotACrash)
{
    BoardHarness h(1000000000u, true, 1.5);
    h.backend().change_scale(9.0, h.now_ms());
    h.advance(0);
    ASSERT_EQ(h.backend().errors_shown().size(), 1u);
    EXPECT_NE(h.backend().errors_shown()[0].find("scale"), std::string::npos);
    EXPECT_EQ(h.board().Scale(), 1.5);
    EXPECT_EQ(h.backend().screen().width(), 662);
}

// The board pixels of a lit tile that take its clicks: its rectangle less a
// shared edge column on which a neighbour lies above it.
fw::Rect owned_rect(int number)
{
    fw::Rect r = board::tile_rect(number);
    if (number == 0)
        return r;
    int column = (number - 1) / 3;
    // The tiles of 1, 2 and 3 lie over those of 4, 5 and 6; elsewhere the
    // right-hand tile lies over its left neighbour's last column.
    if (column == 1)
        ++r.left, --r.width;
    if (column >= 1 && column < 11)
        --r.width;
    return r;
}

// The device pixel range [first, last] whose centres fall in board [from, to).
int first_device_pixel(int from, double s) { return static_cast<int>(std::ceil(from * s - 0.5)); }
int last_device_pixel(int to, double s) { return static_cast<int>(std::ceil(to * s - 0.5)) - 1; }

TEST(DeviceScale, AClickAtTheCentreOrJustInsideTheEdgeOfATileEntersItsNumber)
{
    for (ScaleCase const& c : scales) {
        SCOPED_TRACE(c.scale);
        BoardHarness h(1000000000u, true, c.scale);
        for (int number = 0; number <= 36; ++number) {
            SCOPED_TRACE(number);
            fw::Rect r = owned_rect(number);
            int left = first_device_pixel(r.left, c.scale), right = last_device_pixel(r.right(), c.scale);
            int top = first_device_pixel(r.top, c.scale), bottom = last_device_pixel(r.bottom(), c.scale);
            int mid_x = (left + right) / 2, mid_y = (top + bottom) / 2;
            struct Place {
                char const* what;
                int x, y;
            } const places[] = {
                { "centre", mid_x, mid_y },
                { "left edge", left, mid_y },
                { "right edge", right, mid_y },
                { "top edge", mid_x, top },
                { "bottom edge", mid_x, bottom },
            };
            for (Place const& p : places) {
                SCOPED_TRACE(p.what);
                h.board().Current_Num->Tag = -1;
                h.click_at(p.x, p.y);
                EXPECT_EQ(h.board().Current_Num->Tag, number) << "device pixel (" << p.x << ", " << p.y << ")";
                h.run_until_idle();
            }
        }
    }
}

// One device pixel outside the tile's rectangle, the click goes elsewhere.
TEST(DeviceScale, AClickJustOutsideATileMissesIt)
{
    for (ScaleCase const& c : scales) {
        SCOPED_TRACE(c.scale);
        BoardHarness h(1000000000u, true, c.scale);
        fw::Rect r = board::tile_rect(17); // between the rows: grey above and below
        int mid_x = first_device_pixel(r.left + 16, c.scale);
        h.click_at(mid_x, first_device_pixel(r.top, c.scale) - 1);
        h.click_at(mid_x, last_device_pixel(r.bottom(), c.scale) + 1);
        EXPECT_EQ(h.board().Current_Num->Tag, -1);
        EXPECT_FALSE(advisor::is_busy(h.board()));
    }
}

// The program reads time through the clock of the last backend made; with
// two boards side by side, each runs on its own clock while it turns.
BoardHarness& on_own_clock(BoardHarness& h)
{
    fw::install_clock(&h.backend());
    return h;
}

// Steps two boards through the same spin in lockstep and checks each frame.
template<typename Check>
void spin_in_lockstep(BoardHarness& one, BoardHarness& other, Check const& check)
{
    on_own_clock(one).click(*one.board().Num_17);
    fw::TControl const& tile = *other.board().Num_17;
    double s = other.board().Scale();
    on_own_clock(other).click_at(static_cast<int>((tile.Left() + 16) * s), static_cast<int>((tile.Top() + 12) * s));
    int frames = 0;
    check(frames++);
    while (advisor::is_busy(one.board())) {
        ASSERT_LT(frames, 1000) << "the spin did not end";
        on_own_clock(one).advance(10);
        on_own_clock(other).advance(10);
        ASSERT_EQ(advisor::is_busy(other.board()), advisor::is_busy(one.board()));
        check(frames++);
    }
    EXPECT_GT(frames, 3);
}

TEST(DeviceScale, AWholeSpinAtScale2ReducedByHalfMatchesTheSpinAt96Ppi)
{
    BoardHarness one(1234567890u, true, 1.0);
    BoardHarness two(1234567890u, true, 2.0);
    double worst = 0;
    spin_in_lockstep(one, two, [&](int frame) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(two.board().CGauge1->Progress(), one.board().CGauge1->Progress());
        double d = reduced_difference(one.backend().screen(), two.backend().screen());
        worst = std::max(worst, d);
        EXPECT_LE(d, fidelity_levels);
    });
    RecordProperty("worst_mean_difference", std::to_string(worst));
    EXPECT_EQ(two.board().Current_Bet->Tag, one.board().Current_Bet->Tag);
}

// Moved to a screen of another density in the middle of an animation, the
// board keeps every state and deadline and goes on as if nothing happened;
// what it shows is drawn anew at the new scale.
TEST(DeviceScale, AChangeOfScaleMidSpinKeepsStateAndDeadlinesAndRedrawsAtTheNewScale)
{
    BoardHarness one(1234567890u, true, 1.0);
    BoardHarness moved(1234567890u, true, 1.0);
    spin_in_lockstep(one, moved, [&](int frame) {
        SCOPED_TRACE(frame);
        TMorvane_3& b = moved.board();
        if (frame == 3) {
            auto deadline = b.Timer1->Deadline();
            auto progress = b.CGauge1->Progress();
            moved.backend().change_scale(2.0, moved.now_ms());
            on_own_clock(moved).advance(0);
            EXPECT_EQ(b.Timer1->Deadline(), deadline);
            EXPECT_EQ(b.CGauge1->Progress(), progress);
            EXPECT_EQ(b.Scale(), 2.0);
            ASSERT_EQ(moved.backend().screen().width(), 882);
        }
        if (frame == 6) {
            moved.backend().change_scale(1.0, moved.now_ms());
            on_own_clock(moved).advance(0);
        }
        EXPECT_EQ(b.Current_Num->Tag, one.board().Current_Num->Tag);
        EXPECT_EQ(b.CGauge1->Progress(), one.board().CGauge1->Progress());
        EXPECT_EQ(b.Timer1->Deadline(), one.board().Timer1->Deadline());
        EXPECT_EQ(b.Timer2->Deadline(), one.board().Timer2->Deadline());
        if (b.Scale() == 2.0) {
            EXPECT_LE(reduced_difference(one.backend().screen(), moved.backend().screen()), fidelity_levels);
        } else {
            for (int y = 0; y < 226; ++y)
                for (int x = 0; x < 441; ++x)
                    ASSERT_EQ(moved.pixel(x, y), one.pixel(x, y)) << x << ", " << y;
        }
    });
}

// Where the scale is not the density, only what changed is resampled and
// shown; an idle board does not wake at any scale.
TEST(DeviceScale, ARepaintCostsTheChangedAreaAndAnIdleBoardSleeps)
{
    for (ScaleCase const& c : scales) {
        SCOPED_TRACE(c.scale);
        BoardHarness h(1000000000u, true, c.scale);
        h.advance(100);
        EXPECT_FALSE(h.board().NextTimerDeadline().has_value()) << "the idle board wakes for a timer";
        h.backend().reset_present_counters();
        h.board().Num_17->SetVisible(false);
        h.advance(0);
        EXPECT_EQ(h.backend().present_calls(), 1);
        double tile_pixels = (33 * c.scale + 2) * (25 * c.scale + 2);
        EXPECT_LE(static_cast<double>(h.backend().presented_pixels()), tile_pixels);
        EXPECT_GE(static_cast<double>(h.backend().presented_pixels()), 33 * 25 * c.scale * c.scale);
    }
}

// The web build carries the 96-ppi pictures only, for now.
#if !defined(__EMSCRIPTEN__)
// At scale 2 the board is painted from the pictures drawn for that density,
// each at its own size from its control's top-left corner and cut at the
// control's edges, as at 96 ppi.
TEST(DeviceScale, AtScale2EachPictureIsDrawnFromItsOwn2xBitmapAtItsOwnSize)
{
    BoardHarness h(1000000000u, true, 2.0);
    TMorvane_3& b = h.board();
    for (auto const& control : b.Controls()) {
        if (auto const* image = dynamic_cast<fw::TImage const*>(control.get())) {
            SCOPED_TRACE(image->Name());
            ASSERT_TRUE(image->Picture());
            EXPECT_EQ(image->Picture()->Pixels2x.size(), 4 * image->Picture()->Pixels.size());
        }
    }
    struct Area {
        fw::TImage const* image;
        fw::Rect shown; // device pixels of the picture that nothing covers, from its top-left corner
    } const areas[] = {
        { b.Num_17, { 2, 0, 62, 50 } },    // less the shared edge columns
        { b.Image38, { 0, 0, 672, 144 } }, // left of the small bar, above the long bar
        { b.Image37, { 0, 0, 54, 80 } },   // left of the first badge's place
    };
    for (Area const& a : areas) {
        SCOPED_TRACE(a.image->Name());
        auto const& picture = *a.image->Picture();
        for (int y = a.shown.top; y < a.shown.bottom(); ++y)
            for (int x = a.shown.left; x < a.shown.right(); ++x) {
                fw::Rgb want
                    = fw::Framebuffer::unpack(picture.Pixels2x[static_cast<std::size_t>(y) * picture.Width * 2 + x]);
                ASSERT_EQ(h.pixel(2 * a.image->Left() + x, 2 * a.image->Top() + y), want) << x << ", " << y;
            }
    }
    // The footer's picture is 40 rows high, its control 41: the last
    // 96-ppi row of the control shows the window's grey, at two device rows.
    for (int y = 2 * 224; y < 452; ++y)
        EXPECT_EQ(h.pixel(100, y), (fw::Rgb { 128, 128, 128 })) << y;
}
#endif

// The area filter on its own: a mean of what each target pixel covers.
TEST(AreaScaler, EachTargetPixelIsTheMeanOfTheSourceAreaItCovers)
{
    fw::Framebuffer source(4, 2);
    // Columns 0, 100, 200, 40 in red; rows alike.
    int const levels[4] = { 0, 100, 200, 40 };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            source.fill_rect({ x, y, 1, 1 }, { static_cast<std::uint8_t>(levels[x]), 0, 0 }, source.bounds());

    struct Case {
        char const* what;
        int width;
        double ratio;
        std::vector<int> red;
    } const cases[] = {
        { "the same size", 4, 1.0, { 0, 100, 200, 40 } },
        { "halved", 2, 2.0, { 50, 120 } },
        { "by 4/3 (scale 1.5 from density 2)", 3, 4.0 / 3.0, { 25, 150, 80 } },
        { "enlarged by 2", 8, 0.5, { 0, 0, 100, 100, 200, 200, 40, 40 } },
        { "enlarged by 4 (scale 8 from density 2)", 16, 0.25,
            { 0, 0, 0, 0, 100, 100, 100, 100, 200, 200, 200, 200, 40, 40, 40, 40 } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        fw::Framebuffer target(c.width, 1);
        fw::AreaScaler scaler(4, 2, c.width, 1, c.ratio);
        scaler.resample(source, target, target.bounds());
        for (int x = 0; x < c.width; ++x)
            EXPECT_NEAR(target.pixel(x, 0).r, c.red[static_cast<std::size_t>(x)], 1) << x;
    }
}

TEST(AreaScaler, TheTargetRectangleCoversEveryPixelThatTouchesTheSourceRectangle)
{
    fw::AreaScaler scaler(882, 452, 662, 339, 2.0 / 1.5);
    // Source columns 400..465 (board 200..233 at density 2) at ratio 4/3.
    fw::Rect r = scaler.target_rect({ 400, 240, 66, 50 });
    EXPECT_EQ(r, (fw::Rect { 300, 180, 50, 38 }));
    EXPECT_EQ(scaler.target_rect({ 880, 450, 2, 2 }), (fw::Rect { 660, 337, 2, 2 }));
    EXPECT_TRUE(scaler.target_rect({}).empty());
}

}
