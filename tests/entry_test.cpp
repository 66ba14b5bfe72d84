// The entry routine's exit statuses, on the headless backend.
#include "app/entry.h"
#include "board/unit1.h"
#include "framework/headless/headless_backend.h"

#include <gtest/gtest.h>

using fw::InputEvent;

// The window is closed at three moments: at time 0, after five seconds, and during an animation.
// In the last case the release at 110 starts the animation and the close comes at 400, so 290 ms
// of at least 1000 have passed.
TEST(EntryRoutine, ClosingTheWindowEndsWithStatusZeroAlsoDuringAnAnimation)
{
    struct Case {
        char const* name;
        std::vector<std::pair<std::uint64_t, InputEvent>> script;
    } const cases[] = {
        { "close at once", { { 0, { InputEvent::Kind::CloseRequest, {} } } } },
        { "close after a while", { { 5000, { InputEvent::Kind::CloseRequest, {} } } } },
        { "close in the middle of an animation",
            { { 100, { InputEvent::Kind::Press, { 216, 132 } } }, { 110, { InputEvent::Kind::Release, { 216, 132 } } },
                { 400, { InputEvent::Kind::CloseRequest, {} } } } }, // the shortest animation lasts 1 s
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        fw::headless::HeadlessBackend backend;
        backend.set_calendar_second(1000000000u);
        // The whole script is queued with its virtual times before the run, because run_morvane
        // comes back only when the loop has ended and nothing could be injected after that.
        for (auto const& [at, event] : c.script)
            backend.inject(event, at);
        EXPECT_EQ(app::run_morvane(backend), 0);
        EXPECT_FALSE(backend.window_open());
        EXPECT_TRUE(backend.errors_shown().empty());
        // The global must be null again once the run is over, or it would point at a board that
        // has gone with its application.
        EXPECT_EQ(Morvane_3, nullptr);
    }
}

TEST(EntryRoutine, AStartUpFailureIsShownAndEndsWithANonZeroStatus)
{
    fw::headless::HeadlessBackend backend;
    backend.fail_initialize("Cannot open the display: no display is available.");
    // Capturing starts before the run, since the failure is written while run_morvane is still
    // working.
    testing::internal::CaptureStderr();
    int status = app::run_morvane(backend);
    std::string stderr_text = testing::internal::GetCapturedStderr();
    EXPECT_NE(status, 0);
    // Under node the program's standard error is node's console, which GoogleTest cannot capture.
#if !defined(__EMSCRIPTEN__)
    EXPECT_NE(stderr_text.find("Cannot open the display"), std::string::npos) << stderr_text;
#endif
    ASSERT_EQ(backend.errors_shown().size(), 1u);
    EXPECT_FALSE(backend.window_open());
}

// A host that runs the loop itself gets the board created, shows it and
// runs its turns.
TEST(EntryRoutine, CreatingForAHostLeavesShowingAndTheTurnsToIt)
{
    // The inner block sets the application's lifetime: it is destroyed at the closing brace, while
    // the backend outlives it and can still be asked about the window.
    fw::headless::HeadlessBackend backend;
    backend.set_calendar_second(1000000000u);
    {
        auto application = app::create_morvane(backend);
        ASSERT_NE(application, nullptr);
        ASSERT_NE(Morvane_3, nullptr);
        EXPECT_FALSE(backend.window_open()) << "not shown yet";
        application->ShowMainForm();
        EXPECT_TRUE(backend.window_open());
        EXPECT_GT(backend.present_calls(), 0) << "a screen that paints at once is drawn before any turn";

        // A click on the tile of 17, taken by the host's next turn.
        backend.inject({ InputEvent::Kind::Press, { 216, 132 } });
        backend.inject({ InputEvent::Kind::Release, { 216, 132 } });
        application->RunTurn();
        application->RunTurn();
        EXPECT_EQ(Morvane_3->Current_Num->Tag, 17);
        EXPECT_TRUE(backend.errors_shown().empty());
    }
    EXPECT_FALSE(backend.window_open()) << "the window goes with the application";
    // Here the test puts the global back itself. The next test expects it to be null after a
    // failed creation and would otherwise see this board's old pointer.
    Morvane_3 = nullptr;
}

TEST(EntryRoutine, AFailedCreationForAHostIsShownAndGivesNoApplication)
{
    fw::headless::HeadlessBackend backend;
    backend.fail_initialize("The page has no board to draw on.");
    testing::internal::CaptureStderr();
    auto application = app::create_morvane(backend);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(application, nullptr);
    EXPECT_EQ(Morvane_3, nullptr);
    // An ASSERT rather than an EXPECT, because the next line indexes the first message.
    ASSERT_EQ(backend.errors_shown().size(), 1u);
    EXPECT_EQ(backend.errors_shown()[0], "The page has no board to draw on.");
    EXPECT_FALSE(backend.window_open());
}
