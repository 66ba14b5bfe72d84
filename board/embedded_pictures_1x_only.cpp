// For a build that carries the pictures at 96 ppi only: at a higher density
// each picture's pixels are shown enlarged.
#include "board/embedded_pictures.h"

namespace board {

std::span<EmbeddedPicture const> embedded_pictures_2x() { return {}; }

}
