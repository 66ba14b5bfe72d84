// What the Linux program tells the window manager before it maps its window,
// read back as properties: names, class, owner, size hints, frame buttons,
// protocols, type and icon.
#include "running_board.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

using namespace e2e;

namespace {

bool has_atom(std::vector<XId> const& atoms, XId wanted)
{
    return std::find(atoms.begin(), atoms.end(), wanted) != atoms.end();
}

}

TEST(X11Window, CarriesEveryPropertyAWindowManagerReads)
{
    XSession x;
    RunningBoard board(x);
    XId window = board.window();

    auto name = x.text_property(window, "WM_NAME");
    EXPECT_EQ(name.first, "Morvane 3.0");
    EXPECT_EQ(name.second, "STRING");
    auto net_name = x.text_property(window, "_NET_WM_NAME");
    EXPECT_EQ(net_name.first, "Morvane 3.0");
    EXPECT_EQ(net_name.second, "UTF8_STRING");
    EXPECT_EQ(x.text_property(window, "WM_CLASS").first, std::string("morvane\0Morvane\0", 16));

    char host[256] = "";
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(x.text_property(window, "WM_CLIENT_MACHINE").first, host);
    EXPECT_EQ(x.cardinals(window, "_NET_WM_PID"), std::vector<long> { board.process().pid() });

    auto protocols = x.atoms(window, "WM_PROTOCOLS");
    EXPECT_TRUE(has_atom(protocols, x.atom("WM_DELETE_WINDOW")));
    EXPECT_TRUE(has_atom(x.atoms(window, "_NET_WM_WINDOW_TYPE"), x.atom("_NET_WM_WINDOW_TYPE_NORMAL")));

    // Motif hints: functions move and close, decorations border, title and menu.
    auto motif = x.cardinals(window, "_MOTIF_WM_HINTS");
    ASSERT_EQ(motif.size(), 5u);
    EXPECT_EQ(motif[0], 1 | 2);
    EXPECT_EQ(motif[1], (1 << 2) | (1 << 5));
    EXPECT_EQ(motif[2], (1 << 1) | (1 << 3) | (1 << 4));

    // The 32 x 32 emblem, opaque, white on black.
    auto icon = x.cardinals(window, "_NET_WM_ICON");
    ASSERT_EQ(icon.size(), 2u + 32u * 32u);
    EXPECT_EQ(icon[0], 32);
    EXPECT_EQ(icon[1], 32);
    int white = 0, black = 0;
    for (std::size_t i = 2; i < icon.size(); ++i) {
        auto pixel = static_cast<unsigned long>(icon[i]) & 0xFFFFFFFFul;
        EXPECT_EQ(pixel >> 24, 0xFFu) << "pixel " << i - 2 << " is not opaque";
        white += pixel == 0xFFFFFFFFul;
        black += pixel == 0xFF000000ul;
    }
    EXPECT_GT(white, 0);
    EXPECT_GT(black, 0);
}
