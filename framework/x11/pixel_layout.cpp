/*
 * Reduces each channel mask to a shift and a width, then builds a pixel by scaling each 8-bit
 * channel to its width and moving it into place.
 */
#include "framework/x11/pixel_layout.h"

#include <bit>

namespace fw::x11 {

PixelLayout::Channel PixelLayout::channel(unsigned long mask)
{
    auto word = static_cast<std::uint32_t>(mask);
    // A mask of 0xFF00 gives shift 8, bits 8. An empty mask takes shift 0, since countr_zero would
    // return 32, an undefined shift.
    return { word ? std::countr_zero(word) : 0, std::popcount(word) };
}

std::uint32_t PixelLayout::place(std::uint32_t value8, Channel c)
{
    // With 5 bits, 0xFF becomes 0x1F; with 10, 0x3FC.
    std::uint32_t scaled = c.bits >= 8 ? value8 << (c.bits - 8) : value8 >> (8 - c.bits);
    return scaled << c.shift;
}

PixelLayout::PixelLayout(unsigned long red_mask, unsigned long green_mask, unsigned long blue_mask, int depth)
    : m_red(channel(red_mask))
    , m_green(channel(green_mask))
    , m_blue(channel(blue_mask))
{
    auto colour_bits = static_cast<std::uint32_t>(red_mask | green_mask | blue_mask);
    m_opaque = depth == 32 ? ~colour_bits : 0;
    m_same = depth == 24 && red_mask == 0xFF0000 && green_mask == 0xFF00 && blue_mask == 0xFF;
}

std::uint32_t PixelLayout::convert(std::uint32_t rgb) const
{
    return place((rgb >> 16) & 0xFF, m_red) | place((rgb >> 8) & 0xFF, m_green) | place(rgb & 0xFF, m_blue) | m_opaque;
}

}
