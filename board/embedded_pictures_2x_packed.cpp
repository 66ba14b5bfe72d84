// For a build that carries the pictures drawn for twice the density packed
// (board/packed_pictures.h): the table points at their pixels from the
// start, and the framework has them unpacked before its first frame at
// density 2.
#include "board/embedded_pictures.h"
#include "board/packed_pictures.h"
#include "framework/exception.h"
#include "framework/picture.h"

#include <zlib.h>

#include <string>
#include <vector>

namespace board {

void unpack_pictures(PackedPictureSet const& set)
{
    std::vector<unsigned char> rgb(set.pixels.size() * 3);
    uLongf unpacked_size = static_cast<uLongf>(rgb.size());
    int result = uncompress(rgb.data(), &unpacked_size, set.packed.data(), static_cast<uLong>(set.packed.size()));
    if (result != Z_OK || unpacked_size != rgb.size())
        throw fw::Exception("The pictures for high-density screens built into the program are damaged (zlib "
            + std::to_string(result) + "): reinstall the program.");
    for (std::size_t i = 0; i < set.pixels.size(); ++i)
        set.pixels[i] = std::uint32_t { rgb[3 * i] } << 16 | std::uint32_t { rgb[3 * i + 1] } << 8 | rgb[3 * i + 2];
}

namespace {

void unpack_built_in() { unpack_pictures(packed_pictures_2x()); }

}

std::span<EmbeddedPicture const> embedded_pictures_2x()
{
    static std::vector<EmbeddedPicture> const table = [] {
        PackedPictureSet set = packed_pictures_2x();
        std::vector<EmbeddedPicture> pictures;
        std::size_t offset = 0;
        for (PackedPicture const& picture : set.pictures) {
            pictures.push_back({ picture.name, picture.width, picture.height, set.pixels.data() + offset });
            offset += static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
        }
        fw::SetDensity2Unpacker(&unpack_built_in);
        return pictures;
    }();
    return table;
}

}
