// Takes and dispatches the thread's Windows messages until input arrives or
// the loop's next deadline comes, also while Windows runs a modal loop of its
// own (a title-bar drag, the window menu). Knows nothing of the board.
//
// Why a fiber of its own: while the user drags the window by its title bar,
// holds its close box or has its window menu open, Windows runs a message
// loop inside DefWindowProc and returns only when the user lets go. Those
// loops still dispatch timer messages. So the messages are taken on a second
// fiber: a timer message during a modal loop switches back to the framework's
// loop, which fires its due timers and paints as at any other turn, and its
// next wait switches back into the modal loop. No framework code ever runs
// inside user32's frames, and nothing can unwind through them.
#pragma once

#include "framework/clock.h"
#include "framework/win32/input_queue.h"

#include <windows.h>

#include <cstdint>
#include <optional>

namespace fw::win32 {

class MessagePump {
public:
    // Deadlines are in `clock`'s monotonic milliseconds.
    MessagePump(InputQueue& input, Clock const& clock) noexcept;
    ~MessagePump();
    MessagePump(MessagePump const&) = delete;
    MessagePump& operator=(MessagePump const&) = delete;

    // Makes the calling thread a fiber (unless it is one) and the pump's own
    // fiber. Returns false, with GetLastError set, when Windows cannot.
    bool start() noexcept;

    // Runs on the framework's fiber: dispatches messages until `m_input` holds
    // input or the clock reaches `deadline_ms` (no deadline: until input).
    // WM_QUIT becomes a close request.
    void wait(std::optional<std::uint64_t> deadline_ms) noexcept;

    // --- from the window procedure, on whichever fiber dispatched the message ---
    void modal_loop_entered(HWND window) noexcept;
    void modal_loop_left(HWND window) noexcept;
    // WM_TIMER with modal_timer_id.
    void modal_timer(HWND window) noexcept;

    // Before the window goes: asks Windows to end a modal loop that the
    // pump's fiber is inside, and lets it end (bounded).
    void leave_modal_loops(HWND window) noexcept;

    static constexpr UINT_PTR modal_timer_id = 0x4D42; // "MB"

private:
    static void CALLBACK fiber_main(void* self) noexcept;
    [[noreturn]] void pump_forever() noexcept;
    void pump_until_wait_is_over() noexcept;
    bool wait_is_over() const noexcept;
    std::uint64_t now_ms() const noexcept { return m_clock.monotonic_ms(); }
    void back_to_framework() noexcept;
    void into_pump() noexcept;
    void arm_modal_timer(HWND window) noexcept;

    InputQueue& m_input;
    Clock const& m_clock;
    std::optional<std::uint64_t> m_deadline_ms;
    void* m_framework_fiber = nullptr;
    void* m_pump_fiber = nullptr;
    bool m_converted_thread = false; // this pump made the thread a fiber
    // Which fiber runs: every switch goes through this class.
    bool m_on_pump_fiber = false;
    int m_modal_depth = 0;
};

}
