// Text in the window font: measuring and drawing one line into a framebuffer.
#pragma once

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

int text_width(std::string_view text, FontStyle style);
int line_height(FontStyle style);

// Draws `text` with the top of its line at `top`; characters the font lacks
// are drawn as '?'.
void draw_text(Framebuffer& target, int left, int top, std::string_view text, TFont const& font, Rect const& clip);

}
