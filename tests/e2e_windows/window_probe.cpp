// Tells where a top-level window is, as Windows itself has it: the outer
// rectangle (GetWindowRect, frame included) and the client area's top-left
// corner on the screen. Run in the same wine prefix as the program, beside it.
//
// usage: window_probe.exe TITLE
// Prints "outer LEFT TOP RIGHT BOTTOM", "client LEFT TOP WIDTH HEIGHT" and
// "state normal|maximised|minimised"; exits with 1 if no window has that title.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fputs("usage: window_probe.exe TITLE\n", stderr);
        return 2;
    }
    // The screen's own pixels: Windows shows a DPI-unaware program another
    // display's windows scaled down to 96 dpi.
    SetProcessDPIAware();
    HWND window = FindWindowW(nullptr, argv[1]);
    if (!window) {
        std::fputs("window_probe: no window with that title\n", stderr);
        return 1;
    }
    RECT outer {};
    RECT client {};
    POINT origin { 0, 0 };
    if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client) || !ClientToScreen(window, &origin)) {
        std::fprintf(stderr, "window_probe: cannot read the window's place (error %lu)\n", GetLastError());
        return 1;
    }
    std::printf("outer %ld %ld %ld %ld\n", outer.left, outer.top, outer.right, outer.bottom);
    std::printf("client %ld %ld %ld %ld\n", origin.x, origin.y, client.right - client.left, client.bottom - client.top);
    std::printf("state %s\n", IsZoomed(window) ? "maximised" : IsIconic(window) ? "minimised" : "normal");
    return 0;
}
