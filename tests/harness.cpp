/*
 * Drives a real board in virtual time. A pointer, key or focus call queues one event and runs the
 * loop up to the present moment, so the event has been handled when the call returns and the clock
 * has not moved. Time passes in advance, and in run_until_idle, which is built on it. The frame
 * comparison at the end stands apart: it needs no board, just two framebuffers.
 */
#include "tests/harness.h"

#include "advisor/busy.h"
#include "framework/headless/headless_loop.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace testing_support {

BoardHarness::BoardHarness(std::uint32_t calendar_second, bool show, double scale)
    : m_backend(scale)
{
    // Set before the form is created, so that creation already sees the chosen second.
    m_backend.set_calendar_second(calendar_second);
    m_application = std::make_unique<fw::TApplication>(m_backend);
    m_application->Initialize();
    m_application->CreateForm(m_board);
    if (show)
        m_application->ShowMainForm();
}

// The application is destroyed before the backend it uses, as it is declared later. The board
// pointer is only borrowed and is not deleted here.
BoardHarness::~BoardHarness() = default;

void BoardHarness::settle() { fw::headless::run_until(*m_application, m_backend, now_ms()); }

void BoardHarness::press(int x, int y)
{
    m_backend.inject({ fw::InputEvent::Kind::Press, { x, y } });
    settle();
}

void BoardHarness::release(int x, int y)
{
    m_backend.inject({ fw::InputEvent::Kind::Release, { x, y } });
    settle();
}

void BoardHarness::move(int x, int y)
{
    m_backend.inject({ fw::InputEvent::Kind::Move, { x, y } });
    settle();
}

void BoardHarness::click_at(int x, int y)
{
    press(x, y);
    release(x, y);
}

void BoardHarness::click(fw::TControl const& control)
{
    // The middle in the control's own units, with no scale applied; click_at takes device pixels,
    // so the two agree at scale 1.
    click_at(control.Left() + control.Width() / 2, control.Top() + control.Height() / 2);
}

void BoardHarness::key(fw::KeyStroke stroke)
{
    fw::InputEvent event { fw::InputEvent::Kind::Key, {} };
    event.key = stroke;
    m_backend.inject(event);
    settle();
}

void BoardHarness::window_focus(bool focused)
{
    m_backend.inject({ focused ? fw::InputEvent::Kind::FocusIn : fw::InputEvent::Kind::FocusOut, {} });
    settle();
}

void BoardHarness::advance(std::uint64_t ms)
{
    fw::headless::run_until(*m_application, m_backend, now_ms() + ms);
    // What a test changed by hand reaches the screen as at the loop's next turn.
    m_board->PaintDirty();
}

void BoardHarness::run_until_idle(std::uint64_t limit_ms)
{
    std::uint64_t end = now_ms() + limit_ms;
    // An idle board returns at once without moving time. A busy one is looked at every 10 ms, so
    // with a limit of 25 it is checked at 0, 10, 20 and 30, and the last check throws.
    while (advisor::is_busy(*m_board)) {
        if (now_ms() >= end)
            throw std::runtime_error("the board stayed busy past the limit");
        advance(10);
    }
}

double reduced_difference(fw::Framebuffer const& half, fw::Framebuffer const& twice)
{
    long long sums[3] = { 0, 0, 0 };
    for (int y = 0; y < half.height(); ++y)
        for (int x = 0; x < half.width(); ++x) {
            fw::Rgb a = half.pixel(x, y);
            fw::Rgb q[4] = { twice.pixel(2 * x, 2 * y), twice.pixel(2 * x + 1, 2 * y), twice.pixel(2 * x, 2 * y + 1),
                twice.pixel(2 * x + 1, 2 * y + 1) };
            // Four pixels are summed and compared with four times the one, which keeps the sums in
            // whole numbers. Reds of 10, 10, 10 and 14 against 10 give |44 - 40| = 4, and the
            // division by 4 below makes that one level. `twice` must cover double the width and
            // height of `half`.
            sums[0] += std::abs(q[0].r + q[1].r + q[2].r + q[3].r - 4 * a.r);
            sums[1] += std::abs(q[0].g + q[1].g + q[2].g + q[3].g - 4 * a.g);
            sums[2] += std::abs(q[0].b + q[1].b + q[2].b + q[3].b - 4 * a.b);
        }
    double pixels = 4.0 * half.width() * half.height();
    return std::max({ sums[0] / pixels, sums[1] / pixels, sums[2] / pixels });
}

}
