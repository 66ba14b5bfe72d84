/*
 * Builds the board window and wires its events. The constructor creates every control in a
 * deliberate order, because a control made later lies over one made earlier, and stores each
 * pointer in the form's public member of that name. The tiles are made in loops that reach their
 * members and click handlers through tables of pointers-to-member indexed by number. Each event is
 * a lambda that forwards to a member function of the form. The functions at the end give the
 * finished members back as arrays, so they are of use only once the constructor has run.
 */
#include "board/unit1.h"

#include "board/pictures.h"
#include "board/tile_grid.h"

#include <string>

// The constructor does not set this pointer, and the event lambdas are bound to the form itself,
// not to it.
TMorvane_3* Morvane_3 = nullptr;

namespace {

constexpr fw::Rgb window_grey { 128, 128, 128 };
constexpr fw::Rgb black { 0, 0, 0 };
constexpr fw::Rgb yellow { 255, 255, 0 };
constexpr fw::Rgb white { 255, 255, 255 };
constexpr fw::Rgb orange { 255, 128, 0 };
constexpr fw::Rgb red { 255, 0, 0 };

fw::TImage* make_picture(fw::TForm& form, std::string name, fw::Rect bounds, char const* file_name, bool visible = true)
{
    auto* image = form.CreateControl<fw::TImage>(std::move(name), bounds);
    image->SetPicture(board::board_picture(file_name));
    image->SetVisible(visible);
    return image;
}

fw::TCGauge* make_gauge(fw::TForm& form, std::string name, fw::Rect bounds, fw::Rgb fore, fw::TGaugeBorder border)
{
    auto* gauge = form.CreateControl<fw::TCGauge>(std::move(name), bounds);
    gauge->ForeColor = fore;
    gauge->BackColor = black;
    gauge->BorderStyle = border;
    return gauge;
}

// A status caption in the window font, sized to its text from then on.
fw::TLabel* make_status_caption(fw::TForm& form, std::string name, fw::Rect bounds, char const* text, std::int32_t tag)
{
    auto* label = form.CreateControl<fw::TLabel>(std::move(name), bounds);
    label->Color = window_grey;
    label->Font = form.Font;
    label->AutoSize = false;
    label->SetCaption(text);
    label->AutoSize = true;
    label->Tag = tag;
    return label;
}

fw::TButton* make_operation(fw::TForm& form, std::string name, fw::Rect bounds)
{
    // The name is passed as a copy here because the next line moves it into the caption.
    auto* button = form.CreateControl<fw::TButton>(name, bounds);
    button->Caption = std::move(name);
    return button;
}

std::string lit_tile_file(int number) { return "tile_lit_" + std::to_string(number) + ".bmp"; }

// Each number's tiles and click handler, by number: the tiles are made in a
// loop, which keeps the constructor small (a WebAssembly engine compiles
// it, whole, on its first call).
#define MORVANE_CROSSED_TILE_MEMBER(N) &TMorvane_3::Image##N,
#define MORVANE_LIT_TILE_MEMBER(N) &TMorvane_3::Num_##N,
#define MORVANE_TILE_CLICK(N) &TMorvane_3::Num_##N##Click,
using TileMember = fw::TImage* TMorvane_3::*;
using TileClick = void (TMorvane_3::*)(fw::TObject*);
// MORVANE_NUMBERS lists 0 first and then 1 to 36, so an entry's index is its number: entry 17 is
// Image17, Num_17 or Num_17Click. The loops in the constructor depend on that order.
constexpr TileMember crossed_tile_member[] = { MORVANE_NUMBERS(MORVANE_CROSSED_TILE_MEMBER) };
constexpr TileMember lit_tile_member[] = { MORVANE_NUMBERS(MORVANE_LIT_TILE_MEMBER) };
constexpr TileClick tile_click[] = { MORVANE_NUMBERS(MORVANE_TILE_CLICK) };
#undef MORVANE_CROSSED_TILE_MEMBER
#undef MORVANE_LIT_TILE_MEMBER
#undef MORVANE_TILE_CLICK

}

TMorvane_3::TMorvane_3(fw::TApplication& Owner)
    : fw::TForm(Owner)
{
    Caption = "Morvane 3.0";
    Left = 218;
    Top = 157;
    // Whatever is placed at a top of 226 or more lies outside this area: the three status captions
    // and the five operation buttons are put there on purpose.
    SetClientSize(441, 226);
    Color = window_grey;
    Font = { fw::FontStyle::Regular, black };
    StayOnTop = true;
    Resizable = false;
    MinimizeBox = false;
    MaximizeBox = false;
    Icon = board::board_picture("icon.bmp");

    // Creation order is stacking order: later above earlier.
    Image38 = make_picture(*this, "Image38", { 0, 0, 457, 73 }, "banner.bmp");
    // ReCalculate is created later at the same corner and is one pixel wider and higher, so it
    // covers this gauge wholly while it is visible.
    CGauge2 = make_gauge(*this, "CGauge2", { 336, 56, 91, 14 }, red, fw::TGaugeBorder::bsSingle);

    // From 36 down to 0, so that of two crossed tiles sharing a column the left one is on top.
    for (int number = 36; number >= 0; --number)
        this->*crossed_tile_member[number]
            = make_picture(*this, "Image" + std::to_string(number), board::tile_rect(number), "tile_crossed.bmp");

    // The badges and Current_Num lie within the footer's area, so the footer has to be created
    // before them.
    Image37 = make_picture(*this, "Image37", { 0, 184, 441, 41 }, "footer.bmp");

    // 4 to 36, then 0 to 3: the tiles of 1, 2 and 3 lie over those of 4, 5 and 6.
    for (int step = 0; step < 37; ++step) {
        // Step 0 gives 4, step 32 gives 36, step 33 wraps to 0 and step 36 gives 3.
        int number = (step + 4) % 37;
        // The lit tile takes the same rectangle as the crossed tile of its number and is made
        // later, so the crossed one comes into view when the lit one is hidden.
        fw::TImage* tile = make_picture(
            *this, "Num_" + std::to_string(number), board::tile_rect(number), lit_tile_file(number).c_str());
        tile->Cursor = fw::TCursor::crHandPoint;
        // The handler's pointer is copied into the lambda, since the loop's number is gone by the
        // time a click arrives.
        tile->OnClick = [this, click = tile_click[number]](fw::TObject* sender) { (this->*click)(sender); };
        this->*lit_tile_member[number] = tile;
    }

    // Row 72 is also the banner's last row; being created later, the gauge is drawn over it.
    CGauge1 = make_gauge(*this, "CGauge1", { 0, 72, 441, 9 }, orange, fw::TGaugeBorder::bsNone);

    // The size is fixed and the text centred, so captions of one and of two digits keep the same
    // middle.
    Current_Num = CreateControl<fw::TLabel>("Current_Num", { 209, 198, 15, 13 });
    Current_Num->AutoSize = false;
    Current_Num->Alignment = fw::TAlignment::taCenter;
    Current_Num->Color = black;
    Current_Num->Font = { fw::FontStyle::Bold, yellow };
    Current_Num->SetCaption("2");
    Current_Num->Tag = -1;

    // The six badges start hidden. They run from left to right in the order bet_badges returns
    // them, with a gap from 202 to 248 that holds Current_Num.
    Bet_1_18 = make_picture(*this, "Bet_1_18", { 27, 194, 57, 33 }, "badge_1_18.bmp", false);
    Bet_Even = make_picture(*this, "Bet_Even", { 85, 194, 57, 33 }, "badge_even.bmp", false);
    Bet_Red = make_picture(*this, "Bet_Red", { 145, 194, 57, 33 }, "badge_red.bmp", false);
    Bet_Black = make_picture(*this, "Bet_Black", { 248, 194, 57, 33 }, "badge_black.bmp", false);
    Bet_Odd = make_picture(*this, "Bet_Odd", { 307, 194, 57, 33 }, "badge_odd.bmp", false);
    Bet_19_36 = make_picture(*this, "Bet_19_36", { 365, 194, 57, 33 }, "badge_19_36.bmp", false);

    // These captions lie below the client area, at tops 256 and 272, so they carry text and tags
    // without being seen.
    Wins = make_status_caption(*this, "Wins", { 40, 272, 24, 13 }, "Wins", 0);
    Current_Bet = make_status_caption(*this, "Current_Bet", { 96, 256, 56, 13 }, "Current_Bet", -1);
    Miss = make_status_caption(*this, "Miss", { 72, 272, 21, 13 }, "Miss", 0);

    ReCalculate = CreateControl<fw::TSpeedButton>("ReCalculate", { 336, 56, 92, 15 });
    ReCalculate->SetCaption("Re-Calculate");
    ReCalculate->Font = { fw::FontStyle::Bold, white };
    ReCalculate->Cursor = fw::TCursor::crHandPoint;
    // Disabled from the start: a click does nothing until other code enables the button.
    ReCalculate->SetEnabled(false);
    ReCalculate->OnClick = [this](fw::TObject* sender) { ReCalculateClick(sender); };

    // The window's internal operations, run by clicks performed in code.
    All_Enabled = make_operation(*this, "All_Enabled", { 336, 272, 75, 25 });
    All_Enabled->OnClick = [this](fw::TObject* sender) { All_EnabledClick(sender); };
    All_Disabled = make_operation(*this, "All_Disabled", { 240, 272, 75, 25 });
    All_Disabled->OnClick = [this](fw::TObject* sender) { All_DisabledClick(sender); };
    Processor = make_operation(*this, "Processor", { 144, 272, 75, 25 });
    Processor->OnClick = [this](fw::TObject* sender) { ProcessorClick(sender); };
    Show_Bets = make_operation(*this, "Show_Bets", { 144, 304, 75, 25 });
    Show_Bets->OnClick = [this](fw::TObject* sender) { Show_BetsClick(sender); };
    Hide_Bets = make_operation(*this, "Hide_Bets", { 224, 304, 75, 25 });
    Hide_Bets->OnClick = [this](fw::TObject* sender) { Hide_BetsClick(sender); };

    // Timer1, Timer2 and RecalculateTimer are switched off as soon as they are created, so none of
    // them ticks until it is enabled. Show_Data alone is left running.
    Timer1 = CreateTimer("Timer1");
    Timer1->SetEnabled(false);
    Timer1->SetInterval(50);
    Timer1->OnTimer = [this](fw::TObject* sender) { Timer1Timer(sender); };
    Timer2 = CreateTimer("Timer2");
    Timer2->SetEnabled(false);
    Timer2->SetInterval(30);
    Timer2->OnTimer = [this](fw::TObject* sender) { Timer2Timer(sender); };
    Show_Data = CreateTimer("Show_Data");
    Show_Data->SetInterval(20); // enabled from creation: the count starts now
    Show_Data->OnTimer = [this](fw::TObject* sender) { Show_DataTimer(sender); };
    // The refresh only copies what other handlers write: while none runs it
    // has nothing to change, and the idle window need not wake for it.
    Show_Data->SkipQuietTicks = true;
    RecalculateTimer = CreateTimer("RecalculateTimer");
    RecalculateTimer->SetEnabled(false);
    RecalculateTimer->SetInterval(40);
    RecalculateTimer->OnTimer = [this](fw::TObject* sender) { RecalculateTimerTimer(sender); };
}

// The control members are plain pointers, so destroying them frees nothing; the controls belong to
// the form that created them.
TMorvane_3::~TMorvane_3() = default;

// The array holds copies of the pointers, with the number as index: element 17 is Num_17. Taken
// before the constructor has made the tiles, it would hold nulls.
std::array<fw::TImage*, 37> lit_tiles(TMorvane_3 const& board)
{
#define MORVANE_LIT_TILE(N) board.Num_##N,
    return { MORVANE_NUMBERS(MORVANE_LIT_TILE) };
#undef MORVANE_LIT_TILE
}

std::array<fw::TImage*, 37> crossed_tiles(TMorvane_3 const& board)
{
#define MORVANE_CROSSED_TILE(N) board.Image##N,
    return { MORVANE_NUMBERS(MORVANE_CROSSED_TILE) };
#undef MORVANE_CROSSED_TILE
}

// The position in this list is the bet index, from 0 for Bet_1_18 to 5 for Bet_19_36, so
// reordering it changes which badge a given index means.
std::array<fw::TImage*, 6> bet_badges(TMorvane_3 const& board)
{
    return { board.Bet_1_18, board.Bet_Even, board.Bet_Red, board.Bet_Black, board.Bet_Odd, board.Bet_19_36 };
}
