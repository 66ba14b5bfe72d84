#include "framework/font.h"

#include "framework/font_data.h"

namespace fw {

namespace {

font_data::FaceData const& face_of(FontStyle style)
{
    return style == FontStyle::Bold ? font_data::bold : font_data::regular;
}

font_data::GlyphData const& glyph_of(font_data::FaceData const& face, char c)
{
    int code = static_cast<unsigned char>(c);
    if (code < face.first_char || code > face.last_char)
        code = '?';
    return face.glyphs[code - face.first_char];
}

}

int text_width(std::string_view text, FontStyle style)
{
    auto const& face = face_of(style);
    int width = 0;
    for (char c : text)
        width += glyph_of(face, c).advance;
    return width;
}

int line_height(FontStyle style) { return face_of(style).line_height; }

void draw_text(Framebuffer& target, int left, int top, std::string_view text, TFont const& font, Rect const& clip)
{
    auto const& face = face_of(font.Style);
    int pen = left;
    int baseline = top + face.ascent;
    for (char c : text) {
        auto const& glyph = glyph_of(face, c);
        unsigned char const* coverage = face.coverage + glyph.offset;
        for (int row = 0; row < glyph.height; ++row)
            for (int col = 0; col < glyph.width; ++col)
                target.blend_pixel(pen + glyph.left + col, baseline - glyph.top + row, font.Color,
                    coverage[row * glyph.width + col], clip);
        pen += glyph.advance;
    }
}

}
