// The board window: every control, its place, settings and stacking order,
// and the window's event handlers. What the handlers do lives in advisor/.
#pragma once

#include "framework/application.h"
#include "framework/controls.h"
#include "framework/form.h"
#include "framework/timer.h"

#include <array>

// X-macros over the board's numbers, so that rows of like members and
// handlers come from one definition.
// Kept in rows by hand: a grid reads best as a grid.
// clang-format off
#define MORVANE_NUMBERS_1_TO_36(X)                                                                                     \
    X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(17) X(18) X(19) X(20)    \
        X(21) X(22) X(23) X(24) X(25) X(26) X(27) X(28) X(29) X(30) X(31) X(32) X(33) X(34) X(35) X(36)
// clang-format on
#define MORVANE_NUMBERS(X) X(0) MORVANE_NUMBERS_1_TO_36(X)

class TMorvane_3 : public fw::TForm {
public:
#define MORVANE_DECLARE_LIT_TILE(N) fw::TImage* Num_##N = nullptr;
#define MORVANE_DECLARE_CROSSED_TILE(N) fw::TImage* Image##N = nullptr;
    fw::TImage* Image38 = nullptr;
    MORVANE_NUMBERS_1_TO_36(MORVANE_DECLARE_LIT_TILE)
    fw::TImage* Num_0 = nullptr;
    fw::TImage* Image37 = nullptr;
    fw::TCGauge* CGauge1 = nullptr;
    fw::TTimer* Timer1 = nullptr;
    MORVANE_NUMBERS(MORVANE_DECLARE_CROSSED_TILE)
    fw::TLabel* Current_Num = nullptr;
    fw::TButton* All_Enabled = nullptr;
    fw::TButton* All_Disabled = nullptr;
    fw::TImage* Bet_1_18 = nullptr;
    fw::TImage* Bet_Even = nullptr;
    fw::TImage* Bet_Red = nullptr;
    fw::TImage* Bet_Black = nullptr;
    fw::TImage* Bet_Odd = nullptr;
    fw::TImage* Bet_19_36 = nullptr;
    fw::TButton* Processor = nullptr;
    fw::TTimer* Timer2 = nullptr;
    fw::TLabel* Wins = nullptr;
    fw::TLabel* Current_Bet = nullptr;
    fw::TButton* Show_Bets = nullptr;
    fw::TButton* Hide_Bets = nullptr;
    fw::TLabel* Miss = nullptr;
    fw::TTimer* Show_Data = nullptr;
    fw::TSpeedButton* ReCalculate = nullptr;
    fw::TTimer* RecalculateTimer = nullptr;
    fw::TCGauge* CGauge2 = nullptr;
#undef MORVANE_DECLARE_LIT_TILE
#undef MORVANE_DECLARE_CROSSED_TILE

    void Timer1Timer(fw::TObject* Sender);
    void All_EnabledClick(fw::TObject* Sender);
    void All_DisabledClick(fw::TObject* Sender);
    void Show_BetsClick(fw::TObject* Sender);
    void Hide_BetsClick(fw::TObject* Sender);
    void ProcessorClick(fw::TObject* Sender);
    void Timer2Timer(fw::TObject* Sender);
#define MORVANE_DECLARE_TILE_CLICK(N) void Num_##N##Click(fw::TObject* Sender);
    MORVANE_NUMBERS(MORVANE_DECLARE_TILE_CLICK)
#undef MORVANE_DECLARE_TILE_CLICK
    void Show_DataTimer(fw::TObject* Sender);
    void ReCalculateClick(fw::TObject* Sender);
    void RecalculateTimerTimer(fw::TObject* Sender);

    explicit TMorvane_3(fw::TApplication& Owner);
    ~TMorvane_3() override;
};

extern TMorvane_3* Morvane_3;

// The 37 lit tiles and crossed tiles by number, and the six badges by bet index.
std::array<fw::TImage*, 37> lit_tiles(TMorvane_3 const& board);
std::array<fw::TImage*, 37> crossed_tiles(TMorvane_3 const& board);
std::array<fw::TImage*, 6> bet_badges(TMorvane_3 const& board);
