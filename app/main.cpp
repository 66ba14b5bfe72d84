// Morvane 3.0: opens the board window on the real display and runs it.
#include "app/entry.h"
#include "framework/sdl/sdl_backend.h"

int main()
{
    fw::sdl::SdlBackend display;
    return app::run_morvane(display);
}
