// Bet badges: a bet's label lit up on a glowing plate that fades to black at
// the picture's edges, so that the badge melts into its well.
#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <string>

#include "pictures.h"

namespace picture_gen {

namespace {

constexpr int badge_width = 42;
constexpr int badge_height = 21;

// Glow strength 0..1 to colour. The black label glows white next to its
// letters, through light grey, into black; the others in their glow colour.
Rgb glow_colour(BetWell const& bet, double strength)
{
    strength = std::clamp(strength, 0.0, 1.0);
    if (bet.glow == Rgb { 255, 255, 255 }) {
        constexpr double knee = 0.7;
        if (strength < knee)
            return mix(Rgb { 0, 0, 0 }, grey(207), strength / knee);
        return mix(grey(207), grey(255), (strength - knee) / (1.0 - knee));
    }
    return mix(Rgb { 0, 0, 0 }, bet.glow, strength);
}

}

Picture draw_badge(Fonts const& fonts, BetWell const& bet, int density)
{
    int const w = badge_width * density, h = badge_height * density;
    double const d = density;
    TextFit fit;
    fit.left = 0;
    fit.right = badge_width - 1;
    fit.top = 5;
    fit.bottom = 14;
    fit.squeeze = 1.08;
    fit.max_width = 31;
    fit.tracking = 0.06;
    Mask const letters = text_mask(w, h, fonts.digits, bet.label, at_density(fit, density));
    Mask::Box const ink = letters.ink_box();

    // The plate: a rounded slab just larger than the label, softened.
    Mask const plate = blurred(render(w, h,
                                   [&](cairo_t* cr) {
                                       double const left = ink.left - 2.5 * d, top = ink.top - 1.5 * d;
                                       double const right = ink.right + 1 + 2.5 * d, bottom = ink.bottom + 1 + 1.5 * d;
                                       double const r = 3.0 * d;
                                       cairo_new_sub_path(cr);
                                       cairo_arc(cr, right - r, top + r, r, -M_PI / 2, 0);
                                       cairo_arc(cr, right - r, bottom - r, r, 0, M_PI / 2);
                                       cairo_arc(cr, left + r, bottom - r, r, M_PI / 2, M_PI);
                                       cairo_arc(cr, left + r, top + r, r, M_PI, 3 * M_PI / 2);
                                       cairo_close_path(cr);
                                       cairo_fill(cr);
                                   }),
        1.4 * d);
    Mask const halo = blurred(letters, 1.1 * d);

    Picture badge(w, h, Rgb { 0, 0, 0 });
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Nothing glows on the outermost pixels: the badge's black edge
            // meets the black of the well it lies in. The distance is in
            // 96-ppi pixels, from the pixel's centre less half a pixel.
            int const edge = std::min({ x, w - 1 - x, y, h - 1 - y });
            double const fade = std::clamp(((edge + 0.5) / d - 0.5) / 3.0, 0.0, 1.0);
            double const strength = std::min(1.0, 0.82 * plate.at(x, y) + 0.9 * halo.at(x, y)) * fade;
            badge.set(x, y, glow_colour(bet, strength));
        }
    badge.paint(letters, bet.letters);
    return badge;
}

}
