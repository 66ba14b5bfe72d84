// The status refresh: mirrors the advisor's state tags into their captions
// every tick, blanking the number circle while there is no current number.
#include "board/unit1.h"

#include <string>

void TMorvane_3::Show_DataTimer(fw::TObject*)
{
    Wins->SetCaption(std::to_string(Wins->Tag));
    Miss->SetCaption(std::to_string(Miss->Tag));
    Current_Bet->SetCaption(std::to_string(Current_Bet->Tag));
    Current_Num->SetCaption(std::to_string(Current_Num->Tag));
    if (Current_Num->Tag < 0)
        Current_Num->SetCaption("");
}
