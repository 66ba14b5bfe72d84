// The board by keyboard on the headless form: the list of key cases that
// the page runs too (keyboard_cases.txt), each checked against the frame
// of the same spin entered by a click, plus the focus ring.
#include "advisor/access_names.h"
#include "advisor/busy.h"
#include "framework/access/keyboard_model.h"
#include "tests/harness.h"
#include "tests/keyboard_cases.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using fw::KeyStroke;
using fw::Rect;
using fw::Rgb;
using fw::TKey;
using testing_support::BoardHarness;

struct KeyCase {
    std::string name;
    std::vector<std::string> keys;
    int focus = -1;
    int entered = -1;
    bool desktop_only = false;
};

std::string trimmed(std::string const& text)
{
    auto first = text.find_first_not_of(' ');
    auto last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

std::vector<KeyCase> key_cases()
{
    std::vector<KeyCase> cases;
    std::istringstream lines(keyboard_cases_text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::istringstream columns(line);
        for (std::string field; std::getline(columns, field, '|');)
            fields.push_back(trimmed(field));
        if (fields.size() != 5)
            throw std::runtime_error("keyboard_cases.txt: five columns wanted in: " + line);
        KeyCase c;
        c.name = fields[0];
        std::istringstream keys(fields[1]);
        for (std::string key; keys >> key;)
            c.keys.push_back(key);
        c.focus = std::stoi(fields[2]);
        c.entered = fields[3] == "-" ? -1 : std::stoi(fields[3]);
        c.desktop_only = fields[4] == "desktop";
        cases.push_back(c);
    }
    return cases;
}

std::optional<KeyStroke> stroke_of(std::string const& name)
{
    struct Named {
        char const* name;
        KeyStroke stroke;
    } const named[] = {
        { "Tab", { TKey::Tab } },
        { "S-Tab", { TKey::Tab, 0, true } },
        { "Left", { TKey::Left } },
        { "Right", { TKey::Right } },
        { "Up", { TKey::Up } },
        { "Down", { TKey::Down } },
        { "Home", { TKey::Home } },
        { "End", { TKey::End } },
        { "C-Home", { TKey::Home, 0, false, true } },
        { "C-End", { TKey::End, 0, false, true } },
        { "Enter", { TKey::Enter } },
        { "Space", { TKey::Space } },
    };
    for (auto const& n : named)
        if (name == n.name)
            return n.stroke;
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return KeyStroke { TKey::Digit, name[0] - '0' };
    return std::nullopt;
}

// A board as the desktop entry starts it: named, shown, the window focused
// as the window manager gives a new window the focus.
struct KeyBoard {
    BoardHarness h;
    explicit KeyBoard(double scale = 1.0)
        : h(1000000000u, true, scale)
    {
        advisor::name_for_listeners(h.board());
        h.window_focus(true);
    }
    fw::TControl const& focused()
    {
        auto node = h.board().FocusedNode();
        if (!node)
            throw std::runtime_error("nothing holds the focus");
        std::size_t index = 0;
        for (auto const& control : h.board().Controls())
            if (control->AccessRole != fw::TAccessRole::None && index++ == *node)
                return *control;
        throw std::runtime_error("the focused node is no control");
    }
};

int number_of(fw::TControl const& control) { return std::stoi(control.AccessName); }

// What the ring adds to a frame at density 1: a black band two pixels wide
// around `around`, and a white one around that.
fw::Framebuffer with_ring(fw::Framebuffer frame, Rect around)
{
    auto grown = [](Rect r, int by) { return Rect { r.left - by, r.top - by, r.width + 2 * by, r.height + 2 * by }; };
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            fw::Point p { x, y };
            if (around.contains(p))
                continue;
            if (grown(around, 2).contains(p))
                frame.row(y)[x] = fw::Framebuffer::pack({ 0, 0, 0 });
            else if (grown(around, 4).contains(p))
                frame.row(y)[x] = fw::Framebuffer::pack({ 255, 255, 255 });
        }
    return frame;
}

int differing_pixels(fw::Framebuffer const& a, fw::Framebuffer const& b)
{
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differ += !(a.pixel(x, y) == b.pixel(x, y));
    return differ;
}

constexpr std::uint64_t key_gap_ms = 10;
constexpr std::uint64_t pause_ms = 1500;

// What a run of keys left on the screen, and when.
struct KeyedRun {
    fw::Framebuffer screen { 0, 0 };
    Rect focused {};
    int focused_number = -1;
    int entered = -1;
    std::optional<std::uint64_t> taken_at_ms;
    std::uint64_t ended_at_ms = 0;
};

// The board's clock is the one harness alive at a time: each run has the
// clock to itself.
KeyedRun run_keys(std::vector<std::string> const& keys, double scale = 1.0)
{
    KeyBoard b(scale);
    KeyedRun run;
    for (std::string const& key : keys) {
        if (key == "pause") {
            b.h.advance(pause_ms);
            continue;
        }
        auto stroke = stroke_of(key);
        if (!stroke)
            throw std::runtime_error("no such key: " + key);
        bool takes = stroke->key == TKey::Enter || stroke->key == TKey::Space;
        if (takes && !run.taken_at_ms && !advisor::is_busy(b.h.board()))
            run.taken_at_ms = b.h.now_ms();
        b.h.key(*stroke);
        b.h.advance(key_gap_ms);
    }
    b.h.advance(50);
    run.screen = b.h.backend().screen();
    run.focused = b.focused().BoundsRect();
    run.focused_number = number_of(b.focused());
    run.entered = b.h.board().Current_Num->Tag;
    run.ended_at_ms = b.h.now_ms();
    return run;
}

// The same board with `number` clicked at `clicked_at_ms`, as it is at `end_ms`.
fw::Framebuffer clicked_screen(
    std::optional<int> number, std::uint64_t clicked_at_ms, std::uint64_t end_ms, double scale = 1.0)
{
    BoardHarness h(1000000000u, true, scale);
    if (number) {
        h.advance(clicked_at_ms);
        fw::TControl const& tile = *lit_tiles(h.board())[static_cast<std::size_t>(*number)];
        h.click_at(static_cast<int>((tile.Left() + tile.Width() / 2) * scale),
            static_cast<int>((tile.Top() + tile.Height() / 2) * scale));
    }
    h.advance(end_ms - h.now_ms());
    return h.backend().screen();
}

TEST(Keyboard, EachCaseMovesTheFocusAndEntersAsTheSameClickWouldWithTheRingAround)
{
    auto const cases = key_cases();
    ASSERT_FALSE(cases.empty());
    for (KeyCase const& c : cases) {
        SCOPED_TRACE(c.name);
        KeyedRun run = run_keys(c.keys);
        EXPECT_EQ(run.focused_number, c.focus);
        EXPECT_EQ(run.entered, c.entered);

        std::optional<int> clicked;
        if (c.entered >= 0)
            clicked = c.entered;
        ASSERT_EQ(clicked.has_value(), run.taken_at_ms.has_value());
        auto expected = with_ring(clicked_screen(clicked, run.taken_at_ms.value_or(0), run.ended_at_ms), run.focused);
        EXPECT_EQ(differing_pixels(run.screen, expected), 0);
    }
}

TEST(Keyboard, TheRingGoesAtAPointerPressAndShowsOnlyWhileTheWindowHasTheFocus)
{
    KeyBoard b;
    fw::Framebuffer const untouched = b.h.backend().screen();
    auto ring_shown = [&b] { return b.h.board().FocusRing().has_value(); };
    EXPECT_FALSE(ring_shown()) << "no key used yet";

    b.h.key({ TKey::Digit, 5 });
    ASSERT_TRUE(ring_shown());
    Rect const five = b.h.board().Num_5->BoundsRect();
    EXPECT_EQ(differing_pixels(b.h.backend().screen(), with_ring(untouched, five)), 0);

    b.h.window_focus(false);
    EXPECT_FALSE(ring_shown());
    EXPECT_EQ(differing_pixels(b.h.backend().screen(), untouched), 0) << "repainted where the ring was";
    b.h.window_focus(true);
    EXPECT_TRUE(ring_shown()) << "back with the focus";

    // A press on the grey background: nothing is clicked, the ring goes.
    b.h.press(2, 200);
    b.h.release(2, 200);
    EXPECT_FALSE(ring_shown());
    EXPECT_EQ(differing_pixels(b.h.backend().screen(), untouched), 0);

    // The next key brings it back where the focus was.
    b.h.key({ TKey::Right });
    ASSERT_TRUE(ring_shown());
    EXPECT_EQ(differing_pixels(b.h.backend().screen(), with_ring(untouched, b.h.board().Num_8->BoundsRect())), 0);
}

TEST(Keyboard, EnterTakesTheTileOnceWhileHeldAndNotWhileThePointerHoldsAPress)
{
    KeyBoard b;
    b.h.key({ TKey::Digit, 1 });
    b.h.key({ TKey::Digit, 7 });
    // A press held on the background: Enter waits for nobody.
    b.h.press(2, 200);
    b.h.key({ TKey::Enter });
    EXPECT_EQ(b.h.board().Current_Num->Tag, -1);
    b.h.release(2, 200);

    b.h.key({ TKey::Enter, 0, false, false, true });
    EXPECT_EQ(b.h.board().Current_Num->Tag, -1) << "an auto-repeat is not a new press";
    b.h.key({ TKey::Enter });
    EXPECT_EQ(b.h.board().Current_Num->Tag, 17);
}

TEST(Keyboard, AtTwiceTheDensityTheRingIsTwiceAsWide)
{
    KeyedRun run = run_keys({ "1", "7", "Enter" }, 2.0);
    ASSERT_EQ(run.entered, 17);
    fw::Framebuffer clicked = clicked_screen(17, *run.taken_at_ms, run.ended_at_ms, 2.0);

    Rect const t = run.focused;
    Rgb const black { 0, 0, 0 }, white { 255, 255, 255 };
    int const y = 2 * (t.top + t.height / 2);
    // Device columns left of the tile's left edge: 4 black, 4 white, then the board.
    for (int dx = 1; dx <= 4; ++dx)
        EXPECT_EQ(run.screen.pixel(2 * t.left - dx, y), black) << dx;
    for (int dx = 5; dx <= 8; ++dx)
        EXPECT_EQ(run.screen.pixel(2 * t.left - dx, y), white) << dx;
    EXPECT_EQ(run.screen.pixel(2 * t.left - 9, y), clicked.pixel(2 * t.left - 9, y));
    EXPECT_EQ(run.screen.pixel(2 * t.left, y), clicked.pixel(2 * t.left, y)) << "the tile's own pixels";
}

}

namespace {

// The rules on a form of their own: two cells in a row, a button above
// them and one below, so that Tab has several stops to go round.
TEST(KeyboardModel, TabGoesRoundTheGridAndEachEnabledButtonInReadingOrder)
{
    using fw::AccessNode;
    using fw::TAccessRole;
    auto node = [](TAccessRole role, char const* name, Rect at, int column = -1) {
        AccessNode n;
        n.role = role;
        n.name = name;
        n.bounds = at;
        n.shown = n.enabled = n.available = true;
        if (role == TAccessRole::Cell)
            n.row = 0, n.column = column;
        return n;
    };
    std::vector<AccessNode> nodes {
        node(TAccessRole::Button, "below", { 0, 50, 20, 10 }),
        node(TAccessRole::Cell, "1", { 0, 20, 10, 10 }, 0),
        node(TAccessRole::Cell, "2", { 10, 20, 10, 10 }, 1),
        node(TAccessRole::Button, "above", { 0, 0, 20, 10 }),
        node(TAccessRole::Status, "said", { 0, 70, 20, 10 }),
    };
    fw::AccessGrid const grid(nodes);
    fw::KeyboardModel keys;
    auto focused = [&] { return nodes[*keys.Focused(nodes, grid)].name; };
    auto press = [&](KeyStroke stroke) { return keys.Key(nodes, grid, stroke, 0); };
    EXPECT_EQ(focused(), "above") << "the first stop in reading order";

    struct Step {
        KeyStroke stroke;
        char const* focus;
    } const steps[] = {
        { { TKey::Tab }, "1" },
        { { TKey::Right }, "2" },
        { { TKey::Tab }, "below" },
        { { TKey::Tab }, "above" }, // round
        { { TKey::Tab, 0, true }, "below" },
        { { TKey::Tab, 0, true }, "2" }, // back into the grid where it was left
        { { TKey::Left }, "1" },
    };
    for (auto const& step : steps) {
        EXPECT_TRUE(press(step.stroke).handled);
        EXPECT_EQ(focused(), step.focus);
    }
    EXPECT_FALSE(keys.IsTabStop(nodes, grid, 2)) << "the grid's one stop is the cell last focused";
    EXPECT_TRUE(keys.IsTabStop(nodes, grid, 1));
    EXPECT_FALSE(keys.IsTabStop(nodes, grid, 4)) << "a status is no stop";
    EXPECT_FALSE(keys.Focus(nodes, grid, 4));

    // A button that is disabled is no stop, and gives the focus back to the first stop.
    EXPECT_TRUE(keys.Focus(nodes, grid, 0));
    nodes[0].enabled = false;
    EXPECT_EQ(focused(), "above");
    EXPECT_EQ(press({ TKey::Tab }).moved, true);
    EXPECT_EQ(focused(), "1");
    press({ TKey::Tab });
    EXPECT_EQ(focused(), "above") << "the disabled button skipped";
    EXPECT_FALSE(press({ TKey::Enter }).moved);
    EXPECT_TRUE(press({ TKey::Enter }).take);
}

}
