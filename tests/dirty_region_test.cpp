/*
 * Checks how the region reduces the rectangles it is given: first a table of small cases, each on
 * a fresh region of 441 x 226, then one region given far more scattered rectangles than it keeps
 * apart.
 */
#include "framework/dirty_region.h"

#include <gtest/gtest.h>

using fw::DirtyRegion;
using fw::Rect;

TEST(DirtyRegion, DropsContainedMergesNeighboursAndCutsToBounds)
{
    struct Case {
        char const* name;
        std::vector<Rect> added;
        std::vector<Rect> expected;
    } const cases[] = {
        { "inside another", { { 0, 0, 10, 10 }, { 2, 2, 3, 3 } }, { { 0, 0, 10, 10 } } },
        { "swallows another", { { 2, 2, 3, 3 }, { 0, 0, 10, 10 } }, { { 0, 0, 10, 10 } } },
        { "side by side merge", { { 0, 0, 10, 10 }, { 10, 0, 10, 10 } }, { { 0, 0, 20, 10 } } },
        { "far apart stay apart", { { 0, 0, 10, 10 }, { 200, 100, 10, 10 } },
            { { 0, 0, 10, 10 }, { 200, 100, 10, 10 } } },
        { "cut to bounds", { { -5, -5, 10, 10 } }, { { 0, 0, 5, 5 } } },
        { "outside bounds ignored", { { 500, 500, 10, 10 } }, {} },
        { "empty ignored", { { 3, 3, 0, 10 } }, {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        DirtyRegion region({ 0, 0, 441, 226 });
        for (auto const& r : c.added)
            region.add(r);
        EXPECT_EQ(region.rects(), c.expected);
    }
}

TEST(DirtyRegion, ManyScatteredRectanglesCollapseIntoTheBounds)
{
    DirtyRegion region({ 0, 0, 441, 226 });
    // Ten columns 44 apart and four rows 56 apart, so no two squares touch. The last ends at (398,
    // 170): a plain union would be 398 x 170, smaller than the full bounds expected below.
    for (int i = 0; i < 40; ++i)
        region.add({ (i % 10) * 44, (i / 10) * 56, 2, 2 });
    ASSERT_EQ(region.rects().size(), 1u);
    EXPECT_EQ(region.rects()[0], (Rect { 0, 0, 441, 226 }));
}
