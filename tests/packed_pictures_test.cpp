// The 2x pictures as a build carries them packed: once unpacked they are the
// files of assets/2x pixel for pixel, and a damaged stream is refused.
#include "board/bmp.h"
#include "board/embedded_pictures.h"
#include "board/packed_pictures.h"
#include "framework/exception.h"
#include "framework/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

namespace {

TEST(PackedPictures, UnpackedTheyAreTheDrawnFilesPixelForPixel)
{
    auto dense = board::embedded_pictures_2x();
    // Every picture has its 2x one, as the board looks them up.
    for (auto const& picture : board::embedded_pictures()) {
        SCOPED_TRACE(picture.name);
        auto match = std::find_if(dense.begin(), dense.end(),
            [&](board::EmbeddedPicture const& d) { return std::string(d.name) == picture.name; });
        ASSERT_NE(match, dense.end());
        EXPECT_EQ(match->width, 2 * picture.width);
        EXPECT_EQ(match->height, 2 * picture.height);
    }
    fw::UnpackDensity2();
    for (auto const& picture : dense) {
        SCOPED_TRACE(picture.name);
        std::ifstream file(std::string(MORVANE_ASSETS_DIR) + "/2x/" + picture.name, std::ios::binary);
        ASSERT_TRUE(file) << "cannot read the file";
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        auto decoded = board::decode_bmp(bytes);
        ASSERT_TRUE(std::holds_alternative<fw::TPicture>(decoded));
        auto const& drawn = std::get<fw::TPicture>(decoded);
        ASSERT_EQ(picture.width, drawn.Width);
        ASSERT_EQ(picture.height, drawn.Height);
        std::vector<std::uint32_t> unpacked(picture.pixels, picture.pixels + drawn.Pixels.size());
        EXPECT_TRUE(std::equal(unpacked.begin(), unpacked.end(), drawn.Pixels.begin()));
    }
}

TEST(PackedPictures, ADamagedOrShortStreamIsRefused)
{
    board::PackedPictureSet built_in = board::packed_pictures_2x();
    std::vector<unsigned char> damaged(built_in.packed.begin(), built_in.packed.end());
    damaged[damaged.size() / 2] ^= 0x5A;
    std::vector<unsigned char> cut(built_in.packed.begin(), built_in.packed.begin() + built_in.packed.size() / 2);
    std::vector<std::uint32_t> room(built_in.pixels.size());
    std::vector<std::uint32_t> more_room(built_in.pixels.size() + 1);
    struct Case {
        char const* what;
        std::span<unsigned char const> packed;
        std::span<std::uint32_t> pixels;
    } const cases[] = {
        { "a byte changed", damaged, room },
        { "cut in half", cut, room },
        { "fewer pixels than room", built_in.packed, more_room },
        { "nothing", {}, room },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(board::unpack_pictures({ built_in.pictures, c.packed, c.pixels }), fw::Exception);
    }
    // The same stream whole fills the room as the program's own unpacking does.
    board::unpack_pictures({ built_in.pictures, built_in.packed, room });
    board::embedded_pictures_2x(); // which names the program's unpacker, as the board's pictures do
    fw::UnpackDensity2();
    EXPECT_TRUE(std::equal(room.begin(), room.end(), built_in.pixels.begin()));
}

}
