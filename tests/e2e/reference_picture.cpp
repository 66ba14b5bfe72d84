/*
 * Turns a BMP file into a flat array of Rgb with the top row first. load_asset reads the whole
 * file into memory, takes the header fields through little_endian, refuses other formats by
 * throwing, then copies the pixels row by row. File bytes past the signature are read with at(),
 * so a file cut short throws too.
 */
#include "reference_picture.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace e2e {

namespace {

std::uint32_t little_endian(std::vector<unsigned char> const& bytes, std::size_t at, int size)
{
    // Shifts the bytes in from the highest down, so 54, 0, 0, 0 gives 54 whatever the host's byte
    // order.
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes.at(at + static_cast<std::size_t>(i));
    return value;
}

}

ReferencePicture load_asset(std::string const& name)
{
    char const* assets = std::getenv("MORVANE_ASSETS");
    if (!assets)
        throw std::runtime_error("MORVANE_ASSETS is not set");
    std::string path = std::string(assets) + "/" + name;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M')
        throw std::runtime_error(path + ": not a bitmap file");
    auto offset = little_endian(bytes, 10, 4);
    auto width = static_cast<std::int32_t>(little_endian(bytes, 18, 4));
    auto height = static_cast<std::int32_t>(little_endian(bytes, 22, 4));
    auto bits = little_endian(bytes, 28, 2);
    auto compression = little_endian(bytes, 30, 4);
    if (bits != 24 || compression != 0 || width <= 0 || height == 0)
        throw std::runtime_error(path + ": not an uncompressed 24-bit bitmap");
    bool bottom_up = height > 0;
    int rows = bottom_up ? height : -height;
    // BMP rows are padded to a multiple of 4 bytes: 33 pixels take 99 bytes and the stride is 100.
    std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t { 3 };

    ReferencePicture picture { width, rows, {} };
    picture.pixels.resize(static_cast<std::size_t>(width * rows));
    for (int y = 0; y < rows; ++y) {
        int file_row = bottom_up ? rows - 1 - y : y;
        std::size_t row_start = offset + static_cast<std::size_t>(file_row) * stride;
        for (int x = 0; x < width; ++x) {
            std::size_t at = row_start + static_cast<std::size_t>(x) * 3;
            // The file holds blue, green, red.
            picture.pixels[static_cast<std::size_t>(y * width + x)]
                = { bytes.at(at + 2), bytes.at(at + 1), bytes.at(at) };
        }
    }
    return picture;
}

}
