// Text in the window font: measuring and drawing one line into a framebuffer.
#pragma once

#include "framework/font_data.h"
#include "framework/framebuffer.h"

#include <string_view>

namespace fw {

enum class FontStyle {
    Regular,
    Bold,
};

struct TFont {
    FontStyle Style = FontStyle::Regular;
    Rgb Color {};
};

// Measures and draws in the pixels of a framebuffer painted at `density`
// (1 at 96 pixels per inch, 2 at twice that), with the face baked for that
// density. Where the program carries no face for it, the 96-ppi face stands
// in, each of its pixels drawn as a density x density block.
int text_width(std::string_view text, FontStyle style, int density = 1);
int line_height(FontStyle style, int density = 1);

// Faces baked for density 2 that came after the program started (the web
// page fetches them apart); they must stay alive. Text drawn from here on
// at density 2 uses them.
void use_faces_2x(font_data::FaceData const& regular, font_data::FaceData const& bold);

// Draws `text` with the top of its line at `top`; characters the font lacks
// are drawn as '?'.
void draw_text(Framebuffer& target, int left, int top, std::string_view text, TFont const& font, Rect const& clip,
    int density = 1);

}
