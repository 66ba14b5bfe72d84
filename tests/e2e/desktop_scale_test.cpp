// The Linux program on a desktop that asks for twice 96 ppi (Xft.dpi 192 in
// the root window's resources, loaded by xrdb as a desktop does): its window's
// place and size, a real click, and what it shows against the board rendered
// headless at the same scale.
#include "running_board.h"

#include "advisor/busy.h"
#include "tests/harness.h"

#include <gtest/gtest.h>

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
