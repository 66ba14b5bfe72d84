// The window font's glyphs as baked at build time: one coverage byte per pixel.
#pragma once

namespace fw::font_data {

struct GlyphData {
    int advance;
    int left; // from the pen to the bitmap's left edge
    int top;  // from the baseline up to the bitmap's top row
    int width;
    int height;
    unsigned offset; // into the face's coverage array
};

struct FaceData {
    int ascent;
    int line_height;
    int first_char;
    int last_char;
    GlyphData const* glyphs;
    unsigned char const* coverage;
};

extern FaceData const regular;
extern FaceData const bold;
// The same faces baked at twice the size for a framebuffer of density 2;
// null in a build that carries none.
extern FaceData const* const regular_2x;
extern FaceData const* const bold_2x;

}
