// The board window as the window manager and the X server see it: title,
// place, size, fixed size, stacking above other windows, minimise undone,
// software presentation only.
#include "running_board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>

using namespace e2e;
using namespace std::chrono_literals;

namespace {

bool has_atom(std::vector<XId> const& atoms, XId wanted)
{
    return std::find(atoms.begin(), atoms.end(), wanted) != atoms.end();
}

class RealWindow : public ::testing::Test {
protected:
    XSession x;
    RunningBoard board { x };
};

}

TEST_F(RealWindow, HasItsTitleClientSizeAndFramePlace)
{
    EXPECT_EQ(x.title(board.window()), "Morvane 3.0");

    ScreenRect client = board.client();
    EXPECT_EQ(client.width, 441);
    EXPECT_EQ(client.height, 226);

    // The outer top-left corner, whatever the frame around the client measures.
    Placement placement = board.placement();
    EXPECT_EQ(placement.outer_x, 218);
    EXPECT_EQ(placement.outer_y, 157);
    // The client sits where the platform says it placed it inside that frame.
    EXPECT_EQ(client.x, placement.client_x);
    EXPECT_EQ(client.y, placement.client_y);
}

TEST_F(RealWindow, CannotBeResizedOrMaximised)
{
    SizeHints hints = x.size_hints(board.window());
    ASSERT_TRUE(hints.has_min && hints.has_max);
    EXPECT_EQ(hints.min_width, 441);
    EXPECT_EQ(hints.min_height, 226);
    EXPECT_EQ(hints.max_width, 441);
    EXPECT_EQ(hints.max_height, 226);

    auto allowed = x.atoms(board.window(), "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_TRUE(has_atom(allowed, x.atom("_NET_WM_ACTION_CLOSE")));
    for (char const* action :
        { "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT" }) {
        SCOPED_TRACE(action);
        EXPECT_FALSE(has_atom(allowed, x.atom(action)));
    }

    // Ask for a bigger window and for maximising it, then for a state change
    // that openbox does make: once that shows, the earlier requests have been
    // handled too, since it handles them in order.
    x.request_resize(board.window(), 600, 400);
    x.send_wm_state_request(board.window(), 1, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
    x.send_wm_state_request(board.window(), 1, "_NET_WM_STATE_SKIP_TASKBAR");
    ASSERT_TRUE(wait_for(
        [&] { return has_atom(x.atoms(board.window(), "_NET_WM_STATE"), x.atom("_NET_WM_STATE_SKIP_TASKBAR")); }, 3s));
    x.send_wm_state_request(board.window(), 0, "_NET_WM_STATE_SKIP_TASKBAR");

    ScreenRect client = board.client();
    EXPECT_EQ(client.width, 441);
    EXPECT_EQ(client.height, 226);
    auto state = x.atoms(board.window(), "_NET_WM_STATE");
    EXPECT_FALSE(has_atom(state, x.atom("_NET_WM_STATE_MAXIMIZED_VERT")));
    EXPECT_FALSE(has_atom(state, x.atom("_NET_WM_STATE_MAXIMIZED_HORZ")));
    // Still drawn as the board, at its full size.
    EXPECT_TRUE(board.look().all_lit());
}

TEST_F(RealWindow, StaysAboveAWindowRaisedOverIt)
{
    EXPECT_TRUE(has_atom(x.atoms(board.window(), "_NET_WM_STATE"), x.atom("_NET_WM_STATE_ABOVE")));

    ClientShot before = board.shot();
    ScreenRect client = board.client();
    // A magenta window that covers the whole board and more, raised and activated.
    constexpr Rgb magenta { 255, 0, 255 };
    XId other = x.create_window(
        { client.x - 100, client.y - 80, client.width + 200, client.height + 160 }, magenta, "other program");
    x.raise(other);
    // Wait until the other window is on screen (its corner shows) and has the focus.
    ASSERT_TRUE(wait_for(
        [&] {
            ScreenRect where = x.rect_on_screen(other);
            return x.viewable(other) && x.active_window() == other
                && x.grab({ where.x + 2, where.y + 2, 1, 1 }).pixels[0] == magenta;
        },
        3s));

    ClientShot after = board.shot();
    int changed = 0, magenta_seen = 0;
    for (int y = 0; y < client_height; ++y) {
        for (int x_ = 0; x_ < client_width; ++x_) {
            changed += !(after.at(x_, y) == before.at(x_, y));
            magenta_seen += after.at(x_, y) == magenta;
        }
    }
    EXPECT_EQ(magenta_seen, 0) << "the other window shows through the board";
    EXPECT_EQ(changed, 0) << "the board's pixels changed under another window";
    auto order = x.stacking_order();
    auto board_place = std::find(order.begin(), order.end(), board.frame());
    auto other_place = std::find(order.begin(), order.end(), x.frame_of(other));
    ASSERT_NE(board_place, order.end());
    ASSERT_NE(other_place, order.end());
    EXPECT_GT(board_place, other_place) << "the board's frame is stacked below the other window";
}

TEST_F(RealWindow, MinimiseFromTheFrameIsUndone)
{
    // openbox offers minimise whatever the hints say; the program undoes it.
    // Waited on as the end state: once seen unmapped (minimised), normal and
    // viewable again. The events' order is not asserted: the map may be read
    // after the state it brought is already back.
    x.watch(board.window());
    x.send_iconify_request(board.window());
    std::vector<std::string> seen;
    bool back = wait_for(
        [&] {
            auto more = x.happenings();
            seen.insert(seen.end(), more.begin(), more.end());
            bool unmapped = std::find(seen.begin(), seen.end(), "unmap") != seen.end();
            return unmapped && x.wm_state(board.window()) == 1 && x.viewable(board.window());
        },
        3s);
    std::string trace;
    for (auto const& s : seen)
        trace += s + " ";
    EXPECT_TRUE(back) << "seen: " << trace;
    EXPECT_TRUE(board.wait_look([](BoardLook const& look) { return look.all_lit(); }, 2s).all_lit())
        << "the board was not drawn again after its minimise was undone";
}

TEST_F(RealWindow, PresentsWithoutOpenGl)
{
    // Presented in software (XPutImage, or GDI under Windows): no GL library is loaded.
    std::ifstream maps("/proc/" + std::to_string(board.process().pid()) + "/maps");
    ASSERT_TRUE(maps.good());
    std::regex gl_library(R"(/lib(GL|GLX|EGL|OpenGL|GLdispatch|GLESv[12]_CM|GLESv2)\.so)");
    std::string line;
    int libraries = 0;
    while (std::getline(maps, line)) {
        if (line.find(".so") != std::string::npos)
            ++libraries;
        EXPECT_FALSE(std::regex_search(line, gl_library)) << line;
    }
    EXPECT_GT(libraries, 0);
}
