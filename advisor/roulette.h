// The game's rules: the highest number of single-zero roulette, the red set,
// the six even-money bets by index and the test whether a bet covers a number.
// Plain C++: knows nothing of the window.
#pragma once

#include <array>
#include <cstdint>

namespace advisor {

constexpr int highest_number = 36;

// Bet indices, in the order of the badges along the footer.
enum BetIndex : std::int32_t {
    no_bet = -1,
    bet_1_18 = 0,
    bet_even = 1,
    bet_red = 2,
    bet_black = 3,
    bet_odd = 4,
    bet_19_36 = 5,
};
constexpr int bet_count = 6;

constexpr bool is_red(int number)
{
    // The red numbers kept in two rows by hand: a table reads best as a table.
    // clang-format off
    switch (number) {
    case 1: case 3: case 5: case 7: case 9: case 12: case 14: case 16: case 18:
    case 19: case 21: case 23: case 25: case 27: case 30: case 32: case 34: case 36:
        return true;
    default:
        return false;
    }
    // clang-format on
}

constexpr bool is_valid_bet(std::int32_t bet_index) { return bet_index >= 0 && bet_index < bet_count; }

// The three bets that cover `number` (1..36), one of each opposite pair.
constexpr std::array<std::int32_t, 3> covering_bets(int number)
{
    return { number <= 18 ? bet_1_18 : bet_19_36, number % 2 == 0 ? bet_even : bet_odd,
        is_red(number) ? bet_red : bet_black };
}

// True exactly when `number` is 1..36 and `bet_index` is one of its covering
// bets. Zero, numbers outside 0..36 and indices outside 0..5 are never covered.
constexpr bool covers(std::int32_t bet_index, int number)
{
    if (number < 1 || number > highest_number || !is_valid_bet(bet_index))
        return false;
    for (auto bet : covering_bets(number))
        if (bet == bet_index)
            return true;
    return false;
}

}
