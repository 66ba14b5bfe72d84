// Morvane 3.0: opens the board window on the real display and runs it.
// The one place that picks the platform's backend.
#include "app/entry.h"

#if defined(__EMSCRIPTEN__)
#include "framework/web/page_loop.h"
#include "framework/web/web_backend.h"

// In a web page the page runs the loop: main starts the board and returns,
// and the backend and the application stay for the life of the page.
int main()
{
    static fw::web::WebBackend page;
    static auto application = app::start_morvane(page);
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
