// How a TrueColor visual lays out a pixel, from its channel masks, and the
// conversion of the framebuffer's 0x00RRGGBB words into it. Plain C++, free
// of Xlib, so that layouts no test display offers (depth 32, BGR) are tested.
#pragma once

#include <cstdint>

namespace fw::x11 {

class PixelLayout {
public:
    // `depth` 32 has an alpha channel in the bits outside the masks.
    PixelLayout(unsigned long red_mask, unsigned long green_mask, unsigned long blue_mask, int depth);

    // The framebuffer's words can go to the server as they are.
    bool same_as_framebuffer() const { return m_same; }
    std::uint32_t convert(std::uint32_t rgb) const;

private:
    struct Channel {
        int shift = 0;
        int bits = 8;
    };
    static Channel channel(unsigned long mask);
    static std::uint32_t place(std::uint32_t value8, Channel c);

    Channel m_red, m_green, m_blue;
    std::uint32_t m_opaque = 0; // the alpha bits, all set: a compositor shows the pixel
    bool m_same = false;
};

}
