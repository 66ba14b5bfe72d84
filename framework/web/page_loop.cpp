#include "framework/web/page_loop.h"

#include "framework/web/page_access.h"

#include <emscripten.h>

#include <cstdint>
#include <iterator>

// clang-format off
EM_JS(void, js_start_turns, (), { Module.board.startTurns(); });
// clang-format on

namespace fw::web {

namespace {

TApplication* running_application = nullptr;
WebBackend* running_backend = nullptr;

}

void run_from_page(TApplication& application, WebBackend& backend)
{
    running_application = &application;
    running_backend = &backend;
    forget_page_access();
    js_start_turns();
}

TApplication* page_application() { return running_application; }

}

extern "C" {

// Runs turns until the queued input is taken, then tells the page when the
// next turn is due: monotonic milliseconds, 0 for at once, -1 for none, or
// -2 when the board could not be shown and the page stops.
// On a slow phone's main thread each step is a task of its own: the
// program's start creates the board, the first turn shows it (its scale
// and framebuffers), the turns after paint it a few rows each, and the one
// after a paint tells assistive technology what changed, so that the task
// of a tap ends with the tap's own paint.
EMSCRIPTEN_KEEPALIVE double morvane_turn()
{
    using fw::web::running_application;
    using fw::web::running_backend;
    if (!running_application)
        return -1;
    if (!running_application->Shown()) {
        if (running_application->Guarded([] { running_application->ShowMainForm(); }))
            return 0;
        running_application = nullptr; // the error is on show; no more turns
        return -2;
    }
    fw::TForm* form = running_application->MainForm();
    std::uint64_t presented = running_backend->presents();
    // Handlers are guarded inside the turn; this catches what the loop itself
    // might throw, so that the page's next wake-up is still armed.
    running_application->Guarded([] {
        do
            running_application->RunTurn();
        while (running_backend->has_input());
    });
    if (form->PaintPending() || running_backend->presents() != presented)
        return 0;
    running_application->Guarded([form] { fw::web::tell_page_access(*form); });
    auto deadline = form->NextTimerDeadline();
    return deadline ? static_cast<double>(*deadline) : -1.0;
}

// One pointer event: kind 0 press, 1 release, 2 move, 3 leave, 4 the canvas
// lost its pixels; (x, y) in the canvas's device pixels, which the form
// maps to the board's.
EMSCRIPTEN_KEEPALIVE void morvane_input(int kind, int x, int y)
{
    using Kind = fw::InputEvent::Kind;
    static Kind const kinds[] = { Kind::Press, Kind::Release, Kind::Move, Kind::Leave, Kind::Expose };
    if (!fw::web::running_backend || kind < 0 || kind >= static_cast<int>(std::size(kinds)))
        return;
    fw::web::running_backend->queue_input({ kinds[kind], { x, y } });
}

// A key on the board's accessible layer, numbered as board_access.js
// numbers them: 1 Tab, 2 Enter, 3 Space, 4 left, 5 right, 6 up, 7 down,
// 8 Home, 9 End, 10 a digit (`digit`). The form's keyboard rules move its
// focus; the page then asks where it went (morvane_focused_node).
EMSCRIPTEN_KEEPALIVE void morvane_key(int key, int digit, int shift, int ctrl, int repeat)
{
    using fw::TKey;
    static TKey const keys[] = { TKey::None, TKey::Tab, TKey::Enter, TKey::Space, TKey::Left, TKey::Right, TKey::Up,
        TKey::Down, TKey::Home, TKey::End, TKey::Digit };
    if (!fw::web::running_backend || key <= 0 || key >= static_cast<int>(std::size(keys)) || digit < 0 || digit > 9)
        return;
    fw::InputEvent event { fw::InputEvent::Kind::Key, {} };
    event.key = { keys[key], digit, shift != 0, ctrl != 0, repeat != 0 };
    fw::web::running_backend->queue_input(event);
}

// The access node that holds the form's keyboard focus, as page_access.cpp
// numbers the nodes; -1 for none.
EMSCRIPTEN_KEEPALIVE int morvane_focused_node()
{
    using fw::web::running_application;
    if (!running_application || !running_application->MainForm())
        return -1;
    auto node = running_application->MainForm()->FocusedNode();
    return node ? static_cast<int>(*node) : -1;
}

// The page's focus moved to node `index` (Tab, a screen reader): the form's
// focus follows. Returns 1 where it did.
EMSCRIPTEN_KEEPALIVE int morvane_focus_node(int index)
{
    using fw::web::running_application;
    if (!running_application || !running_application->MainForm() || index < 0)
        return 0;
    return running_application->MainForm()->FocusNode(static_cast<std::size_t>(index)) ? 1 : 0;
}

// Assistive technology activated node `index` (a screen reader's click):
// the form takes it as it takes Enter, where it is available.
EMSCRIPTEN_KEEPALIVE void morvane_take_node(int index)
{
    if (!fw::web::running_backend || index < 0)
        return;
    fw::InputEvent event { fw::InputEvent::Kind::TakeNode, {} };
    event.node = static_cast<std::size_t>(index);
    fw::web::running_backend->queue_input(event);
}

// The page measured the board's canvas anew (see WebBackend::measured);
// the next turn takes a new scale.
EMSCRIPTEN_KEEPALIVE void morvane_measured(int board_width, int device_width, double css_scale)
{
    if (fw::web::running_backend)
        fw::web::running_backend->measured(board_width, device_width, css_scale);
}
}
