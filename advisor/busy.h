// The busy rule: while an advice animation or the re-calculate run is on,
// clicks on the tiles and on Re-Calculate are ignored.
#pragma once

#include "board/unit1.h"

namespace advisor {

inline bool is_busy(TMorvane_3 const& board)
{
    return board.Timer1->Enabled() || board.Timer2->Enabled() || board.RecalculateTimer->Enabled();
}

}
