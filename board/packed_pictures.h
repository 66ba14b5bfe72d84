// The pictures drawn for twice the density, packed at build time by
// tools/pack_pictures, for a build whose download they would otherwise
// more than double. They are unpacked the first time a window paints at
// density 2; a window at 96 ppi never reads or maps them.
#pragma once

#include <cstdint>
#include <span>

namespace board {

struct PackedPicture {
    char const* name; // the file name it was drawn as, e.g. "banner.bmp"
    int width;
    int height;
};

struct PackedPictureSet {
    std::span<PackedPicture const> pictures;
    // One zlib stream: every picture's pixels as R, G, B bytes, row by row,
    // one picture after another in the order of `pictures`.
    std::span<unsigned char const> packed;
    // Room for every picture's pixels, 0x00RRGGBB, in the same order.
    std::span<std::uint32_t> pixels;
};

// The set built into the program (generated).
PackedPictureSet packed_pictures_2x();

// Unpacks `set.packed` into `set.pixels`. Throws fw::Exception when the
// stream is damaged or does not hold exactly as many pixels as there is
// room for; `set.pixels` is then not to be shown.
void unpack_pictures(PackedPictureSet const& set);

}
