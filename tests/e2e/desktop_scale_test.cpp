// The program on a desktop that asks for more than 96 ppi: the Linux program
// at Xft.dpi 192 (in the root window's resources, loaded by xrdb as a desktop
// does), the Windows program under wine at 144 dpi (LogPixels in its wine
// prefix, as the display settings set it). Its window's place and size, a
// real click, and what it shows against the board rendered headless at the
// same scale.
#include "running_board.h"

#include "advisor/busy.h"
#include "tests/harness.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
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

// The client area as the headless board at scale 2 shows it.
std::vector<Rgb> headless_frame(testing_support::BoardHarness& h)
{
    auto const& screen = h.backend().screen();
    std::vector<Rgb> pixels;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            auto p = screen.pixel(x, y);
            pixels.push_back({ p.r, p.g, p.b });
        }
    return pixels;
}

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

int differing(std::vector<Rgb> const& a, std::vector<Rgb> const& b)
{
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        count += a[i] == b[i] ? 0 : 1;
    return count;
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

    // The same board, headless at scale 2, at the same pinned calendar second.
    testing_support::BoardHarness h(1000000000u, true, 2.0);
    h.advance(100);
    auto expected = headless_frame(h);
    auto shot = [&] { return x.grab({ client.x, client.y, 882, 452 }).pixels; };
    int off = -1;
    EXPECT_TRUE(wait_for([&] { return (off = differing(shot(), expected)) == 0; }, std::chrono::seconds(5)))
        << off << " pixels differ from the headless render at the start";

    // A real click at the middle of tile 17 (board pixels 216, 132).
    x.click(client.x + 432, client.y + 264);
    h.click_at(432, 264);
    EXPECT_EQ(h.board().Current_Num->Tag, 17);
    h.run_until_idle();
    h.advance(100);
    expected = headless_frame(h);
    // The spin ends on the same frame: 17 in the number circle, the same
    // advice lit, every tile lit again.
    EXPECT_TRUE(wait_for([&] { return (off = differing(shot(), expected)) == 0; }, std::chrono::seconds(15)))
        << off << " pixels differ from the headless render after the spin";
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
    EXPECT_EQ(client.width, 662);
    EXPECT_EQ(client.height, 339);
    Placement placement = windows_placement();
    EXPECT_EQ(placement.outer_x, 327);
    EXPECT_EQ(placement.outer_y, 236);
    EXPECT_EQ(client.x, placement.client_x);
    EXPECT_EQ(client.y, placement.client_y);

    // Painted at density 2 and reduced to 1.5, as the headless board at 1.5.
    testing_support::BoardHarness h(1000000000u, true, 1.5);
    h.advance(100);
    auto expected = headless_frame(h);
    auto shot = [&] { return x.grab({ client.x, client.y, 662, 339 }).pixels; };
    int off = -1;
    EXPECT_TRUE(wait_for([&] { return (off = differing(shot(), expected)) == 0; }, std::chrono::seconds(5)))
        << off << " pixels differ from the headless render at the start";

    // A real click at the middle of tile 17 (board pixels 216, 132).
    x.click(client.x + 324, client.y + 198);
    h.click_at(324, 198);
    EXPECT_EQ(h.board().Current_Num->Tag, 17);
    h.run_until_idle();
    h.advance(100);
    expected = headless_frame(h);
    EXPECT_TRUE(wait_for([&] { return (off = differing(shot(), expected)) == 0; }, std::chrono::seconds(15)))
        << off << " pixels differ from the headless render after the spin";
}
