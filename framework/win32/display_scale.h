// Display scaling on Windows. The program is per-monitor DPI aware (its
// manifest says so: Per-Monitor V2, with per-monitor and system awareness
// for older Windows 10), so Windows never enlarges its window as one image:
// the window is drawn at the DPI of the monitor it is on, and is told when
// that changes (WM_DPICHANGED).
//
// The DPI functions that only newer Windows 10 builds have are looked up at
// run time, each with a fallback, so that the program starts where they are
// missing.
#pragma once

#include <windows.h>

#include <optional>

namespace fw::win32 {

// The device scale for a DPI: DPI / 96, any value (1.25, 1.5, 1.75, 2,
// 2.25 ...); a DPI below 96, or none (0), is taken as 96, and one above
// 384 as 384, the highest scale the framework draws at.
double scale_for_dpi(UINT dpi);

class DisplayScale {
public:
    DisplayScale();

    // Asks for per-monitor awareness where the program's manifest did not
    // give it (a test program has none): Per-Monitor V2, else per-monitor,
    // else system-aware. Windows refuses the request once the awareness is
    // set (by the manifest) and an older Windows refuses a context it does
    // not know (wine 8 refuses V2 with ERROR_INVALID_PARAMETER): neither is
    // a failure, and nothing is reported.
    void make_process_aware() const;

    // The DPI that windows of the process start from: GetDpiForSystem, or
    // the screen's LOGPIXELSX where that is missing.
    UINT system_dpi() const;
    // The DPI of the monitor the window is on (GetDpiForWindow), or the
    // system's where that is missing.
    UINT window_dpi(HWND window) const;

    // The outer size of a window whose client area is `width` x `height`, at
    // `dpi`: AdjustWindowRectExForDpi, or AdjustWindowRectEx (the system
    // DPI's frame) where that is missing, and then `exact` is false.
    SIZE outer_size(int width, int height, DWORD style, DWORD ex_style, UINT dpi, bool* exact = nullptr) const;

    // For a window created under per-monitor (V1) awareness: its title bar
    // and frame follow the DPI too. Per-Monitor V2 does this by itself.
    void scale_non_client_area(HWND window) const;

private:
    using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    using GetWindowDpi = UINT(WINAPI*)(HWND);
    using GetSystemDpi = UINT(WINAPI*)();
    using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    using EnableNonClient = BOOL(WINAPI*)(HWND);

    SetContext m_set_process_context = nullptr;
    GetWindowDpi m_dpi_for_window = nullptr;
    GetSystemDpi m_dpi_for_system = nullptr;
    AdjustForDpi m_adjust_for_dpi = nullptr;
    EnableNonClient m_enable_non_client = nullptr;
};

}
