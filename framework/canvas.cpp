/*
 * Board-pixel drawing becomes framebuffer drawing here by multiplying places and clips by the
 * density. A picture is copied as it is at density 1, taken from its double-size bitmap at density
 * 2, or enlarged block by block otherwise. Text positions arrive in framebuffer pixels already, so
 * only the text's clip is converted.
 */
#include "framework/canvas.h"

#include <algorithm>

namespace fw {

void Canvas::fill_rect(Rect const& rect, Rgb color, Rect const& clip) const
{
    m_target.fill_rect(device(rect), color, device(clip));
}

void Canvas::draw_picture(Point at, TPicture const& picture, Rect const& clip) const
{
    int const n = m_density;
    Rect device_clip = device(clip);
    if (n == 1) {
        m_target.blit(at.x, at.y, picture.Width, picture.Height, picture.Pixels.data(), device_clip);
        return;
    }
    // The double-size bitmap needs four pixels for each original one; with any other count the
    // block loop below draws the picture instead.
    if (n == 2 && picture.Pixels2x.size() == picture.Pixels.size() * 4) {
        m_target.blit(at.x * 2, at.y * 2, picture.Width * 2, picture.Height * 2, picture.Pixels2x.data(), device_clip);
        return;
    }
    // No bitmap for this density: each pixel as an n x n block.
    Rect area = Rect { at.x, at.y, picture.Width, picture.Height }.intersected(clip);
    // Rows and columns come from the clipped area, so the source index stays inside the picture
    // even when `at` lies outside the clip.
    for (int y = area.top; y < area.bottom(); ++y) {
        auto const* src = picture.Pixels.data() + static_cast<std::size_t>(y - at.y) * picture.Width;
        for (int x = area.left; x < area.right(); ++x)
            m_target.fill_rect({ x * n, y * n, n, n }, Framebuffer::unpack(src[x - at.x]), device_clip);
    }
}

int Canvas::text_width(std::string_view text, FontStyle style) const { return fw::text_width(text, style, m_density); }

int Canvas::line_height(FontStyle style) const { return fw::line_height(style, m_density); }

void Canvas::draw_text(
    int device_left, int device_top, std::string_view text, TFont const& font, Rect const& clip) const
{
    fw::draw_text(m_target, device_left, device_top, text, font, device(clip), m_density);
}

}
