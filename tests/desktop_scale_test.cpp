// The device scale read from the X resources that desktops set.
#include "framework/x11/desktop_scale.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopScale, XftDpiOver96RoundedToAQuarter)
{
    struct Case {
        char const* resources;
        double scale;
    } const cases[] = {
        { "", 1.0 },
        { "Xcursor.size:\t24\n", 1.0 }, // no Xft.dpi: 96 ppi
        { "Xft.dpi:\t96\n", 1.0 },
        { "Xft.dpi:\t192\n", 2.0 },
        { "Xft.dpi:\t144", 1.5 }, // the last line without its newline
        { "Xft.antialias:\t1\nXft.dpi:\t120\nXft.hinting:\t1\n", 1.25 },
        { "Xft.dpi: 163\n", 1.75 },    // 1.698 to the nearest quarter
        { "Xft.dpi:\t110.5\n", 1.25 }, // 1.151
        { "Xft.dpi:\t240\n", 2.5 },
        { "Xft.dpi:\t72\n", 1.0 },    // never smaller than at 96 ppi
        { "Xft.dpi:\t1000\n", 4.0 },  // nor larger than 4
        { "Xft.dpi:\tlarge\n", 1.0 }, // not a number: as if unset
        { "Xft.dpi:\t192px\n", 1.0 },
        { "Xft.dpi:\t-192\n", 1.0 },
        { "Xft.dpi:\t\n", 1.0 },
        { "Xft.dpiX:\t192\n*dpi:\t192\n", 1.0 }, // other names
        { "Xft.dpi:\t192\r\n", 2.0 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.resources);
        EXPECT_EQ(fw::x11::scale_from_resources(c.resources), c.scale);
    }
}

}
