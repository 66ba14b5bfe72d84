// The yardstick of the Windows comparison: a bare Win32 window of the board's
// size, place and styles (client area 441 x 226, always on top), grey from its
// class brush, then woken every 20 ms by the same kind of wait as the board's
// loop, with nothing to do, until it is closed. Knows nothing of the board.
//
//   bare_window.exe [--period MS]   --period calls timeBeginPeriod(MS) first
#include <windows.h>

#include <mmsystem.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int client_width = 441;
constexpr int client_height = 226;
constexpr DWORD tick_ms = 20;
DWORD const style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// The wait of the board's loop: MsgWaitForMultipleObjectsEx until input or
// the next deadline, the deadlines 20 ms apart on the monotonic clock.
int run(HWND window)
{
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    UpdateWindow(window);
    ULONGLONG deadline = GetTickCount64() + tick_ms;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                return static_cast<int>(message.wParam);
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        ULONGLONG now = GetTickCount64();
        if (now >= deadline) {
            // The tick: nothing to draw. Re-armed from the deadline, as the
            // board's timers are.
            deadline += tick_ms;
            if (deadline <= now)
                deadline = now + tick_ms;
            continue;
        }
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadline - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int)
{
    UINT period = 0;
    if (command_line && std::strncmp(command_line, "--period ", 9) == 0)
        period = static_cast<UINT>(std::strtoul(command_line + 9, nullptr, 10));
    if (period && timeBeginPeriod(period) != TIMERR_NOERROR)
        return 2;

    WNDCLASSEXW window_class {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = CreateSolidBrush(RGB(128, 128, 128));
    window_class.lpszClassName = L"BareWindow";
    if (!RegisterClassExW(&window_class))
        return 1;
    RECT outer { 0, 0, client_width, client_height };
    AdjustWindowRectEx(&outer, style, FALSE, WS_EX_TOPMOST);
    HWND window = CreateWindowExW(WS_EX_TOPMOST, L"BareWindow", L"bare", style, 218, 157, outer.right - outer.left,
        outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    int status = run(window);
    DestroyWindow(window);
    if (period)
        timeEndPeriod(period);
    return status;
}
