// Window-manager hints for the real window.
#pragma once

struct SDL_Window;

namespace fw::sdl {

// A window with a close box and a system menu only. The window manager may
// still draw a minimise button; the loop undoes a minimise.
void ask_for_close_box_only(SDL_Window* window);

// The file descriptor of the display connection that carries `window`'s
// events, or -1 where there is none to wait on (not X11).
int display_connection_fd(SDL_Window* window);

}
