// The pictures and the window font drawn for twice the density, as one file
// that the page fetches apart from the program where its screen needs them
// (tools/pack_art writes it). Every number is a 32-bit little-endian word,
// and every part starts on a word:
//
//   "MVA2", version 1
//   two faces, regular then bold; each:
//     ascent, line height, first char, last char, glyph count, coverage bytes,
//     per glyph: advance, left, top, width, height, offset into the coverage,
//     the coverage bytes, padded to a word
//   picture count; each picture:
//     name length, the name's bytes padded to a word, width, height,
//     width * height pixels, 0x00RRGGBB
//
// Reading checks every count, size and offset against the file, so that a
// damaged or foreign file is refused with a message, never read past.
#pragma once

#include "framework/font_data.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fw::web {

class DenseArt {
public:
    struct Picture {
        std::string name;
        int width = 0;
        int height = 0;
        std::span<std::uint32_t const> pixels;
    };

    // Takes the file's words (its bytes in order, as the file is read into
    // memory on a little-endian machine) and `size`, its length in bytes.
    // Throws Exception when they are not such a file.
    DenseArt(std::vector<std::uint32_t> words, std::size_t size);
    DenseArt(DenseArt const&) = delete;
    DenseArt& operator=(DenseArt const&) = delete;

    // Point into this object, which must outlive their use.
    font_data::FaceData const& regular() const { return m_faces[0]; }
    font_data::FaceData const& bold() const { return m_faces[1]; }
    std::vector<Picture> const& pictures() const { return m_pictures; }

private:
    std::vector<std::uint32_t> m_words;
    std::vector<font_data::GlyphData> m_glyphs[2];
    font_data::FaceData m_faces[2] {};
    std::vector<Picture> m_pictures;
};

}
