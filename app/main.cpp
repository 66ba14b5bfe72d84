// Morvane 3.0: opens the board window on the real display and runs it.
// The one place that picks the platform's backend.
#include "app/entry.h"

#if defined(__EMSCRIPTEN__)
#include "framework/web/page_loop.h"
#include "framework/web/web_backend.h"

#include <emscripten.h>

// In a web page the page runs the loop, and the program has no main(): the
// page calls this once the module is in, in a task of its own. It creates
// the board and returns 0, or 1 where it could not; the page's first turn
// shows it. The backend and the application stay for the life of the page.
extern "C" EMSCRIPTEN_KEEPALIVE int morvane_start()
{
    static fw::web::WebBackend page;
    static bool started = false;
    if (started)
        return 1; // one board a page
    started = true;
    static auto application = app::create_morvane(page);
    if (!application)
        return 1;
    fw::web::run_from_page(*application, page);
    return 0;
}

#else // a desktop: the loop runs here until the window closes

#if defined(_WIN32)
#include "framework/win32/win32_backend.h"
using PlatformBackend = fw::win32::Win32Backend;
#else
#include "framework/x11/x11_backend.h"
using PlatformBackend = fw::x11::X11Backend;
#endif

int main()
{
    PlatformBackend display;
    return app::run_morvane(display);
}

#endif
