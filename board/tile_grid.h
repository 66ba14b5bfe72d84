// Where each number's tile lies on the board: twelve columns of three rows,
// with the zero at the left of the middle row.
#pragma once

#include "framework/geometry.h"

namespace board {

constexpr int tile_width = 33;
constexpr int tile_height = 25;

// Tiles sit on a pitch of 32: neighbours in a row share one pixel column.
constexpr fw::Rect tile_rect(int number)
{
    if (number == 0)
        return { 7, 120, tile_width, tile_height };
    int column = (number - 1) / 3;
    int top = number % 3 == 0 ? 88 : number % 3 == 2 ? 120 : 152;
    return { 40 + 32 * column, top, tile_width, tile_height };
}

}
