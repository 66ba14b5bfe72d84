// The banner: a speckled dark band with a soft drop shadow on light grey, the
// product's logotype at the left and a line of orange text at the right.
#include "tools/picture_gen/pictures.h"
#include "tools/picture_gen/prng.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace picture_gen {

namespace {

constexpr int banner_width = 456;
constexpr int banner_height = 80;
constexpr int band_right = 441;   // last column of the band
constexpr int band_bottom = 52;   // last row of the band
Rgb const banner_ground = grey(153);
Rgb const outline_colour{191, 190, 190};

double smoothstep(double e0, double e1, double v) {
    double const t = std::clamp((v - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// One word of the logotype: dark letters inside a thick pale outline whose
// outer edge is roughened by noise, as if cut from stone.
struct LogoWord {
    Font const& font;
    char const* text;
    TextFit inner;       // where the dark letters go
    double outline_px;   // outline thickness outside the letters
};

void paint_logo_word(Picture& banner, LogoWord const& word, std::uint64_t seed) {
    TextPlacement const at = fit_text(word.font, word.text, word.inner);
    auto path = [&](cairo_t* cr) { text_path(cr, word.font, word.text, at, word.inner.tracking); };
    Mask const letters = render(banner_width, banner_height, [&](cairo_t* cr) {
        path(cr);
        cairo_fill(cr);
    });
    // The outline is the letters grown by twice the thickness, then eaten
    // back at random so its edge is rough; its outer ink may not grow past
    // the thickness that was asked for.
    Mask const grown = render(banner_width, banner_height, [&](cairo_t* cr) {
        path(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 2.0 * word.outline_px);
        cairo_fill_preserve(cr);
        cairo_stroke(cr);
    });
    Mask const eaten = render(banner_width, banner_height, [&](cairo_t* cr) {
        path(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 2.0 * (word.outline_px - 1.3));
        cairo_fill_preserve(cr);
        cairo_stroke(cr);
    });
    Mask outline(banner_width, banner_height);
    for (int y = 0; y < banner_height; ++y)
        for (int x = 0; x < banner_width; ++x) {
            double const n = 0.6 * value_noise(seed, x, y, 1.7) + 0.4 * value_noise(seed + 1, x, y, 0.9);
            double const rough = std::clamp(0.5 + 0.9 * n, 0.0, 1.0);
            outline.ref(x, y) = std::max(eaten.at(x, y), grown.at(x, y) * rough);
        }
    banner.paint(outline, outline_colour);
    // The letters: near-black, a shade lighter towards their tops.
    Mask::Box const ink = letters.ink_box();
    for (int y = 0; y < banner_height; ++y)
        for (int x = 0; x < banner_width; ++x) {
            double const a = letters.at(x, y);
            if (a <= 0.0) continue;
            double const t = (y - ink.top) / std::max(1.0, double(ink.height()));
            banner.set(x, y, mix(banner.at(x, y), mix(grey(58), grey(14), std::sqrt(t)), a));
        }
}

}

Picture draw_banner(Fonts const& fonts) {
    Picture banner(banner_width, banner_height, banner_ground);

    // The band: dark neutral speckle, levels 0..63, mottled a little.
    Prng grain(0x42616E6E65724261ull);
    for (int y = 0; y <= band_bottom; ++y)
        for (int x = 0; x <= band_right; ++x) {
            double const fine = (grain.unit() + grain.unit() + grain.unit()) / 3.0 - 0.5;  // -0.5..0.5
            double const mottle = value_noise(0x6D6F74746C65ull, x, y, 7.0);
            double const level = 32.0 + 58.0 * fine + 7.0 * mottle;
            banner.set(x, y, grey(std::clamp(static_cast<int>(std::lround(level)), 0, 63)));
        }

    // The drop shadow below the band: darkest just under its edge, gone
    // about ten rows down, with soft ends.
    for (int y = band_bottom + 1; y < banner_height; ++y)
        for (int x = 0; x < banner_width; ++x) {
            double const down = (y - band_bottom - 1) / 10.5;
            double const fall = std::pow(std::max(0.0, 1.0 - down), 2.2);
            double const ends = smoothstep(-2.0, 8.0, x) * (1.0 - smoothstep(425.0, 435.0, x));
            double const shade = 0.74 * fall * ends;  // 0.74 of the ground's 153 leaves 40
            banner.set(x, y, mix(banner.at(x, y), Rgb{0, 0, 0}, shade));
        }

    // The logotype: the name, then the larger version numeral hanging below
    // the band. Ink of both, outline included, stays within columns 5..261
    // and rows 10..60.
    constexpr double name_outline = 3.0;
    TextFit name;
    name.left = 8;
    name.right = 218;
    name.top = 13;
    name.bottom = 39;
    name.min_width = 205;
    name.tracking = 0.01;
    paint_logo_word(banner, {fonts.logotype, "Morvane", name, name_outline}, 0x4E616D65ull);

    TextFit numeral;
    numeral.left = 229;
    numeral.right = 251;
    numeral.top = 26;
    numeral.bottom = 57;
    numeral.min_width = 23;
    numeral.tracking = -0.1;
    paint_logo_word(banner, {fonts.digits, "3.0", numeral, name_outline}, 0x56657273ull);

    // The line of text at the right, orange, 11 pixels high.
    TextFit line;
    line.left = 334;
    line.right = 431;
    line.top = 36;
    line.bottom = 46;
    line.min_width = 92;
    banner.paint(text_mask(banner_width, banner_height, fonts.bold_sans, "Even-money advisor", line), Rgb{255, 96, 0});
    return banner;
}

}
