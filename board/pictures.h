// The board's pictures by file name, decoded once from the files built into
// the program.
#pragma once

#include "framework/picture.h"

#include <memory>
#include <string_view>

namespace board {

// The picture, or none when the program carries no file of that name.
// Throws fw::Exception when the file is there but cannot be read.
std::shared_ptr<fw::TPicture const> board_picture(std::string_view file_name);

}
