// Build-time tool: the board at rest as it starts (every tile lit, no badge,
// empty bars, a blank number circle), drawn by the headless backend at 96
// ppi and written as an 8-bit RGB PNG. The web page shows it where the canvas
// will show exactly these pixels, until the program has drawn them itself.
//
// usage: first_frame_png OUTPUT.png
#include "app/entry.h"
#include "framework/form.h"
#include "framework/headless/headless_backend.h"
#include "framework/headless/headless_loop.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void put_be32(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_chunk(Bytes& png, char const* type, Bytes const& data)
{
    put_be32(png, static_cast<std::uint32_t>(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    png.insert(png.end(), typed.begin(), typed.end());
    put_be32(png, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// Rows unfiltered: the pictures' noise leaves PNG's row filters nothing to
// gain (each made this file 18 to 26 % larger).
Bytes encode(fw::Framebuffer const& frame)
{
    Bytes raw;
    raw.reserve(static_cast<std::size_t>(frame.width() * 3 + 1) * static_cast<std::size_t>(frame.height()));
    for (int y = 0; y < frame.height(); ++y) {
        raw.push_back(0);
        for (int x = 0; x < frame.width(); ++x) {
            std::uint32_t rgb = frame.row(y)[x];
            raw.insert(raw.end(), { std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb) });
        }
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        return {};
    packed.resize(packed_size);

    Bytes png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    Bytes header;
    put_be32(header, static_cast<std::uint32_t>(frame.width()));
    put_be32(header, static_cast<std::uint32_t>(frame.height()));
    header.insert(header.end(), { 8, 2, 0, 0, 0 }); // 8-bit RGB, deflate, no interlace
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", packed);
    put_chunk(png, "IEND", {});
    return png;
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: first_frame_png OUTPUT.png\n");
        return 2;
    }
    fw::headless::HeadlessBackend screen;
    auto application = app::create_morvane(screen);
    if (!application || !application->Guarded([&] { application->ShowMainForm(); })) {
        std::fprintf(stderr, "first_frame_png: the board could not be shown\n");
        return 1;
    }
    // Until the loop has nothing left to wait for: the first status tick
    // blanks the number circle, the next is quiet and the board sleeps.
    std::uint64_t now_ms = 0;
    while (application->MainForm()->NextTimerDeadline() && now_ms < 1000) {
        now_ms += 10;
        fw::headless::run_until(*application, screen, now_ms);
    }
    if (application->MainForm()->NextTimerDeadline()) {
        std::fprintf(stderr, "first_frame_png: the board did not come to rest\n");
        return 1;
    }
    Bytes png = encode(screen.screen());
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<char const*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (png.empty() || !out) {
        std::fprintf(stderr, "first_frame_png: cannot write '%s'\n", argv[1]);
        return 1;
    }
    return 0;
}
