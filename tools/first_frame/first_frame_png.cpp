// Build-time tool: the board at rest as it starts (every tile lit, no badge,
// empty bars, a blank number circle), drawn by the headless backend at 96
// ppi and written as an 8-bit RGB PNG. The web page shows it where the canvas
// will show exactly these pixels, until the program has drawn them itself.
// With --install, a picture for the app's install prompt: the board after a
// spin on 17, its advice lit, at twice the density as a phone's screen
// shows it, in the middle of WIDTH x HEIGHT pixels of the app window's grey.
// Both come from the virtual clock alone, so every build draws the same.
//
// usage: first_frame_png OUTPUT.png
//        first_frame_png --install WIDTH HEIGHT OUTPUT.png
#include "app/entry.h"
#include "framework/form.h"
#include "framework/headless/headless_backend.h"
#include "framework/headless/headless_loop.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>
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

// Runs the board until the loop has nothing left to wait for, within
// `limit_ms` of the virtual clock; false if it is still busy then.
bool run_to_rest(fw::TApplication& application, fw::headless::HeadlessBackend& screen, std::uint64_t limit_ms)
{
    std::uint64_t now_ms = screen.monotonic_ms();
    std::uint64_t until_ms = now_ms + limit_ms;
    fw::headless::run_until(application, screen, now_ms);
    while (application.MainForm()->NextTimerDeadline() && now_ms < until_ms) {
        now_ms += 10;
        fw::headless::run_until(application, screen, now_ms);
    }
    return !application.MainForm()->NextTimerDeadline();
}

// The board pixel in the middle of 17's tile.
constexpr int tile_17_x = 216;
constexpr int tile_17_y = 132;
// The installed app's window around the board (web/page.css).
constexpr std::uint32_t window_grey = 0x808080;

}

int main(int argc, char** argv)
{
    bool install = argc == 5 && std::string_view(argv[1]) == "--install";
    int width = install ? std::atoi(argv[2]) : 0;
    int height = install ? std::atoi(argv[3]) : 0;
    if (!(argc == 2 || install) || (install && (width < 1 || height < 1 || width > 8192 || height > 8192))) {
        std::fprintf(
            stderr, "usage: first_frame_png OUTPUT.png\n       first_frame_png --install WIDTH HEIGHT OUTPUT.png\n");
        return 2;
    }
    char const* output = argv[argc - 1];
    double const scale = install ? 2.0 : 1.0;
    fw::headless::HeadlessBackend screen(scale);
    screen.set_calendar_second(1000000000u);
    auto application = app::create_morvane(screen);
    if (!application || !application->Guarded([&] { application->ShowMainForm(); })) {
        std::fprintf(stderr, "first_frame_png: the board could not be shown\n");
        return 1;
    }
    // The first status tick blanks the number circle, the next is quiet and
    // the board sleeps; a spin's advice runs for some seconds.
    bool rested = run_to_rest(*application, screen, 1000);
    if (rested && install) {
        fw::Point at { static_cast<int>(tile_17_x * scale), static_cast<int>(tile_17_y * scale) };
        screen.inject({ fw::InputEvent::Kind::Press, at }, screen.monotonic_ms());
        screen.inject({ fw::InputEvent::Kind::Release, at }, screen.monotonic_ms());
        rested = run_to_rest(*application, screen, 20000);
    }
    if (!rested) {
        std::fprintf(stderr, "first_frame_png: the board did not come to rest\n");
        return 1;
    }
    fw::Framebuffer const& board = screen.screen();
    fw::Framebuffer picture = board;
    if (install) {
        if (width < board.width() || height < board.height()) {
            std::fprintf(stderr, "first_frame_png: %d x %d pixels do not hold the board's %d x %d\n", width, height,
                board.width(), board.height());
            return 2;
        }
        picture = fw::Framebuffer(width, height);
        int left = (width - board.width()) / 2;
        int top = (height - board.height()) / 2;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                bool on_board = x >= left && y >= top && x < left + board.width() && y < top + board.height();
                picture.row(y)[x] = on_board ? board.row(y - top)[x - left] : window_grey;
            }
    }
    Bytes png = encode(picture);
    std::ofstream out(output, std::ios::binary);
    out.write(reinterpret_cast<char const*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (png.empty() || !out) {
        std::fprintf(stderr, "first_frame_png: cannot write '%s'\n", output);
        return 1;
    }
    return 0;
}
