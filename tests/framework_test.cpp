// The framework layer on its own: timers, when changes reach the screen,
// the pointer, gauges, the exception display and the one main form. A small
// form of a few controls on the headless backend.
#include "framework/application.h"
#include "framework/headless/headless_backend.h"
#include "framework/headless/headless_loop.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using fw::InputEvent;
using fw::Rgb;

// The background the tests expect when nobody sets the form's Color; SmallForm leaves it alone.
constexpr Rgb grey { 128, 128, 128 };
constexpr Rgb green { 0, 200, 0 };
constexpr Rgb blue { 0, 0, 200 };

// A picture of w by h pixels, all of one packed colour. It is shared and const, so several
// controls could hold the same one.
std::shared_ptr<fw::TPicture const> solid(int w, int h, Rgb color)
{
    return std::make_shared<fw::TPicture>(
        w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w * h), fw::Framebuffer::pack(color)));
}

// A form of 100 by 60 whose controls are placed for the tests' numbers. Lower covers columns 10 to
// 39 and Upper 30 to 59, both on rows 10 to 29, so they overlap in columns 30 to 39. Clicks go
// into `log` and timer ticks into `ticks`, where the tests read them back. Moving or resizing a
// control changes the expected pixels and click places below.
class SmallForm : public fw::TForm {
public:
    explicit SmallForm(fw::TApplication& owner)
        : fw::TForm(owner)
    {
        SetClientSize(100, 60);
        Lower = CreateControl<fw::TImage>("Lower", { 10, 10, 30, 20 });
        Lower->SetPicture(solid(30, 20, green));
        Lower->OnClick = [this](fw::TObject*) { log.push_back("Lower"); };
        // Made after Lower, and so stacked above it. The picture fills only columns 30 to 49 and
        // rows 10 to 19 of the control, which leaves a part where the control is present but draws
        // nothing.
        Upper = CreateControl<fw::TImage>("Upper", { 30, 10, 30, 20 });
        Upper->SetPicture(solid(20, 10, blue)); // smaller than its control
        Upper->Cursor = fw::TCursor::crHandPoint;
        Upper->OnClick = [this](fw::TObject*) { log.push_back("Upper"); };
        // One hundred columns wide and without a border, so a progress of n paints exactly n
        // columns.
        Bar = CreateControl<fw::TCGauge>("Bar", { 0, 40, 100, 5 });
        Bar->ForeColor = { 255, 128, 0 };
        Bar->BackColor = { 0, 0, 0 };
        Bar->BorderStyle = fw::TGaugeBorder::bsNone;
        Text = CreateControl<fw::TLabel>("Text", { 70, 45, 20, 13 });
        Text->AutoSize = false;
        Text->Color = { 0, 0, 0 };
        A = CreateTimer("A");
        // Both timers start disabled, so a test has no ticks until it enables one and knows the
        // moment its count began.
        A->SetEnabled(false);
        A->SetInterval(50);
        A->OnTimer = [this](fw::TObject*) {
            // The tick is recorded before the hook runs, so a hook that looks at `ticks` finds its
            // own tick already counted. The time is the backend's virtual one.
            ticks.push_back({ "A", fw::clock().monotonic_ms() });
            if (on_a)
                on_a();
        };
        B = CreateTimer("B");
        B->SetEnabled(false);
        B->SetInterval(30);
        B->OnTimer = [this](fw::TObject*) {
            ticks.push_back({ "B", fw::clock().monotonic_ms() });
            if (on_b)
                on_b();
        };
    }

    fw::TImage* Lower;
    fw::TImage* Upper;
    fw::TCGauge* Bar;
    fw::TLabel* Text;
    fw::TTimer* A;
    fw::TTimer* B;
    std::vector<std::string> log;
    // Both timers write into this one list, which keeps the order in which they fired relative to
    // each other.
    std::vector<std::pair<std::string, std::uint64_t>> ticks;
    // Extra work for a test to do inside a tick; an empty function is skipped.
    std::function<void()> on_a;
    std::function<void()> on_b;
};

// A shown SmallForm with virtual time at 0. The helpers run the loop up to a chosen virtual time,
// so the tests do not depend on how fast the machine is.
class Framework : public testing::Test {
protected:
    Framework()
    {
        app.CreateForm(form);
        app.ShowMainForm();
    }

    // Injects one event and runs the loop up to the present moment. The event is handled and
    // painted, but the clock stays where it was.
    void run_input(InputEvent::Kind kind, int x, int y)
    {
        backend.inject({ kind, { x, y } });
        fw::headless::run_until(app, backend, backend.monotonic_ms());
    }
    // Press and release are handled in separate runs at the same virtual time, so a click costs no
    // milliseconds in the expected tick times.
    void click_at(int x, int y)
    {
        run_input(InputEvent::Kind::Press, x, y);
        run_input(InputEvent::Kind::Release, x, y);
    }
    // Runs from deadline to deadline up to and including the target time: a tick due exactly at
    // the end still fires.
    void advance(std::uint64_t ms) { fw::headless::run_until(app, backend, backend.monotonic_ms() + ms); }
    std::vector<std::uint64_t> tick_times(std::string const& name) const
    {
        std::vector<std::uint64_t> times;
        for (auto const& [timer, at] : form->ticks)
            if (timer == name)
                times.push_back(at);
        return times;
    }

    // Declared before the application, which holds on to it: members are destroyed in reverse
    // order, so the backend is still there while the application goes.
    fw::headless::HeadlessBackend backend;
    fw::TApplication app { backend };
    SmallForm* form = nullptr;
};

TEST_F(Framework, PicturesDrawAtNaturalSizeInStackingOrderOverTheBackground)
{
    // The points sit on the edges of the layout. Upper's picture ends at column 30 + 20 - 1 = 49
    // and row 10 + 10 - 1 = 19. At (35, 25) the point is below that picture, so Lower shows
    // through; at (50, 15) it is also past Lower's last column, 39, so the background shows.
    struct Probe {
        char const* what;
        int x, y;
        Rgb expected;
    } const probes[] = {
        { "background left of everything", 5, 15, grey },
        { "lower picture", 10, 10, green },
        { "lower picture's last column, not under the upper", 29, 29, green },
        { "upper picture over the lower", 30, 10, blue },
        { "upper picture's last pixel", 49, 19, blue },
        { "upper control beyond its picture shows the lower", 35, 25, green },
        { "upper control beyond its picture and the lower", 50, 15, grey },
        { "empty gauge", 0, 40, { 0, 0, 0 } },
    };
    for (auto const& p : probes) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(backend.screen_pixel(p.x, p.y), p.expected);
    }
}

TEST_F(Framework, PressGoesToTopmostShownEnabledControlAndReleaseInsideClicksOnce)
{
    struct Case {
        char const* name;
        std::function<void(SmallForm&)> prepare;
        int press_x, press_y, release_x, release_y;
        std::vector<std::string> clicked;
    } const cases[] = {
        { "topmost wins", [](SmallForm&) {}, 35, 15, 35, 15, { "Upper" } },
        { "only the lower there", [](SmallForm&) {}, 15, 15, 15, 15, { "Lower" } },
        { "hidden upper passes the press down", [](SmallForm& f) { f.Upper->SetVisible(false); }, 35, 15, 35, 15,
            { "Lower" } },
        { "disabled upper passes the press down", [](SmallForm& f) { f.Upper->SetEnabled(false); }, 35, 15, 35, 15,
            { "Lower" } },
        { "release outside the pressed control", [](SmallForm&) {}, 35, 15, 80, 5, {} },
        { "release over another control", [](SmallForm&) {}, 15, 15, 55, 15, {} },
        { "background", [](SmallForm&) {}, 5, 5, 5, 5, {} },
        { "outside the client area", [](SmallForm&) {}, 200, 15, 200, 15, {} },
        { "hidden between press and release", [](SmallForm&) {}, 35, 15, 35, 15, {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // A form of its own for each case, because `prepare` hides or disables controls and the
        // click log would otherwise carry over.
        fw::headless::HeadlessBackend local_backend;
        fw::TApplication local_app(local_backend);
        SmallForm* f = nullptr;
        local_app.CreateForm(f);
        local_app.ShowMainForm();
        c.prepare(*f);
        // One event, one turn. The wait limit of 0 keeps the turn from waiting on into later
        // virtual time.
        auto deliver = [&](InputEvent::Kind kind, int x, int y) {
            local_backend.inject({ kind, { x, y } });
            local_backend.set_wait_limit_ms(0);
            local_app.RunTurn();
        };
        deliver(InputEvent::Kind::Press, c.press_x, c.press_y);
        // This change has to fall between the press and the release, where `prepare` cannot reach,
        // so the case is picked out by its name; the two strings must stay the same. Lower lies
        // under the point too, but gets no click, as the press was not its own.
        if (std::string(c.name) == "hidden between press and release")
            f->Upper->SetVisible(false);
        deliver(InputEvent::Kind::Release, c.release_x, c.release_y);
        EXPECT_EQ(f->log, c.clicked);
    }
}

TEST_F(Framework, PointerTakesTheShapeOfTheTopmostShownEnabledControl)
{
    run_input(InputEvent::Kind::Move, 35, 15);
    EXPECT_EQ(backend.cursor(), fw::TCursor::crHandPoint);
    run_input(InputEvent::Kind::Move, 15, 15);
    EXPECT_EQ(backend.cursor(), fw::TCursor::crArrow);
    run_input(InputEvent::Kind::Move, 35, 15);
    ASSERT_EQ(backend.cursor(), fw::TCursor::crHandPoint);
    // Hiding the control under a resting pointer changes the shape at the next paint.
    form->Upper->SetVisible(false);
    // The change was made outside the loop, so the test asks for the paint itself. With Upper gone
    // the resting pointer is over Lower, which has the arrow.
    form->PaintDirty();
    EXPECT_EQ(backend.cursor(), fw::TCursor::crArrow);
    form->Upper->SetVisible(true);
    // Upper is visible again but disabled, so the pointer's shape must still come from Lower.
    form->Upper->SetEnabled(false);
    form->PaintDirty();
    EXPECT_EQ(backend.cursor(), fw::TCursor::crArrow);
}

TEST_F(Framework, VisibilityAndCaptionChangesReachTheScreenInOnePaintAfterTheHandler)
{
    // Replaces the form's own handler, so this click is not logged. The two changes lie far apart
    // on the form and must still go out in a single present.
    form->Lower->OnClick = [this](fw::TObject*) {
        form->Upper->SetVisible(false);
        form->Text->SetCaption("7");
        // Nothing reaches the screen while the handler runs.
        EXPECT_EQ(backend.screen_pixel(30, 10), blue);
        EXPECT_EQ(backend.present_calls(), 0);
    };
    backend.reset_present_counters();
    click_at(15, 15);
    EXPECT_EQ(backend.present_calls(), 1);
    EXPECT_EQ(backend.screen_pixel(30, 10), green);
}

TEST_F(Framework, AScreenThatPaintsAFewRowsATurnGetsAWholeRepaintFromTheTopOverTurns)
{
    constexpr Rgb white { 255, 255, 255 };
    // Sixty rows at 25 a turn make three paints, ending at rows 25, 50 and 60; the last has only
    // 10 rows left.
    backend.set_paint_rows_per_turn(25);
    form->Color = white;
    form->Invalidate(form->ClientRect());
    // A change in the middle of the pending rows goes with them.
    form->Text->SetCaption("5");
    int top = 0;
    for (int bottom : { 25, 50, 60 }) {
        SCOPED_TRACE(bottom);
        backend.reset_present_counters();
        form->PaintDirty();
        // Exactly the new rows are presented, over the full width: 2500 pixels, 2500 again, then
        // 1000.
        EXPECT_EQ(backend.presented_pixels(), 100 * (bottom - top));
        EXPECT_EQ(backend.screen_pixel(0, bottom - 1), white);
        if (bottom < 60) {
            // Column 0 is plain background at the rows looked at here, 25 and 50, since the gauge
            // covers only rows 40 to 44.
            EXPECT_EQ(backend.screen_pixel(0, bottom), grey) << "not yet painted";
        }
        EXPECT_EQ(form->PaintPending(), bottom < 60);
        top = bottom;
    }
    EXPECT_EQ(backend.screen_pixel(99, 59), white);
    EXPECT_EQ(backend.screen_pixel(10, 10), green);
}

TEST_F(Framework, HidingAndShowingAgainOrSettingTheSameCaptionRepaintsNothing)
{
    // Painted once first, so that "12" is what the screen holds when the handler changes it and
    // changes it back.
    form->Text->SetCaption("12");
    form->PaintDirty();
    backend.reset_present_counters();
    form->Lower->OnClick = [this](fw::TObject*) {
        form->Upper->SetVisible(false);
        form->Upper->SetVisible(true);
        form->Text->SetCaption("-1");
        form->Text->SetCaption("12");
    };
    click_at(15, 15);
    // Counted in pixels: what matters is the state at paint time compared with the screen, not how
    // many changes led there.
    EXPECT_EQ(backend.presented_pixels(), 0);
}

TEST_F(Framework, GaugeClampsAndDrawsAtOnceInsideTheCall)
{
    struct Case {
        int set;
        int stored;
        int orange_columns;
    } const cases[] = { { 50, 50, 50 }, { 103, 100, 100 }, { -2, 0, 0 }, { 100, 100, 100 }, { 1, 1, 1 }, { 0, 0, 0 } };
    // The cases share one gauge, so each starts from the progress the one before left. After 103
    // has been stored as 100, for instance, -2 must clear the whole bar.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.set);
        form->Bar->SetProgress(c.set);
        // Looks at both ends and at both sides of the border between the colours: for 50, columns
        // 0 and 49 are orange and 50 and 99 black. For 0 and 100 one of the border columns falls
        // outside the gauge and is skipped.
        EXPECT_EQ(form->Bar->Progress(), c.stored);
        // Read from the screen without running the loop: the gauge presented itself.
        for (int x : { 0, c.orange_columns - 1, c.orange_columns, 99 }) {
            if (x < 0 || x > 99)
                continue;
            Rgb expected = x < c.orange_columns ? Rgb { 255, 128, 0 } : Rgb { 0, 0, 0 };
            EXPECT_EQ(backend.screen_pixel(x, 42), expected) << "column " << x;
        }
    }
}

TEST_F(Framework, TimerTicksOneIntervalAfterEnablingAndRearmsFromItsDeadline)
{
    // Starting at 7 tells a count from the enabling apart from one on multiples of 50: the first
    // tick is due at 7 + 50 = 57, and the last at 207, just as the run ends.
    advance(7);
    form->A->SetEnabled(true); // at 7
    advance(200);
    EXPECT_EQ(tick_times("A"), (std::vector<std::uint64_t> { 57, 107, 157, 207 }));
}

TEST_F(Framework, EnablingAnEnabledTimerDoesNotRestartItsCount)
{
    form->A->SetEnabled(true);
    advance(40);
    // If this restarted the count, the tick would move from 50 to 90, past the end of the run at
    // 60, and the list would be empty.
    form->A->SetEnabled(true);
    advance(20);
    EXPECT_EQ(tick_times("A"), (std::vector<std::uint64_t> { 50 }));
}

TEST_F(Framework, DisabledTimerStopsAndReenablingStartsTheCountAgain)
{
    form->A->SetEnabled(true);
    advance(60);
    form->A->SetEnabled(false);
    // The old cadence would have ticked at 100 and 150 in this stretch. The next tick is at 160 +
    // 50 = 210 instead.
    advance(100);
    form->A->SetEnabled(true); // at 160
    advance(60);
    EXPECT_EQ(tick_times("A"), (std::vector<std::uint64_t> { 50, 210 }));
}

TEST_F(Framework, ALateLoopOwesAtMostOneTick)
{
    form->A->SetEnabled(true);
    // The loop comes back only at 275, as after a long handler: one tick, then on the new cadence.
    backend.set_now_ms(275);
    backend.set_wait_limit_ms(275);
    app.RunTurn();
    EXPECT_EQ(tick_times("A").size(), 1u);
    advance(100);
    EXPECT_EQ(tick_times("A"), (std::vector<std::uint64_t> { 275, 325, 375 }));
}

TEST_F(Framework, TimersInterleaveByDeadlineAndOneEnabledInAHandlerWaitsAFullInterval)
{
    form->A->SetEnabled(true);
    form->B->SetEnabled(true);
    form->on_b = [this] {
        // Turning A off and on again from B's tick restarts A's count.
        if (form->ticks.size() == 3) {
            // This is B's tick at 60, the third after B at 30 and A at 50. A then counts from 60
            // and ticks at 110; without the restart it would have ticked at 100 and 150.
            form->A->SetEnabled(false);
            form->A->SetEnabled(true);
        }
    };
    advance(150);
    std::vector<std::pair<std::string, std::uint64_t>> expected {
        { "B", 30 }, { "A", 50 }, { "B", 60 }, { "B", 90 }, { "A", 110 }, { "B", 120 },
        { "B", 150 }, // A restarted at 60
    };
    EXPECT_EQ(form->ticks, expected);
}

// B mirrors what other handlers write: it skips its quiet ticks, and the loop
// does not wake for it until a handler has run. Its ticks stay on B's own
// 30 ms grid from its start at 0.
TEST_F(Framework, ATimerThatSkipsQuietTicksSleepsUntilAHandlerRunsAndKeepsItsGrid)
{
    form->B->SkipQuietTicks = true;
    form->B->SetEnabled(true);
    // A turns itself off at its first tick, so it acts as a single handler run at a chosen time.
    form->on_a = [this] { form->A->SetEnabled(false); };

    advance(975); // the first tick is never quiet; then nothing runs
    EXPECT_EQ(app.MainForm()->NextTimerDeadline(), std::nullopt) << "the loop would wake for a quiet tick";
    // 975 lies between the grid points 960 and 990, so the deadline names the later one even
    // though the loop will not wake for it.
    EXPECT_EQ(form->B->Deadline(), 990u) << "the next point of the grid";

    // A press alone calls no handler, so B stays asleep through 990. The release then runs Lower's
    // handler at 990, and B wakes for the next grid point, 1020. B's own tick does not keep it
    // awake: nothing follows at 1050.
    run_input(InputEvent::Kind::Press, 15, 15);
    advance(15);
    run_input(InputEvent::Kind::Release, 15, 15); // the click's handler runs at 990, after the tick due then
    advance(70);
    // Enabled at 1060, so A is due at 1110, which is also 37 times 30.
    form->A->SetEnabled(true); // set from outside any handler: wakes nothing
    advance(50);               // A ticks at 1110, on B's grid: B follows in the same pass
    advance(1000);

    // A stall while asleep: the loop wakes 600 ms late with nothing to do.
    std::uint64_t late = backend.monotonic_ms() + 600;
    backend.set_now_ms(late);
    backend.set_wait_limit_ms(late);
    app.RunTurn();
    click_at(15, 15); // at 2710: the next tick keeps to the grid, not 2710 + 30
    advance(100);

    std::vector<std::pair<std::string, std::uint64_t>> expected {
        { "B", 30 },
        { "B", 1020 },
        { "A", 1110 },
        { "B", 1110 },
        { "B", 2730 },
    };
    EXPECT_EQ(form->ticks, expected);
    EXPECT_EQ(form->log, (std::vector<std::string> { "Lower", "Lower" }));
}

TEST_F(Framework, AnExceptionInAHandlerIsShownAndTheLoopGoesOn)
{
    form->on_a = [] { throw fw::Exception("Something went wrong."); };
    form->A->SetEnabled(true);
    // Not an exception type with a message, so it is shown with an empty text; the loop must
    // survive it all the same.
    form->Lower->OnClick = [](fw::TObject*) { throw 42; };
    // A ticks at 50 and 100 in this stretch, which gives the first two messages. The click adds
    // the empty one, and the tick at 150 makes the fourth.
    advance(120);
    click_at(15, 15);
    std::vector<std::string> expected { "Something went wrong.", "Something went wrong.", "" };
    EXPECT_EQ(backend.errors_shown(), expected);
    EXPECT_TRUE(form->A->Enabled()); // a timer that was enabled stays enabled
    advance(50);
    EXPECT_EQ(backend.errors_shown().size(), 4u);
}

TEST_F(Framework, ExposeRepresentsTheWholeWindowAndCloseEndsTheLoop)
{
    backend.reset_present_counters();
    run_input(InputEvent::Kind::Expose, 0, 0);
    // Nothing on the form has changed, yet all 6000 pixels are presented again.
    EXPECT_EQ(backend.presented_pixels(), 100 * 60);
    run_input(InputEvent::Kind::CloseRequest, 0, 0);
    EXPECT_TRUE(app.Terminated());
}

TEST_F(Framework, ASecondFormIsRefusedAndTheMainFormStays)
{
    SmallForm* second = nullptr;
    // Caught by hand rather than with a throw macro, so that the message can be checked as well.
    try {
        app.CreateForm(second);
        ADD_FAILURE() << "a second CreateForm did not throw";
    } catch (fw::Exception const& e) {
        EXPECT_NE(e.Message().find("main form already"), std::string::npos) << e.Message();
    }
    // The caller's pointer must not be left at a form that was refused.
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(app.MainForm(), form);
    click_at(15, 15);
    EXPECT_EQ(form->log, std::vector<std::string> { "Lower" }) << "the main form still takes input";
}

TEST(ClockSeam, ABackendThatGoesPutsThePreviousClockBack)
{
    fw::headless::HeadlessBackend outer;
    outer.set_now_ms(500);
    {
        // A new backend takes over the process-wide clock while it lives. The press test relies on
        // the same rule when it makes local backends beside the fixture's.
        fw::headless::HeadlessBackend inner;
        inner.set_now_ms(7);
        EXPECT_EQ(fw::clock().monotonic_ms(), 7u);
    }
    EXPECT_EQ(fw::clock().monotonic_ms(), 500u);
}

}
