// Number tiles: the lit chip of each number and the one crossed-out tile.
#include <algorithm>
#include <cmath>
#include <string>

#include "advisor/roulette.h"
#include "pictures.h"

namespace picture_gen {

namespace {

constexpr int tile_width = 33;
constexpr int tile_height = 25;

// Figures 10 pixels high from row `top`, centred across the tile.
Mask figures(Fonts const& fonts, int number, int top, int density)
{
    std::string const text = std::to_string(number);
    TextFit fit;
    fit.left = 0;
    fit.right = tile_width - 1;
    fit.top = top;
    fit.bottom = top + 9;
    fit.squeeze = 1.0;
    fit.tracking = 0.02;
    fit.embolden = 0.55;
    if (text.size() == 1) {
        fit.min_width = 3;
        fit.max_width = 6;
    } else {
        fit.min_width = 10;
        fit.max_width = 13;
    }
    return text_mask(tile_width * density, tile_height * density, fonts.digits, text, at_density(fit, density));
}

// The ring between two concentric ellipses, shaded by where it faces: `top`
// at the upper edge, blending to `bottom` just below the middle and beyond.
// Places and sizes in the picture's own pixels.
void paint_shaded_rim(Picture& picture, double cx, double cy, double rx, double ry, double width, Rgb top, Rgb bottom)
{
    Mask const outer = ellipse_mask(picture.width(), picture.height(), cx, cy, rx, ry);
    Mask const inner = ellipse_mask(picture.width(), picture.height(), cx, cy, rx - width, ry - width);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            double const ring = outer.at(x, y) - inner.at(x, y);
            if (ring <= 0.0)
                continue;
            double const facing = std::clamp((y + 0.5 - cy) / ry, -1.0, 1.0); // -1 top, +1 bottom
            Rgb const shade = mix(top, bottom, (facing + 1.0) / 1.2);
            picture.set(x, y, mix(picture.at(x, y), shade, ring));
        }
}

Picture flat_chip(Fonts const& fonts, int number, Rgb chip, Rgb digits, int density)
{
    int const w = tile_width * density, h = tile_height * density;
    double const d = density;
    Picture tile(w, h, ground);
    double const cx = w / 2.0, cy = h / 2.0;
    tile.paint(ellipse_mask(w, h, cx, cy, cx, cy), grey(58));
    tile.paint(ellipse_mask(w, h, cx, cy, cx - 1.0 * d, cy - 1.0 * d), chip);
    tile.paint(figures(fonts, number, 8, density), digits);
    return tile;
}

Picture raised_chip(Fonts const& fonts, int number, int density)
{
    int const w = tile_width * density, h = tile_height * density;
    double const d = density;
    Picture tile(w, h, ground);
    // Face: columns 1..31, rows 0..20.
    double const cx = 16.5 * d, cy = 10.5 * d, rx = 15.5 * d, ry = 10.5 * d;
    // The shadow falls straight down from under the face and fades out by row 24.
    Mask const shadow = blurred(ellipse_mask(w, h, cx, cy + 2.6 * d, rx - 1.0 * d, ry), 1.25 * d);
    tile.paint(shadow, Rgb { 0, 0, 0 });
    tile.paint(ellipse_mask(w, h, cx, cy, rx, ry), Rgb { 0, 0, 0 });
    // The face's edge catches the light above and sinks into black below.
    paint_shaded_rim(tile, cx, cy, rx, ry, 1.0 * d, grey(96), Rgb { 0, 0, 0 });
    tile.paint(figures(fonts, number, 6, density), Rgb { 255, 246, 0 });
    return tile;
}

}

Picture draw_lit_tile(Fonts const& fonts, int number, int density)
{
    if (number == 0)
        return flat_chip(fonts, 0, { 96, 255, 0 }, { 10, 93, 1 }, density);
    if (advisor::is_red(number))
        return flat_chip(fonts, number, { 255, 144, 0 }, { 1, 1, 1 }, density);
    return raised_chip(fonts, number, density);
}

Picture draw_crossed_tile(Fonts const& fonts, int density)
{
    int const w = tile_width * density, h = tile_height * density;
    double const d = density;
    Picture tile(w, h, ground);
    double const cx = w / 2.0, cy = h / 2.0;
    tile.paint(ellipse_mask(w, h, cx, cy, cx - 1.0 * d, cy - 1.0 * d), grey(100));
    tile.paint(ellipse_mask(w, h, cx, cy, cx - 2.0 * d, cy - 2.0 * d), grey(192));
    TextFit fit;
    fit.left = 13;
    fit.right = 20;
    fit.top = 8;
    fit.bottom = 17;
    fit.min_width = 8;
    fit.max_width = 8;
    fit.embolden = 0.55;
    tile.paint(text_mask(w, h, fonts.digits, "X", at_density(fit, density)), Rgb { 240, 240, 238 });
    return tile;
}

}
