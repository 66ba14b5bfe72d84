// A bitmap held by a picture control: packed 0x00RRGGBB pixels, row by row.
// The pixels are either the picture's own (Storage) or constant data built
// into the program, which the picture only points at. A picture may carry a
// second bitmap, drawn for a framebuffer of twice the density.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace fw {

struct TPicture {
    int Width = 0;
    int Height = 0;
    std::span<std::uint32_t const> Pixels;
    std::vector<std::uint32_t> Storage;
    // The same picture drawn for twice the density, 2 * Width x 2 * Height
    // pixels, always constant data; empty where there is none, and then a
    // framebuffer of density 2 shows each pixel of Pixels as a 2 x 2 block.
    std::span<std::uint32_t const> Pixels2x;

    TPicture() = default;
    TPicture(int width, int height, std::span<std::uint32_t const> pixels)
        : Width(width)
        , Height(height)
        , Pixels(pixels)
    {
    }
    TPicture(int width, int height, std::vector<std::uint32_t> storage)
        : Width(width)
        , Height(height)
        , Storage(std::move(storage))
    {
        Pixels = Storage;
    }
    // A copy would point into the other picture's storage. Moving keeps the
    // storage's buffer, so the view stays valid.
    TPicture(TPicture const&) = delete;
    TPicture& operator=(TPicture const&) = delete;
    TPicture(TPicture&&) = default;
    TPicture& operator=(TPicture&&) = default;

    bool Empty() const { return Width <= 0 || Height <= 0; }
};

// A build may carry its pictures for density 2 packed, to be unpacked only
// when a window first paints at that density: it names its unpacker here,
// along with the pictures' Pixels2x, which point at where the pixels will be.
void SetDensity2Unpacker(void (*unpack)());
// Runs the unpacker the first time it is asked, and at once when one is
// named after that; later calls do nothing. The form asks before it paints
// at density 2. Whatever the unpacker throws (Exception) passes on, and the
// next call tries again.
void UnpackDensity2();

}
