// The application icon: the product emblem, a chip with an "M" on its face,
// white on black, in the colours of the 16-colour VGA palette only.
#include <algorithm>
#include <cairo.h>
#include <cmath>

#include "pictures.h"

namespace picture_gen {

namespace {

constexpr int icon_size = 32;

// Anti-aliasing steps that the 16-colour palette holds: black, dark grey,
// light grey and white.
Rgb vga_grey(double coverage)
{
    if (coverage < 0.22)
        return grey(0);
    if (coverage < 0.58)
        return grey(128);
    if (coverage < 0.86)
        return grey(192);
    return grey(255);
}

}

Picture draw_icon(Fonts const& fonts, int density)
{
    int const size = icon_size * density;
    constexpr double c = icon_size / 2.0; // the drawing's own units: 96-ppi pixels
    // A chip seen from above: a white disc with eight notches in its edge,
    // a black face inside a thin white inlay ring.
    Mask const chip = render(size, size, [&](cairo_t* cr) {
        if (density != 1)
            cairo_scale(cr, density, density);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_arc(cr, c, c, 15.6, 0, 2 * M_PI);
        cairo_new_sub_path(cr);
        cairo_arc(cr, c, c, 11.0, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        constexpr int notches = 8;
        for (int i = 0; i < notches; ++i) {
            double const mid = 2 * M_PI * (i + 0.5) / notches;
            cairo_new_sub_path(cr);
            cairo_arc(cr, c, c, 16.5, mid - 0.13, mid + 0.13);
            cairo_arc_negative(cr, c, c, 11.9, mid + 0.13, mid - 0.13);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_arc(cr, c, c, 10.0, 0, 2 * M_PI);
        cairo_new_sub_path(cr);
        cairo_arc(cr, c, c, 8.9, 0, 2 * M_PI);
        cairo_fill(cr);
    });
    TextFit letter;
    letter.left = 11;
    letter.right = 20;
    letter.top = 11;
    letter.bottom = 20;
    letter.min_width = 10;
    letter.embolden = 0.4;
    Mask const emblem = text_mask(size, size, fonts.digits, "M", at_density(letter, density));

    Picture icon(size, size, Rgb { 0, 0, 0 });
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            icon.set(x, y, vga_grey(std::max(chip.at(x, y), emblem.at(x, y))));
    return icon;
}

}
