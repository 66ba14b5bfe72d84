#include "framework/x11/access/session_bus_address.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace fw::x11 {

namespace {

constexpr std::string_view variable = "DBUS_SESSION_BUS_ADDRESS";

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A D-Bus address value with its %XX escapes undone; nothing for a bad escape.
bool unescape(std::string_view value, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            out += value[i];
            continue;
        }
        if (i + 2 >= value.size())
            return false;
        int high = hex_value(value[i + 1]);
        int low = hex_value(value[i + 2]);
        if (high < 0 || low < 0)
            return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

std::string_view next_part(std::string_view& rest, char separator)
{
    std::string_view part = rest.substr(0, rest.find(separator));
    rest.remove_prefix(std::min(rest.size(), part.size() + 1));
    return part;
}

// The socket of the first unix: entry with a path or abstract name, tried in
// the address's order, as libdbus tries them; or what makes it unreadable.
SessionBusPlace read_address(std::string_view address)
{
    while (!address.empty()) {
        std::string_view entry = next_part(address, ';');
        if (entry.empty())
            continue;
        if (entry.find(':') == std::string_view::npos)
            return { {}, "names no transport (an entry without a colon)" };
        if (!entry.starts_with("unix:"))
            continue; // tcp:, autolaunch: and the rest: not taken here
        entry.remove_prefix(5);
        while (!entry.empty()) {
            std::string_view pair = next_part(entry, ',');
            bool abstract = pair.starts_with("abstract=");
            if (!abstract && !pair.starts_with("path="))
                continue; // guid=, and a server's tmpdir=, dir= or runtime=
            std::string name;
            if (!unescape(pair.substr(pair.find('=') + 1), name))
                return { {}, "has a broken %-escape in its socket's name" };
            if (name.empty())
                return { {}, "gives an empty socket name" };
            if (name.size() >= sizeof(sockaddr_un::sun_path))
                return { {}, "names a socket longer than a socket address holds" };
            return { abstract ? std::string(1, '\0') + name : name, {} };
        }
    }
    return { {}, "names no unix:path= or unix:abstract= socket, the only kind this program connects to" };
}

}

std::string session_socket_address(std::string_view address) { return read_address(address).socket; }

SessionBusPlace find_session_bus(char const* bus_address, char const* runtime_dir, uid_t uid)
{
    // Set, it is the answer, even when it cannot be used: libdbus, sd-bus
    // and GDBus look nowhere else then. Empty counts as not set (libdbus).
    if (bus_address && *bus_address) {
        SessionBusPlace place = read_address(bus_address);
        if (!place.refusal.empty())
            place.refusal = std::string(variable) + " " + place.refusal;
        return place;
    }
    // The user's bus of a systemd or dbus-broker login. Only a socket, not
    // reached through a link, and of this user's, as libdbus checks: a
    // runtime folder inherited from another user is passed over. A relative
    // folder counts as none (the XDG base directory rules).
    if (!runtime_dir || runtime_dir[0] != '/')
        return {};
    std::string path = std::string(runtime_dir) + "/bus";
    struct stat status {};
    if (path.size() >= sizeof(sockaddr_un::sun_path) || lstat(path.c_str(), &status) != 0 || status.st_uid != uid
        || !S_ISSOCK(status.st_mode))
        return {};
    return { path, {} };
}

SessionBusPlace find_session_bus()
{
    // secure_getenv, as sd-bus reads them: nothing for a program run setuid.
    return find_session_bus(secure_getenv(variable.data()), secure_getenv("XDG_RUNTIME_DIR"), getuid());
}

}
