// Linked into the test site only: window.morvaneTest.raise(message) makes the
// framework run a handler that throws fw::Exception(message), so that a
// browser test can see the error dialog and the board going on after it.
#include "framework/exception.h"
#include "framework/web/page_loop.h"

#include <emscripten.h>

#include <string>

// clang-format off
// Newer Emscripten links a runtime helper only when the code that calls it
// says so; older versions, without EM_JS_DEPS, always link these.
#ifdef EM_JS_DEPS
EM_JS_DEPS(morvane_raise_hook, "$lengthBytesUTF8,$stringToUTF8");
#endif
EM_JS(int, js_raise_message_length, (), { return lengthBytesUTF8(Module.board.raiseMessage || ""); });
EM_JS(void, js_copy_raise_message, (char* into, int capacity), {
    stringToUTF8(Module.board.raiseMessage || "", into, capacity);
});
EM_JS(void, js_offer_raise, (), {
    window.morvaneTest = {
        raise(message) {
            Module.board.raiseMessage = String(message);
            Module._morvane_test_raise();
        },
    };
});
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void morvane_test_raise()
{
    std::string message(static_cast<std::size_t>(js_raise_message_length()) + 1, '\0');
    js_copy_raise_message(message.data(), static_cast<int>(message.size()));
    message.resize(message.size() - 1);
    if (fw::TApplication* application = fw::web::page_application())
        application->Guarded([&message] { throw fw::Exception(message); });
}

namespace {

// Offered as soon as the program has loaded.
struct OfferRaise {
    OfferRaise() { js_offer_raise(); }
} const offer_raise;

}
