// Ending the program: every way the desktop offers to close the window, at
// rest and during an animation, ends it at once with exit status 0; a start
// with no usable display fails at once with a message.
#include "running_board.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>

using namespace e2e;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

long long ms_since(Clock::time_point start)
{
    // The cast rounds down, so 999.9 ms counts as 999 and stays below a limit of 1000.
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A failed ASSERT in this helper leaves only the helper. The calling test goes on, and its wait
// for the exit then times out as well.
void close_box(XSession& x, RunningBoard& board)
{
    auto point = x.close_box(board.frame());
    ASSERT_TRUE(point) << "no close box found on the frame";
    x.click(point->first, point->second);
}

void alt_f4(XSession& x, RunningBoard& board)
{
    // Alt+F4 closes the window that has the focus.
    if (x.active_window() != board.window())
        x.send_activate_request(board.window());
    // Focus changes some time after the request. Keys pressed before it arrives would go to
    // whichever window had the focus.
    ASSERT_TRUE(wait_for([&] { return x.active_window() == board.window(); }, 2s));
    x.press_keys({ "Alt_L", "F4" });
}

void wm_close(XSession& x, RunningBoard& board) { x.send_close_request(board.window()); }

void delete_window(XSession& x, RunningBoard& board) { x.send_delete_window(board.window()); }

}

TEST(Shutdown, EveryWayOfClosingEndsTheProgramAtOnceWithStatusZero)
{
    struct Case {
        char const* name;
        void (*close)(XSession&, RunningBoard&);
    };
    // The helpers share one signature so that each can run both at rest and during an animation: 4
    // ways times 2 states gives 8 runs, each with a new program, as the previous one has ended.
    Case const cases[] = {
        { "close box", close_box },
        { "Alt+F4", alt_f4 },
        { "window manager's close", wm_close },
        { "WM_DELETE_WINDOW", delete_window },
    };
    XSession x;
    for (auto const& c : cases) {
        for (bool animating : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (animating ? ", during an animation" : ", at rest"));
            RunningBoard board(x);
            if (animating) {
                // The corner of tile_rect(17) plus half its size, rounded down: (216, 132).
                board.click(200 + 16, 120 + 12); // tile 17
                bool started = false;
                // Tile 17 alone being lit shows that the click was taken. Without this wait the
                // close could arrive before the spin, and the case would only repeat the one at
                // rest.
                board.wait_look(
                    [](BoardLook const& l) { return l.lit_tiles() == std::vector<int> { 17 }; }, 2s, &started);
                ASSERT_TRUE(started);
            }
            // Timing starts before the helper runs, so finding the close box or gaining the focus
            // counts towards the 1000 ms. The 3 s wait is longer than that limit, so a slow exit
            // is still measured and told apart from a hang.
            auto asked = Clock::now();
            c.close(x, board);
            auto status = board.process().wait_exit(3s);
            long long exit_ms = ms_since(asked);
            ASSERT_TRUE(status) << "still running 3 s after the close";
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe_status(*status);
            EXPECT_LT(exit_ms, 1000);
            // A Windows GUI program has no standard error: what shows there
            // under wine is wine's own.
            if (!windows_program()) {
                EXPECT_EQ(board.process().standard_error(), "");
            }
            std::printf("%s%s: ended %lld ms after the request\n", c.name, animating ? " (animating)" : "", exit_ms);
        }
    }
}

TEST(StartupFailure, NoUsableDisplayFailsAtOnceWithAMessage)
{
    struct Case {
        char const* name;
        Environment environment;
    };
    // The first braces set variables and the second unset them. WAYLAND_DISPLAY is removed in all
    // four cases, so that a Wayland session on the machine does not change the outcome.
    Case const cases[] = {
        { "no DISPLAY", { {}, { "DISPLAY", "WAYLAND_DISPLAY" } } },
        { "an empty DISPLAY", { { { "DISPLAY", "" } }, { "WAYLAND_DISPLAY" } } },
        { "display unreachable", { { { "DISPLAY", ":4095" } }, { "WAYLAND_DISPLAY" } } },
        { "DISPLAY names no display", { { { "DISPLAY", "not-a-display" } }, { "WAYLAND_DISPLAY" } } },
    };
    char const* program = std::getenv("MORVANE_EXE");
    ASSERT_NE(program, nullptr);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto started = Clock::now();
        ChildProcess morvane(program, c.environment);
        auto status = morvane.wait_exit(3s);
        long long exit_ms = ms_since(started);
        ASSERT_TRUE(status) << "still running 3 s after the start";
        // WIFEXITED is needed as well: a program killed by a signal has not failed in the orderly
        // way wanted here.
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << describe_status(*status);
        EXPECT_LT(exit_ms, 1000);
        // One message of the program's own, naming the display, and no
        // library's noise around it.
        std::string message = morvane.standard_error();
        EXPECT_NE(message.find("display"), std::string::npos) << message;
        // Searching backwards from position 0 can match only at the very start, so this checks the
        // prefix.
        EXPECT_EQ(message.rfind("morvane: ", 0), 0u) << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        std::printf("%s: %s after %lld ms: %s", c.name, describe_status(*status).c_str(), exit_ms, message.c_str());
    }
}
