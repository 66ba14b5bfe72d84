// Build-time tool: turns the application icon, an uncompressed 24-bit BMP,
// into the PNG that desktops look up in the icon theme, or, SCALE times as
// large with each pixel a square block, the web app's icons. The PNG is
// written here, deflated by zlib at its best: hosts seldom compress
// pictures, and a 512-pixel icon of square blocks stored as it is was 66 KB.
// A picture of few colours is written with a palette of 1, 2 or 4 bits a
// pixel.
// Given a SIZE, the icon is maskable, for a launcher that cuts it to its own
// shape: the picture at SCALE in the middle of a SIZE x SIZE square of its
// ground (its top left pixel's colour), every pixel of another colour in the
// safe zone, the circle of 0.4 SIZE about the middle; else it is refused.
//
// usage: icon_png INPUT.bmp OUTPUT.png [SCALE [SIZE]]
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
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
    int scale = argc >= 4 ? std::atoi(argv[3]) : 1;
    int size = argc == 5 ? std::atoi(argv[4]) : 0;
    if (argc < 3 || argc > 5 || scale < 1 || scale > 64 || (argc == 5 && (size < 1 || size > 4096))) {
        std::fprintf(stderr, "usage: icon_png INPUT.bmp OUTPUT.png [SCALE 1..64 [SIZE 1..4096]]\n");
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
    // repeated `scale` times across and its row `scale` times down, `left`
    // and `top` pixels of ground before it where the icon is maskable.
    std::int32_t out_width = size > 0 ? size : width * scale;
    std::int32_t out_rows = size > 0 ? size : rows * scale;
    std::int32_t left = (out_width - width * scale) / 2;
    std::int32_t top = (out_rows - rows * scale) / 2;
    if (left < 0 || top < 0) {
        std::fprintf(stderr, "icon_png: the picture at %d times is larger than %d pixels\n", scale, size);
        return 1;
    }
    std::uint32_t const ground = pixels.front();
    double const safe = 0.4 * out_width;
    auto picture = [&](std::int32_t x, std::int32_t y) {
        x -= left;
        y -= top;
        if (x < 0 || y < 0 || x >= width * scale || y >= rows * scale)
            return ground;
        return pixels[static_cast<std::size_t>(y / scale) * static_cast<std::size_t>(width)
            + static_cast<std::size_t>(x / scale)];
    };
    Bytes raw;
    for (std::int32_t y = 0; y < out_rows; ++y) {
        raw.push_back(0);
        int filled = 0; // bits used in the last byte of an indexed row
        for (std::int32_t x = 0; x < out_width; ++x) {
            std::uint32_t rgb = picture(x, y);
            // The pixel's farthest corner from the middle.
            double dx = std::max(std::abs(x - out_width / 2.0), std::abs(x + 1 - out_width / 2.0));
            double dy = std::max(std::abs(y - out_rows / 2.0), std::abs(y + 1 - out_rows / 2.0));
            if (size > 0 && rgb != ground && dx * dx + dy * dy > safe * safe) {
                std::fprintf(
                    stderr, "icon_png: at %d times the picture reaches past the safe zone of %d pixels\n", scale, size);
                return 1;
            }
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
