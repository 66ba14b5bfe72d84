#include "framework/win32/win32_backend.h"

#include "framework/exception.h"
#include "framework/form.h"
#include "framework/rounding.h"
#include "framework/win32/wide_text.h"

#include <dwmapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cwchar>
#include <string>

namespace fw::win32 {

namespace {

wchar_t const window_class_name[] = L"MorvaneBoard";
// The application icon's resource id, from the program's resource script.
constexpr WORD application_icon_id = 1;

DWORD const window_style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;

// Posted when a maximise or minimise reached a window that has one size.
constexpr UINT restore_message = WM_APP + 1;

// Windows 11 rounds the corners of top-level windows, which cuts pixels off
// the board's bottom corners; this asks for square ones. mingw-w64 10's
// dwmapi.h is older than the names: DWMWA_WINDOW_CORNER_PREFERENCE is 33 and
// DWMWCP_DONOTROUND is 1. Windows 10 does not know the attribute and answers
// E_INVALIDARG, which changes nothing (wine 8 the same), so the answer is not
// looked at. Only a real Windows 11 shows the corners.
void ask_for_square_corners(HWND window)
{
    DWORD const window_corner_preference = 33;
    DWORD const do_not_round = 1;
    DwmSetWindowAttribute(window, window_corner_preference, &do_not_round, sizeof(do_not_round));
}

std::string last_error_text()
{
    DWORD code = GetLastError();
    wchar_t* text = nullptr;
    DWORD length
        = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string result = "error " + std::to_string(code);
    if (length && text) {
        int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        std::string message(static_cast<std::size_t>(std::max(size, 0)), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), message.data(), size, nullptr, nullptr);
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
            message.pop_back();
        result = message + " (" + result + ")";
    }
    if (text)
        LocalFree(text);
    return result;
}

// An opaque icon with the picture's pixels.
HICON icon_from_picture(TPicture const& picture)
{
    BITMAPV5HEADER header {};
    header.bV5Size = sizeof(header);
    header.bV5Width = picture.Width;
    header.bV5Height = -picture.Height;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP colour
        = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO const*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    HBITMAP mask = CreateBitmap(picture.Width, picture.Height, 1, 1, nullptr);
    HICON icon = nullptr;
    if (colour && bits && mask) {
        auto* pixels = static_cast<std::uint32_t*>(bits);
        for (std::size_t i = 0; i < picture.Pixels.size(); ++i)
            pixels[i] = picture.Pixels[i] | 0xFF000000u; // opaque
        ICONINFO info { TRUE, 0, 0, mask, colour };
        icon = CreateIconIndirect(&info);
    }
    if (colour)
        DeleteObject(colour);
    if (mask)
        DeleteObject(mask);
    return icon;
}

}

Win32Backend::Win32Backend()
    : m_previous_clock(install_clock(this))
{
    // Always succeeds on Windows XP and later.
    QueryPerformanceFrequency(&m_counts_per_second);
}

Win32Backend::~Win32Backend()
{
    close_window();
    if (m_window_class)
        UnregisterClassW(window_class_name, m_instance);
    if (&clock() == this)
        install_clock(m_previous_clock);
}

std::uint64_t Win32Backend::monotonic_ms() const
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    auto counts = static_cast<std::uint64_t>(now.QuadPart);
    auto per_second = static_cast<std::uint64_t>(m_counts_per_second.QuadPart);
    // Split to keep counts * 1000 from overflowing after a long uptime.
    return counts / per_second * 1000 + counts % per_second * 1000 / per_second;
}

std::uint32_t Win32Backend::calendar_second() const
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // 100-nanosecond intervals since 1601-01-01; 11644473600 s lie between that and 1970-01-01.
    std::uint64_t ticks = (std::uint64_t { now.dwHighDateTime } << 32) | now.dwLowDateTime;
    return static_cast<std::uint32_t>(ticks / 10'000'000u - 11'644'473'600u);
}

std::vector<std::string> Win32Backend::preferred_languages() const
{
    // A list of names ("fr-FR"), each ended by a NUL, the list by another.
    ULONG count = 0;
    ULONG size = 0;
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0)
        return {};
    std::wstring names(size, L'\0');
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size))
        return {};
    std::vector<std::string> languages;
    for (wchar_t const* name = names.c_str(); *name; name += std::wcslen(name) + 1) {
        std::string tag; // language names are ASCII
        for (wchar_t const* c = name; *c; ++c)
            tag += *c < 0x80 ? static_cast<char>(*c) : '?';
        languages.push_back(tag);
    }
    return languages;
}

void Win32Backend::initialize()
{
    // Before any window of the process exists, which is when Windows takes it.
    m_display.make_process_aware();
    m_dpi = m_display.system_dpi();
    m_instance = GetModuleHandleW(nullptr);
    m_arrow = LoadCursorW(nullptr, IDC_ARROW);
    m_hand = LoadCursorW(nullptr, IDC_HAND);
    WNDCLASSEXW window_class {};
    window_class.cbSize = sizeof(window_class);
    // No CS_HREDRAW/CS_VREDRAW and no background brush: every client pixel
    // comes from the framebuffer, so Windows has nothing to erase.
    window_class.lpfnWndProc = &Win32Backend::window_proc;
    window_class.hInstance = m_instance;
    window_class.hCursor = nullptr; // set in WM_SETCURSOR
    window_class.hIcon = static_cast<HICON>(LoadImageW(m_instance, MAKEINTRESOURCEW(application_icon_id), IMAGE_ICON,
        GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    window_class.hIconSm = static_cast<HICON>(LoadImageW(m_instance, MAKEINTRESOURCEW(application_icon_id), IMAGE_ICON,
        GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    window_class.lpszClassName = window_class_name;
    m_window_class = RegisterClassExW(&window_class);
    if (!m_window_class)
        throw Exception("Cannot register the window class: " + last_error_text());
    if (!m_pump.start())
        throw Exception("Cannot start the message loop: " + last_error_text());
}

void Win32Backend::open_window(TForm const& form)
{
    if (!m_window_class)
        throw Exception("Cannot create the window: the backend is not initialised.");
    DWORD style = window_style;
    if (form.Resizable)
        style |= WS_THICKFRAME;
    if (form.MinimizeBox)
        style |= WS_MINIMIZEBOX;
    if (form.MaximizeBox)
        style |= WS_MAXIMIZEBOX;
    DWORD ex_style = form.StayOnTop ? WS_EX_TOPMOST : 0;
    m_style = style;
    m_ex_style = ex_style;
    m_board_width = form.ClientWidth();
    m_board_height = form.ClientHeight();
    // The form has taken scale(), the system DPI's: its device size and its
    // place on the screen are in that DPI's pixels. The form gives the
    // client size; Windows wants the outer one.
    double const scale = scale_for_dpi(m_dpi);
    SIZE outer = m_display.outer_size(form.DeviceWidth(), form.DeviceHeight(), style, ex_style, m_dpi);
    if (!m_surface.create(form.DeviceWidth(), form.DeviceHeight()))
        throw Exception("Cannot create the window's drawing surface: " + last_error_text());
    m_window = CreateWindowExW(ex_style, window_class_name, widen(form.Caption).c_str(), style,
        round_to_int(form.Left * scale), round_to_int(form.Top * scale), outer.cx, outer.cy, nullptr, nullptr,
        m_instance, this);
    if (!m_window)
        throw Exception("Cannot create the window: " + last_error_text());
    // A window takes the DPI of the monitor it opens on, which need not be
    // the system's: then the board takes that monitor's scale, in its place
    // and size for it, before it is shown.
    UINT dpi = m_display.window_dpi(m_window);
    if (double const monitor_scale = scale_for_dpi(dpi); monitor_scale != scale) {
        m_dpi = dpi;
        SIZE size {};
        outer_size_at(dpi, size);
        SetWindowPos(m_window, nullptr, round_to_int(form.Left * monitor_scale), round_to_int(form.Top * monitor_scale),
            size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        m_input.push({ InputEvent::Kind::ScaleChanged, {} });
    }
    m_keeps_size = !form.MaximizeBox;
    m_never_minimised = !form.MinimizeBox;
    ask_for_square_corners(m_window);
    // A program without the icon resource still shows the form's own icon.
    if (!GetClassLongPtrW(m_window, GCLP_HICON) && form.Icon && !form.Icon->Empty()) {
        m_icon = icon_from_picture(*form.Icon);
        if (m_icon) {
            SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
            SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
        }
    }
}

void Win32Backend::close_window()
{
    if (m_window) {
        m_automation.window_closing(m_window);
        m_pump.leave_modal_loops(m_window);
        // Keep the window procedure from reaching a backend that is going.
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
    m_window = nullptr;
    m_shown = false;
    m_button_down = false;
    m_tracking_leave = false;
    m_surface.destroy();
    m_input = {};
    if (m_icon)
        DestroyIcon(m_icon);
    m_icon = nullptr;
}

double Win32Backend::scale() const { return scale_for_dpi(m_dpi); }

void Win32Backend::resize_window(TForm const& form)
{
    if (!m_window)
        return;
    int const width = form.DeviceWidth();
    int const height = form.DeviceHeight();
    m_board_width = form.ClientWidth();
    m_board_height = form.ClientHeight();
    if (!m_surface.create(width, height))
        throw Exception("Cannot make the window's drawing surface anew: " + last_error_text());
    // Windows has placed the window for the new DPI. Where its client area
    // came out other than the board's (an older Windows 10 scales the outer
    // size linearly), it takes the board's, at the same place.
    RECT client {};
    RECT outer {};
    if (GetClientRect(m_window, &client) && GetWindowRect(m_window, &outer)
        && (client.right != width || client.bottom != height)) {
        int frame_width = (outer.right - outer.left) - client.right;
        int frame_height = (outer.bottom - outer.top) - client.bottom;
        SetWindowPos(m_window, nullptr, 0, 0, width + frame_width, height + frame_height,
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

bool Win32Backend::outer_size_at(UINT dpi, SIZE& size) const noexcept
{
    double const scale = scale_for_dpi(dpi);
    bool exact = false;
    size = m_display.outer_size(TForm::DeviceSize(m_board_width, scale), TForm::DeviceSize(m_board_height, scale),
        m_style, m_ex_style, dpi, &exact);
    return exact;
}

void Win32Backend::dpi_changed(UINT dpi, RECT const& suggested) noexcept
{
    bool const scale_changed = scale_for_dpi(dpi) != scale_for_dpi(m_dpi);
    m_dpi = dpi;
    SetWindowPos(m_window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
        suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // The framework paints the board anew at the new scale and asks for
    // resize_window(), which brings the surface to the new size.
    if (scale_changed)
        m_input.push({ InputEvent::Kind::ScaleChanged, {} });
}

void Win32Backend::show_once()
{
    if (m_shown || !m_window)
        return;
    m_shown = true;
    // Shown only now, with the first frame in the surface, so the window
    // never appears blank. SW_SHOW activates it.
    //
    // Windows gives the first ShowWindow of a program the show state that
    // its launcher asked for: a shortcut set to "Run: Maximized" or
    // "Minimized", `start /max` or `/min`. That would start the board
    // maximised, its client area no longer the form's, or minimised. The
    // state is undone here before anything is drawn, and any later maximise
    // or minimise by WM_SIZE. wine 8 under openbox ignores the launcher's
    // show state, so only a real Windows shows this first part.
    ShowWindow(m_window, SW_SHOW);
    if ((m_keeps_size && IsZoomed(m_window)) || (m_never_minimised && IsIconic(m_window)))
        ShowWindow(m_window, SW_RESTORE);
    SetForegroundWindow(m_window);
    UpdateWindow(m_window);
}

void Win32Backend::undo_show_state() noexcept
{
    // Back to the one size, at the place where it was before.
    if ((m_keeps_size && IsZoomed(m_window)) || (m_never_minimised && IsIconic(m_window)))
        ShowWindow(m_window, SW_RESTORE);
}

bool Win32Backend::wait_input(std::optional<std::uint64_t> deadline_ms, InputEvent& event)
{
    show_once();
    // Also while Windows runs a modal loop of its own: then the wait ends
    // at the deadline inside that loop (framework/win32/message_pump.h).
    m_pump.wait(deadline_ms);
    if (m_input.empty())
        return false;
    event = m_input.pop();
    return true;
}

void Win32Backend::present(Framebuffer const& frame, std::span<Rect const> rects)
{
    if (!m_window || !m_surface.ready() || rects.empty())
        return;
    HDC dc = m_shown ? GetDC(m_window) : nullptr;
    for (Rect const& rect : rects) {
        Rect copied = m_surface.copy_from(frame, rect);
        if (dc)
            m_surface.blit_to(dc, copied);
    }
    if (dc)
        ReleaseDC(m_window, dc);
    show_once();
}

HCURSOR Win32Backend::cursor_handle() const noexcept { return m_cursor == TCursor::crHandPoint ? m_hand : m_arrow; }

bool Win32Backend::pointer_over_client() const
{
    if (!m_window || !m_shown)
        return false;
    // While the button is held the pointer belongs to the window wherever it is.
    if (GetCapture() == m_window)
        return true;
    POINT at;
    if (!GetCursorPos(&at) || WindowFromPoint(at) != m_window)
        return false;
    RECT client;
    if (!GetClientRect(m_window, &client) || !ScreenToClient(m_window, &at))
        return false;
    return PtInRect(&client, at) != FALSE;
}

void Win32Backend::set_cursor(TCursor cursor)
{
    if (cursor == m_cursor)
        return;
    m_cursor = cursor;
    // Windows asks for the shape (WM_SETCURSOR) when the pointer moves, before
    // the framework has seen that move and chosen the shape for the new place:
    // the shape from WM_SETCURSOR is the one for the previous place, and it
    // stayed until the next move (the hand over a crossed tile, seen under
    // wine). So a new shape is shown at once while the pointer is over the
    // client area.
    if (pointer_over_client())
        SetCursor(cursor_handle());
}

void Win32Backend::show_error(std::string_view title, std::string_view message)
{
    // The system's message box: under Per-Monitor V2 Windows draws it at the
    // DPI of the monitor it opens on, as it does the board.
    // Owned by the board, so that it opens above an always-on-top window and
    // the board takes no clicks while it is open.
    HWND owner = m_window && IsWindow(m_window) ? m_window : nullptr;
    MessageBoxW(owner, widen(message).c_str(), widen(title).c_str(), MB_OK | MB_ICONERROR | (owner ? 0 : MB_TOPMOST));
}

void Win32Backend::turn_ended(TForm& form) { m_automation.turn_ended(form); }

LRESULT CALLBACK Win32Backend::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (message == WM_NCCREATE) {
        auto const* create = reinterpret_cast<CREATESTRUCTW const*>(lparam);
        auto* creator = static_cast<Win32Backend*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creator));
        if (creator)
            creator->m_display.scale_non_client_area(window);
    }
    auto* backend = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!backend || backend->m_window != window)
        return DefWindowProcW(window, message, wparam, lparam);
    return backend->handle_message(message, wparam, lparam);
}

LRESULT Win32Backend::handle_message(UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    Point at { GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam) };
    switch (message) {
    case WM_LBUTTONDOWN:
        // Captured, so that a release outside the window still ends the press.
        SetCapture(m_window);
        m_button_down = true;
        m_input.push({ InputEvent::Kind::Press, at });
        return 0;
    case WM_LBUTTONUP:
        m_button_down = false;
        if (GetCapture() == m_window)
            ReleaseCapture();
        m_input.push({ InputEvent::Kind::Release, at });
        return 0;
    case WM_CAPTURECHANGED:
        // Taken away mid-press (a system dialog, Alt+Tab): the press ends
        // where nothing can be clicked, which clicks nothing.
        if (m_button_down) {
            m_button_down = false;
            m_input.push({ InputEvent::Kind::Release, { -1, -1 } });
        }
        return 0;
    case WM_MOUSEMOVE:
        if (!m_tracking_leave) {
            TRACKMOUSEEVENT track { sizeof(track), TME_LEAVE, m_window, 0 };
            m_tracking_leave = TrackMouseEvent(&track) != FALSE;
        }
        m_input.push({ InputEvent::Kind::Move, at });
        return 0;
    case WM_MOUSELEAVE:
        m_tracking_leave = false;
        m_input.push({ InputEvent::Kind::Leave, {} });
        return 0;
    case WM_KEYDOWN: {
        KeyState state { GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0 };
        if (auto stroke = m_keys.key_down(wparam, state, (lparam & (LPARAM { 1 } << 30)) != 0)) {
            InputEvent event { InputEvent::Kind::Key, {} };
            event.key = *stroke;
            m_input.push(event);
            return 0;
        }
        break;
    }
    case WM_CHAR:
        if (auto stroke = m_keys.character(wparam, (lparam & (LPARAM { 1 } << 30)) != 0)) {
            InputEvent event { InputEvent::Kind::Key, {} };
            event.key = *stroke;
            m_input.push(event);
        }
        return 0;
    case WM_SETFOCUS: m_input.push({ InputEvent::Kind::FocusIn, {} }); return 0;
    case WM_KILLFOCUS: m_input.push({ InputEvent::Kind::FocusOut, {} }); return 0;
    case WM_SETCURSOR:
        // Ours in the client area only; the frame keeps the system's sizing
        // and arrow cursors.
        if (LOWORD(lparam) == HTCLIENT) {
            SetCursor(cursor_handle());
            return TRUE;
        }
        break;
    case WM_ERASEBKGND: return 1; // WM_PAINT covers every pixel
    case WM_PAINT: {
        // Windows lost part of the window's pixels: the surface still holds them.
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(m_window, &paint);
        if (dc) {
            RECT const& r = paint.rcPaint;
            m_surface.blit_to(dc, { r.left, r.top, r.right - r.left, r.bottom - r.top });
        }
        EndPaint(m_window, &paint);
        return 0;
    }
    case WM_CLOSE:
        // The close box, Close on the window menu and Alt+F4 all end here.
        // The loop decides; the window stays until the application closes it.
        m_input.push({ InputEvent::Kind::CloseRequest, {} });
        return 0;
    case WM_SIZE:
        // Undone once the call that maximised or minimised has returned.
        if ((wparam == SIZE_MAXIMIZED && m_keeps_size) || (wparam == SIZE_MINIMIZED && m_never_minimised))
            PostMessageW(m_window, restore_message, 0, 0);
        return 0;
    case restore_message: undo_show_state(); return 0;
    case WM_ENTERSIZEMOVE: // dragged by the title bar, or the close box held
    case WM_ENTERMENULOOP: // the window menu is open
        // Windows runs its own message loop until the user lets go; the
        // framework's turns go on from a timer inside it. wine 8 runs the
        // window menu's loop as Windows does (the backend test opens it);
        // under openbox a posted SC_MOVE entered no move loop, so only a
        // real Windows shows the title-bar drag and the held close box.
        m_pump.modal_loop_entered(m_window);
        return 0;
    case WM_EXITSIZEMOVE:
    case WM_EXITMENULOOP: m_pump.modal_loop_left(m_window); return 0;
    case WM_NCLBUTTONDOWN:
    case WM_SYSCOMMAND: {
        // DefWindowProc runs loops of its own for these before any of the
        // messages above: a press on the title bar waits there to see
        // whether it becomes a drag (about half a second on Windows 10 for a
        // plain click), and a press on the close box is tracked until the
        // button goes up, with no WM_ENTERSIZEMOVE at all. So the turns go
        // on for as long as DefWindowProc has them.
        m_pump.modal_loop_entered(m_window);
        LRESULT result = DefWindowProcW(m_window, message, wparam, lparam);
        m_pump.modal_loop_left(m_window);
        return result;
    }
    case WM_TIMER:
        if (wparam == MessagePump::modal_timer_id) {
            m_pump.modal_timer(m_window);
            return 0;
        }
        break;
    case WM_DPICHANGED:
        // Moved to a monitor of another DPI, or the display's scale changed:
        // the window takes the place and size that Windows suggests (which,
        // on Windows 10 1703 and later, came from WM_GETDPISCALEDSIZE).
        // Both halves of wparam hold the new DPI.
        dpi_changed(LOWORD(wparam), *reinterpret_cast<RECT const*>(lparam));
        return 0;
    case WM_GETDPISCALEDSIZE: {
        // The window's outer size at the coming DPI: the board's client
        // area at that scale, rounded, and the frame for that DPI.
        SIZE size {};
        if (!outer_size_at(static_cast<UINT>(wparam), size))
            return FALSE;
        *reinterpret_cast<SIZE*>(lparam) = size;
        return TRUE;
    }
    case WM_GETOBJECT:
        // UI Automation asks for the window's provider; other object ids
        // (MSAA's) get Windows' own answer. The id is a DWORD in a 64-bit
        // lparam: compared as 32 bits.
        if (static_cast<LONG>(lparam) == uia::root_object_id)
            if (LRESULT answer = m_automation.answer(m_window, wparam, lparam))
                return answer;
        break;
    case automation_request_message: {
        // An Invoke or SetFocus from UI Automation's thread, now on the loop's.
        m_automation.take_request(wparam, lparam, m_input);
        return 0;
    }
    case WM_QUERYENDSESSION: return TRUE; // nothing to save: log-off and shutdown may go ahead
    case WM_ENDSESSION:
        // The session ends after this returns: the loop ends the program as
        // for the close box, without a prompt.
        if (wparam)
            m_input.push({ InputEvent::Kind::CloseRequest, {} });
        return 0;
    default: break;
    }
    return DefWindowProcW(m_window, message, wparam, lparam);
}

}
