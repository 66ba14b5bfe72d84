// The exception display's look, drawn by the framework: the message wrapped
// to the box, the box laid out around it, and its pixels.
#include "framework/message_box.h"
#include "tests/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <string>

namespace {

using fw::FontStyle;

int widest(std::vector<std::string> const& lines)
{
    int width = 0;
    for (auto const& line : lines)
        width = std::max(width, fw::text_width(line, FontStyle::Regular));
    return width;
}

}

TEST(MessageBox, WrapsAtSpacesBreaksOnlyOverlongWordsAndKeepsNewlines)
{
    int const w = fw::text_width("aaaa bbbb", FontStyle::Regular); // room for exactly two words
    struct Case {
        char const* name;
        std::string text;
        std::vector<std::string> lines;
    } const cases[] = {
        { "empty text is one empty line", "", { "" } },
        { "fits on one line", "aaaa bbbb", { "aaaa bbbb" } },
        { "a third word wraps", "aaaa bbbb cccc", { "aaaa bbbb", "cccc" } },
        { "runs of spaces count as one", "aaaa    bbbb  cccc", { "aaaa bbbb", "cccc" } },
        { "a newline ends the line", "aaaa\nbbbb cccc", { "aaaa", "bbbb cccc" } },
        { "an empty line between paragraphs stays", "aaaa\n\nbbbb", { "aaaa", "", "bbbb" } },
        { "Windows line ends", "aaaa\r\nbbbb", { "aaaa", "bbbb" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fw::wrap_text(c.text, w, FontStyle::Regular), c.lines);
    }

    // One word wider than a line is broken inside, and no piece is too wide.
    std::string long_word(200, 'm');
    auto lines = fw::wrap_text("a " + long_word + " z", w, FontStyle::Regular);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "a");
    EXPECT_LE(widest(lines), w);
    std::string joined;
    for (std::size_t i = 1; i < lines.size(); ++i)
        joined += lines[i];
    EXPECT_EQ(joined, long_word + " z") << "nothing lost or added";
}

TEST(MessageBox, LaysOutTheSignTheWrappedTextAndOkInsideTheBox)
{
    struct Case {
        char const* name;
        std::string message;
    } const cases[] = {
        { "empty", "" },
        { "short", "Out of memory." },
        { "long", std::string(60, 'x') + " " + std::string(400, 'y') + " and some words at the end of it" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        fw::MessageBoxLayout layout = fw::layout_message_box(c.message);
        fw::Rect box { 0, 0, layout.width, layout.height };
        EXPECT_TRUE(box.contains(layout.sign));
        EXPECT_TRUE(box.contains(layout.ok_button));
        EXPECT_LE(widest(layout.lines), fw::message_box_text_width);
        int text_bottom = layout.text_origin.y + layout.line_step * static_cast<int>(layout.lines.size());
        EXPECT_LE(layout.text_origin.x + widest(layout.lines), layout.width);
        EXPECT_LE(text_bottom, layout.ok_button.top) << "the text runs into the button";
        EXPECT_GE(layout.text_origin.x, layout.sign.right()) << "the text runs into the sign";
        // OK in the middle at the bottom.
        EXPECT_LE(std::abs(layout.ok_button.left - (layout.width - layout.ok_button.right())), 1);
    }
    EXPECT_EQ(fw::layout_message_box(std::string(2000, 'w')).width, 12 + 32 + 12 + fw::message_box_text_width + 12)
        << "a long message makes the box as wide as a line allows, no wider";
}

TEST(MessageBox, PaintsTheSignTheTextAndARaisedOrSunkenOk)
{
    fw::MessageBoxLayout layout = fw::layout_message_box("Something failed.");
    fw::Framebuffer frame(layout.width, layout.height);
    fw::paint_message_box(frame, layout, false);
    fw::Rgb const face { 192, 192, 192 };
    fw::Rgb const white { 255, 255, 255 };
    fw::Rgb const black { 0, 0, 0 };
    fw::Rect sign = layout.sign;
    EXPECT_EQ(frame.pixel(sign.left + 16, sign.top + 3), (fw::Rgb { 200, 0, 0 })) << "red disc";
    EXPECT_EQ(frame.pixel(sign.left + 16, sign.top + 16), white) << "white cross in its middle";
    EXPECT_EQ(frame.pixel(sign.left, sign.top), face) << "the corner outside the disc";
    EXPECT_EQ(frame.pixel(1, 1), face);

    int dark = 0;
    for (int y = layout.text_origin.y; y < layout.text_origin.y + layout.line_step; ++y)
        for (int x = layout.text_origin.x; x < layout.width; ++x)
            dark += frame.pixel(x, y) == black;
    EXPECT_GT(dark, 20) << "no text drawn";

    fw::Rect ok = layout.ok_button;
    EXPECT_EQ(frame.pixel(ok.left, ok.top), black) << "the default button's outline";
    EXPECT_EQ(frame.pixel(ok.left + 1, ok.top + 1), white) << "raised";
    EXPECT_EQ(frame.pixel(ok.left + ok.width / 2, ok.top + 3), face);
    fw::paint_message_box(frame, layout, true);
    EXPECT_EQ(frame.pixel(ok.left + 1, ok.top + 1), (fw::Rgb { 128, 128, 128 })) << "sunken while held";
}

// On a screen above 96 ppi the box is the same box drawn finer, as the board
// is: its size follows the scale, the pointer finds OK where it shows, and
// at scale 2 it is the 96-ppi box within a few levels once reduced by half.
// Measured: 3.7 levels per channel, more than the board's 1.5, since text is
// a larger share of the box and the 2x font has smoothed edges where the
// 96-ppi one is one-bit.
TEST(MessageBox, AtADeviceScaleTheBoxIsTheSameBoxDrawnFiner)
{
    fw::MessageBoxLayout layout = fw::layout_message_box("Something failed.");
    fw::Framebuffer plain(layout.width, layout.height);
    fw::paint_message_box(plain, layout, false);

    fw::ScaledMessageBox at_one(layout, 1.0);
    for (int y = 0; y < layout.height; ++y)
        for (int x = 0; x < layout.width; ++x)
            ASSERT_EQ(at_one.frame().pixel(x, y), plain.pixel(x, y)) << x << ", " << y;

    fw::ScaledMessageBox at_two(layout, 2.0);
    ASSERT_EQ(at_two.frame().width(), 2 * layout.width);
    double difference = testing_support::reduced_difference(plain, at_two.frame());
    RecordProperty("reduced_difference", std::to_string(difference));
    EXPECT_LE(difference, 6.0);

    for (double scale : { 1.25, 1.5, 2.0, 2.5 }) {
        SCOPED_TRACE(scale);
        fw::ScaledMessageBox box(layout, scale);
        EXPECT_EQ(box.frame().width(), static_cast<int>(std::lround(layout.width * scale)));
        EXPECT_EQ(box.frame().height(), static_cast<int>(std::lround(layout.height * scale)));
        fw::Rect ok = layout.ok_button;
        auto device = [scale](int v) { return static_cast<int>(std::ceil(v * scale - 0.5)); };
        EXPECT_TRUE(ok.contains(box.to_layout({ device(ok.left), device(ok.top) })));
        EXPECT_TRUE(ok.contains(box.to_layout({ device(ok.right()) - 1, device(ok.bottom()) - 1 })));
        EXPECT_FALSE(ok.contains(box.to_layout({ device(ok.left) - 1, device(ok.top) })));
        // The sign's red shows at its top middle at every scale.
        fw::Rgb red = box.frame().pixel(device(layout.sign.left + 16), device(layout.sign.top + 3));
        EXPECT_GT(red.r, 150);
        EXPECT_LT(red.g, 60);
    }
}
