// Where the session bus is, found as libdbus, sd-bus and GDBus find it:
// DBUS_SESSION_BUS_ADDRESS when it is set, else $XDG_RUNTIME_DIR/bus when
// that is a socket of this user's. Nothing is started to make a bus
// (no autolaunch), and nothing here connects.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace fw::x11 {

// The socket address of the first unix: transport in a D-Bus address
// (path= or abstract=, %-escapes undone), as connect() takes it: a path, or
// a nul and the abstract name; empty for none.
std::string session_socket_address(std::string_view address);

struct SessionBusPlace {
    std::string socket;  // as session_socket_address gives it; empty for no bus to reach
    std::string refusal; // why a bus address that was given is not used; empty when none was refused
};

// From the two variables' values (null: not set) for the user `uid`.
SessionBusPlace find_session_bus(char const* bus_address, char const* runtime_dir, uid_t uid);

// From this process's environment, for its own user.
SessionBusPlace find_session_bus();

}
