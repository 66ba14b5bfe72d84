// The real window, on SDL2 with software presentation: the client area is
// our framebuffer, copied to the window surface one changed rectangle at a time.
#pragma once

#include "framework/backend.h"
#include "framework/clock.h"

#include <SDL_rect.h>

#include <vector>

struct SDL_Window;
struct SDL_Cursor;

namespace fw::sdl {

class SdlBackend final : public Backend, public Clock {
public:
    SdlBackend();
    ~SdlBackend() override;

    std::uint64_t monotonic_ms() const override;
    std::uint32_t calendar_second() const override;

    void initialize() override;
    void open_window(TForm const& form) override;
    void close_window() override;
    bool wait_input(std::optional<std::uint64_t> deadline_ms, InputEvent& event) override;
    void present(Framebuffer const& frame, std::span<Rect const> rects) override;
    void set_cursor(TCursor cursor) override;
    void show_error(std::string_view title, std::string_view message) override;

private:
    Clock const* m_previous_clock = nullptr;
    bool m_video_ready = false;
    bool m_display_ready = false;
    std::vector<SDL_Rect> m_updates; // kept between presents: a repaint allocates nothing
    bool m_exposed = false; // the window has been on screen
    SDL_Window* m_window = nullptr;
    int m_connection_fd = -1; // the window's display connection, to sleep on
    SDL_Cursor* m_arrow = nullptr;
    SDL_Cursor* m_hand = nullptr;
};

}
