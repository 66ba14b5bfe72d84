// The two advice animations on the long bar, the time-seeded draw of a new bet
// and the badge operations that put out and light the advice.
#include "advisor/advice_animations.h"

#include "advisor/roulette.h"
#include "board/unit1.h"
#include "framework/clock.h"

namespace advisor {

SeededDraw& clock_seeded_draw()
{
    // Each thread has its own state; every use reseeds it from the clock first.
    thread_local SeededDraw draw;
    draw.reseed(fw::clock().calendar_second());
    return draw;
}

}

void TMorvane_3::Timer1Timer(fw::TObject*)
{
    Hide_Bets->Click();
    auto& draw = advisor::clock_seeded_draw();
    CGauge1->SetProgress(CGauge1->Progress() + draw.draw() % 6);
    std::int32_t bet = draw.draw() % 6 + ReCalculate->Tag;
    Current_Bet->Tag = bet > 5 ? bet - 6 : bet;
    if (CGauge1->Progress() == CGauge1->MaxValue()) {
        Show_Bets->Click();
        Timer1->SetEnabled(false);
        CGauge1->SetProgress(0);
        All_Enabled->Click();
    }
}

void TMorvane_3::Timer2Timer(fw::TObject*)
{
    auto& draw = advisor::clock_seeded_draw();
    Hide_Bets->Click();
    CGauge1->SetProgress(CGauge1->Progress() + draw.draw() % 5);
    if (CGauge1->Progress() == CGauge1->MaxValue()) {
        Timer2->SetEnabled(false);
        CGauge1->SetProgress(0);
        Show_Bets->Click();
        All_Enabled->Click();
    }
}

void TMorvane_3::Show_BetsClick(fw::TObject*)
{
    std::int32_t bet = Current_Bet->Tag;
    if (advisor::is_valid_bet(bet))
        bet_badges(*this)[static_cast<std::size_t>(bet)]->SetVisible(true);
}

void TMorvane_3::Hide_BetsClick(fw::TObject*)
{
    for (fw::TImage* badge : bet_badges(*this))
        badge->SetVisible(false);
}
