// A window of the board's class that ignores WM_CLOSE, as a board that hangs
// would: the installer and the uninstaller must stop without changing
// anything while it runs.
#include <windows.h>

namespace {

LRESULT CALLBACK ignore_close(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (message == WM_CLOSE)
        return 0;
    return DefWindowProcW(window, message, wparam, lparam);
}

}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    WNDCLASSW window_class {};
    window_class.lpfnWndProc = &ignore_close;
    window_class.hInstance = instance;
    window_class.lpszClassName = L"MorvaneBoard"; // framework/win32/win32_backend.cpp
    if (!RegisterClassW(&window_class))
        return 1;
    if (!CreateWindowExW(0, L"MorvaneBoard", L"Stubborn board", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
            nullptr, nullptr, instance, nullptr))
        return 1;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}
