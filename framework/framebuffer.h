// An RGB pixel buffer with clipped drawing primitives. Knows nothing of controls or backends.
#pragma once

#include "framework/geometry.h"

#include <cstdint>
#include <vector>

namespace fw {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    bool operator==(Rgb const&) const = default;
};

// Pixels are stored as 0x00RRGGBB words, row by row, which is also what the
// window surface of the real backend takes, so presenting is a row copy.
class Framebuffer {
public:
    Framebuffer(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    Rect bounds() const { return { 0, 0, m_width, m_height }; }

    Rgb pixel(int x, int y) const;
    std::uint32_t const* row(int y) const { return m_pixels.data() + static_cast<std::size_t>(y) * m_width; }
    std::uint32_t* row(int y) { return m_pixels.data() + static_cast<std::size_t>(y) * m_width; }

    // Every drawing call is cut to `clip` and to the buffer.
    void fill_rect(Rect const& rect, Rgb color, Rect const& clip);
    // Mixes `color` over the pixel by coverage 0..255.
    void blend_pixel(int x, int y, Rgb color, std::uint8_t coverage, Rect const& clip);
    // Copies `width` x `height` packed pixels with their top-left corner at (x, y).
    void blit(int x, int y, int width, int height, std::uint32_t const* pixels, Rect const& clip);

    static std::uint32_t pack(Rgb c) { return (std::uint32_t { c.r } << 16) | (std::uint32_t { c.g } << 8) | c.b; }
    static Rgb unpack(std::uint32_t v) { return { std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v) }; }

private:
    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_pixels;
};

}
