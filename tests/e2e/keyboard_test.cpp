// The board by keyboard alone on the real window: real key presses through
// XTest, to the Linux program under openbox and to the Windows program under
// wine, read back from screenshots against the board rendered headless.
#include "headless_frame.h"
#include "running_board.h"

#include "advisor/access_names.h"
#include "tests/harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace e2e;

namespace {

// A press and release where the board has no control.
constexpr int background_x = 2, background_y = 200;

// The headless board after `keys`, run to its end at the pinned second, and
// then `pressed` on the background: the frame the window must show.
std::vector<Rgb> headless_after(std::vector<fw::KeyStroke> const& keys, bool pressed = false)
{
    testing_support::BoardHarness h(1000000000u);
    advisor::name_for_listeners(h.board());
    h.window_focus(true);
    for (auto const& key : keys)
        h.key(key);
    h.run_until_idle();
    if (pressed)
        h.click_at(background_x, background_y);
    h.advance(100);
    return headless_frame(h);
}

}

TEST(BoardKeyboard, TabOneSevenReturnEnters17WithThePixelsOfAClickAndTheRing)
{
    XSession x;
    RunningBoard board(x, pinned_clock());
    ScreenRect client = board.client();
    auto shot = [&] { return x.grab({ client.x, client.y, client_width, client_height }).pixels; };

    // The window manager gave the new window the focus; nothing shows it
    // until a key is used.
    auto const untouched = headless_after({});
    int off = -1;
    EXPECT_TRUE(wait_for([&] { return (off = differing(shot(), untouched)) == 0; }, std::chrono::seconds(5)))
        << off << " pixels differ from the board at its start";

    using fw::TKey;
    for (char const* key : { "Tab", "1", "7", "Return" })
        x.press_keys({ key });
    std::vector<fw::KeyStroke> const keys { { TKey::Tab }, { TKey::Digit, 1 }, { TKey::Digit, 7 }, { TKey::Enter } };
    auto const entered = headless_after(keys);
    EXPECT_TRUE(wait_for([&] { return (off = differing(shot(), entered)) == 0; }, std::chrono::seconds(15)))
        << off << " pixels differ from the headless board after Tab, 1, 7, Enter";

    // A press of the pointer takes the ring away, and nothing else.
    board.click(background_x, background_y);
    auto const pressed = headless_after(keys, true);
    EXPECT_TRUE(wait_for([&] { return (off = differing(shot(), pressed)) == 0; }, std::chrono::seconds(5)))
        << off << " pixels differ from the board without the ring";
    EXPECT_TRUE(board.look().all_lit());
}
