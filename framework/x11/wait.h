// Sleeping until the display connection has data, a deadline passes or the
// user asks the program to end with SIGINT or SIGTERM (Ctrl+C in a terminal,
// a session's shutdown, kill), which counts as closing the window.
#pragma once

#include <poll.h>

#include <cstdint>
#include <optional>
#include <span>

namespace fw::x11 {

// Catches SIGINT and SIGTERM from now on: they are held back except while
// wait_for_input sleeps, so that none is lost between a check and the sleep.
void catch_close_signals();
void release_close_signals();
// Whether a caught signal asks to close; true once per signal.
bool take_close_request();
bool close_requested();

// Sleeps until `fd` is readable, `timeout_ms` passes (none: no limit) or a
// close signal arrives. Does not read anything.
void wait_for_input(int fd, std::optional<std::uint64_t> timeout_ms);
// The same for several descriptors, each with its own events; their
// revents say what woke the sleep.
void wait_for_input(std::span<pollfd> fds, std::optional<std::uint64_t> timeout_ms);

}
