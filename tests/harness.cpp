#include "tests/harness.h"

#include "advisor/busy.h"
#include "framework/headless/headless_loop.h"

#include <stdexcept>

namespace testing_support {

BoardHarness::BoardHarness(std::uint32_t calendar_second, bool show, double scale)
    : m_backend(scale)
{
    m_backend.set_calendar_second(calendar_second);
    m_application = std::make_unique<fw::TApplication>(m_backend);
    m_application->Initialize();
    m_application->CreateForm(m_board);
    if (show)
        m_application->ShowMainForm();
}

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
    click_at(control.Left() + control.Width() / 2, control.Top() + control.Height() / 2);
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
    while (advisor::is_busy(*m_board)) {
        if (now_ms() >= end)
            throw std::runtime_error("the board stayed busy past the limit");
        advance(10);
    }
}

}
