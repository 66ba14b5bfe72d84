// The Windows backend against a real window: the board's window settings as
// Windows reports them, window messages turned into the framework's input,
// the pointer shape in the client area, presented pixels in place, show
// states that are undone, timers that tick on inside Windows' own modal
// loops, and the wait and the clocks. Runs on a desktop (under wine on the
// build machine).
#include "board/unit1.h"
#include "framework/application.h"
#include "framework/win32/display_scale.h"
#include "framework/win32/win32_backend.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

using fw::InputEvent;
using Kind = fw::InputEvent::Kind;

HWND window_of_this_thread()
{
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM out) -> BOOL {
            wchar_t title[64] {};
            GetWindowTextW(window, title, 64);
            if (std::wstring(title) != L"Morvane 3.0")
                return TRUE;
            *reinterpret_cast<HWND*>(out) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

class Win32Board : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_application = std::make_unique<fw::TApplication>(m_backend);
        m_application->Initialize();
        m_application->CreateForm(Morvane_3);
        m_application->ShowMainForm();
        m_window = window_of_this_thread();
        ASSERT_NE(m_window, nullptr);
        // The real pointer away from the window, so that it sends no moves of its own.
        SetCursorPos(0, 0);
        drain();
    }

    void TearDown() override
    {
        m_application.reset();
        Morvane_3 = nullptr;
    }

    // Input that is already there, without waiting for more.
    std::optional<InputEvent> next_input()
    {
        InputEvent event;
        if (m_backend.wait_input(m_backend.monotonic_ms(), event))
            return event;
        return std::nullopt;
    }

    void drain()
    {
        while (next_input()) {}
    }

    // Runs the application's turns until `done` or `limit_ms` have passed;
    // returns whether `done` came true. A timer of the test's own gives every
    // wait a deadline: the idle board itself has none and waits for input.
    bool run_turns_until(std::function<bool()> const& done, std::uint64_t limit_ms)
    {
        if (!m_heartbeat) {
            m_heartbeat = Morvane_3->CreateTimer("heartbeat");
            m_heartbeat->SetInterval(10);
            m_heartbeat->OnTimer = [](fw::TObject*) {};
        }
        m_heartbeat->SetEnabled(true);
        std::uint64_t end = m_backend.monotonic_ms() + limit_ms;
        bool came_true = true;
        while (!done()) {
            if (m_backend.monotonic_ms() >= end) {
                came_true = false;
                break;
            }
            m_application->RunTurn();
        }
        m_heartbeat->SetEnabled(false);
        return came_true;
    }

    // Client area 441 x 226, outer corner at (218, 157), as Windows reports them.
    void expect_shown_at_the_boards_size_and_place() const
    {
        EXPECT_TRUE(IsWindowVisible(m_window));
        RECT client {};
        GetClientRect(m_window, &client);
        EXPECT_EQ(client.right - client.left, 441);
        EXPECT_EQ(client.bottom - client.top, 226);
        RECT outer {};
        GetWindowRect(m_window, &outer);
        EXPECT_EQ(outer.left, 218);
        EXPECT_EQ(outer.top, 157);
    }

    static DWORD gui_flags()
    {
        GUITHREADINFO info {};
        info.cbSize = sizeof(info);
        return GetGUIThreadInfo(GetCurrentThreadId(), &info) ? info.flags : 0;
    }

    fw::win32::Win32Backend m_backend;
    std::unique_ptr<fw::TApplication> m_application;
    HWND m_window = nullptr;
    fw::TTimer* m_heartbeat = nullptr;
};

TEST_F(Win32Board, TheWindowIsFixedOnTopAndHasTheBoardsSizePlaceAndTitle)
{
    LONG style = GetWindowLongW(m_window, GWL_STYLE);
    LONG ex_style = GetWindowLongW(m_window, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & WS_THICKFRAME) << "resizable";
    EXPECT_FALSE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_TRUE(ex_style & WS_EX_TOPMOST);
    expect_shown_at_the_boards_size_and_place();

    wchar_t title[64] {};
    GetWindowTextW(m_window, title, 64);
    EXPECT_STREQ(title, L"Morvane 3.0");
    // A test program has no icon resource: the window shows the form's own.
    EXPECT_NE(SendMessageW(m_window, WM_GETICON, ICON_BIG, 0), 0) << "no icon";
}

TEST_F(Win32Board, WindowMessagesBecomeTheFrameworksInput)
{
    struct Case {
        char const* name;
        UINT message;
        WPARAM wparam;
        LPARAM lparam;
        std::optional<Kind> expected;
        fw::Point at;
        fw::KeyStroke key {};
    };
    using fw::TKey;
    LPARAM const held = LPARAM { 1 } << 30; // the key was down already: an auto-repeat
    Case const cases[] = {
        { "left button down", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(17, 95), Kind::Press, { 17, 95 } },
        { "left button up", WM_LBUTTONUP, 0, MAKELPARAM(18, 96), Kind::Release, { 18, 96 } },
        { "release left of the window, captured", WM_LBUTTONUP, 0, MAKELPARAM(-5, 10), Kind::Release, { -5, 10 } },
        { "move", WM_MOUSEMOVE, 0, MAKELPARAM(300, 200), Kind::Move, { 300, 200 } },
        { "leave", WM_MOUSELEAVE, 0, 0, Kind::Leave, {} },
        { "close box, Close or Alt+F4", WM_CLOSE, 0, 0, Kind::CloseRequest, {} },
        { "the session ends", WM_ENDSESSION, TRUE, 0, Kind::CloseRequest, {} },
        { "the session goes on after all", WM_ENDSESSION, FALSE, 0, std::nullopt, {} },
        { "right button down", WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(17, 95), std::nullopt, {} },
        { "Tab", WM_KEYDOWN, VK_TAB, 1, Kind::Key, {}, { TKey::Tab } },
        { "Enter, or the keypad's", WM_KEYDOWN, VK_RETURN, 1, Kind::Key, {}, { TKey::Enter } },
        { "Enter held down", WM_KEYDOWN, VK_RETURN, 1 | held, Kind::Key, {}, { TKey::Enter, 0, false, false, true } },
        { "the keypad's 1 without Num Lock", WM_KEYDOWN, VK_END, 1, Kind::Key, {}, { TKey::End } },
        { "7 on the number row", WM_KEYDOWN, '7', 1, Kind::Key, {}, { TKey::Digit, 7 } },
        { "and the character it types", WM_CHAR, L'&', 1, std::nullopt, {} }, // AZERTY's, unshifted
        { "the keypad's 7 with Num Lock", WM_KEYDOWN, VK_NUMPAD7, 1, std::nullopt, {} },
        { "and its character", WM_CHAR, L'7', 1, Kind::Key, {}, { TKey::Digit, 7 } },
        { "a letter", WM_CHAR, L'a', 1, std::nullopt, {} },
        { "Escape", WM_KEYDOWN, VK_ESCAPE, 1, std::nullopt, {} },
        { "the window takes the focus", WM_SETFOCUS, 0, 0, Kind::FocusIn, {} },
        { "and loses it", WM_KILLFOCUS, 0, 0, Kind::FocusOut, {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        SendMessageW(m_window, c.message, c.wparam, c.lparam);
        auto event = next_input();
        while (event && event->kind == Kind::Move && c.expected != Kind::Move)
            event = next_input();
        if (!c.expected) {
            EXPECT_FALSE(event);
            continue;
        }
        ASSERT_TRUE(event);
        EXPECT_EQ(event->kind, *c.expected);
        if (event->kind == Kind::Press || event->kind == Kind::Release || event->kind == Kind::Move) {
            EXPECT_EQ(event->at.x, c.at.x);
            EXPECT_EQ(event->at.y, c.at.y);
        }
        if (event->kind == Kind::Key) {
            EXPECT_EQ(event->key, c.key);
        }
        // Windows may add a move of the real pointer (capture changes do);
        // anything else would be a second input from one message.
        while (auto extra = next_input())
            EXPECT_EQ(extra->kind, Kind::Move) << "one message, one input";
    }
    EXPECT_TRUE(IsWindow(m_window)) << "a close request leaves the closing to the application";
    EXPECT_TRUE(SendMessageW(m_window, WM_QUERYENDSESSION, 0, 0)) << "log-off must not be held up";
}

TEST_F(Win32Board, APressCapturesThePointerUntilTheRelease)
{
    SendMessageW(m_window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_EQ(GetCapture(), m_window);
    SendMessageW(m_window, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(GetCapture(), nullptr);
    drain();

    // Capture taken away mid-press ends the press where nothing can be clicked.
    SendMessageW(m_window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    drain();
    ReleaseCapture();
    auto event = next_input();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, Kind::Release);
    EXPECT_LT(event->at.x, 0);
}

TEST_F(Win32Board, TheClientAreaShowsTheFrameworksPointerShape)
{
    HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    struct Case {
        char const* name;
        fw::TCursor cursor;
        HCURSOR expected;
    };
    Case const cases[] = {
        { "over a lit tile", fw::TCursor::crHandPoint, hand },
        { "elsewhere", fw::TCursor::crArrow, arrow },
        { "a control that sets none", fw::TCursor::crDefault, arrow },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        SetCursor(nullptr);
        m_backend.set_cursor(c.cursor);
        LRESULT handled = SendMessageW(
            m_window, WM_SETCURSOR, reinterpret_cast<WPARAM>(m_window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_TRUE(handled);
        EXPECT_EQ(GetCursor(), c.expected);
    }
}

TEST_F(Win32Board, APartialPresentLandsInItsPlace)
{
    // Rows of a partial rectangle counted from the wrong end would land at
    // the mirrored place; probe inside, on the edges and just outside.
    fw::Framebuffer frame(441, 226);
    fw::Rect const all = frame.bounds();
    frame.fill_rect(all, { 0, 0, 255 }, all);
    m_backend.present(frame, std::span<fw::Rect const>(&all, 1));
    fw::Rect const changed { 100, 20, 30, 10 };
    frame.fill_rect(changed, { 255, 0, 0 }, all);
    m_backend.present(frame, std::span<fw::Rect const>(&changed, 1));
    GdiFlush();

    HDC dc = GetDC(m_window);
    ASSERT_NE(dc, nullptr);
    struct Probe {
        int x, y;
        COLORREF expected;
    };
    COLORREF const red = RGB(255, 0, 0);
    COLORREF const blue = RGB(0, 0, 255);
    Probe const probes[] = {
        { 100, 20, red }, { 129, 29, red }, { 115, 25, red },                      // corners and middle
        { 99, 20, blue }, { 130, 29, blue }, { 100, 19, blue }, { 129, 30, blue }, // just outside
        { 115, 226 - 25, blue },                                                   // the mirrored place
    };
    for (auto const& p : probes) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(GetPixel(dc, p.x, p.y), p.expected);
    }
    ReleaseDC(m_window, dc);
}

TEST_F(Win32Board, AWaitEndsAtItsDeadlineOrAtInput)
{
    std::uint64_t deadline = m_backend.monotonic_ms() + 30;
    InputEvent event;
    EXPECT_FALSE(m_backend.wait_input(deadline, event));
    EXPECT_GE(m_backend.monotonic_ms(), deadline) << "woke before the deadline";

    PostMessageW(m_window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    ASSERT_TRUE(m_backend.wait_input(std::nullopt, event));
    EXPECT_EQ(event.kind, Kind::Press);
}

TEST_F(Win32Board, TheCalendarSecondIsTheSystemTime)
{
    std::uint32_t second = m_backend.calendar_second();
    auto system = static_cast<std::uint32_t>(std::time(nullptr));
    EXPECT_LE(second > system ? second - system : system - second, 1u);
    std::uint64_t before = m_backend.monotonic_ms();
    EXPECT_GE(m_backend.monotonic_ms(), before);
}

TEST_F(Win32Board, AMaximiseOrMinimiseIsUndone)
{
    // Windows applies a launcher's show state (a shortcut's "Run: Maximized"
    // or "Minimized", `start /max` or `/min`) to the program's first
    // ShowWindow. wine 8 under openbox ignores it, so only a real Windows
    // shows that part; here the states reach the shown window as Windows
    // would deliver them, and each must be undone.
    struct Case {
        char const* name;
        std::function<void(HWND)> send;
    };
    Case const cases[] = {
        { "ShowWindow maximise", [](HWND w) { ShowWindow(w, SW_MAXIMIZE); } },
        { "ShowWindow minimise", [](HWND w) { ShowWindow(w, SW_MINIMIZE); } },
        { "shown minimised, not activated", [](HWND w) { ShowWindow(w, SW_SHOWMINNOACTIVE); } },
        { "maximise from the window menu or keyboard", [](HWND w) { SendMessageW(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0); } },
        { "minimise from the window menu or keyboard", [](HWND w) { SendMessageW(w, WM_SYSCOMMAND, SC_MINIMIZE, 0); } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        c.send(m_window);
        bool undone = run_turns_until([&] { return !IsZoomed(m_window) && !IsIconic(m_window); }, 3000);
        EXPECT_TRUE(undone) << (IsZoomed(m_window) ? "still maximised" : "still minimised");
        expect_shown_at_the_boards_size_and_place();
        drain();
    }
}

TEST(DisplayScale, TheScaleIsTheDpiOver96WithinWhatTheFrameworkDraws)
{
    struct Case {
        UINT dpi;
        double scale;
    } const cases[] = {
        { 96, 1.0 }, { 120, 1.25 }, { 144, 1.5 }, { 168, 1.75 }, { 192, 2.0 }, { 216, 2.25 }, { 240, 2.5 },
        { 288, 3.0 }, { 384, 4.0 }, { 480, 4.0 }, // 500 %: drawn at 400 %, smaller but sharp
        { 72, 1.0 }, { 0, 1.0 },                  // never below 96 ppi; none at all
    };
    for (Case const& c : cases)
        EXPECT_EQ(fw::win32::scale_for_dpi(c.dpi), c.scale) << c.dpi;
}

// Windows sends WM_DPICHANGED when the window moves to a monitor of another
// DPI or the display's scale changes; wine never does, so the test sends it
// as Windows would, with the rectangle that Windows suggests: the board's
// client area at the new scale inside the window's frame. (wine keeps the
// frame's size at every DPI, so the test's frame is the window's own.)
TEST_F(Win32Board, AtANewDpiTheWindowTakesTheSuggestedRectangleAndTheBoardIsPaintedAtItsScale)
{
    struct Case {
        UINT dpi;
        double scale;
        int width, height; // round(441 s) x round(226 s)
    } const cases[] = {
        { 192, 2.0, 882, 452 },
        { 144, 1.5, 662, 339 }, // resampled from density 2
        { 120, 1.25, 551, 283 },
        { 96, 1.0, 441, 226 },
    };
    RECT outer {};
    RECT client {};
    ASSERT_TRUE(GetWindowRect(m_window, &outer) && GetClientRect(m_window, &client));
    int const frame_width = (outer.right - outer.left) - client.right;
    int const frame_height = (outer.bottom - outer.top) - client.bottom;
    int left = 10; // the window all on the 1024 x 768 screen, where GetPixel reads it
    for (Case const& c : cases) {
        SCOPED_TRACE(c.dpi);
        // What Windows 10 1703 and later ask before they suggest a size.
        SIZE asked {};
        ASSERT_TRUE(SendMessageW(m_window, WM_GETDPISCALEDSIZE, c.dpi, reinterpret_cast<LPARAM>(&asked)));
        RECT expected_outer { 0, 0, c.width, c.height };
        AdjustWindowRectExForDpi(&expected_outer, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_TOPMOST, c.dpi);
        EXPECT_EQ(asked.cx, expected_outer.right - expected_outer.left);
        EXPECT_EQ(asked.cy, expected_outer.bottom - expected_outer.top);

        left += 10;
        RECT suggested { left, 20, left + c.width + frame_width, 20 + c.height + frame_height };
        SendMessageW(m_window, WM_DPICHANGED, MAKEWPARAM(c.dpi, c.dpi), reinterpret_cast<LPARAM>(&suggested));
        EXPECT_EQ(m_backend.scale(), c.scale);
        RECT now {};
        GetWindowRect(m_window, &now);
        EXPECT_TRUE(EqualRect(&now, &suggested))
            << "at " << now.left << "," << now.top << " to " << now.right << "," << now.bottom;

        // The framework takes the new scale in its next turn and paints the
        // whole board at it; the window keeps the suggested rectangle.
        ASSERT_TRUE(run_turns_until([&] { return Morvane_3->Scale() == c.scale; }, 3000));
        run_turns_until([] { return false; }, 50);
        EXPECT_EQ(Morvane_3->DeviceWidth(), c.width);
        EXPECT_EQ(Morvane_3->DeviceHeight(), c.height);
        GetClientRect(m_window, &client);
        EXPECT_EQ(client.right, c.width);
        EXPECT_EQ(client.bottom, c.height);
        GetWindowRect(m_window, &now);
        EXPECT_TRUE(EqualRect(&now, &suggested));

        // The window shows the form's frame at the new size, to its far corner.
        GdiFlush();
        HDC dc = GetDC(m_window);
        ASSERT_NE(dc, nullptr);
        fw::Framebuffer const& frame = Morvane_3->DeviceFrame();
        ASSERT_EQ(frame.width(), c.width);
        fw::Point const probes[] = { { 0, 0 }, { c.width - 1, c.height - 1 }, { c.width / 2, c.height * 2 / 3 },
            { c.width * 216 / 441, c.height * 132 / 226 } }; // the middle of tile 17
        for (fw::Point const& p : probes) {
            fw::Rgb want = frame.pixel(p.x, p.y);
            EXPECT_EQ(GetPixel(dc, p.x, p.y), RGB(want.r, want.g, want.b)) << p.x << "," << p.y;
        }
        ReleaseDC(m_window, dc);
        drain();
    }

    // A DPI of the same scale moves the window and changes nothing else.
    RECT suggested { 250, 210, 250 + 441 + frame_width, 210 + 226 + frame_height };
    SendMessageW(m_window, WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&suggested));
    GetWindowRect(m_window, &outer);
    EXPECT_TRUE(EqualRect(&outer, &suggested));
    while (auto event = next_input())
        EXPECT_NE(event->kind, Kind::ScaleChanged);
}

TEST_F(Win32Board, TimersTickOnWhileTheWindowMenuIsOpen)
{
    // The window menu runs Windows' own modal loop inside DefWindowProc until
    // the user closes it; a title-bar drag and a held close box run another
    // (WM_ENTERSIZEMOVE), which only a real Windows shows: under wine 8 with
    // openbox a posted SC_MOVE never put the thread in a move loop
    // (GUI_INMOVESIZE stayed clear). The framework's timers must tick on
    // inside the loop, as Windows' own timers do.
    int ticks_in_menu = 0;
    fw::TTimer* probe = Morvane_3->CreateTimer("probe");
    probe->SetInterval(20);
    probe->OnTimer = [&](fw::TObject*) {
        if (gui_flags() & GUI_INMENUMODE)
            ++ticks_in_menu;
    };
    probe->SetEnabled(true);

    // Should the menu hold the thread, the loop's own timer messages close it.
    UINT_PTR safety = SetTimer(nullptr, 0, 5000, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
    // Alt+Space, as the keyboard opens the window menu.
    PostMessageW(m_window, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    bool ticked = run_turns_until([&] { return ticks_in_menu >= 10; }, 3000);
    EXPECT_TRUE(ticked) << ticks_in_menu << " ticks while the menu was open";
    EXPECT_TRUE(gui_flags() & GUI_INMENUMODE) << "the window menu did not stay open";

    EndMenu();
    bool closed = run_turns_until([&] { return !(gui_flags() & GUI_INMENUMODE); }, 3000);
    EXPECT_TRUE(closed) << "the menu loop did not end";
    KillTimer(nullptr, safety);
    probe->SetEnabled(false);
}

TEST_F(Win32Board, ClosingInsideAModalLoopEndsTheLoop)
{
    // The installer's WM_CLOSE or a log-off may come while the window menu
    // is open: the window goes, and the loop with it.
    PostMessageW(m_window, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    ASSERT_TRUE(run_turns_until([&] { return (gui_flags() & GUI_INMENUMODE) != 0; }, 3000));
    m_application.reset();
    EXPECT_FALSE(gui_flags() & GUI_INMENUMODE);
    EXPECT_FALSE(IsWindow(m_window));
}

}
