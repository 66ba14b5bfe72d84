// The program on a desktop that asks for more than 96 ppi: the Linux program
// at Xft.dpi 192 (in the root window's resources, loaded by xrdb as a desktop
// does), also when the desktop changes its scale while the board runs, and
// the Windows program under wine at 144 dpi (LogPixels in its wine prefix,
// as the display settings set it). Its window's place and size, a real
// click, and what it shows against the board rendered headless at the same
// scale.
#include "headless_frame.h"
#include "running_board.h"

#include "advisor/busy.h"
#include "framework/x11/x11_backend.h"
#include "tests/harness.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

using namespace e2e;

namespace {

// Loads `resources` into the display's RESOURCE_MANAGER with xrdb.
void load_resources(std::string const& resources)
{
    FILE* xrdb = popen("xrdb -merge -nocpp", "w");
    ASSERT_NE(xrdb, nullptr) << "cannot run xrdb";
    std::fputs(resources.c_str(), xrdb);
    ASSERT_EQ(pclose(xrdb), 0) << "xrdb failed";
}

// Deletes the display's RESOURCE_MANAGER, as on a desktop that sets none.
void remove_resources() { ASSERT_EQ(std::system("xrdb -remove"), 0) << "xrdb -remove failed"; }

// Sets the display's DPI for the programs started from now on in the wine
// prefix of the test's own (with_wine_server.sh gave it), with wine's reg.
void set_wine_dpi(int dpi)
{
    ChildProcess reg({ std::getenv("MORVANE_LAUNCHER"), "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels",
                         "/t", "REG_DWORD", "/d", std::to_string(dpi), "/f" },
        {});
    auto status = reg.wait_exit(std::chrono::seconds(30));
    ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << "wine reg: " << (status ? describe_status(*status) : "still running") << " " << reg.standard_error();
}

// What the window at (client) shows at `scale` equals the headless board at
// that scale, at the same pinned calendar second: at the start, and at the
// end of the spin that a real click at the middle of tile 17 (board pixels
// 216, 132) starts: 17 in the number circle, the same advice lit, every tile
// lit again.
void expect_the_headless_render_through_a_spin_on_17(XSession& x, ScreenRect const& client, double scale)
{
    int const width = static_cast<int>(std::lround(441 * scale));
    int const height = static_cast<int>(std::lround(226 * scale));
    testing_support::BoardHarness h(1000000000u, true, scale);
    h.advance(100);
    auto expected = headless_frame(h);
    auto shot = [&] { return x.grab({ client.x, client.y, width, height }).pixels; };
    int off = -1;
    EXPECT_TRUE(wait_for([&] { return (off = differing(shot(), expected)) == 0; }, std::chrono::seconds(5)))
        << off << " pixels differ from the headless render at the start";

    int const at_x = static_cast<int>(std::lround(216 * scale));
    int const at_y = static_cast<int>(std::lround(132 * scale));
    x.click(client.x + at_x, client.y + at_y);
    h.click_at(at_x, at_y);
    EXPECT_EQ(h.board().Current_Num->Tag, 17);
    h.run_until_idle();
    h.advance(100);
    expected = headless_frame(h);
    EXPECT_TRUE(wait_for([&] { return (off = differing(shot(), expected)) == 0; }, std::chrono::seconds(15)))
        << off << " pixels differ from the headless render after the spin";
}

}

TEST(ScaledDesktop, AtXftDpi192TheBoardIsTwiceAsLargeTakesRealClicksAndShowsTheHeadlessRender)
{
    if (windows_program())
        GTEST_SKIP() << "the X resources set the scale of the Linux program only";
    XSession x;
    load_resources("Xft.dpi:\t192\n");

    ChildProcess program(program_command(), pinned_clock());
    XId window = x.find_client_window(program.pid(), std::chrono::seconds(10));
    ASSERT_NE(window, 0u) << "the window did not appear; stderr: " << program.standard_error();

    ScreenRect client = x.rect_on_screen(window);
    EXPECT_EQ(client.width, 882);
    EXPECT_EQ(client.height, 452);
    ScreenRect outer = x.rect_on_screen(x.frame_of(window));
    EXPECT_EQ(outer.x, 436);
    EXPECT_EQ(outer.y, 314);
    SizeHints hints = x.size_hints(window);
    EXPECT_TRUE(hints.has_min && hints.has_max);
    EXPECT_EQ(hints.min_width, 882);
    EXPECT_EQ(hints.max_height, 452);
    auto icon = x.cardinals(window, "_NET_WM_ICON");
    ASSERT_EQ(icon.size(), 2u + 32u * 32u + 2u + 64u * 64u) << "the 32 x 32 icon and the 64 x 64 one";
    EXPECT_EQ(icon[2 + 32 * 32], 64);

    expect_the_headless_render_through_a_spin_on_17(x, client, 2.0);
}

// What the X11 backend makes of changes to the root window's properties:
// a ScaleChanged for each change of Xft.dpi that gives another scale, and
// nothing at all otherwise, so that an idle board neither wakes its form nor
// repaints. A step that must give nothing is given a moment to give
// something, and is followed by one that gives a known scale, which must
// then be the first event to come.
TEST(ScaledDesktop, TheBackendReportsEachNewScaleOfTheDesktopAndNothingElse)
{
    if (windows_program())
        GTEST_SKIP() << "the X resources set the scale of the Linux program only";
    remove_resources();
    fw::x11::X11Backend backend;
    backend.initialize();
    EXPECT_EQ(backend.scale(), 1.0);

    auto set_root_property
        = [] { ASSERT_EQ(std::system("xprop -root -f _MORVANE_TEST_MARK 8s -set _MORVANE_TEST_MARK changed"), 0); };
    struct Step {
        char const* what;
        std::function<void()> change;
        std::optional<double> scale; // the scale reported, or nothing reported
    };
    std::vector<Step> const steps {
        { "another property of the root", set_root_property, std::nullopt },
        { "resources without Xft.dpi", [] { load_resources("Xcursor.size:\t24\n"); }, std::nullopt },
        { "Xft.dpi 192", [] { load_resources("Xft.dpi:\t192\n"); }, 2.0 },
        { "Xft.dpi 192 again", [] { load_resources("Xft.dpi:\t192\n"); }, std::nullopt },
        { "other resources beside Xft.dpi 192", [] { load_resources("Xft.antialias:\t1\n"); }, std::nullopt },
        { "another property of the root at scale 2", set_root_property, std::nullopt },
        { "Xft.dpi 144", [] { load_resources("Xft.dpi:\t144\n"); }, 1.5 },
        { "Xft.dpi not a number: as if unset", [] { load_resources("Xft.dpi:\tlarge\n"); }, 1.0 },
        { "Xft.dpi 120", [] { load_resources("Xft.dpi:\t120\n"); }, 1.25 },
        { "the resources deleted", remove_resources, 1.0 },
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        fw::InputEvent event;
        if (!step.scale) {
            EXPECT_FALSE(backend.wait_input(backend.monotonic_ms() + 200, event)) << "an event for no new scale";
            continue;
        }
        ASSERT_TRUE(backend.wait_input(backend.monotonic_ms() + 5000, event)) << "nothing reported within 5 s";
        EXPECT_EQ(event.kind, fw::InputEvent::Kind::ScaleChanged);
        EXPECT_EQ(backend.scale(), *step.scale);
    }
    fw::InputEvent event;
    EXPECT_FALSE(backend.wait_input(backend.monotonic_ms() + 300, event)) << "an event after the last change";
}

// The desktop goes from 96 ppi to twice that while the board animates: the
// window takes the new size where it stands, the animation runs on to its
// end, a real click enters its number, and the window shows what the board
// rendered headless shows after the same steps.
TEST(ScaledDesktop, ADesktopScaleChangedMidAnimationResizesTheWindowAndKeepsTheBoardGoing)
{
    if (windows_program())
        GTEST_SKIP() << "the X resources set the scale of the Linux program only";
    XSession x;
    remove_resources();

    ChildProcess program(program_command(), pinned_clock());
    XId window = x.find_client_window(program.pid(), std::chrono::seconds(10));
    ASSERT_NE(window, 0u) << "the window did not appear; stderr: " << program.standard_error();
    ScreenRect client = x.rect_on_screen(window);
    ASSERT_EQ(client.width, 441);
    ASSERT_EQ(client.height, 226);
    ScreenRect const outer = x.rect_on_screen(x.frame_of(window));
    EXPECT_EQ(outer.x, 218);
    EXPECT_EQ(outer.y, 157);

    // The same steps on the headless board, at the same pinned calendar second.
    testing_support::BoardHarness h(1000000000u, true, 1.0);
    h.advance(100);
    auto shot = [&](int width, int height) { return x.grab({ client.x, client.y, width, height }).pixels; };
    auto expected = headless_frame(h);
    int off = -1;
    ASSERT_TRUE(wait_for([&] { return (off = differing(shot(441, 226), expected)) == 0; }, std::chrono::seconds(5)))
        << off << " pixels differ from the headless render at the start";

    // While the board animates, the long bar (board rows 72..80) is orange
    // part of the way along its middle row.
    int columns = -1;
    auto animating = [&](int scale) {
        Shot bar = x.grab({ client.x, client.y + scale * 76, scale * 441, 1 });
        columns = 0;
        for (Rgb const& p : bar.pixels)
            columns += p.r > 200 && p.g > 64 && p.g < 192 && p.b < 64;
        return columns > 0 && columns < scale * 441;
    };

    // A click on 5 starts the new-advice animation: 100 ticks of 50 ms at
    // this calendar second. Once it is seen running (the window manager may
    // hold a click back a moment), the desktop's scale changes.
    ScreenRect five = tile_rect(5);
    x.click(client.x + five.x + five.width / 2, client.y + five.y + five.height / 2);
    ASSERT_TRUE(wait_for([&] { return animating(1); }, std::chrono::seconds(3)))
        << "no animation after a click on 5: the long bar shows " << columns << " orange columns";
    load_resources("Xft.dpi:\t192\n");
    h.click_at(five.x + five.width / 2, five.y + five.height / 2);
    ASSERT_TRUE(h.board().Timer1->Enabled());
    h.advance(200);
    h.backend().change_scale(2.0, h.now_ms());
    h.advance(0);

    ASSERT_TRUE(wait_for(
        [&] {
            client = x.rect_on_screen(window);
            return client.width == 882 && client.height == 452;
        },
        std::chrono::seconds(5)))
        << "the window is " << client.width << " x " << client.height << ", not 882 x 452";
    ScreenRect const moved = x.rect_on_screen(x.frame_of(window));
    EXPECT_EQ(moved.x, outer.x) << "the frame's top-left corner stays where it was";
    EXPECT_EQ(moved.y, outer.y);
    SizeHints hints = x.size_hints(window);
    EXPECT_TRUE(hints.has_min && hints.has_max);
    EXPECT_EQ(hints.min_width, 882);
    EXPECT_EQ(hints.max_width, 882);
    EXPECT_EQ(hints.min_height, 452);
    EXPECT_EQ(hints.max_height, 452);
    EXPECT_EQ(x.cardinals(window, "_NET_WM_ICON").size(), 2u + 32u * 32u + 2u + 64u * 64u)
        << "the 32 x 32 icon and the 64 x 64 one";

    // Still animating at the new size.
    EXPECT_TRUE(wait_for([&] { return animating(2); }, std::chrono::seconds(3)))
        << "the long bar shows " << columns << " orange columns: the animation ended before the new size";

    // It runs to its end and shows what the headless board shows then.
    h.run_until_idle();
    h.advance(100);
    expected = headless_frame(h);
    EXPECT_TRUE(wait_for([&] { return (off = differing(shot(882, 452), expected)) == 0; }, std::chrono::seconds(15)))
        << off << " pixels differ from the headless render after the animation";

    // A real click at the middle of tile 17 (board pixels 216, 132) enters 17.
    x.click(client.x + 432, client.y + 264);
    h.click_at(432, 264);
    EXPECT_EQ(h.board().Current_Num->Tag, 17);
    h.run_until_idle();
    h.advance(100);
    expected = headless_frame(h);
    EXPECT_TRUE(wait_for([&] { return (off = differing(shot(882, 452), expected)) == 0; }, std::chrono::seconds(15)))
        << off << " pixels differ from the headless render after the spin on 17";
}

TEST(ScaledDesktop, UnderWineAt144DpiTheBoardIsOneAndAHalfTimesAsLargeTakesRealClicksAndShowsTheHeadlessRender)
{
    if (!windows_program())
        GTEST_SKIP() << "LogPixels sets the scale of the Windows program only";
    // The DPI is changed in the prefix that tests/e2e_windows/with_wine_server.sh
    // made for this group alone, never in one that others use.
    char const* prefix = std::getenv("WINEPREFIX");
    char const* own = std::getenv("MORVANE_WINEPREFIX");
    ASSERT_TRUE(prefix && own && std::getenv("MORVANE_WINE_WARM") && std::string(prefix) == own)
        << "not a wine prefix of the test's own: run it through with_wine_server.sh";
    XSession x;
    set_wine_dpi(144);
    if (testing::Test::HasFatalFailure())
        return;

    ChildProcess program(program_command(), pinned_clock());
    XId window = x.find_client_window(program.pid(), std::chrono::seconds(10));
    ASSERT_NE(window, 0u) << "the window did not appear; stderr: " << program.standard_error();

    // round(441 x 1.5) x round(226 x 1.5), the outer corner at (218, 157) x 1.5.
    ScreenRect client = x.rect_on_screen(window);
    Placement placement = windows_placement();
    // Where wine maps the window between the DPI it gave the program and
    // another one for the X screen (wine 10 on Xvfb does: the X window stays
    // 441 x 226 at the unscaled place while Windows has it at 144 dpi), X and
    // Windows no longer agree on where the client area is, and the screen
    // shows no 144-dpi board to compare. Wine 8 shows the program's pixels
    // as they are.
    if (client.x != placement.client_x || client.y != placement.client_y)
        GTEST_SKIP() << "this wine shows the window scaled between two DPIs: Windows has its client area at ("
                     << placement.client_x << ", " << placement.client_y << "), X at (" << client.x << ", " << client.y
                     << ") " << client.width << " x " << client.height;
    EXPECT_EQ(client.width, 662);
    EXPECT_EQ(client.height, 339);
    EXPECT_EQ(placement.outer_x, 327);
    EXPECT_EQ(placement.outer_y, 236);
    EXPECT_EQ(client.x, placement.client_x);
    EXPECT_EQ(client.y, placement.client_y);

    // Painted at density 2 and reduced to 1.5, as the headless board at 1.5.
    expect_the_headless_render_through_a_spin_on_17(x, client, 1.5);
}
