// What a listener hears of the board: the words for its tiles, its button
// and what it shows, and when it will not take a click (the busy rule). The
// keyboard finds a tile by its number in these words.
#pragma once

#include "board/unit1.h"

namespace advisor {

void name_for_listeners(TMorvane_3& board);

}
