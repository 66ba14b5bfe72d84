// Renders the board on the headless backend at three moments of a session
// (at start, during a spin, with an advice lit) and writes them as PNG files
// for the documentation.
//
// usage: board_screenshots OUTPUT_DIR
#include "board/unit1.h"
#include "framework/application.h"
#include "framework/headless/headless_backend.h"
#include "framework/headless/headless_loop.h"

#include <cairo.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool write_png(fw::Framebuffer const& screen, std::string const& path)
{
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, screen.width());
    std::vector<unsigned char> data(static_cast<std::size_t>(stride) * static_cast<std::size_t>(screen.height()));
    for (int y = 0; y < screen.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data.data() + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < screen.width(); ++x)
            row[x] = screen.row(y)[x]; // both 0x00RRGGBB
    }
    cairo_surface_t* surface
        = cairo_image_surface_create_for_data(data.data(), CAIRO_FORMAT_RGB24, screen.width(), screen.height(), stride);
    bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok)
        std::fprintf(stderr, "board_screenshots: cannot write '%s'\n", path.c_str());
    return ok;
}

class Session {
public:
    Session()
    {
        m_backend.set_calendar_second(1000000000u);
        m_application.Initialize();
        m_application.CreateForm(m_board);
        m_application.ShowMainForm();
    }

    void advance(std::uint64_t ms)
    {
        fw::headless::run_until(m_application, m_backend, m_backend.monotonic_ms() + ms);
    }

    void click(fw::TControl const& control)
    {
        fw::Point at { control.Left() + control.Width() / 2, control.Top() + control.Height() / 2 };
        m_backend.inject({ fw::InputEvent::Kind::Press, at });
        m_backend.inject({ fw::InputEvent::Kind::Release, at });
        advance(0);
    }

    TMorvane_3& board() { return *m_board; }
    fw::Framebuffer const& screen() const { return m_backend.screen(); }

private:
    fw::headless::HeadlessBackend m_backend;
    fw::TApplication m_application { m_backend };
    TMorvane_3* m_board = nullptr;
};

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: board_screenshots OUTPUT_DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    Session session;
    session.advance(20);
    bool ok = write_png(session.screen(), dir + "/board-start.png");
    session.click(*session.board().Num_17);
    session.advance(650);
    ok = write_png(session.screen(), dir + "/board-spin.png") && ok;
    while (session.board().Timer1->Enabled() || session.board().Timer2->Enabled())
        session.advance(50);
    session.advance(20);
    ok = write_png(session.screen(), dir + "/board-advice.png") && ok;
    return ok ? 0 : 1;
}
