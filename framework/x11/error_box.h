// The exception display on X11: a modal box of our own, transient for the
// board and above it, drawn with the framework's font and button look.
#pragma once

#include "framework/x11/connection.h"

#include <functional>
#include <string_view>

namespace fw::x11 {

// Shows the box over `owner` (0: none, then in the middle of the screen) and
// returns once it is dismissed: OK, Enter, Escape or its close box, or a
// close signal. Events for any other window go to `other_window_event`
// meanwhile, so that the owner can repaint; the owner takes no input then.
// Returns the server time of the event that dismissed the box (CurrentTime
// when it had none): input the owner got before it is the box's, not the owner's.
// The box is drawn at the device scale `scale`, as the board is. `sleep`,
// where given, sleeps until the display's descriptor has data, in place of
// wait_for_input: the owner's other sources go on meanwhile.
Time run_error_box(Connection const& connection, Window owner, std::string_view title, std::string_view message,
    double scale, std::function<void(XEvent const&)> const& other_window_event,
    std::function<void()> const& sleep = {});

// Answers a window manager's _NET_WM_PING, which it sends to see that the
// program still takes events.
bool answer_ping(Connection const& connection, XEvent const& event);

}
