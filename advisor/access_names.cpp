#include "advisor/access_names.h"

#include "advisor/busy.h"
#include "advisor/roulette.h"
#include "framework/words.h"

#include <string>

namespace advisor {

namespace {

// The colour of the number as its tile shows it: "17, black", "0, green".
std::string tile_name(int number)
{
    // TRANSLATORS: a number tile as a screen reader says it, %d its number.
    // Keep the number first: the keyboard finds a tile by the number its
    // name begins with.
    std::string_view const pattern = number == 0 ? fw::tr_in("tile", "%d, green")
        : is_red(number)                         ? fw::tr_in("tile", "%d, red")
                                                 : fw::tr_in("tile", "%d, black");
    return fw::fill(pattern, { std::to_string(number) });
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
    board.ReCalculate->AccessRole = fw::TAccessRole::Button;
    // Its caption is drawn in English, as part of the board's look; a
    // listener hears the command in the words in use.
    // TRANSLATORS: the button that draws a new offset for later advice.
    board.ReCalculate->AccessName = fw::tr_in("button", "Re-Calculate");

    // What lights up is said: the number entered, in the number circle, and
    // the advice, on its badge. The counts lie outside the client area.
    board.Current_Num->AccessRole = fw::TAccessRole::Status;
    // The advice for the next spin, said when its badge lights.
    std::string_view const advice[bet_count] = {
        // TRANSLATORS: the advice for the next spin, said when its badge
        // lights: an even-money bet, named as players at the table name it.
        // This one is the low numbers, 1 to 18 (manque at a French table).
        fw::tr_in("advice", "Next: 1-18"),
        // TRANSLATORS: the bet on the even numbers (pair, gerade).
        fw::tr_in("advice", "Next: EVEN"),
        fw::tr_in("advice", "Next: RED"),
        fw::tr_in("advice", "Next: BLACK"),
        // TRANSLATORS: the bet on the odd numbers (impair, ungerade), not a
        // judgement.
        fw::tr_in("advice", "Next: ODD"),
        // TRANSLATORS: the high numbers, 19 to 36 (passe at a French table).
        fw::tr_in("advice", "Next: 19-36"),
    };
    auto const badges = bet_badges(board);
    for (std::size_t bet = 0; bet < badges.size(); ++bet) {
        badges[bet]->AccessRole = fw::TAccessRole::Status;
        badges[bet]->AccessName = std::string(advice[bet]);
    }

    board.IgnoresInput = [&board] { return is_busy(board); };
}

}
