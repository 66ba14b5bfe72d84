// A bitmap held by a picture control: packed 0x00RRGGBB pixels, row by row.
#pragma once

#include <cstdint>
#include <vector>

namespace fw {

struct TPicture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;

    bool Empty() const { return Width <= 0 || Height <= 0; }
};

}
