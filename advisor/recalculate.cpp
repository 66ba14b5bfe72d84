// The Re-Calculate command: a short run on the small bar that draws the offset
// added to every bet the new-advice animation draws afterwards.
#include "advisor/advice_animations.h"
#include "advisor/busy.h"
#include "board/unit1.h"

void TMorvane_3::ReCalculateClick(fw::TObject*)
{
    if (advisor::is_busy(*this))
        return;
    RecalculateTimer->SetEnabled(true);
}

void TMorvane_3::RecalculateTimerTimer(fw::TObject*)
{
    auto& draw = advisor::clock_seeded_draw();
    ReCalculate->Tag = draw.draw() % 4;
    CGauge2->SetProgress(CGauge2->Progress() + draw.draw() % 4);
    if (CGauge2->Progress() == CGauge2->MaxValue()) {
        RecalculateTimer->SetEnabled(false);
        CGauge2->SetProgress(0);
    }
}
