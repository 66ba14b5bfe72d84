// The board's picture files, built into the program.
#pragma once

#include <cstdint>
#include <span>

namespace board {

struct EmbeddedFile {
    char const* name;
    std::span<std::uint8_t const> bytes;
};

std::span<EmbeddedFile const> embedded_files();

}
