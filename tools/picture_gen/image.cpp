// Pixel buffers and the BMP writer of the picture generator.
#include "tools/picture_gen/image.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace picture_gen {

namespace {

// Values are rounded first and clamped before the cast, so a result outside the range saturates
// instead of wrapping: 127.5 becomes 128 and 260 becomes 255.
std::uint8_t to_level(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Writes the low byte first, the order BMP requires, by shifting, so the result does not depend on
// the host's byte order. Bits above the low 16 are dropped, which lets put_u32 build on it.
void put_u16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

}

Rgb mix(Rgb a, Rgb b, double t)
{
    // Clamping t keeps a coverage outside 0..1 from overshooting either colour. The channel
    // differences are computed as int and may be negative: from 200 to 100 at t = 0.25 gives 175.
    t = std::clamp(t, 0.0, 1.0);
    return { to_level(a.r + (b.r - a.r) * t), to_level(a.g + (b.g - a.g) * t), to_level(a.b + (b.b - a.b) * t) };
}

Rgb grey(int level)
{
    auto const v = static_cast<std::uint8_t>(std::clamp(level, 0, 255));
    return { v, v, v };
}

Mask::Mask(int width, int height)
    : m_width(width)
    , m_height(height)
    , m_cells(static_cast<std::size_t>(width) * height, 0.0)
{
}

// The bounds check lets shifted() and blurred() sample past the edges without checks of their own.
// ref() has no such check, so writers must stay inside the mask.
double Mask::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0.0;
    return m_cells[static_cast<std::size_t>(y) * m_width + x];
}

Mask::Box Mask::ink_box(double threshold) const
{
    // The box starts inside out, so the first pixel above the threshold sets all four edges at
    // once and later ones only widen it.
    Box box { m_width, m_height, -1, -1 };
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            if (at(x, y) > threshold) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    // right is still -1 only when no pixel passed. The default box is returned then because its
    // width and height come out as 0, while those of the starting box would be negative.
    if (box.right < 0)
        return Box {};
    return box;
}

Mask Mask::shifted(int dx, int dy) const
{
    Mask out(m_width, m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            // Each target pixel looks back to its source: with dx = 2, column 5 reads column 3.
            // Columns whose source lies outside get 0 from at().
            int const sx = x - dx;
            int const sy = y - dy;
            out.ref(x, y) = at(sx, sy);
        }
    return out;
}

Mask blurred(Mask const& mask, double sigma_px)
{
    // Three sigmas to each side hold nearly all of the Gaussian's weight; sigma 1.5 gives radius 5
    // and 11 weights. sigma_px must be above 0, because the weights divide by its square.
    int const radius = std::max(1, static_cast<int>(std::ceil(sigma_px * 3.0)));
    std::vector<double> kernel(static_cast<std::size_t>(2 * radius + 1));
    double sum = 0.0;
    for (int i = -radius; i <= radius; ++i) {
        double const k = std::exp(-(i * i) / (2.0 * sigma_px * sigma_px));
        kernel[static_cast<std::size_t>(i + radius)] = k;
        sum += k;
    }
    // The cut-off tails leave the sum short of the full curve, so the weights are scaled to sum to
    // 1. A flat area further than the radius from the edges thus keeps its level.
    for (double& k : kernel)
        k /= sum;

    // The rows are blurred into a separate mask, since writing in place would feed blurred values
    // back into their neighbours. The second pass must read this mask, not the input. At radius 5
    // the two passes take 22 samples per pixel instead of 121.
    Mask across(mask.width(), mask.height());
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
            double v = 0.0;
            for (int i = -radius; i <= radius; ++i)
                v += kernel[static_cast<std::size_t>(i + radius)] * mask.at(x + i, y);
            across.ref(x, y) = v;
        }
    Mask out(mask.width(), mask.height());
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
            double v = 0.0;
            for (int i = -radius; i <= radius; ++i)
                v += kernel[static_cast<std::size_t>(i + radius)] * across.at(x, y + i);
            out.ref(x, y) = v;
        }
    return out;
}

Picture::Picture(int width, int height, Rgb fill)
    : m_width(width)
    , m_height(height)
    , m_pixels(static_cast<std::size_t>(width) * height, fill)
{
}

void Picture::paint(Mask const& mask, Rgb colour, int at_x, int at_y)
{
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
            int const px = x + at_x;
            int const py = y + at_y;
            // Picture's at() and set() do not check bounds, so the parts of the mask that hang
            // over the picture are skipped here.
            if (px < 0 || py < 0 || px >= m_width || py >= m_height)
                continue;
            double const a = mask.at(x, y);
            if (a <= 0.0)
                continue;
            set(px, py, mix(at(px, py), colour, a));
        }
}

void Picture::fill_rect(int left, int top, int right, int bottom, Rgb colour)
{
    // Clipping the loop limits keeps set() in bounds; a rectangle wholly outside, or with its
    // edges reversed, paints nothing.
    for (int y = std::max(0, top); y <= std::min(bottom, m_height - 1); ++y)
        for (int x = std::max(0, left); x <= std::min(right, m_width - 1); ++x)
            set(x, y, colour);
}

std::vector<std::uint8_t> Picture::bmp_bytes() const
{
    // Rounds the row up to a multiple of 4: 33 pixels take 99 bytes, 99 + 3 = 102, and clearing
    // the two low bits gives 100.
    std::uint32_t const row_bytes = (static_cast<std::uint32_t>(m_width) * 3 + 3) & ~3u;
    std::uint32_t const image_bytes = row_bytes * static_cast<std::uint32_t>(m_height);
    // The 14-byte file header plus the 40-byte info header. The sum is also the offset of the
    // first pixel byte, so it is written again below as a field of its own.
    std::uint32_t const header_bytes = 14 + 40;
    std::vector<std::uint8_t> out;
    out.reserve(header_bytes + image_bytes);
    out.push_back('B');
    out.push_back('M');
    put_u32(out, header_bytes + image_bytes);
    put_u32(out, 0); // reserved
    put_u32(out, header_bytes);
    put_u32(out, 40); // BITMAPINFOHEADER
    put_u32(out, static_cast<std::uint32_t>(m_width));
    put_u32(out, static_cast<std::uint32_t>(m_height)); // positive: bottom-up
    put_u16(out, 1);                                    // planes
    put_u16(out, 24);                                   // bits per pixel
    put_u32(out, 0);                                    // BI_RGB
    put_u32(out, image_bytes);
    put_u32(out, 3780); // 96 dpi in pixels per metre
    put_u32(out, 3780);
    put_u32(out, 0); // palette size
    put_u32(out, 0); // important colours
    for (int y = m_height - 1; y >= 0; --y) {
        for (int x = 0; x < m_width; ++x) {
            Rgb const c = at(x, y);
            // BMP stores a 24-bit pixel as blue, green, red.
            out.push_back(c.b);
            out.push_back(c.g);
            out.push_back(c.r);
        }
        for (std::uint32_t pad = static_cast<std::uint32_t>(m_width) * 3; pad < row_bytes; ++pad)
            out.push_back(0);
    }
    return out;
}

void Picture::write_bmp(std::string const& path) const
{
    std::vector<std::uint8_t> const bytes = bmp_bytes();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in an error state in which write() does nothing, so
    // this one test catches both failures.
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

}
