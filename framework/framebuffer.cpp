/*
 * Draws into a row-by-row array of packed pixels. Each drawing call first cuts its work to the
 * clip and the buffer, then writes without further checks, so callers may pass coordinates that
 * lie partly or wholly outside.
 */
#include "framework/framebuffer.h"

#include <algorithm>
#include <cstring>

namespace fw {

// Negative sizes become zero. m_pixels is sized from the two members, so they must stay declared
// before it.
Framebuffer::Framebuffer(int width, int height)
    : m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
    , m_pixels(static_cast<std::size_t>(m_width) * m_height, 0)
{
}

Rgb Framebuffer::pixel(int x, int y) const
{
    // Reading outside the buffer gives black instead of failing.
    if (!bounds().contains(Point { x, y }))
        return {};
    return unpack(row(y)[x]);
}

void Framebuffer::fill_rect(Rect const& rect, Rgb color, Rect const& clip)
{
    Rect r = rect.intersected(clip).intersected(bounds());
    if (r.empty())
        return;
    std::uint32_t v = pack(color);
    for (int y = r.top; y < r.bottom(); ++y) {
        auto* p = m_pixels.data() + static_cast<std::size_t>(y) * m_width;
        std::fill(p + r.left, p + r.right(), v);
    }
}

void Framebuffer::blend_pixel(int x, int y, Rgb color, std::uint8_t coverage, Rect const& clip)
{
    Point p { x, y };
    if (coverage == 0 || !clip.contains(p) || !bounds().contains(p))
        return;
    auto& slot = m_pixels[static_cast<std::size_t>(y) * m_width + x];
    if (coverage == 255) {
        slot = pack(color);
        return;
    }
    Rgb under = unpack(slot);
    auto mix = [coverage](std::uint8_t over, std::uint8_t below) {
        // Adding 127 rounds to the nearest value. Colour 200 over 100 at coverage 128 gives (25600
        // + 12700 + 127) / 255 = 150.
        return std::uint8_t((over * coverage + below * (255 - coverage) + 127) / 255);
    };
    slot = pack({ mix(color.r, under.r), mix(color.g, under.g), mix(color.b, under.b) });
}

void Framebuffer::blit(int x, int y, int width, int height, std::uint32_t const* pixels, Rect const& clip)
{
    Rect r = Rect { x, y, width, height }.intersected(clip).intersected(bounds());
    if (r.empty())
        return;
    for (int row_y = r.top; row_y < r.bottom(); ++row_y) {
        // The source stride is the uncut width. With x = -3 the visible part starts at column 0,
        // so three source pixels are skipped in each row.
        auto const* src = pixels + static_cast<std::size_t>(row_y - y) * width + (r.left - x);
        auto* dst = m_pixels.data() + static_cast<std::size_t>(row_y) * m_width + r.left;
        std::memcpy(dst, src, static_cast<std::size_t>(r.width) * sizeof(std::uint32_t));
    }
}

}
