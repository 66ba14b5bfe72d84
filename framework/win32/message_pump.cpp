#include "framework/win32/message_pump.h"

#include <algorithm>

namespace fw::win32 {

MessagePump::MessagePump(InputQueue& input, Clock const& clock) noexcept
    : m_input(input)
    , m_clock(clock)
{
}

MessagePump::~MessagePump()
{
    // Runs on the framework's fiber: the pump's fiber is suspended, never running.
    if (m_pump_fiber)
        DeleteFiber(m_pump_fiber);
    if (m_converted_thread)
        ConvertFiberToThread();
}

bool MessagePump::start() noexcept
{
    if (m_pump_fiber)
        return true;
    if (IsThreadAFiber()) {
        // mingw-w64 reads the fiber from the thread block through an
        // intrinsic that GCC 12 takes for an access past an empty array.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
        m_framework_fiber = GetCurrentFiber();
#pragma GCC diagnostic pop
    } else {
        m_framework_fiber = ConvertThreadToFiberEx(nullptr, FIBER_FLAG_FLOAT_SWITCH);
        if (!m_framework_fiber)
            return false;
        m_converted_thread = true;
    }
    // The default stack size of the program: DefWindowProc's modal loops and
    // the window procedure run on it.
    m_pump_fiber = CreateFiberEx(0, 0, FIBER_FLAG_FLOAT_SWITCH, &MessagePump::fiber_main, this);
    return m_pump_fiber != nullptr;
}

void CALLBACK MessagePump::fiber_main(void* self) noexcept { static_cast<MessagePump*>(self)->pump_forever(); }

void MessagePump::pump_forever() noexcept
{
    for (;;) {
        pump_until_wait_is_over();
        back_to_framework();
    }
}

bool MessagePump::wait_is_over() const noexcept
{
    return !m_input.empty() || (m_deadline_ms && *m_deadline_ms <= now_ms());
}

void MessagePump::back_to_framework() noexcept
{
    m_on_pump_fiber = false;
    SwitchToFiber(m_framework_fiber);
    m_on_pump_fiber = true;
}

void MessagePump::into_pump() noexcept
{
    m_on_pump_fiber = true;
    SwitchToFiber(m_pump_fiber);
    m_on_pump_fiber = false;
}

void MessagePump::wait(std::optional<std::uint64_t> deadline_ms) noexcept
{
    m_deadline_ms = deadline_ms;
    if (!m_input.empty())
        return; // taken before any more messages, as they came
    if (m_pump_fiber && !m_on_pump_fiber)
        into_pump(); // back once the wait is over
    else
        pump_until_wait_is_over(); // not started: no modal loop is kept going
}

void MessagePump::pump_until_wait_is_over() noexcept
{
    for (;;) {
        MSG message;
        while (m_input.empty() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                m_input.push({ InputEvent::Kind::CloseRequest, {} });
                break;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (wait_is_over())
            return;
        DWORD timeout = INFINITE;
        if (m_deadline_ms) {
            std::uint64_t now = now_ms();
            std::uint64_t left = *m_deadline_ms > now ? *m_deadline_ms - now : 0;
            // Never INFINITE (0xFFFFFFFF) by accident.
            timeout = static_cast<DWORD>(std::min<std::uint64_t>(left, 0x7FFFFFFF));
        }
        // The wait ends late by up to the system timer's period (15.6 ms by
        // default); the timers keep their cadence because they re-arm from
        // their deadlines, not from the moment they fire.
        MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

void MessagePump::arm_modal_timer(HWND window) noexcept
{
    if (m_input.empty() && !m_deadline_ms) {
        KillTimer(window, modal_timer_id); // nothing is due: sleep until the user lets go
        return;
    }
    std::uint64_t wait_ms = 0;
    if (m_input.empty()) {
        std::uint64_t now = now_ms();
        wait_ms = *m_deadline_ms > now ? *m_deadline_ms - now : 0;
    }
    // Windows makes anything shorter USER_TIMER_MINIMUM (10 ms) and rounds up
    // to its timer's period; the framework's timers re-arm from their
    // deadlines, so a late turn costs them no ticks.
    auto elapse = static_cast<UINT>(std::clamp<std::uint64_t>(wait_ms, USER_TIMER_MINIMUM, 0x7FFFFFFF));
    SetTimer(window, modal_timer_id, elapse, nullptr);
}

void MessagePump::modal_loop_entered(HWND window) noexcept
{
    ++m_modal_depth;
    arm_modal_timer(window);
}

void MessagePump::modal_loop_left(HWND window) noexcept
{
    if (m_modal_depth > 0)
        --m_modal_depth;
    if (m_modal_depth == 0)
        KillTimer(window, modal_timer_id);
}

void MessagePump::modal_timer(HWND window) noexcept
{
    if (m_modal_depth == 0) {
        KillTimer(window, modal_timer_id); // one that was already queued when the loop ended
        return;
    }
    // A modal loop that a nested loop on the framework's own fiber runs (the
    // error box's) cannot hand back: the framework is inside that call.
    if (!m_on_pump_fiber)
        return;
    if (wait_is_over())
        back_to_framework(); // one turn of the framework; its next wait resumes here
    arm_modal_timer(window);
}

void MessagePump::leave_modal_loops(HWND window) noexcept
{
    // Each attempt lets the loop run until its next timer message (10 ms or so).
    for (int attempt = 0; attempt < 50 && m_modal_depth > 0 && m_pump_fiber && !m_on_pump_fiber; ++attempt) {
        EndMenu();
        SendMessageW(window, WM_CANCELMODE, 0, 0);
        m_deadline_ms = now_ms();
        into_pump();
    }
}

}
