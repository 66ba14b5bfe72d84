/*
 * Turns the bytes of an uncompressed 24-bit bitmap into a picture of 0x00RRGGBB pixels, top row
 * first, or into a text saying why it cannot. The checks go from the headers to the size to the
 * pixel data, and each keeps the reads after it inside the span, since the two little-endian
 * readers check no bounds themselves.
 */
#include "board/bmp.h"

namespace board {

namespace {

std::uint32_t read_u32(std::span<std::uint8_t const> b, std::size_t at)
{
    // Each byte is widened before its shift: as a promoted int, a top byte of 128 or more would be
    // shifted into the sign bit.
    return std::uint32_t { b[at] } | std::uint32_t { b[at + 1] } << 8 | std::uint32_t { b[at + 2] } << 16
        | std::uint32_t { b[at + 3] } << 24;
}

std::uint16_t read_u16(std::span<std::uint8_t const> b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

}

std::variant<fw::TPicture, std::string> decode_bmp(std::span<std::uint8_t const> bytes)
{
    constexpr std::size_t file_header = 14, info_header = 40;
    if (bytes.size() < file_header + info_header || bytes[0] != 'B' || bytes[1] != 'M')
        return std::string("not a bitmap file");
    std::uint32_t pixel_offset = read_u32(bytes, 10);
    std::uint32_t header_size = read_u32(bytes, 14);
    auto width = static_cast<std::int32_t>(read_u32(bytes, 18));
    auto height = static_cast<std::int32_t>(read_u32(bytes, 22));
    if (header_size < info_header)
        return std::string("unsupported bitmap header");
    if (read_u16(bytes, 26) != 1 || read_u16(bytes, 28) != 24 || read_u32(bytes, 30) != 0)
        return std::string("not an uncompressed 24-bit bitmap");
    constexpr std::int32_t max_side = 4096;
    // Range-checked before it is negated: INT32_MIN has no positive counterpart.
    if (width <= 0 || width > max_side || height == 0 || height < -max_side || height > max_side)
        return std::string("bad bitmap size");
    bool top_down = height < 0;
    std::int32_t rows = top_down ? -height : height;
    // Rows are padded to a multiple of four bytes: a width of 5 has 15 bytes of pixels and a
    // stride of 16.
    std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t { 3 };
    // The offset is checked first so that the subtraction cannot wrap.
    if (pixel_offset > bytes.size() || bytes.size() - pixel_offset < stride * static_cast<std::size_t>(rows))
        return std::string("bitmap data is cut short");

    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows));
    for (std::int32_t y = 0; y < rows; ++y) {
        // A positive height stores the bottom row first: of 3 rows, y 0 reads source row 2.
        std::int32_t source_row = top_down ? y : rows - 1 - y;
        auto const* src = bytes.data() + pixel_offset + stride * static_cast<std::size_t>(source_row);
        for (std::int32_t x = 0; x < width; ++x) {
            auto const* bgr = src + static_cast<std::ptrdiff_t>(x) * 3;
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]
                = std::uint32_t { bgr[2] } << 16 | std::uint32_t { bgr[1] } << 8 | bgr[0];
        }
    }
    return fw::TPicture(width, rows, std::move(pixels));
}

}
