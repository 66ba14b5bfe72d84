// The board's pictures as the asset files hold them, read by a reader of the
// test's own (uncompressed 24-bit BMP only), so that screenshots are compared
// with the source pictures and not with the program's own decoding.
#pragma once

#include "x_session.h"

#include <string>
#include <vector>

namespace e2e {

struct ReferencePicture {
    int width = 0, height = 0;
    std::vector<Rgb> pixels; // top row first
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Reads `<assets>/<name>` where assets is $MORVANE_ASSETS; throws if unreadable.
ReferencePicture load_asset(std::string const& name);

}
