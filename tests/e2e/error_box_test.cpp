// The exception display of the X11 backend, on a small form whose click
// handler throws (error_box_program): a modal box of our own, transient for
// the form and above it, titled by the application, with the error sign, the
// message wrapped and OK; OK, Enter, Escape and its close box dismiss it, and
// the form takes no clicks while it is open.
#include "child_process.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

using namespace e2e;
using namespace std::chrono_literals;

namespace {

bool has_atom(std::vector<XId> const& atoms, XId wanted)
{
    return std::find(atoms.begin(), atoms.end(), wanted) != atoms.end();
}

int clicks_seen(ChildProcess const& program)
{
    std::string out = program.standard_output();
    int count = 0;
    for (std::size_t at = out.find("click"); at != std::string::npos; at = out.find("click", at + 1))
        ++count;
    return count;
}

}

TEST(ErrorBox, IsModalAboveTheFormAndOkEnterEscapeOrItsCloseBoxDismissIt)
{
    char const* program_path = std::getenv("MORVANE_ERROR_BOX_PROGRAM");
    ASSERT_NE(program_path, nullptr) << "MORVANE_ERROR_BOX_PROGRAM is not set";
    XSession x;
    ChildProcess program(program_path, {});
    XId form = x.find_client_window(program.pid(), 10s);
    ASSERT_NE(form, 0u) << "the form's window did not appear: " << program.standard_error();
    ScreenRect client = x.rect_on_screen(form);
    auto click_thrower = [&] { x.click(client.x + 60, client.y + 80); };
    auto click_counter = [&] { x.click(client.x + 460, client.y + 80); };
    // The counter shows, with no frame of the box's window manager over it.
    auto counter_shows = [&] { return x.grab({ client.x + 460, client.y + 80, 1, 1 }).pixels[0] == Rgb { 0, 160, 0 }; };

    click_counter();
    ASSERT_TRUE(wait_for([&] { return clicks_seen(program) == 1; }, 3s)) << "the form takes no clicks";

    struct Way {
        char const* name;
        void (*dismiss)(XSession&, XId box, ScreenRect where);
    };
    Way const ways[] = {
        { "OK", [](XSession& s, XId, ScreenRect r) { s.click(r.x + r.width / 2, r.y + r.height - 12 - 11); } },
        { "Enter", [](XSession& s, XId, ScreenRect) { s.press_keys({ "Return" }); } },
        { "Escape", [](XSession& s, XId, ScreenRect) { s.press_keys({ "Escape" }); } },
        { "close box",
            [](XSession& s, XId box, ScreenRect) {
                auto point = s.close_box(s.frame_of(box));
                ASSERT_TRUE(point) << "no close box on the box's frame";
                s.click(point->first, point->second);
            } },
    };
    int clicks = 1;
    for (auto const& way : ways) {
        SCOPED_TRACE(way.name);
        click_thrower();
        XId box = x.find_client_window(program.pid(), 3s, form);
        ASSERT_NE(box, 0u) << "no error box appeared";
        EXPECT_EQ(x.title(box), "Morvane 3.0");
        EXPECT_EQ(x.transient_for(box), form);
        auto state = x.atoms(box, "_NET_WM_STATE");
        EXPECT_TRUE(has_atom(state, x.atom("_NET_WM_STATE_MODAL")));
        EXPECT_TRUE(has_atom(state, x.atom("_NET_WM_STATE_ABOVE")));
        EXPECT_TRUE(has_atom(x.atoms(box, "_NET_WM_WINDOW_TYPE"), x.atom("_NET_WM_WINDOW_TYPE_DIALOG")));
        auto order = x.stacking_order();
        auto box_place = std::find(order.begin(), order.end(), x.frame_of(box));
        auto form_place = std::find(order.begin(), order.end(), x.frame_of(form));
        EXPECT_GT(box_place, form_place) << "the box is stacked below the form";

        ScreenRect where = x.rect_on_screen(box);
        // The message takes several lines of at most 320 pixels beside the sign.
        EXPECT_LE(where.width, 12 + 32 + 12 + 320 + 12);
        EXPECT_GE(where.height, 12 + 3 * 13 + 12 + 23 + 12);
        // The error sign: a red disc with a white cross in the top-left corner.
        Shot sign = x.grab({ where.x + 12, where.y + 12, 32, 32 });
        Rgb edge = sign.at(where.x + 12 + 16, where.y + 12 + 3);
        Rgb middle = sign.at(where.x + 12 + 16, where.y + 12 + 16);
        EXPECT_GT(edge.r, 150);
        EXPECT_LT(edge.g, 60);
        EXPECT_EQ(middle, (Rgb { 255, 255, 255 }));
        // Text in black beside it, on the grey face.
        Shot text = x.grab({ where.x + 56, where.y + 12, where.width - 68, 3 * 13 });
        EXPECT_GT(std::count(text.pixels.begin(), text.pixels.end(), Rgb { 0, 0, 0 }), 100);

        // The form takes no clicks while the box is open.
        ASSERT_TRUE(counter_shows()) << "the box covers the form's counter";
        click_counter();
        x.sync();

        way.dismiss(x, box, where);
        EXPECT_TRUE(wait_for([&] { return !x.viewable(box); }, 3s)) << "the box is still open";
        ASSERT_TRUE(wait_for(counter_shows, 3s)) << "the counter is not drawn again";
        // Where the box lay the form is drawn again: its grey background.
        Rgb const form_grey { 128, 128, 128 };
        auto form_shows_there = [&] { return x.grab({ client.x + 240, client.y + 80, 1, 1 }).pixels[0] == form_grey; };
        EXPECT_TRUE(wait_for(form_shows_there, 3s)) << "the form is not drawn again where the box was";
        // The form drops a click stamped in the dismissal's millisecond or
        // before, as one the window manager held while the box was up and
        // let through late; a person's next click comes later than that.
        // The server's stamps are milliseconds: 2 ms on, this one's is later.
        std::this_thread::sleep_for(2ms);
        click_counter();
        ++clicks;
        EXPECT_TRUE(wait_for([&] { return clicks_seen(program) == clicks; }, 3s))
            << "clicks seen: " << clicks_seen(program) << ", expected " << clicks;
        clicks = clicks_seen(program);
    }

    x.send_close_request(form);
    auto status = program.wait_exit(3s);
    ASSERT_TRUE(status) << "still running 3 s after the close";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe_status(*status);
    EXPECT_EQ(program.standard_error(), "");
}
