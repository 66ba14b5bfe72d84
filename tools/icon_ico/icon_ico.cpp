// Build-time tool: turns the application icon, a 24-bit BMP of at most 16
// colours, into the Windows icon file that the program's resources carry:
// one image of the same size, 4 bits per pixel with the picture's own palette,
// fully opaque.
//
// usage: icon_ico INPUT.bmp OUTPUT.ico
#include "board/bmp.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void put_le(Bytes& out, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

int fail(std::string const& message)
{
    std::fprintf(stderr, "icon_ico: %s\n", message.c_str());
    return 1;
}

}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon_ico INPUT.bmp OUTPUT.ico\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
        return fail(std::string("cannot read '") + argv[1] + "'");
    Bytes const file { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    auto decoded = board::decode_bmp(file);
    if (auto const* error = std::get_if<std::string>(&decoded))
        return fail(std::string(argv[1]) + ": " + *error);
    auto const& picture = std::get<fw::TPicture>(decoded);
    // An icon directory entry stores each side in one byte (0 meaning 256).
    if (picture.Width > 256 || picture.Height > 256 || picture.Width % 8 != 0)
        return fail("the icon must be at most 256 x 256 and a multiple of 8 pixels wide");

    std::vector<std::uint32_t> palette;
    for (std::uint32_t pixel : picture.Pixels) {
        if (std::find(palette.begin(), palette.end(), pixel) == palette.end())
            palette.push_back(pixel);
    }
    if (palette.size() > 16)
        return fail("the icon has " + std::to_string(palette.size()) + " colours; a 16-colour icon has at most 16");
    palette.resize(16, 0);

    int const width = picture.Width;
    int const height = picture.Height;
    std::size_t const colour_row = static_cast<std::size_t>((width * 4 + 31) / 32 * 4);
    std::size_t const mask_row = static_cast<std::size_t>((width + 31) / 32 * 4);

    Bytes image;
    // BITMAPINFOHEADER: the height counts the colour rows and the mask rows.
    put_le(image, 40, 4);
    put_le(image, static_cast<std::uint32_t>(width), 4);
    put_le(image, static_cast<std::uint32_t>(height * 2), 4);
    put_le(image, 1, 2);
    put_le(image, 4, 2);
    put_le(image, 0, 4); // BI_RGB
    put_le(image, static_cast<std::uint32_t>((colour_row + mask_row) * static_cast<std::size_t>(height)), 4);
    put_le(image, 0, 4);
    put_le(image, 0, 4);
    put_le(image, 16, 4);
    put_le(image, 0, 4);
    for (std::uint32_t colour : palette)
        put_le(image, colour, 4); // 0x00RRGGBB is RGBQUAD's blue, green, red, 0 in memory
    // Rows bottom to top, two pixels a byte, the left one in the high nibble.
    for (int y = height - 1; y >= 0; --y) {
        Bytes row(colour_row, 0);
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel = picture.Pixels[static_cast<std::size_t>(y * width + x)];
            auto index = static_cast<std::uint8_t>(std::find(palette.begin(), palette.end(), pixel) - palette.begin());
            row[static_cast<std::size_t>(x / 2)] |= x % 2 == 0 ? static_cast<std::uint8_t>(index << 4) : index;
        }
        image.insert(image.end(), row.begin(), row.end());
    }
    image.insert(image.end(), mask_row * static_cast<std::size_t>(height), 0); // AND mask: every pixel opaque

    Bytes ico;
    put_le(ico, 0, 2); // reserved
    put_le(ico, 1, 2); // type: icon
    put_le(ico, 1, 2); // one image
    ico.push_back(static_cast<std::uint8_t>(width % 256));
    ico.push_back(static_cast<std::uint8_t>(height % 256));
    ico.push_back(16); // colours in the palette
    ico.push_back(0);
    put_le(ico, 1, 2); // planes
    put_le(ico, 4, 2); // bits per pixel
    put_le(ico, static_cast<std::uint32_t>(image.size()), 4);
    put_le(ico, 6 + 16, 4); // the image follows the header and its one entry
    ico.insert(ico.end(), image.begin(), image.end());

    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<char const*>(ico.data()), static_cast<std::streamsize>(ico.size()));
    if (!out)
        return fail(std::string("cannot write '") + argv[2] + "'");
    return 0;
}
