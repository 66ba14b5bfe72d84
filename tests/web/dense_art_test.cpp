// The file of 2x pictures and font as the page hands it to the program: a
// well-formed one is read as written, and a damaged or foreign one is
// refused with a message, never read past its end.
#include "framework/exception.h"
#include "framework/web/dense_art.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A small file in the layout dense_art.h gives, as words.
struct ArtFile {
    std::vector<std::uint32_t> words;
    // Word indices, not byte offsets, noted by good() as it builds the file so that a damage case
    // can reach a single field.
    std::size_t face_start[2] = { 0, 0 };
    std::size_t pictures_start = 0;

    // Packs the bytes into whole words and fills the last one with zeros: the 9 bytes of
    // "tile0.bmp" take 3 words, the last 3 bytes zero. The unpadded length is not stored here;
    // good() writes it ahead of each picture name.
    void text(std::string const& bytes)
    {
        std::vector<std::uint32_t> packed((bytes.size() + 3) / 4, 0);
        std::memcpy(packed.data(), bytes.data(), bytes.size());
        words.insert(words.end(), packed.begin(), packed.end());
    }
    // Writes six header words (ascent, line height, first and last character, glyph count,
    // coverage size in bytes), then six words a glyph (advance, left, top, width, height, coverage
    // offset), then the coverage. The left of -1 is stored as 0xFFFFFFFF and has to come back
    // negative.
    void face(int first, int last)
    {
        // Each glyph 1 x 2 pixels: coverage bytes 2 * index and 2 * index + 1.
        int count = last - first + 1;
        words.insert(words.end(),
            { 9, 12, std::uint32_t(first), std::uint32_t(last), std::uint32_t(count), std::uint32_t(2 * count) });
        for (int i = 0; i < count; ++i)
            words.insert(words.end(), { 3, std::uint32_t(-1), 8, 1, 2, std::uint32_t(2 * i) });
        std::string coverage;
        // Each byte holds its own index, so a value read back shows which offset it came from.
        for (int i = 0; i < 2 * count; ++i)
            coverage.push_back(static_cast<char>(i));
        text(coverage);
    }
    static ArtFile good()
    {
        ArtFile file;
        file.text("MVA2");
        file.words.push_back(1);
        file.face_start[0] = file.words.size();
        file.face(' ', '~');
        file.face_start[1] = file.words.size();
        file.face('0', '?');
        // From here the picture count is at +0, the first name's length at +1, its three words at
        // +2 to +4, the width at +5 and the height at +6. The damage cases rely on these
        // distances, so a first name of another word count would shift them.
        file.pictures_start = file.words.size();
        file.words.push_back(2);
        file.words.push_back(9);
        file.text("tile0.bmp");
        file.words.insert(file.words.end(), { 2, 1, 0x112233, 0x445566 });
        file.words.push_back(1);
        file.text("b");
        file.words.insert(file.words.end(), { 1, 1, 0xABCDEF });
        return file;
    }
};

TEST(DenseArt, AWellFormedFileIsReadAsWritten)
{
    ArtFile file = ArtFile::good();
    fw::web::DenseArt art(file.words, file.words.size() * 4);
    EXPECT_EQ(art.regular().first_char, ' ');
    EXPECT_EQ(art.regular().last_char, '~');
    EXPECT_EQ(art.regular().ascent, 9);
    EXPECT_EQ(art.regular().line_height, 12);
    auto const& a = art.regular().glyphs['A' - ' '];
    EXPECT_EQ(
        (std::vector<int> { a.advance, a.left, a.top, a.width, a.height }), (std::vector<int> { 3, -1, 8, 1, 2 }));
    EXPECT_EQ(art.regular().coverage[a.offset + 1], 2 * ('A' - ' ') + 1);
    EXPECT_EQ(art.bold().first_char, '0');
    EXPECT_EQ(art.bold().coverage[art.bold().glyphs[1].offset], 2);
    ASSERT_EQ(art.pictures().size(), 2u);
    EXPECT_EQ(art.pictures()[0].name, "tile0.bmp");
    EXPECT_EQ(art.pictures()[0].width, 2);
    EXPECT_EQ(std::vector<std::uint32_t>(art.pictures()[0].pixels.begin(), art.pictures()[0].pixels.end()),
        (std::vector<std::uint32_t> { 0x112233, 0x445566 }));
    // The one-byte name fills a whole word; its padding must be skipped and kept out of the name.
    EXPECT_EQ(art.pictures()[1].name, "b");
    EXPECT_EQ(art.pictures()[1].pixels[0], 0xABCDEFu);
}

TEST(DenseArt, ADamagedOrForeignFileIsRefused)
{
    ArtFile const good = ArtFile::good();
    // Skips the six header words and the 33 glyphs before 'A'; its width, height and coverage
    // offset are then at +3, +4 and +5. With an offset of 189 its 2 bytes would need byte 190, but
    // the 190 coverage bytes end at 189.
    std::size_t const glyph_a = good.face_start[0] + 6 + 6 * ('A' - ' ');
    struct Case {
        char const* name;
        std::function<void(ArtFile&)> damage;
        // 0 stands for all the words left after the damage, which for the empty file is 0 bytes as
        // well.
        std::size_t size = 0; // bytes of the file, when not all its words
    } const cases[] = {
        { "empty", [](ArtFile& f) { f.words.clear(); }, 0 },
        { "another kind of file", [](ArtFile& f) { f.words[0] ^= 1; } },
        { "another version", [](ArtFile& f) { f.words[1] = 2; } },
        { "cut in the middle of a picture", [](ArtFile& f) { f.words.pop_back(); } },
        { "cut inside a word", [](ArtFile&) {}, good.words.size() * 4 - 1 },
        { "a glyph reaching past the coverage", [=](ArtFile& f) { f.words[glyph_a + 5] = 2 * 95 - 1; } },
        { "a huge glyph whose area overflows",
            [=](ArtFile& f) { f.words[glyph_a + 3] = f.words[glyph_a + 4] = 4096; } },
        { "a glyph count that does not match the characters",
            [&](ArtFile& f) { f.words[good.face_start[1] + 4] = 11; } },
        { "a picture count beyond the file", [&](ArtFile& f) { f.words[good.pictures_start] = 3; } },
        { "a picture count beyond all bounds", [&](ArtFile& f) { f.words[good.pictures_start] = 0xFFFFFFFF; } },
        { "a picture of 0 pixels", [&](ArtFile& f) { f.words[good.pictures_start + 5] = 0; } },
        { "a picture larger than its pixels", [&](ArtFile& f) { f.words[good.pictures_start + 6] = 4096; } },
        { "a name without bytes", [&](ArtFile& f) { f.words[good.pictures_start + 1] = 0; } },
        { "more after the last picture", [](ArtFile& f) { f.words.push_back(0); } },
        { "a size beyond the buffer", [](ArtFile&) {}, good.words.size() * 4 + 4 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one damage from carrying over into the next.
        ArtFile file = good;
        c.damage(file);
        try {
            fw::web::DenseArt art(file.words, c.size ? c.size : file.words.size() * 4);
            // Reached only if the constructor accepted the file; the failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "read";
        } catch (fw::Exception const& e) {
            EXPECT_NE(e.Message().find("could not be read"), std::string::npos) << e.Message();
        }
    }
}

}
