// The pictures as the board shows them: how the lit and crossed tiles, the
// badges and the footer meet on screen.
#include "board/tile_grid.h"
#include "tests/harness.h"

#include <gtest/gtest.h>

namespace {

using fw::Rgb;
using testing_support::BoardHarness;

// Matched exactly when label pixels are counted, so blended edge shades do not count.
constexpr Rgb unlit_label { 52, 52, 52 };

// Tile 0 is the reference for the other 36, so this checks that the tiles agree with each other,
// not what the cross looks like.
TEST(BoardPictures, WithAllLitTilesHiddenTheGridShowsThirtySevenIdenticalCrossedTiles)
{
    BoardHarness h;
    h.board().All_Disabled->Click();
    h.advance(1);
    fw::Rect zero = board::tile_rect(0);
    for (int n = 1; n <= 36; ++n) {
        fw::Rect r = board::tile_rect(n);
        // Columns 1..31: the edge columns are shared with the neighbours.
        for (int y = 0; y < r.height; ++y)
            for (int x = 1; x < r.width - 1; ++x)
                ASSERT_EQ(h.pixel(r.left + x, r.top + y), h.pixel(zero.left + x, zero.top + y))
                    << "tile " << n << " at " << x << "," << y;
    }
}

TEST(BoardPictures, HidingALitTileUncoversACrossedTileWithTheSameGreyCorners)
{
    BoardHarness h;
    fw::Rect r = board::tile_rect(17);
    // Read while the tile is still lit, as the value to compare with later. Column 1 is used
    // because column 0 is shared with the tile to the left.
    Rgb corner_lit = h.pixel(r.left + 1, r.top);
    h.board().Num_17->SetVisible(false);
    h.advance(1);
    EXPECT_EQ(h.pixel(r.left + 1, r.top), corner_lit);
    // This grey is one step darker than the window's 128, so a hole showing the bare window would
    // fail here.
    EXPECT_EQ(h.pixel(r.left + 1, r.top + r.height - 1), (Rgb { 127, 127, 127 }));
}

TEST(BoardPictures, ALitBadgeHidesTheWholeUnlitLabelOfItsWell)
{
    struct Well {
        char const* name;
        // Both ends are inclusive, so 38 to 58 is 21 columns. The wells must stand in the order of
        // bet_badges, since one index picks from both.
        int label_left, label_right; // footer columns of the unlit label
    } const wells[] = {
        { "1-18", 38, 58 },
        { "EVEN", 92, 119 },
        { "RED", 155, 174 },
        { "BLACK", 253, 285 },
        { "ODD", 318, 337 },
        { "19-36", 371, 399 },
    };
    BoardHarness h;
    auto label_pixels = [&](Well const& well) {
        int count = 0;
        // Rows count from the footer's top at 184, so 16 to 24 are client rows 200 to 208.
        for (int row = 16; row <= 24; ++row)
            for (int x = well.label_left; x <= well.label_right; ++x)
                count += h.pixel(x, 184 + row) == unlit_label ? 1 : 0;
        return count;
    };
    auto badges = bet_badges(h.board());
    for (std::size_t bet = 0; bet < 6; ++bet) {
        SCOPED_TRACE(wells[bet].name);
        // Without this, wrong label columns would go unnoticed, because the comparison below would
        // still pass anywhere on the badge.
        ASSERT_GT(label_pixels(wells[bet]), 0) << "the unlit label shows before";
        badges[bet]->SetVisible(true);
        h.advance(1);
        // Every pixel of the label's place shows the badge's own picture.
        fw::TPicture const& picture = *badges[bet]->Picture();
        for (int row = 16; row <= 24; ++row)
            for (int x = wells[bet].label_left; x <= wells[bet].label_right; ++x) {
                // Client position to badge position: for a badge at 27, 194, column 38 of row 16
                // becomes px 11, py 6.
                int px = x - badges[bet]->Left();
                int py = 184 + row - badges[bet]->Top();
                // Has to come before the lookup, which would otherwise read outside the pixel
                // array or wrap into another row.
                ASSERT_TRUE(px >= 0 && px < picture.Width && py >= 0 && py < picture.Height) << x << "," << row;
                ASSERT_EQ(h.pixel(x, 184 + row),
                    fw::Framebuffer::unpack(picture.Pixels[static_cast<std::size_t>(py * picture.Width + px)]));
            }
        badges[bet]->SetVisible(false);
        h.advance(1);
    }
}

TEST(BoardPictures, TheBannerStopsAboveTheLongBarAndTheFooterAboveTheLastTwoRows)
{
    BoardHarness h;
    // The left edge, an inner column and the right edge of the 441-pixel client area. Rows 224 and
    // 225 are grey only while the badges are hidden, as those reach down to row 226.
    for (int x : { 0, 100, 440 }) {
        EXPECT_EQ(h.pixel(x, 72), (Rgb { 0, 0, 0 })) << "row 72 is the empty long bar, column " << x;
        EXPECT_EQ(h.pixel(x, 81), (Rgb { 128, 128, 128 })) << "rows below the bar are grey, column " << x;
        EXPECT_EQ(h.pixel(x, 224), (Rgb { 128, 128, 128 })) << x;
        EXPECT_EQ(h.pixel(x, 225), (Rgb { 128, 128, 128 })) << x;
    }
}

}
