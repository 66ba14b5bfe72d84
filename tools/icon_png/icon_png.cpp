// Build-time tool: turns the application icon, an uncompressed 24-bit BMP,
// into the PNG that desktops look up in the icon theme, or, SCALE times as
// large with each pixel a square block, the web app's icons. The PNG is
// written here, deflated by zlib at its best: hosts seldom compress
// pictures, and a 512-pixel icon of square blocks stored as it is was 66 KB.
// A picture of few colours is written with a palette of 1, 2 or 4 bits a
// pixel.
//
// usage: icon_png INPUT.bmp OUTPUT.png [SCALE]
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t read_le(Bytes const& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes.at(at + static_cast<std::size_t>(i));
    return value;
}

void put_be32(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t png_crc(Bytes const& bytes, std::size_t from)
{
    static auto const table = [] {
        std::array<std::uint32_t, 256> t {};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = from; i < bytes.size(); ++i)
        c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void put_chunk(Bytes& png, char const* type, Bytes const& data)
{
    put_be32(png, static_cast<std::uint32_t>(data.size()));
    std::size_t crc_from = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put_be32(png, png_crc(png, crc_from));
}

// The zlib stream of `raw` at level 9; empty on a failure.
Bytes zlib_packed(Bytes const& raw)
{
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

}

int main(int argc, char** argv)
{
    int scale = argc == 4 ? std::atoi(argv[3]) : 1;
    if ((argc != 3 && argc != 4) || scale < 1 || scale > 64) {
        std::fprintf(stderr, "usage: icon_png INPUT.bmp OUTPUT.png [SCALE 1..64]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    Bytes bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M' || read_le(bmp, 28, 2) != 24 || read_le(bmp, 30, 4) != 0) {
        std::fprintf(stderr, "icon_png: '%s' is not an uncompressed 24-bit bitmap\n", argv[1]);
        return 1;
    }
    std::uint32_t offset = read_le(bmp, 10, 4);
    auto width = static_cast<std::int32_t>(read_le(bmp, 18, 4));
    auto height = static_cast<std::int32_t>(read_le(bmp, 22, 4));
    bool bottom_up = height > 0;
    std::int32_t rows = bottom_up ? height : -height;
    std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t { 3 };
    if (width <= 0 || rows <= 0 || bmp.size() < offset + stride * static_cast<std::size_t>(rows)) {
        std::fprintf(stderr, "icon_png: '%s' is cut short\n", argv[1]);
        return 1;
    }

    // The picture as RGB triples, top row first.
    std::vector<std::uint32_t> pixels;
    for (std::int32_t y = 0; y < rows; ++y) {
        std::size_t row = offset + stride * static_cast<std::size_t>(bottom_up ? rows - 1 - y : y);
        for (std::int32_t x = 0; x < width; ++x) {
            std::size_t at = row + static_cast<std::size_t>(x) * 3;
            pixels.push_back(std::uint32_t { bmp[at + 2] } << 16 | std::uint32_t { bmp[at + 1] } << 8 | bmp[at]);
        }
    }
    std::vector<std::uint32_t> palette = pixels;
    std::sort(palette.begin(), palette.end());
    palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
    int bits = palette.size() <= 2 ? 1 : palette.size() <= 4 ? 2 : palette.size() <= 16 ? 4 : 8;
    bool indexed = palette.size() <= 16;

    // Each PNG row: filter type 0, then the pixels, each source pixel
    // repeated `scale` times across and its row `scale` times down.
    std::int32_t out_width = width * scale;
    std::int32_t out_rows = rows * scale;
    Bytes raw;
    for (std::int32_t y = 0; y < out_rows; ++y) {
        std::uint32_t const* source
            = pixels.data() + static_cast<std::size_t>(y / scale) * static_cast<std::size_t>(width);
        raw.push_back(0);
        int filled = 0; // bits used in the last byte of an indexed row
        for (std::int32_t x = 0; x < out_width; ++x) {
            std::uint32_t rgb = source[x / scale];
            if (!indexed) {
                raw.insert(raw.end(), { std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb) });
                continue;
            }
            auto index
                = static_cast<std::uint8_t>(std::lower_bound(palette.begin(), palette.end(), rgb) - palette.begin());
            if (filled == 0)
                raw.push_back(0);
            filled += bits;
            raw.back() = static_cast<std::uint8_t>(raw.back() | index << (8 - filled));
            if (filled == 8)
                filled = 0;
        }
    }

    Bytes png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    Bytes header;
    put_be32(header, static_cast<std::uint32_t>(out_width));
    put_be32(header, static_cast<std::uint32_t>(out_rows));
    // Bit depth and colour type (3 palette, 2 RGB); deflate, no filter method, no interlace.
    header.insert(header.end(), { std::uint8_t(indexed ? bits : 8), std::uint8_t(indexed ? 3 : 2), 0, 0, 0 });
    put_chunk(png, "IHDR", header);
    if (indexed) {
        Bytes entries;
        for (std::uint32_t rgb : palette)
            entries.insert(entries.end(), { std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb) });
        put_chunk(png, "PLTE", entries);
    }
    Bytes packed = zlib_packed(raw);
    if (packed.empty()) {
        std::fprintf(stderr, "icon_png: cannot deflate the picture\n");
        return 1;
    }
    put_chunk(png, "IDAT", packed);
    put_chunk(png, "IEND", {});

    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<char const*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out) {
        std::fprintf(stderr, "icon_png: cannot write '%s'\n", argv[2]);
        return 1;
    }
    return 0;
}
