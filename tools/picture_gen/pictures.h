// The board's pictures, each drawn anew from shapes, fonts and seeded grain.
// Places are in the picture's own pixels, columns and rows from 0.
#pragma once

#include <array>

#include "image.h"
#include "raster.h"

namespace picture_gen {

inline constexpr Rgb ground { 127, 127, 127 }; // tiles and footer strip stand on it

// One even-money bet's well in the footer strip and its badge, left to right.
struct BetWell {
    char const* label;
    char const* file_stem;       // badge_<stem>.bmp
    int well_left, well_right;   // black inside, rows 9..32
    int label_left, label_right; // unlit label, rows 16..24
    int badge_left;              // where the badge lies, rows 10..30
    Rgb letters;
    Rgb glow;
};

inline constexpr std::array<BetWell, 6> bet_wells { {
    { "1-18", "1_18", 24, 72, 38, 58, 27, { 255, 246, 0 }, { 201, 118, 0 } },
    { "EVEN", "even", 82, 130, 92, 119, 85, { 255, 246, 0 }, { 201, 118, 0 } },
    { "RED", "red", 141, 189, 155, 174, 145, { 255, 0, 0 }, { 156, 2, 2 } },
    { "BLACK", "black", 245, 293, 253, 285, 248, { 15, 15, 15 }, { 255, 255, 255 } },
    { "ODD", "odd", 304, 352, 318, 337, 307, { 255, 246, 0 }, { 201, 118, 0 } },
    { "19-36", "19_36", 362, 410, 371, 399, 365, { 255, 246, 0 }, { 201, 118, 0 } },
} };

// Each picture is drawn for a density of 1 (96 pixels per inch) or 2 (twice
// that): the same shapes, text and grain laid out on `density` pixels to
// each 96-ppi pixel, so the sizes below are multiplied by the density.
Picture draw_lit_tile(Fonts const& fonts, int number, int density);      // 33 x 25
Picture draw_crossed_tile(Fonts const& fonts, int density);              // 33 x 25
Picture draw_badge(Fonts const& fonts, BetWell const& bet, int density); // 42 x 21
Picture draw_footer(Fonts const& fonts, int density);                    // 500 x 40
Picture draw_banner(Fonts const& fonts, int density);                    // 456 x 80
Picture draw_icon(Fonts const& fonts, int density);                      // 32 x 32, VGA colours only

}
