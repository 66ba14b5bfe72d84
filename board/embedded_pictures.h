// The board's pictures, decoded at build time and built into the program.
#pragma once

#include <cstdint>
#include <span>

namespace board {

struct EmbeddedPicture {
    char const* name; // the file name it was drawn as, e.g. "banner.bmp"
    int width;
    int height;
    std::uint32_t const* pixels; // width * height, 0x00RRGGBB, row by row
};

std::span<EmbeddedPicture const> embedded_pictures();
// The same pictures drawn for twice the density, twice as wide and high,
// under the same names; empty in a build that carries none.
std::span<EmbeddedPicture const> embedded_pictures_2x();

}
