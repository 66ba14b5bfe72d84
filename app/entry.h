// The entry routine, on whatever backend the caller picked.
#pragma once

#include "framework/backend.h"

namespace app {

// Initialises the application, creates the board window and runs it until it
// is closed. Returns the process's exit status: 0 after a normal close,
// non-zero when the window could not be started.
int run_morvane(fw::Backend& backend);

}
