// The entry routine, on whatever backend the caller picked.
#pragma once

#include "framework/application.h"
#include "framework/backend.h"

#include <memory>

namespace app {

// Initialises the application, creates the board window and runs it until it
// is closed. Returns the process's exit status: 0 after a normal close,
// non-zero when the window could not be started.
int run_morvane(fw::Backend& backend);

// For a host that runs the loop itself, a turn at a time (a web page):
// initialises the application and creates the board window, and returns the
// application for the host to show (ShowMainForm), run and keep; the board
// window goes with it. Showing it is left to the host, so that a page can do
// it in a task of its own. Returns none when the window could not be
// created, after showing why.
std::unique_ptr<fw::TApplication> create_morvane(fw::Backend& backend);

}
