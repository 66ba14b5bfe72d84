/*
 * Measures and draws one line of text from baked coverage glyphs. Measuring and drawing pick their
 * face through face_of and their glyphs through glyph_of, so a measured width matches the pen's
 * travel in draw_text. The faces set by use_faces_2x are shared by all callers and change the
 * result of later calls at density 2.
 */
#include "framework/font.h"

#include "framework/font_data.h"

namespace fw {

namespace {

font_data::FaceData const* later_regular_2x = nullptr;
font_data::FaceData const* later_bold_2x = nullptr;

// The face to draw with and how many framebuffer pixels each of its pixels takes.
struct Face {
    font_data::FaceData const& data;
    int block;
};

// At density 2 a dense face has block 1, because its glyphs are already twice the size. Without
// one the base face is drawn with block 2, and density 3 gives the base face with block 3.
Face face_of(FontStyle style, int density)
{
    if (density == 2) {
        font_data::FaceData const* dense = style == FontStyle::Bold ? font_data::bold_2x : font_data::regular_2x;
        if (!dense)
            dense = style == FontStyle::Bold ? later_bold_2x : later_regular_2x;
        if (dense)
            return { *dense, 1 };
    }
    auto const& base = style == FontStyle::Bold ? font_data::bold : font_data::regular;
    return { base, density < 1 ? 1 : density };
}

font_data::GlyphData const& glyph_of(font_data::FaceData const& face, char c)
{
    // Without the unsigned cast, bytes above 127 could turn negative where char is signed. The
    // fallback needs a face whose range includes '?'.
    int code = static_cast<unsigned char>(c);
    if (code < face.first_char || code > face.last_char)
        code = '?';
    return face.glyphs[code - face.first_char];
}

}

void use_faces_2x(font_data::FaceData const& regular, font_data::FaceData const& bold)
{
    // Only the addresses are kept, which is why the faces must outlive all later text calls.
    later_regular_2x = &regular;
    later_bold_2x = &bold;
}

int text_width(std::string_view text, FontStyle style, int density)
{
    Face face = face_of(style, density);
    int width = 0;
    for (char c : text)
        width += glyph_of(face.data, c).advance;
    return width * face.block;
}

int line_height(FontStyle style, int density)
{
    Face face = face_of(style, density);
    return face.data.line_height * face.block;
}

void draw_text(
    Framebuffer& target, int left, int top, std::string_view text, TFont const& font, Rect const& clip, int density)
{
    Face face = face_of(font.Style, density);
    int const n = face.block;
    int pen = left;
    int baseline = top + face.data.ascent * n;
    for (char c : text) {
        auto const& glyph = glyph_of(face.data, c);
        unsigned char const* coverage = face.data.coverage + glyph.offset;
        for (int row = 0; row < glyph.height; ++row)
            for (int col = 0; col < glyph.width; ++col) {
                auto cover = coverage[row * glyph.width + col];
                int x = pen + (glyph.left + col) * n;
                // glyph.top counts upwards from the baseline. With baseline 20, top 9 and n 2, row
                // 0 lands at 20 + (0 - 9) * 2 = 2.
                int y = baseline + (row - glyph.top) * n;
                for (int dy = 0; dy < n; ++dy)
                    for (int dx = 0; dx < n; ++dx)
                        target.blend_pixel(x + dx, y + dy, font.Color, cover, clip);
            }
        pen += glyph.advance * n;
    }
}

}
