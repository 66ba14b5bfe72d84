// What a listener hears of the board: the words for its tiles, its button
// and what it shows, and when it will not take a click (the busy rule).
// Only the web page tells assistive technology; the desktop windows do not.
#pragma once

#include "board/unit1.h"

namespace advisor {

void name_for_listeners(TMorvane_3& board);

}
