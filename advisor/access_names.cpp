#include "advisor/access_names.h"

#include "advisor/busy.h"
#include "advisor/roulette.h"

#include <string>

namespace advisor {

namespace {

// The colour of the number as its tile shows it: "17, black", "0, green".
std::string tile_name(int number)
{
    char const* colour = number == 0 ? "green" : is_red(number) ? "red" : "black";
    return std::to_string(number) + ", " + colour;
}

}

void name_for_listeners(TMorvane_3& board)
{
    auto const tiles = lit_tiles(board);
    for (int number = 0; number <= highest_number; ++number) {
        fw::TImage& tile = *tiles[static_cast<std::size_t>(number)];
        tile.AccessRole = fw::TAccessRole::Cell;
        tile.AccessName = tile_name(number);
    }
    board.ReCalculate->AccessRole = fw::TAccessRole::Button; // said by its caption

    // What lights up is said: the number entered, in the number circle, and
    // the advice, on its badge. The counts lie outside the client area.
    board.Current_Num->AccessRole = fw::TAccessRole::Status;
    char const* const labels[bet_count] = { "1-18", "EVEN", "RED", "BLACK", "ODD", "19-36" };
    auto const badges = bet_badges(board);
    for (std::size_t bet = 0; bet < badges.size(); ++bet) {
        badges[bet]->AccessRole = fw::TAccessRole::Status;
        badges[bet]->AccessName = std::string("Next: ") + labels[bet];
    }

    board.IgnoresInput = [&board] { return is_busy(board); };
}

}
