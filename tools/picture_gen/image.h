// Pixel buffers of the picture generator: an RGB picture, a coverage mask,
// and the uncompressed 24-bit BMP writer. Knows nothing of what is drawn.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace picture_gen {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(Rgb, Rgb) = default;
};

// Linear mix: t = 0 gives a, t = 1 gives b; rounded to the nearest level.
Rgb mix(Rgb a, Rgb b, double t);
Rgb grey(int level);

// Coverage in 0..1 per pixel, row-major, top row first.
class Mask {
public:
    Mask(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }
    double at(int x, int y) const; // 0 outside the mask
    double& ref(int x, int y) { return m_cells[static_cast<std::size_t>(y) * m_width + x]; }

    // Ink box of the pixels whose coverage exceeds `threshold`; empty when none.
    struct Box {
        int left = 0, top = 0, right = -1, bottom = -1; // inclusive
        bool empty() const { return right < left; }
        int width() const { return right - left + 1; }
        int height() const { return bottom - top + 1; }
    };
    Box ink_box(double threshold = 0.0) const;

    // Copy of this mask moved by whole pixels; what moves out is lost.
    Mask shifted(int dx, int dy) const;

private:
    int m_width;
    int m_height;
    std::vector<double> m_cells;
};

// Separable Gaussian blur; sigma in pixels. Edges read as 0.
Mask blurred(Mask const& mask, double sigma_px);

class Picture {
public:
    Picture(int width, int height, Rgb fill);
    int width() const { return m_width; }
    int height() const { return m_height; }
    Rgb at(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * m_width + x]; }
    void set(int x, int y, Rgb c) { m_pixels[static_cast<std::size_t>(y) * m_width + x] = c; }

    // Paints `colour` over the picture with the mask's coverage as opacity;
    // the mask's (0,0) lies on the picture's (at_x, at_y).
    void paint(Mask const& mask, Rgb colour, int at_x = 0, int at_y = 0);
    void fill_rect(int left, int top, int right, int bottom, Rgb colour); // inclusive

    // Uncompressed 24-bit BMP: BITMAPINFOHEADER, bottom-up rows padded to 4 bytes.
    std::vector<std::uint8_t> bmp_bytes() const;
    void write_bmp(std::string const& path) const;

private:
    int m_width;
    int m_height;
    std::vector<Rgb> m_pixels;
};

}
