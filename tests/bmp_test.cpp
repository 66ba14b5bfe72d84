// The build-time BMP reader: what it accepts and what it refuses.
#include "board/bmp.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// A 24-bit bitmap of `width` x `height` whose pixel (x, y) has red x, green y, blue 7.
std::vector<std::uint8_t> bitmap(int width, int height, bool top_down = false)
{
    // Rows are padded to a multiple of four bytes: a width of 3 gives 9 bytes of colour, and (9 +
    // 3) & ~3 makes the stride 12.
    int stride = (width * 3 + 3) & ~3;
    // The pixels start at 54, after a 14-byte file header and a 40-byte info header. The zero fill
    // also supplies the padding and the header fields not set below, such as compression at 30.
    std::vector<std::uint8_t> b(54 + static_cast<std::size_t>(stride * height), 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<std::uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    // A negative height marks rows stored from the top. The cast keeps the two's complement bits,
    // so -2 is stored as 0xFFFFFFFE.
    put32(22, static_cast<std::uint32_t>(top_down ? -height : height));
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < height; ++y) {
        // y counts from the top of the picture in both layouts. With height 2 stored bottom-up, y
        // 0 lands in stored row 1, at byte 54 + 12 = 66.
        int stored_row = top_down ? y : height - 1 - y;
        for (int x = 0; x < width; ++x) {
            auto at = static_cast<std::size_t>(54 + stored_row * stride + x * 3);
            b[at] = 7;
            b[at + 1] = static_cast<std::uint8_t>(y);
            b[at + 2] = static_cast<std::uint8_t>(x);
        }
    }
    return b;
}

// Overwrites only the height field, bytes 22 to 25, so the header no longer agrees with the pixel
// data behind it.
void put_height(std::vector<std::uint8_t>& b, std::int32_t height)
{
    auto v = static_cast<std::uint32_t>(height);
    for (int i = 0; i < 4; ++i)
        b[22 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(Bmp, ReadsBottomUpAndTopDownRowsWithPadding)
{
    for (bool top_down : { false, true }) {
        SCOPED_TRACE(top_down ? "top-down" : "bottom-up");
        auto result = board::decode_bmp(bitmap(3, 2, top_down));
        ASSERT_TRUE(std::holds_alternative<fw::TPicture>(result));
        auto const& picture = std::get<fw::TPicture>(result);
        EXPECT_EQ(picture.Width, 3);
        EXPECT_EQ(picture.Height, 2);
        // Pixels come out as 0xRRGGBB, top row first and without padding. Index 5 is row 1, column
        // 2 of a width of 3, hence red 2, green 1, blue 7.
        EXPECT_EQ(picture.Pixels[0], 0x000007u);
        EXPECT_EQ(picture.Pixels[2], 0x020007u);
        EXPECT_EQ(picture.Pixels[5], 0x020107u);
    }
}

TEST(Bmp, RefusesWhatItCannotShowAndSaysWhy)
{
    struct Case {
        char const* name;
        // Edits a valid 3 x 2 file of 78 bytes in place. Setting byte 25 to 0x7F turns height 2
        // into 0x7F000002, and setting byte 10 to 0xFF moves the pixel start to 255, beyond the
        // end.
        std::function<void(std::vector<std::uint8_t>&)> spoil;
        std::string reason;
    } const cases[] = {
        { "empty", [](auto& b) { b.clear(); }, "not a bitmap file" },
        { "not a bitmap", [](auto& b) { b[0] = 'P'; }, "not a bitmap file" },
        { "cut short", [](auto& b) { b.resize(b.size() - 1); }, "bitmap data is cut short" },
        { "8 bits per pixel", [](auto& b) { b[28] = 8; }, "not an uncompressed 24-bit bitmap" },
        { "compressed", [](auto& b) { b[30] = 1; }, "not an uncompressed 24-bit bitmap" },
        { "zero width", [](auto& b) { b[18] = 0; }, "bad bitmap size" },
        { "huge height", [](auto& b) { b[25] = 0x7F; }, "bad bitmap size" },
        { "top-down height past the limit", [](auto& b) { put_height(b, -4097); }, "bad bitmap size" },
        { "top-down height INT32_MIN, which has no positive counterpart",
            [](auto& b) { put_height(b, std::numeric_limits<std::int32_t>::min()); }, "bad bitmap size" },
        { "pixels past the end", [](auto& b) { b[10] = 0xFF; }, "bitmap data is cut short" },
        { "small header", [](auto& b) { b[14] = 12; }, "unsupported bitmap header" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh file for each case keeps one case's damage out of the next.
        auto bytes = bitmap(3, 2);
        c.spoil(bytes);
        auto result = board::decode_bmp(bytes);
        ASSERT_TRUE(std::holds_alternative<std::string>(result));
        EXPECT_EQ(std::get<std::string>(result), c.reason);
    }
}

}
