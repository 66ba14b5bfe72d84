// The banner: a speckled dark band with a soft drop shadow on light grey, the
// product's logotype at the left and a line of orange text at the right.
#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <vector>

#include "pictures.h"
#include "prng.h"

namespace picture_gen {

namespace {

constexpr int banner_width = 456;
constexpr int banner_height = 80;
constexpr int band_right = 441; // last column of the band
constexpr int band_bottom = 52; // last row of the band
Rgb const banner_ground = grey(153);
Rgb const outline_colour { 191, 190, 190 };

double smoothstep(double e0, double e1, double v)
{
    double const t = std::clamp((v - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// One word of the logotype: dark letters inside a thick pale outline whose
// outer edge is roughened by noise, as if cut from stone.
struct LogoWord {
    Font const& font;
    char const* text;
    TextFit inner;     // where the dark letters go
    double outline_px; // outline thickness outside the letters
};

// Places and sizes in the fit and outline are the picture's own pixels; the
// rough edge's noise is laid out in 96-ppi pixels.
void paint_logo_word(Picture& banner, LogoWord const& word, std::uint64_t seed, int density)
{
    int const w = banner.width(), h = banner.height();
    double const d = density;
    TextPlacement const at = fit_text(word.font, word.text, word.inner);
    auto path = [&](cairo_t* cr) { text_path(cr, word.font, word.text, at, word.inner.tracking); };
    Mask const letters = render(w, h, [&](cairo_t* cr) {
        path(cr);
        cairo_fill(cr);
    });
    // The outline is the letters grown by twice the thickness, then eaten
    // back at random so its edge is rough; its outer ink may not grow past
    // the thickness that was asked for.
    Mask const grown = render(w, h, [&](cairo_t* cr) {
        path(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 2.0 * word.outline_px);
        cairo_fill_preserve(cr);
        cairo_stroke(cr);
    });
    Mask const eaten = render(w, h, [&](cairo_t* cr) {
        path(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 2.0 * (word.outline_px - 1.3 * d));
        cairo_fill_preserve(cr);
        cairo_stroke(cr);
    });
    Mask outline(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double const bx = (x + 0.5) / d - 0.5, by = (y + 0.5) / d - 0.5;
            double const n = 0.6 * value_noise(seed, bx, by, 1.7) + 0.4 * value_noise(seed + 1, bx, by, 0.9);
            double const rough = std::clamp(0.5 + 0.9 * n, 0.0, 1.0);
            outline.ref(x, y) = std::max(eaten.at(x, y), grown.at(x, y) * rough);
        }
    banner.paint(outline, outline_colour);
    // The letters: near-black, a shade lighter towards their tops.
    Mask::Box const ink = letters.ink_box();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double const a = letters.at(x, y);
            if (a <= 0.0)
                continue;
            double const t = (y - ink.top) / std::max(1.0, double(ink.height()));
            banner.set(x, y, mix(banner.at(x, y), mix(grey(58), grey(14), std::sqrt(t)), a));
        }
}

}

Picture draw_banner(Fonts const& fonts, int density)
{
    int const w = banner_width * density, h = banner_height * density;
    double const d = density;
    Picture banner(w, h, banner_ground);

    // The band: dark neutral speckle, levels 0..63, mottled a little. The
    // speckle is one draw for each 96-ppi pixel; at a higher density its
    // pixels vary around it by amounts that cancel within it.
    Prng grain(0x42616E6E65724261ull);
    constexpr int band_width = band_right + 1, band_height = band_bottom + 1;
    std::vector<double> speckle(static_cast<std::size_t>(band_width) * band_height);
    for (double& fine : speckle)
        fine = (grain.unit() + grain.unit() + grain.unit()) / 3.0 - 0.5; // -0.5..0.5
    std::vector<int> const jitter = block_jitter(band_width, band_height, density, 9, 0x42616E64ull);
    for (int y = 0; y < band_height * density; ++y)
        for (int x = 0; x < band_width * density; ++x) {
            double const fine = speckle[static_cast<std::size_t>(y / density) * band_width + x / density];
            double const mottle = value_noise(0x6D6F74746C65ull, (x + 0.5) / d - 0.5, (y + 0.5) / d - 0.5, 7.0);
            double const level
                = 32.0 + 58.0 * fine + 7.0 * mottle + jitter[static_cast<std::size_t>(y) * band_width * density + x];
            banner.set(x, y, grey(std::clamp(static_cast<int>(std::lround(level)), 0, 63)));
        }

    // The drop shadow below the band: darkest just under its edge, gone
    // about ten rows down, with soft ends.
    for (int y = (band_bottom + 1) * density; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double const bx = (x + 0.5) / d - 0.5, by = (y + 0.5) / d - 0.5;
            double const down = (by - band_bottom - 1) / 10.5;
            double const fall = std::pow(std::max(0.0, 1.0 - down), 2.2);
            double const ends = smoothstep(-2.0, 8.0, bx) * (1.0 - smoothstep(425.0, 435.0, bx));
            double const shade = 0.74 * fall * ends; // 0.74 of the ground's 153 leaves 40
            banner.set(x, y, mix(banner.at(x, y), Rgb { 0, 0, 0 }, shade));
        }

    // The logotype: the name, then the larger version numeral hanging below
    // the band. Ink of both, outline included, stays within columns 5..261
    // and rows 10..60.
    double const name_outline = 3.0 * d;
    TextFit name;
    name.left = 8;
    name.right = 218;
    name.top = 13;
    name.bottom = 39;
    name.min_width = 205;
    name.tracking = 0.01;
    paint_logo_word(
        banner, { fonts.logotype, "Morvane", at_density(name, density), name_outline }, 0x4E616D65ull, density);

    TextFit numeral;
    numeral.left = 229;
    numeral.right = 251;
    numeral.top = 26;
    numeral.bottom = 57;
    numeral.min_width = 23;
    numeral.tracking = -0.1;
    paint_logo_word(
        banner, { fonts.digits, "3.0", at_density(numeral, density), name_outline }, 0x56657273ull, density);

    // The line of text at the right, orange, 11 pixels high.
    TextFit line;
    line.left = 334;
    line.right = 431;
    line.top = 36;
    line.bottom = 46;
    line.min_width = 92;
    banner.paint(text_mask(w, h, fonts.bold_sans, "Even-money advisor", at_density(line, density)), Rgb { 255, 96, 0 });
    return banner;
}

}
