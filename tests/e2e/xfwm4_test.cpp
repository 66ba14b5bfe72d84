// The board under xfwm4, which offers Fullscreen and Minimize on its window
// menu whatever the hints say: each is taken back, and the window shows the
// board and nothing else. Run on a display of its own with xfwm4
// (with_display.sh, MORVANE_WINDOW_MANAGER=xfwm4).
#include "headless_frame.h"
#include "running_board.h"

#include "tests/harness.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>

using namespace e2e;
using namespace std::chrono_literals;

namespace {

Rgb const form_grey { 128, 128, 128 };

class UnderXfwm4 : public ::testing::Test {
protected:
    bool fullscreen()
    {
        auto state = x.atoms(board.window(), "_NET_WM_STATE");
        return std::find(state.begin(), state.end(), x.atom("_NET_WM_STATE_FULLSCREEN")) != state.end();
    }
    // The whole window, at the board's size, pixel for pixel the headless
    // board's; `off` tells how many pixels differ.
    bool shows_the_board_alone(int& off)
    {
        ScreenRect client = board.client();
        if (client.width != 441 || client.height != 226)
            return false;
        off = differing(x.grab(client).pixels, m_expected);
        return off == 0;
    }

    XSession x;
    RunningBoard board { x, pinned_clock() };

    std::vector<Rgb> m_expected = [] {
        testing_support::BoardHarness h;
        h.advance(100);
        return headless_frame(h);
    }();
};

}

TEST_F(UnderXfwm4, FullscreenIsTakenBackAndNoPixelIsLeftUndrawn)
{
    char const* wm = std::getenv("MORVANE_WINDOW_MANAGER_PID");
    ASSERT_TRUE(wm && *wm) << "with_display.sh gives the window manager's process id";
    int const wm_pid = std::atoi(wm);
    int const pid = board.process().pid();
    int off = -1;
    ASSERT_TRUE(wait_for([&] { return shows_the_board_alone(off); }, 5s)) << off << " pixels differ at the start";

    // The board held still, xfwm4 carries the request out: the window fills
    // the screen.
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    x.send_wm_state_request(board.window(), 1, "_NET_WM_STATE_FULLSCREEN");
    bool full = wait_for(
        [&] {
            ScreenRect client = board.client();
            return fullscreen() && client.width == 1024 && client.height == 768;
        },
        5s);
    // Then xfwm4 held still, the board goes on: it has asked for the state
    // back, and until then it fills the screen with the board and, past it,
    // the form's grey.
    ASSERT_EQ(kill(wm_pid, SIGSTOP), 0);
    ASSERT_EQ(kill(pid, SIGCONT), 0);
    bool drawn = full
        && wait_for(
            [&] {
                Shot shot = x.grab(board.client());
                if (shot.area.width != 1024 || shot.area.height != 768)
                    return false;
                std::vector<Rgb> corner;
                for (int y = 0; y < 226; ++y)
                    for (int x_ = 0; x_ < 441; ++x_)
                        corner.push_back(shot.at(shot.area.x + x_, shot.area.y + y));
                off = differing(corner, m_expected);
                for (int y = 0; y < 768; ++y)
                    for (int x_ = 0; x_ < 1024; ++x_)
                        if ((x_ >= 441 || y >= 226) && !(shot.at(shot.area.x + x_, shot.area.y + y) == form_grey))
                            ++off;
                return off == 0;
            },
            5s);
    ASSERT_EQ(kill(wm_pid, SIGCONT), 0);
    ASSERT_TRUE(full) << "xfwm4 did not make the window fullscreen";
    EXPECT_TRUE(drawn) << off << " pixels of the fullscreen window are neither the board's nor the form's grey";

    EXPECT_TRUE(wait_for([&] { return !fullscreen() && shows_the_board_alone(off); }, 5s))
        << "fullscreen: " << fullscreen() << ", client " << board.client().width << "x" << board.client().height << ", "
        << off << " pixels differ from the board";
}

TEST_F(UnderXfwm4, MinimiseIsTakenBack)
{
    x.watch(board.window());
    x.send_iconify_request(board.window());
    bool minimised = false;
    bool back = wait_for(
        [&] {
            auto seen = x.happenings();
            minimised = minimised || std::find(seen.begin(), seen.end(), "unmap") != seen.end();
            return minimised && x.wm_state(board.window()) == 1 && x.viewable(board.window());
        },
        5s);
    EXPECT_TRUE(back) << (minimised ? "not shown again" : "never minimised");
    int off = -1;
    EXPECT_TRUE(wait_for([&] { return shows_the_board_alone(off); }, 5s)) << off << " pixels differ from the board";
}
