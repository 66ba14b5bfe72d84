// The board's pictures by file name, from the pixels built into the program.
#pragma once

#include "board/embedded_pictures.h"
#include "framework/picture.h"

#include <memory>
#include <string_view>

namespace board {

// The picture, pointing at the built-in pixels; none when the program
// carries no picture of that name.
std::shared_ptr<fw::TPicture const> board_picture(std::string_view file_name);

// A set drawn for twice the density that came after the program started
// (the web page fetches it apart): the pictures made from here on, and
// those made already, take their 2x pixels from `pictures`, which must stay
// alive. The form is then to be painted anew.
void use_pictures_2x(std::span<EmbeddedPicture const> pictures);

}
