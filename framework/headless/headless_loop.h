// Drives the application's loop on the headless backend, turn by turn, as the
// real loop would run, but without ever sleeping.
#pragma once

#include "framework/application.h"
#include "framework/headless/headless_backend.h"

#include <cstdint>

namespace fw::headless {

// Runs turns while injected input or a timer deadline falls due by
// `target_ms`, deadline to deadline, then leaves the clock at `target_ms`.
void run_until(TApplication& application, HeadlessBackend& backend, std::uint64_t target_ms);

}
