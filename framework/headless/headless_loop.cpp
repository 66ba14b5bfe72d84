/*
 * Reads the form's next timer deadline and the backend's pending input afresh before each turn,
 * since a turn can change both, and stops once neither is due.
 */
#include "framework/headless/headless_loop.h"

namespace fw::headless {

void run_until(TApplication& application, HeadlessBackend& backend, std::uint64_t target_ms)
{
    backend.set_wait_limit_ms(target_ms);
    for (;;) {
        auto deadline = application.MainForm()->NextTimerDeadline();
        bool timer_due = deadline && *deadline <= target_ms;
        if (!timer_due && !backend.has_input_due_by(target_ms))
            break;
        application.RunTurn();
    }
    backend.set_now_ms(target_ms);
}

}
