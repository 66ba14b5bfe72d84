/*
 * Turns SIGINT and SIGTERM into a flag that event loops check, and sleeps on descriptors.
 * catch_close_signals blocks both signals and keeps the earlier mask, which ppoll puts back only
 * while it sleeps; release_close_signals restores mask and handlers.
 */
#include "framework/x11/wait.h"

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <ctime>

namespace fw::x11 {

namespace {

volatile sig_atomic_t close_signal = 0;
bool catching = false;
sigset_t unblocked_mask; // the mask before we held the signals back
struct sigaction previous_int {};
struct sigaction previous_term {};

void on_close_signal(int) { close_signal = 1; }

}

void catch_close_signals()
{
    // A second pass would save our own handler as the previous one.
    if (catching)
        return;
    struct sigaction action {};
    action.sa_handler = on_close_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_int);
    sigaction(SIGTERM, &action, &previous_term);
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigprocmask(SIG_BLOCK, &held, &unblocked_mask);
    catching = true;
}

void release_close_signals()
{
    if (!catching)
        return;
    // Unblocking comes first: a signal still held then reaches our handler, not the restored one,
    // which could end the program.
    sigprocmask(SIG_SETMASK, &unblocked_mask, nullptr);
    sigaction(SIGINT, &previous_int, nullptr);
    sigaction(SIGTERM, &previous_term, nullptr);
    catching = false;
}

bool close_requested() { return close_signal != 0; }

bool take_close_request()
{
    bool requested = close_signal != 0;
    close_signal = 0;
    return requested;
}

void wait_for_input(int fd, std::optional<std::uint64_t> timeout_ms)
{
    pollfd connection { fd, POLLIN, 0 };
    wait_for_input(std::span(&connection, 1), timeout_ms);
}

void wait_for_input(std::span<pollfd> fds, std::optional<std::uint64_t> timeout_ms)
{
    timespec limit {};
    if (timeout_ms) {
        // Capped at about 24 days. 2500 ms becomes 2 s and 500000000 ns.
        std::uint64_t ms = std::min<std::uint64_t>(*timeout_ms, 1ull << 31);
        limit.tv_sec = static_cast<time_t>(ms / 1000);
        limit.tv_nsec = static_cast<long>(ms % 1000) * 1000000;
    }
    // The held signals are let in only during the sleep, atomically.
    for (pollfd& fd : fds)
        fd.revents = 0;
    // A signal ends the sleep early with revents still zero, so callers check the close flag
    // again.
    ppoll(fds.data(), fds.size(), timeout_ms ? &limit : nullptr, catching ? &unblocked_mask : nullptr);
}

}
