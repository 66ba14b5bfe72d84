// Morvane 3.0: opens the board window on the real display and runs it.
// The one place that picks the platform's backend.
#include "app/entry.h"

#if defined(_WIN32)
#    include "framework/win32/win32_backend.h"
using PlatformBackend = fw::win32::Win32Backend;
#else
#    include "framework/x11/x11_backend.h"
using PlatformBackend = fw::x11::X11Backend;
#endif

int main()
{
    PlatformBackend display;
    return app::run_morvane(display);
}
