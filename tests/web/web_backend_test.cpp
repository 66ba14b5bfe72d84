// The web backend and the page's turns, under node with a stand-in page
// (fake_page.js): what reaches the canvas, the pointer shape, the clocks,
// the error display, and the loop run a turn at a time.
#include "framework/application.h"
#include "framework/controls.h"
#include "framework/exception.h"
#include "framework/form.h"
#include "framework/web/page_loop.h"
#include "framework/web/web_backend.h"

#include <emscripten.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// clang-format off
// Newer Emscripten links a runtime helper only when the code that calls it
// says so; older versions, without EM_JS_DEPS, always link these.
#ifdef EM_JS_DEPS
EM_JS_DEPS(morvane_web_backend_test, "$UTF8ToString");
#endif
EM_JS(void, fake_reset, (), {
    Module.fake.presents = []; Module.fake.errors = []; Module.fake.hand = null; Module.fake.canDraw = true;
    Module.fake.measure = { boardWidth: 0, deviceWidth: 0, cssScale: 0 }; Module.fake.opened = [];
    Module.fake.told = []; Module.fake.said = [];
});
EM_JS(void, fake_set_measure, (int board_width, int device_width, double css_scale), {
    Module.fake.measure = { boardWidth: board_width, deviceWidth: device_width, cssScale: css_scale };
});
EM_JS(int, fake_open_count, (), { return Module.fake.opened.length; });
EM_JS(double, fake_opened, (int at, int index), { return Module.fake.opened[at][index]; });
EM_JS(void, fake_set_now, (double now_ms, double date_ms), { Module.fake.nowMs = now_ms; Module.fake.dateMs = date_ms; });
EM_JS(void, fake_set_can_draw, (int can), { Module.fake.canDraw = can !== 0; });
EM_JS(int, fake_present_count, (), { return Module.fake.presents.length; });
EM_JS(int, fake_present_value, (int present, int index), { return Module.fake.presents[present][index]; });
EM_JS(int, fake_hand, (), { return Module.fake.hand === null ? -1 : Module.fake.hand ? 1 : 0; });
EM_JS(int, fake_error_count, (), { return Module.fake.errors.length; });
EM_JS(int, fake_error_is, (int at, char const* title, char const* message), {
    const [t, m] = Module.fake.errors[at];
    return t === UTF8ToString(title) && m === UTF8ToString(message) ? 1 : 0;
});
EM_JS(int, fake_turns_started, (), { return Module.fake.turnsStarted; });
EM_JS(int, fake_told_count, (), { return Module.fake.told.length; });
EM_JS(int, fake_told_is, (int at, char const* expected), {
    const told = Module.fake.told[at];
    if (told === UTF8ToString(expected)) return 1;
    console.log("told: " + told);
    return 0;
});
EM_JS(int, fake_said_count, (), { return Module.fake.said.length; });
EM_JS(int, fake_said_is, (int at, char const* expected), { return Module.fake.said[at] === UTF8ToString(expected) ? 1 : 0; });
// clang-format on

extern "C" double morvane_turn();
// The tests below send 0 for a press, 1 for a release, 2 for a move and 3 for a leave. The point
// is in device pixels of the canvas, not board pixels.
extern "C" void morvane_input(int kind, int x, int y);
extern "C" void morvane_measured(int board_width, int device_width, double css_scale);

namespace {

using fw::InputEvent;
using fw::Rect;
using fw::Rgb;

// One recorded present, copied out of the page so that whole rectangles and pixel runs can be
// compared as vectors.
struct Presented {
    int x, y, w, h;
    std::vector<int> rgba;
};

Presented presented(int at)
{
    Presented p { fake_present_value(at, 0), fake_present_value(at, 1), fake_present_value(at, 2),
        fake_present_value(at, 3), {} };
    // Four values a pixel, after the four of the rectangle: a 2 x 1 present has 8, read from index
    // 4 to 11.
    for (int i = 0; i < p.w * p.h * 4; ++i)
        p.rgba.push_back(fake_present_value(at, 4 + i));
    return p;
}

// The smallest board that has something to click and something that ticks. Its tile covers board
// pixels (2, 1) to (4, 2), which the input tests aim at, and its timer beats every 50 ms.
class SmallForm : public fw::TForm {
public:
    explicit SmallForm(fw::TApplication& owner)
        : fw::TForm(owner)
    {
        SetClientSize(8, 4);
        Color = { 128, 128, 128 };
        Tile = CreateControl<fw::TImage>("Tile", { 2, 1, 3, 2 });
        Tile->Cursor = fw::TCursor::crHandPoint;
        Tile->OnClick = [this](fw::TObject*) { ++clicks; };
        Beat = CreateTimer("Beat");
        Beat->SetInterval(50);
        Beat->OnTimer = [this](fw::TObject*) { ++ticks; };
    }
    fw::TImage* Tile;
    fw::TTimer* Beat;
    int clicks = 0;
    int ticks = 0;
};

class WebBackend : public testing::Test {
protected:
    // googletest builds a new fixture for each test, so each starts with empty records and the
    // clock at 1000 ms, from which the timer deadlines below are counted.
    WebBackend()
    {
        fake_reset();
        fake_set_now(1000.0, 0.0);
    }
};

TEST_F(WebBackend, ClocksAreThePagesPerformanceNowAndDateNow)
{
    fw::web::WebBackend backend;
    struct Case {
        char const* name;
        double now_ms;
        double date_ms;
        std::uint64_t monotonic_ms;
        // The expected seconds are floored, then cut to 32 bits. 4294967301000 ms is second
        // 4294967301, which is 5 past 2^32. -1500 ms is second -2, hence 4294967294; cutting
        // toward zero would give -1 and 4294967295.
        std::uint32_t calendar_second;
    } const cases[] = {
        { "whole milliseconds", 1234.0, 1000000000000.0, 1234, 1000000000u },
        { "a fraction is cut, never rounded up", 1234.999, 1000000000999.0, 1234, 1000000000u },
        { "the calendar second after 2106 wraps to 32 bits", 0.0, 4294967296000.0 + 5000.0, 0, 5u },
        { "a second before 1970 wraps too", 0.0, -1500.0, 0, 4294967294u },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        fake_set_now(c.now_ms, c.date_ms);
        // Read through fw::clock() and not through the backend object, so this also checks that
        // the framework's clock is the page's.
        EXPECT_EQ(fw::clock().monotonic_ms(), c.monotonic_ms);
        EXPECT_EQ(fw::clock().calendar_second(), c.calendar_second);
    }
}

TEST_F(WebBackend, PresentsOnlyTheChangedRectangleAsOpaqueRgba)
{
    fw::web::WebBackend backend;
    fw::TApplication application(backend);
    SmallForm* form = nullptr;
    application.CreateForm(form);
    application.ShowMainForm();
    EXPECT_EQ(fake_present_count(), 0) << "a page paints in its turns";
    form->PaintDirty();
    ASSERT_EQ(fake_present_count(), 1);
    Presented first = presented(0);
    EXPECT_EQ((std::vector<int> { first.x, first.y, first.w, first.h }), (std::vector<int> { 0, 0, 8, 4 }))
        << "the first paint covers the whole board";
    EXPECT_EQ(
        (std::vector<int>(first.rgba.begin(), first.rgba.begin() + 4)), (std::vector<int> { 128, 128, 128, 255 }));

    fw::Framebuffer frame(8, 4);
    frame.fill_rect(frame.bounds(), Rgb { 128, 128, 128 }, frame.bounds());
    frame.fill_rect({ 3, 1, 2, 1 }, Rgb { 10, 20, 30 }, frame.bounds());
    // The second reaches past the edge; the third lies outside.
    Rect const rects[] = { { 3, 1, 2, 1 }, { 6, 3, 5, 5 }, { 9, 0, 2, 2 } };
    backend.present(frame, rects);
    ASSERT_EQ(fake_present_count(), 3);
    Presented changed = presented(1);
    EXPECT_EQ((std::vector<int> { changed.x, changed.y, changed.w, changed.h }), (std::vector<int> { 3, 1, 2, 1 }));
    EXPECT_EQ(changed.rgba, (std::vector<int> { 10, 20, 30, 255, 10, 20, 30, 255 }));
    Presented cut = presented(2);
    EXPECT_EQ((std::vector<int> { cut.x, cut.y, cut.w, cut.h }), (std::vector<int> { 6, 3, 2, 1 }));
}

// A whole new board is painted over turns, top to bottom, none of them
// more than its share of device pixels: a few at 96 ppi, more at a phone's
// scale.
TEST_F(WebBackend, ANewBoardIsPaintedOverTurnsOfAboutTheSameDevicePixels)
{
    struct Case {
        double scale;
        int device_width;
        int least_turns;
        int most_turns;
    } const cases[] = { { 1.0, 441, 2, 4 }, { 3.0, 1323, 16, 40 } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.scale);
        fake_reset();
        fake_set_measure(441, c.device_width, c.scale);
        fw::web::WebBackend backend;
        backend.initialize();
        fw::TApplication application(backend);
        SmallForm* form = nullptr;
        application.CreateForm(form);
        form->SetClientSize(441, 226);
        application.ShowMainForm();
        int turns = 0;
        int next_top = 0;
        long long pixels = 0;
        for (; form->PaintPending() && turns < 100; ++turns) {
            int first = fake_present_count();
            form->PaintDirty();
            long long turn_pixels = 0;
            for (int i = first; i < fake_present_count(); ++i) {
                EXPECT_EQ(fake_present_value(i, 1), next_top) << "from the top down";
                next_top += fake_present_value(i, 3);
                turn_pixels += static_cast<long long>(fake_present_value(i, 2)) * fake_present_value(i, 3);
            }
            EXPECT_LE(turn_pixels, fw::web::WebBackend::paint_pixels_per_turn);
            pixels += turn_pixels;
        }
        EXPECT_GE(turns, c.least_turns);
        EXPECT_LE(turns, c.most_turns);
        EXPECT_EQ(pixels, static_cast<long long>(form->DeviceWidth()) * form->DeviceHeight()) << "all of it";
    }
}

TEST_F(WebBackend, ATallRectangleGoesInStripsOfSixteenRows)
{
    fw::web::WebBackend backend;
    fw::TApplication application(backend);
    SmallForm* form = nullptr;
    application.CreateForm(form);
    form->SetClientSize(3, 40);
    application.ShowMainForm();
    form->PaintDirty();
    ASSERT_EQ(fake_present_count(), 3);
    int const tops[] = { 0, 16, 32 };
    int const heights[] = { 16, 16, 8 };
    for (int i = 0; i < 3; ++i) {
        Presented strip = presented(i);
        EXPECT_EQ((std::vector<int> { strip.x, strip.y, strip.w, strip.h }),
            (std::vector<int> { 0, tops[i], 3, heights[i] }));
    }
}

TEST_F(WebBackend, PointerShapeIsTheHandOrTheArrow)
{
    fw::web::WebBackend backend;
    backend.set_cursor(fw::TCursor::crHandPoint);
    EXPECT_EQ(fake_hand(), 1);
    for (fw::TCursor arrow : { fw::TCursor::crArrow, fw::TCursor::crDefault }) {
        // The hand is set again before each arrow; otherwise the second case would pass on the 0
        // left by the first.
        backend.set_cursor(fw::TCursor::crHandPoint);
        backend.set_cursor(arrow);
        EXPECT_EQ(fake_hand(), 0);
    }
}

TEST_F(WebBackend, ErrorsGoToThePageWithTitleAndMessage)
{
    fw::web::WebBackend backend;
    fw::TApplication application(backend);
    // Guarded() keeps the exception from leaving the call and has it shown. The letters outside
    // ASCII check the encoding across to the page.
    application.Guarded([] { throw fw::Exception("Out of chips: ünïcode kept"); });
    ASSERT_EQ(fake_error_count(), 1);
    EXPECT_EQ(fake_error_is(0, application.Title.c_str(), "Out of chips: ünïcode kept"), 1);
}

TEST_F(WebBackend, APageThatCannotDrawFailsToInitialize)
{
    fw::web::WebBackend backend;
    // Switched off after the backend is constructed: it is initialize() that must ask the page,
    // and a failed call must not spoil a later one.
    fake_set_can_draw(0);
    EXPECT_THROW(backend.initialize(), fw::Exception);
    fake_set_can_draw(1);
    EXPECT_NO_THROW(backend.initialize());
}

TEST_F(WebBackend, InputWaitsForTheNextTurnInOrderAndMovesBetweenTurnsMerge)
{
    fw::web::WebBackend backend;
    backend.queue_input({ InputEvent::Kind::Move, { 1, 1 } });
    backend.queue_input({ InputEvent::Kind::Move, { 2, 2 } });
    backend.queue_input({ InputEvent::Kind::Press, { 2, 2 } });
    backend.queue_input({ InputEvent::Kind::Move, { 3, 2 } });
    backend.queue_input({ InputEvent::Kind::Release, { 3, 2 } });
    std::vector<std::pair<InputEvent::Kind, int>> taken;
    InputEvent event;
    // With no deadline and an empty queue the call returns false here instead of waiting, which is
    // what ends this loop.
    while (backend.wait_input(std::nullopt, event))
        taken.emplace_back(event.kind, event.at.x);
    // Five events go in and four come out. The move to 1 is replaced by the move to 2, but the
    // press stands between that and the move to 3, so those two stay apart.
    EXPECT_EQ(taken,
        (std::vector<std::pair<InputEvent::Kind, int>> { { InputEvent::Kind::Move, 2 }, { InputEvent::Kind::Press, 2 },
            { InputEvent::Kind::Move, 3 }, { InputEvent::Kind::Release, 3 } }));
    EXPECT_FALSE(backend.has_input());
}

// The page's side of the loop: the board shown, painted and told of, each
// in a turn of its own; then input, and a turn that takes all of it and
// says when to come back.
TEST_F(WebBackend, ATurnTakesAllQueuedInputAndReturnsTheNextTimerDeadline)
{
    fw::web::WebBackend backend;
    fw::TApplication application(backend);
    SmallForm* form = nullptr;
    application.CreateForm(form);
    int started = fake_turns_started();
    fw::web::run_from_page(application, backend);
    EXPECT_EQ(fake_turns_started(), started + 1);
    EXPECT_EQ(fw::web::page_application(), &application);

    EXPECT_EQ(morvane_turn(), 0.0) << "shown, to be painted at once";
    EXPECT_EQ(fake_open_count(), 1);
    EXPECT_EQ(fake_present_count(), 0);
    EXPECT_EQ(morvane_turn(), 0.0) << "painted, to be told of at once";
    EXPECT_EQ(fake_present_count(), 1);
    EXPECT_EQ(morvane_turn(), 1050.0) << "the timer was enabled at 1000 ms";

    morvane_input(2, 3, 2); // move onto the tile
    morvane_input(0, 3, 2); // press
    morvane_input(1, 3, 2); // release
    morvane_input(7, 0, 0); // no such kind: ignored
    fake_set_now(1010.0, 0.0);
    EXPECT_EQ(morvane_turn(), 1050.0);
    EXPECT_EQ(form->clicks, 1);
    EXPECT_EQ(fake_hand(), 1);
    EXPECT_EQ(form->ticks, 0);

    fake_set_now(1061.0, 0.0); // woken a little late
    EXPECT_EQ(morvane_turn(), 1100.0) << "the next tick keeps the cadence";
    EXPECT_EQ(form->ticks, 1);

    morvane_input(3, 0, 0); // leave
    form->Beat->SetEnabled(false);
    EXPECT_EQ(morvane_turn(), -1.0) << "no timer: no wake-up";
}

// A form with a cell that takes clicks until it is clicked, and a caption
// that is said.
class SpokenForm : public fw::TForm {
public:
    explicit SpokenForm(fw::TApplication& owner)
        : fw::TForm(owner)
    {
        SetClientSize(8, 4);
        Tile = CreateControl<fw::TImage>("Tile", { 2, 1, 3, 2 });
        Tile->AccessRole = fw::TAccessRole::Cell;
        Tile->AccessName = "7, red";
        Tile->OnClick = [this](fw::TObject*) {
            done = true;
            Shown->SetCaption("7");
        };
        Shown = CreateControl<fw::TLabel>("Shown", { 5, 0, 3, 1 });
        Shown->AutoSize = false;
        Shown->AccessRole = fw::TAccessRole::Status;
        Unnamed = CreateControl<fw::TImage>("Unnamed", { 0, 0, 1, 1 });
        IgnoresInput = [this] { return done; };
    }
    fw::TImage* Tile;
    fw::TLabel* Shown;
    fw::TImage* Unnamed;
    bool done = false;
};

// After each turn the page is told the nodes, where they changed, and what
// was said; a control without a role is not told of.
TEST_F(WebBackend, TheAccessibleLayerIsToldTheNodesWhenTheyChangeAndWhatTheFormShowed)
{
    fw::web::WebBackend backend;
    fw::TApplication application(backend);
    SpokenForm* form = nullptr;
    application.CreateForm(form);
    fw::web::run_from_page(application, backend);

    morvane_turn(); // shown
    morvane_turn(); // painted
    EXPECT_EQ(fake_told_count(), 0) << "told once painted, in a turn of its own";
    morvane_turn();
    ASSERT_EQ(fake_told_count(), 1);
    EXPECT_TRUE(fake_told_is(0, "8x4: 7, red 1 shown available 2,1,3,2;  3 shown unavailable 5,0,3,1"));
    morvane_turn();
    EXPECT_EQ(fake_told_count(), 1) << "nothing changed: nothing told";
    EXPECT_EQ(fake_said_count(), 0) << "what shows at the start is not said";

    morvane_input(0, 3, 2);
    morvane_input(1, 3, 2);
    EXPECT_EQ(morvane_turn(), 0.0) << "the click's paint first";
    EXPECT_EQ(fake_told_count(), 1);
    morvane_turn();
    ASSERT_EQ(fake_told_count(), 2);
    EXPECT_TRUE(fake_told_is(1, "8x4: 7, red 1 shown unavailable 2,1,3,2; 7 3 shown unavailable 5,0,3,1"));
    ASSERT_EQ(fake_said_count(), 1);
    EXPECT_TRUE(fake_said_is(0, "7"));
}

// The scale comes from the canvas's width in device pixels; the CSS scale
// is taken where it gives that same width, so that a devicePixelRatio of
// 1.5 draws as scale 1.5 does in every other backend.
TEST(WebBackendScale, ComesFromTheCanvasWidthInDevicePixels)
{
    struct Case {
        char const* name;
        int device_width;
        double css_scale;
        double scale;
    } const cases[] = {
        { "96 ppi", 441, 1.0, 1.0 },
        { "ratio 1.5: 661.5 rounded up", 662, 1.5, 1.5 },
        { "ratio 1.5, the edge snapped down", 661, 1.5, 661.0 / 441 },
        { "ratio 2", 882, 2.0, 2.0 },
        { "a phone: 328 CSS px at ratio 3", 984, 984.0 / 441, 984.0 / 441 },
        { "the CSS scale off by a rounding", 985, 984.0 / 441, 985.0 / 441 },
        { "the largest phone held sideways: 802 CSS px at ratio 4", 3208, 3208.0 / 441, 3208.0 / 441 },
        { "a large floating window: held at 8", 4000, 4000.0 / 441, 8.0 },
        { "a tiny one: held at 0.5", 100, 100.0 / 441, 0.5 },
        { "nothing measured: as it was", 0, 0.0, 1.25 },
        { "no CSS scale: as it was", 662, std::nan(""), 1.25 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(fw::web::WebBackend::scale_for(441, c.device_width, c.css_scale, 1.25), c.scale);
    }
}

// The page measures the canvas before the board starts and whenever its
// size or ratio changes: the board is then drawn anew at the new device
// size, and keeps its timers' cadence and what the pointer does.
TEST_F(WebBackend, ANewMeasureRedrawsAtTheNewDeviceSizeAndKeepsTheTimersAndInput)
{
    fake_set_measure(8, 16, 2.0); // the small form is 8 board pixels wide
    fw::web::WebBackend backend;
    backend.initialize();
    EXPECT_EQ(backend.scale(), 2.0) << "the first measure sets the scale the window opens at";
    fw::TApplication application(backend);
    SmallForm* form = nullptr;
    application.CreateForm(form);
    application.ShowMainForm();
    ASSERT_EQ(fake_open_count(), 1);
    EXPECT_EQ((std::vector<double> { fake_opened(0, 0), fake_opened(0, 1), fake_opened(0, 2) }),
        (std::vector<double> { 16, 8, 2.0 }));
    fw::web::run_from_page(application, backend);
    EXPECT_EQ(morvane_turn(), 0.0) << "painted";
    EXPECT_EQ(morvane_turn(), 1050.0);

    // The tile spans board pixels (2, 1) to (4, 2): at scale 2, device (4, 2) to (9, 5).
    morvane_input(0, 9, 5);
    morvane_input(1, 9, 5);
    EXPECT_EQ(morvane_turn(), 1050.0);
    EXPECT_EQ(form->clicks, 1) << "a device pixel of the tile's corner";

    // A zoom to 150 %: 12 x 6 device pixels, painted whole; the timer keeps its deadline.
    int presents = fake_present_count();
    fake_set_now(1020.0, 0.0);
    morvane_measured(8, 12, 1.5);
    morvane_measured(8, 12, 1.5); // the same again changes nothing
    EXPECT_EQ(morvane_turn(), 0.0) << "painted anew";
    EXPECT_EQ(morvane_turn(), 1050.0);
    ASSERT_EQ(fake_open_count(), 2);
    EXPECT_EQ((std::vector<double> { fake_opened(1, 0), fake_opened(1, 1), fake_opened(1, 2) }),
        (std::vector<double> { 12, 6, 1.5 }));
    ASSERT_EQ(fake_present_count(), presents + 1);
    Presented all = presented(presents);
    EXPECT_EQ((std::vector<int> { all.x, all.y, all.w, all.h }), (std::vector<int> { 0, 0, 12, 6 }));

    // At 1.5 the tile is device (3, 2) to (6, 3); (2, 2) is left of it.
    morvane_input(0, 2, 2);
    morvane_input(1, 2, 2);
    morvane_input(0, 6, 3);
    morvane_input(1, 6, 3);
    morvane_turn();
    EXPECT_EQ(form->clicks, 2);

    fake_set_now(1051.0, 0.0);
    EXPECT_EQ(morvane_turn(), 1100.0);
    EXPECT_EQ(form->ticks, 1);
}

// A board that cannot be shown stops the page's turns, with the error shown.
TEST_F(WebBackend, AFirstTurnThatCannotShowTheBoardStopsTheTurns)
{
    fw::web::WebBackend backend;
    fw::TApplication application(backend);
    fw::web::run_from_page(application, backend); // no main form to show
    EXPECT_EQ(morvane_turn(), -2.0);
    ASSERT_EQ(fake_error_count(), 1);
    EXPECT_EQ(fake_error_is(0, "Morvane 3.0", "The application has no main form."), 1);
    EXPECT_EQ(morvane_turn(), -1.0) << "no more turns";
}

}
