/*
 * Answers questions of DPI and window size through user32 functions looked up once in the
 * constructor, and falls back to older calls where a pointer is null. The remaining methods only
 * read those pointers. Awareness has to be requested before the process creates windows, because
 * the DPI values Windows reports depend on it.
 */
#include "framework/win32/display_scale.h"

#include <algorithm>
#include <cstring>

namespace fw::win32 {

namespace {

constexpr UINT standard_dpi = USER_DEFAULT_SCREEN_DPI; // 96
constexpr UINT highest_dpi = 4 * standard_dpi;

// A function of user32 by name, or null where this Windows has none.
template<typename Function>
Function look_up(HMODULE module, char const* name)
{
    FARPROC found = module ? GetProcAddress(module, name) : nullptr;
    Function function = nullptr;
    static_assert(sizeof function == sizeof found);
    // Copies the pointer's bits instead of casting between unrelated function types; the assert
    // guarantees equal sizes.
    std::memcpy(&function, &found, sizeof function);
    return function;
}

}

double scale_for_dpi(UINT dpi)
{
    // Clamped before dividing: 120 gives 1.25, 72 gives 1.0 and 480 gives 4.0.
    return static_cast<double>(std::clamp(dpi, standard_dpi, highest_dpi)) / standard_dpi;
}

DisplayScale::DisplayScale()
{
    // Adds no reference to the module, so there is nothing to free.
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    m_set_process_context = look_up<SetContext>(user32, "SetProcessDpiAwarenessContext"); // Windows 10 1703
    m_dpi_for_window = look_up<GetWindowDpi>(user32, "GetDpiForWindow");                  // Windows 10 1607
    m_dpi_for_system = look_up<GetSystemDpi>(user32, "GetDpiForSystem");                  // Windows 10 1607
    m_adjust_for_dpi = look_up<AdjustForDpi>(user32, "AdjustWindowRectExForDpi");         // Windows 10 1607
    m_enable_non_client = look_up<EnableNonClient>(user32, "EnableNonClientDpiScaling");  // Windows 10 1607
}

void DisplayScale::make_process_aware() const
{
    if (m_set_process_context) {
        if (!m_set_process_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
            m_set_process_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
        // Returns even if both requests failed; the older call is only for systems without this
        // function.
        return;
    }
    // Before Windows 10 1703, at least system-aware (Windows Vista and later).
    SetProcessDPIAware();
}

UINT DisplayScale::system_dpi() const
{
    if (m_dpi_for_system)
        return m_dpi_for_system();
    HDC screen = GetDC(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : standard_dpi;
}

UINT DisplayScale::window_dpi(HWND window) const
{
    // Zero stands for a missing function, a null window or a failed call, and all three end at the
    // system DPI.
    UINT dpi = m_dpi_for_window && window ? m_dpi_for_window(window) : 0;
    return dpi ? dpi : system_dpi();
}

SIZE DisplayScale::outer_size(int width, int height, DWORD style, DWORD ex_style, UINT dpi, bool* exact) const
{
    RECT outer { 0, 0, width, height };
    bool adjusted_for_dpi = m_adjust_for_dpi && m_adjust_for_dpi(&outer, style, FALSE, ex_style, dpi);
    if (!adjusted_for_dpi) {
        // Starts again from the client size, in case the failed call changed the rectangle.
        outer = { 0, 0, width, height };
        AdjustWindowRectEx(&outer, style, FALSE, ex_style);
    }
    if (exact)
        *exact = adjusted_for_dpi;
    // The frame grows outwards, so left and top are usually negative: -8 to 808 across makes 816.
    return { outer.right - outer.left, outer.bottom - outer.top };
}

void DisplayScale::scale_non_client_area(HWND window) const
{
    if (m_enable_non_client)
        m_enable_non_client(window);
}

}
