// Entry of a spin: the 37 tile handlers, the operations that hide and show all
// lit tiles, and the scoring of the advice against the number entered.
#include "advisor/busy.h"
#include "advisor/roulette.h"
#include "board/unit1.h"

#include <string>

namespace {

void enter_spin(TMorvane_3& board, int number, fw::TImage* picked)
{
    if (advisor::is_busy(board))
        return;
    board.Current_Num->Tag = number;
    board.All_Disabled->Click();
    picked->SetVisible(true);
    board.Processor->Click();
}

}

#define MORVANE_DEFINE_TILE_CLICK(N)                                                                                   \
    void TMorvane_3::Num_##N##Click(fw::TObject*) { enter_spin(*this, N, Num_##N); }
MORVANE_NUMBERS(MORVANE_DEFINE_TILE_CLICK)
#undef MORVANE_DEFINE_TILE_CLICK

void TMorvane_3::All_EnabledClick(fw::TObject*)
{
    for (fw::TImage* tile : lit_tiles(*this))
        tile->SetVisible(true);
}

void TMorvane_3::All_DisabledClick(fw::TObject*)
{
    for (fw::TImage* tile : lit_tiles(*this))
        tile->SetVisible(false);
}

// Scores the advice shown before the spin against the number entered:
//   number       | advice covers it | counts    | animation
//   0            | -                | none      | new advice (Timer1)
//   1..36        | yes              | Wins + 1  | kept advice (Timer2)
//   1..36        | no, or no advice | Miss + 1  | new advice (Timer1)
//   anything else| -                | none      | none
void TMorvane_3::ProcessorClick(fw::TObject*)
{
    int number = Current_Num->Tag;
    std::int32_t bet = Current_Bet->Tag;
    if (number == 0) {
        Timer1->SetEnabled(true);
    } else if (number >= 1 && number <= advisor::highest_number) {
        if (advisor::covers(bet, number)) {
            ++Wins->Tag;
            Timer2->SetEnabled(true);
        } else {
            ++Miss->Tag;
            Miss->SetCaption(std::to_string(Miss->Tag));
            Timer1->SetEnabled(true);
        }
    }
}
