// The framebuffer's pixels in the layouts of the TrueColor visuals the X11
// window accepts, including those no test display offers.
#include "framework/x11/pixel_layout.h"

#include <gtest/gtest.h>

TEST(PixelLayout, ConvertsIntoEveryAcceptedLayoutAndKeepsDepth32Opaque)
{
    struct Case {
        char const* name;
        unsigned long red, green, blue;
        int depth;
        bool same;
        std::uint32_t orange; // 0xFF8000 in this layout
    } const cases[] = {
        { "depth 24, RGB as the framebuffer", 0xFF0000, 0xFF00, 0xFF, 24, true, 0x00FF8000 },
        { "depth 32, ARGB: alpha set", 0xFF0000, 0xFF00, 0xFF, 32, false, 0xFFFF8000 },
        { "depth 24, BGR", 0xFF, 0xFF00, 0xFF0000, 24, false, 0x000080FF },
        { "depth 32, ABGR", 0xFF, 0xFF00, 0xFF0000, 32, false, 0xFF0080FF },
        { "depth 24, 10 bits a channel in 30", 0x3FF00000, 0xFFC00, 0x3FF, 24, false, 0x3FC80000 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        fw::x11::PixelLayout layout(c.red, c.green, c.blue, c.depth);
        EXPECT_EQ(layout.same_as_framebuffer(), c.same);
        EXPECT_EQ(layout.convert(0xFF8000), c.orange);
        std::uint32_t black = c.depth == 32 ? 0xFF000000u : 0u;
        EXPECT_EQ(layout.convert(0x000000), black);
    }
}
