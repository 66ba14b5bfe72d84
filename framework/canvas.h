// Drawing in board pixels onto a framebuffer painted at an integer density:
// `density` framebuffer pixels to each board pixel along either axis. Places
// and clips are given in board pixels; the canvas multiplies them out, draws
// pictures from the bitmap made for its density and text in the face baked
// for it.
#pragma once

#include "framework/font.h"
#include "framework/framebuffer.h"
#include "framework/picture.h"

#include <string_view>

namespace fw {

class Canvas {
public:
    Canvas(Framebuffer& target, int density)
        : m_target(target)
        , m_density(density)
    {
    }

    int density() const { return m_density; }
    Framebuffer& target() const { return m_target; }
    // A board rectangle in framebuffer pixels.
    Rect device(Rect const& board) const
    {
        return { board.left * m_density, board.top * m_density, board.width * m_density, board.height * m_density };
    }

    void fill_rect(Rect const& rect, Rgb color, Rect const& clip) const;
    // The picture at its own size with its top-left corner on `at`, cut to `clip`.
    void draw_picture(Point at, TPicture const& picture, Rect const& clip) const;

    // Text is measured and placed in framebuffer pixels, so that a line is
    // centred on the density's own glyph widths; `clip` stays in board pixels.
    int text_width(std::string_view text, FontStyle style) const;
    int line_height(FontStyle style) const;
    void draw_text(int device_left, int device_top, std::string_view text, TFont const& font, Rect const& clip) const;

private:
    Framebuffer& m_target;
    int m_density;
};

}
