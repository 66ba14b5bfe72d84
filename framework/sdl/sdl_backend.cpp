#include "framework/sdl/sdl_backend.h"

#include "framework/exception.h"
#include "framework/form.h"
#include "framework/sdl/window_hints.h"

#include <SDL.h>

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>


namespace fw::sdl {

namespace {

std::string sdl_error() { return SDL_GetError(); }

void set_icon(SDL_Window* window, TPicture const& icon)
{
    if (icon.Empty())
        return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(icon.Pixels.data()), icon.Width,
        icon.Height, 32, icon.Width * 4, SDL_PIXELFORMAT_RGB888);
    if (!surface)
        return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}

SdlBackend::SdlBackend()
    : m_previous_clock(install_clock(this))
{
}

SdlBackend::~SdlBackend()
{
    close_window();
    if (m_arrow)
        SDL_FreeCursor(m_arrow);
    if (m_hand)
        SDL_FreeCursor(m_hand);
    if (m_video_ready)
        SDL_Quit();
    if (&clock() == this)
        install_clock(m_previous_clock);
}

std::uint64_t SdlBackend::monotonic_ms() const { return SDL_GetTicks64(); }

std::uint32_t SdlBackend::calendar_second() const { return static_cast<std::uint32_t>(std::time(nullptr)); }

void SdlBackend::initialize()
{
    // Without this the window surface brings in an OpenGL renderer: ten times
    // the memory and a slower first frame, for nothing we draw.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A click on the window while another program is active is a click, not just activation.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Only on X11 can the window stay above others and choose its place; on
    // native Wayland the compositor decides both. So X11 whenever there is an
    // X display, in a Wayland session too (through XWayland), and Wayland only
    // as the fallback there. Without any display, X11 alone: trying Wayland
    // leaves libwayland's own complaint about XDG_RUNTIME_DIR on standard
    // error, ahead of our message. A driver the user names wins.
    auto is_set = [](char const* name) {
        char const* value = std::getenv(name);
        return value && *value;
    };
    if (!is_set("SDL_VIDEODRIVER")) {
        if (is_set("DISPLAY"))
            SDL_SetHint(SDL_HINT_VIDEODRIVER, is_set("WAYLAND_DISPLAY") ? "x11,wayland" : "x11");
        else if (!is_set("WAYLAND_DISPLAY"))
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        char const* display = std::getenv("DISPLAY");
        std::string which = display && *display ? "display " + std::string(display) : "display (DISPLAY is not set)";
        throw Exception("Cannot open the " + which + ": " + sdl_error());
    }
    m_video_ready = true;
    // With no display SDL quietly falls back to a driver that shows nothing.
    char const* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)
        throw Exception("Cannot open the display: no display is available (is DISPLAY set?).");
    if (std::strcmp(driver, "wayland") == 0)
        std::fputs("morvane: running on native Wayland (no X display): the window cannot stay on top of other "
                   "windows or keep its place there.\n",
            stderr);
    m_display_ready = true;
}

void SdlBackend::open_window(TForm const& form)
{
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (form.StayOnTop)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    if (form.Resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    // The position given here places the outer frame; SDL_SetWindowPosition
    // after showing would place the client area instead.
    m_window = SDL_CreateWindow(form.Caption.c_str(), form.Left, form.Top, form.ClientWidth(), form.ClientHeight(), flags);
    if (!m_window)
        throw Exception("Cannot create the window: " + sdl_error());
    if (!form.MinimizeBox && !form.MaximizeBox)
        ask_for_close_box_only(m_window);
    if (form.Icon)
        set_icon(m_window, *form.Icon);
    m_connection_fd = display_connection_fd(m_window);
    SDL_ShowWindow(m_window);
    SDL_RaiseWindow(m_window);
    if (!SDL_GetWindowSurface(m_window))
        throw Exception("Cannot draw into the window: " + sdl_error());
}

void SdlBackend::close_window()
{
    if (m_window)
        SDL_DestroyWindow(m_window);
    m_window = nullptr;
    m_exposed = false;
    m_connection_fd = -1;
}

bool SdlBackend::wait_input(std::optional<std::uint64_t> deadline_ms, InputEvent& event)
{
    for (;;) {
        SDL_Event e;
        if (!SDL_PollEvent(&e)) {
            // Nothing queued, and the pump has drained the display connection.
            int timeout_ms = -1;
            if (deadline_ms) {
                std::uint64_t now = monotonic_ms();
                if (*deadline_ms <= now)
                    return false;
                timeout_ms = static_cast<int>(std::min<std::uint64_t>(*deadline_ms - now, 1u << 30));
            }
            if (m_connection_fd >= 0) {
                // Sleep on the connection ourselves rather than in
                // SDL_WaitEventTimeout: while that waits, every event SDL
                // queues also sends a wake-up message to the window over a
                // second connection. One sent as the window closes can reach
                // the server after the window is gone, and the BadWindow
                // error it earns ends the process with status 1.
                pollfd connection { m_connection_fd, POLLIN, 0 };
                poll(&connection, 1, timeout_ms);
                continue;
            }
            int got = timeout_ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout_ms);
            if (!got)
                return false;
        }

        switch (e.type) {
        case SDL_QUIT:
            event = { InputEvent::Kind::CloseRequest, {} };
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT)
                break;
            event = { e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::Press : InputEvent::Kind::Release,
                { e.button.x, e.button.y } };
            return true;
        case SDL_MOUSEMOTION:
            event = { InputEvent::Kind::Move, { e.motion.x, e.motion.y } };
            return true;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                event = { InputEvent::Kind::CloseRequest, {} };
                return true;
            case SDL_WINDOWEVENT_LEAVE:
                event = { InputEvent::Kind::Leave, {} };
                return true;
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
                m_exposed = true;
                event = { InputEvent::Kind::Expose, {} };
                return true;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                // The window has one size and is never minimised: put it back.
                SDL_RestoreWindow(m_window);
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
        // Not ours: wait on, still bounded by the same deadline.
        if (deadline_ms && *deadline_ms <= monotonic_ms())
            return false;
    }
}

void SdlBackend::present(Framebuffer const& frame, std::span<Rect const> rects)
{
    // Until the window is on screen its pixels would be thrown away; the first
    // exposure presents the whole frame, and skipping the copy before it gets
    // that frame out sooner.
    if (!m_window || !m_exposed || rects.empty())
        return;
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (!surface)
        return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return;
    bool same_layout = surface->format->format == SDL_PIXELFORMAT_RGB888 || surface->format->format == SDL_PIXELFORMAT_ARGB8888;
    std::vector<SDL_Rect>& updates = m_updates;
    updates.clear();
    Rect surface_bounds { 0, 0, surface->w, surface->h };
    for (Rect const& rect : rects) {
        Rect r = rect.intersected(frame.bounds()).intersected(surface_bounds);
        if (r.empty())
            continue;
        for (int y = r.top; y < r.bottom(); ++y) {
            auto* dst = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch;
            std::uint32_t const* src = frame.row(y) + r.left;
            if (same_layout) {
                std::memcpy(reinterpret_cast<std::uint32_t*>(dst) + r.left, src, static_cast<std::size_t>(r.width) * 4);
                continue;
            }
            for (int x = 0; x < r.width; ++x) {
                Rgb c = Framebuffer::unpack(src[x]);
                Uint32 value = SDL_MapRGB(surface->format, c.r, c.g, c.b);
                std::memcpy(dst + static_cast<std::ptrdiff_t>(r.left + x) * surface->format->BytesPerPixel, &value,
                    surface->format->BytesPerPixel);
            }
        }
        updates.push_back({ r.left, r.top, r.width, r.height });
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    if (!updates.empty())
        SDL_UpdateWindowSurfaceRects(m_window, updates.data(), static_cast<int>(updates.size()));
}

void SdlBackend::set_cursor(TCursor cursor)
{
    // Made on first use: loading the cursor theme would delay the first frame.
    SDL_Cursor*& shape = cursor == TCursor::crHandPoint ? m_hand : m_arrow;
    if (!shape)
        shape = SDL_CreateSystemCursor(cursor == TCursor::crHandPoint ? SDL_SYSTEM_CURSOR_HAND : SDL_SYSTEM_CURSOR_ARROW);
    if (shape)
        SDL_SetCursor(shape);
}

void SdlBackend::show_error(std::string_view title, std::string_view message)
{
    std::string title_text(title);
    std::string message_text(message);
    // Parented to our window, or the box would open behind an always-on-top window.
    if (m_display_ready)
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title_text.c_str(), message_text.c_str(), m_window);
}

}
