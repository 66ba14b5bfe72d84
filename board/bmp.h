// Reads an uncompressed 24-bit Windows bitmap into a picture.
#pragma once

#include "framework/picture.h"

#include <cstdint>
#include <span>
#include <string>
#include <variant>

namespace board {

// The picture, or why the bytes are not a picture we can show.
std::variant<fw::TPicture, std::string> decode_bmp(std::span<std::uint8_t const> bytes);

}
