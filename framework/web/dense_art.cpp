/*
 * Turns one packed buffer of 32-bit words into two font faces and a list of pictures. A cursor
 * walks the words once, front to back, so the reads in the constructor must keep the file's order.
 * Glyph records and names are copied out, while coverage and pixels stay in the word buffer and
 * are only pointed to. Any mismatch throws out of the constructor, so no half-read object remains.
 */
#include "framework/web/dense_art.h"

#include "framework/exception.h"

#include <cstring>

namespace fw::web {

namespace {

constexpr std::uint32_t file_version = 1;
// Far beyond what the board has: a bound that keeps a bad count from
// turning into a huge allocation or an overflow.
constexpr std::uint32_t most_glyphs = 256;
constexpr std::uint32_t most_pictures = 1024;
constexpr std::uint32_t longest_name = 256;
// With both sides at most 4096, a picture has at most 16,777,216 pixels, or 67,108,864 bytes,
// which fits a 32-bit size_t.
constexpr std::uint32_t largest_side = 4096;

// Never returns, so callers carry on after a failed check without an else. The text passed in ends
// the message's sentence.
[[noreturn]] void refuse(char const* what)
{
    throw Exception(std::string("The high-density pictures could not be read: ") + what + ".");
}

// Reads words in order and refuses to read past the file's end.
class Reader {
public:
    // Keeps a reference, so the words must outlive the reader.
    Reader(std::vector<std::uint32_t> const& words, std::size_t size)
        : m_words(words)
        , m_size(size)
    {
    }

    std::uint32_t word(char const* what)
    {
        // m_at never passes m_size / 4, so the subtraction cannot wrap. A size of 10 bytes counts
        // as two words.
        if (m_size / 4 - m_at < 1)
            refuse(what);
        return m_words[m_at++];
    }
    int number(char const* what, std::uint32_t most)
    {
        std::uint32_t value = word(what);
        // Compared while still unsigned: 0xFFFFFFFF is refused here instead of becoming -1.
        if (value > most)
            refuse(what);
        return static_cast<int>(value);
    }
    // `bytes` bytes, padded to a word; returns where they start.
    std::size_t skip_bytes(std::size_t bytes, char const* what)
    {
        // Five bytes take two words. Near the top of size_t the sum can wrap to a tiny count,
        // which is why `bytes` itself is also tested against the size.
        std::size_t words = (bytes + 3) / 4;
        if (bytes > m_size || words > m_size / 4 - m_at)
            refuse(what);
        std::size_t start = m_at;
        m_at += words;
        return start;
    }
    // A size that is not a multiple of four also fails, since its last bytes belong to no word.
    bool at_end() const { return m_at == m_size / 4 && m_size % 4 == 0; }

private:
    std::vector<std::uint32_t> const& m_words;
    std::size_t m_size;
    std::size_t m_at = 0;
};

}

DenseArt::DenseArt(std::vector<std::uint32_t> words, std::size_t size)
    : m_words(std::move(words))
{
    if (size > m_words.size() * 4)
        refuse("the file is larger than its buffer");
    // Reads the member, because the parameter has been moved from.
    Reader in(m_words, size);
    std::uint32_t magic = 0;
    std::memcpy(&magic, "MVA2", 4);
    if (in.word("the file is empty") != magic)
        refuse("the file is of another kind");
    if (in.word("the file has no version") != file_version)
        refuse("the file is of another version");

    // Faces and pictures keep pointers into this buffer, so m_words must not be resized or
    // reassigned from here on.
    auto const* bytes = reinterpret_cast<unsigned char const*>(m_words.data());
    for (int f = 0; f < 2; ++f) {
        font_data::FaceData& face = m_faces[f];
        face.ascent = in.number("a face's ascent", largest_side);
        face.line_height = in.number("a face's line height", largest_side);
        face.first_char = in.number("a face's first character", 255);
        face.last_char = in.number("a face's last character", 255);
        std::uint32_t glyph_count = in.word("a face's glyph count");
        std::uint32_t coverage_size = in.word("a face's coverage size");
        // The order is tested before the count: with last below first, the difference would turn
        // into a huge unsigned number. Characters 32 to 126 need exactly 95 glyphs, and '?' must
        // be among them.
        if (face.last_char < face.first_char || glyph_count > most_glyphs
            || glyph_count != static_cast<std::uint32_t>(face.last_char - face.first_char + 1) || face.first_char > '?'
            || face.last_char < '?')
            refuse("a face's characters do not match its glyphs");
        std::vector<font_data::GlyphData>& glyphs = m_glyphs[f];
        glyphs.resize(glyph_count);
        for (auto& glyph : glyphs) {
            glyph.advance = in.number("a glyph's advance", largest_side);
            // Left and top may be negative, so they skip number() and are range-checked below.
            glyph.left = static_cast<std::int32_t>(in.word("a glyph's left edge"));
            glyph.top = static_cast<std::int32_t>(in.word("a glyph's top"));
            glyph.width = in.number("a glyph's width", largest_side);
            glyph.height = in.number("a glyph's height", largest_side);
            glyph.offset = in.word("a glyph's offset");
            if (glyph.left < -static_cast<int>(largest_side) || glyph.left > static_cast<int>(largest_side)
                || glyph.top < -static_cast<int>(largest_side) || glyph.top > static_cast<int>(largest_side))
                refuse("a glyph lies far off its pen");
            auto area = static_cast<std::uint64_t>(glyph.width) * static_cast<std::uint64_t>(glyph.height);
            // Testing the offset first keeps the subtraction from wrapping. With 100 coverage
            // bytes and offset 90, a 4 x 3 glyph needs 12 bytes but has 10, and is refused.
            if (glyph.offset > coverage_size || area > coverage_size - glyph.offset)
                refuse("a glyph reaches past its face's coverage");
        }
        std::size_t coverage_at = in.skip_bytes(coverage_size, "a face's coverage");
        // The glyph vector has its final size by now, so this pointer stays valid.
        face.glyphs = glyphs.data();
        face.coverage = bytes + coverage_at * 4;
    }

    int picture_count = in.number("the picture count", most_pictures);
    m_pictures.reserve(static_cast<std::size_t>(picture_count));
    for (int p = 0; p < picture_count; ++p) {
        Picture picture;
        std::uint32_t name_length = in.word("a picture's name");
        if (name_length == 0 || name_length > longest_name)
            refuse("a picture's name");
        std::size_t name_at = in.skip_bytes(name_length, "a picture's name");
        // Takes the unpadded length, so padding bytes never enter the name.
        picture.name.assign(reinterpret_cast<char const*>(bytes + name_at * 4), name_length);
        picture.width = in.number("a picture's width", largest_side);
        picture.height = in.number("a picture's height", largest_side);
        if (picture.width == 0 || picture.height == 0)
            refuse("a picture is empty");
        std::size_t count = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
        std::size_t pixels_at = in.skip_bytes(count * 4, "a picture's pixels");
        // skip_bytes returned a word index, and a pixel is one word, so it needs no scaling here,
        // unlike the byte pointers above.
        picture.pixels = { m_words.data() + pixels_at, count };
        m_pictures.push_back(std::move(picture));
    }
    if (!in.at_end())
        refuse("the file goes on past its last picture");
}

}
