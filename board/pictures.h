// The board's pictures by file name, from the pixels built into the program.
#pragma once

#include "framework/picture.h"

#include <memory>
#include <string_view>

namespace board {

// The picture, pointing at the built-in pixels; none when the program
// carries no picture of that name.
std::shared_ptr<fw::TPicture const> board_picture(std::string_view file_name);

}
