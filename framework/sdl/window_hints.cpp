// Window-manager hints that SDL has no call for. Kept apart because the X11
// headers define macros (Expose, None, ...) that clash with our names.
#include "framework/sdl/window_hints.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#    include <X11/Xlib.h>
#endif

namespace fw::sdl {

// A window with a close box and a system menu only. The window manager may
// still draw a minimise button; the loop undoes a minimise (see wait_input).
void ask_for_close_box_only([[maybe_unused]] SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    struct {
        unsigned long flags, functions, decorations;
        long input_mode;
        unsigned long status;
    } hints {};
    constexpr unsigned long hints_functions = 1, hints_decorations = 2;
    constexpr unsigned long func_move = 1ul << 2, func_close = 1ul << 5;
    constexpr unsigned long decor_border = 1ul << 1, decor_title = 1ul << 3, decor_menu = 1ul << 4;
    hints.flags = hints_functions | hints_decorations;
    hints.functions = func_move | func_close;
    hints.decorations = decor_border | decor_title | decor_menu;
    Display* display = info.info.x11.display;
    Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, info.info.x11.window, motif, motif, 32, PropModeReplace,
        reinterpret_cast<unsigned char const*>(&hints), 5);
#endif
}

int display_connection_fd([[maybe_unused]] SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        return XConnectionNumber(info.info.x11.display);
#endif
    return -1;
}

}
