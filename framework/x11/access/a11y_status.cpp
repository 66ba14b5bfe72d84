#include "framework/x11/access/a11y_status.h"

#include "framework/x11/access/dbus_wire.h"
#include "framework/x11/access/session_bus_address.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

namespace fw::x11 {

namespace {

constexpr std::string_view status_interface = "org.a11y.Status";
// A reply past this is no bus this client understands.
constexpr std::size_t max_buffered = 1u << 20;
// What waits to be sent once the socket's own buffer is full: a bus that
// lets this much pile up (each change of the setting asks twice, about
// 330 bytes) has stopped reading.
constexpr std::size_t max_queued = 1u << 16;

}

A11yStatus::~A11yStatus() { stop(); }

void A11yStatus::stop()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_out.clear();
    m_in.clear();
}

void A11yStatus::start()
{
    if (m_fd >= 0)
        return;
    SessionBusPlace bus = find_session_bus();
    if (!bus.refusal.empty())
        std::fprintf(stderr, "morvane: %s; no screen reader will hear the board.\n", bus.refusal.c_str());
    std::string const& socket_name = bus.socket;
    if (socket_name.empty())
        return;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_un where {};
    where.sun_family = AF_UNIX;
    std::memcpy(where.sun_path, socket_name.data(), socket_name.size());
    auto length = static_cast<socklen_t>(
        offsetof(sockaddr_un, sun_path) + socket_name.size() + (socket_name[0] == '\0' ? 0 : 1));
    // A local socket connects at once or not at all (EAGAIN: the bus's
    // backlog is full); no answer is waited for here.
    if (connect(fd, reinterpret_cast<sockaddr const*>(&where), length) != 0) {
        close(fd);
        return;
    }
    m_fd = fd;
    // Authentication, the bus's Hello and the questions go out together:
    // the bus reads them in order.
    std::string auth("\0AUTH EXTERNAL ", 15);
    static char const digits[] = "0123456789abcdef";
    for (char c : std::to_string(getuid())) {
        auth += digits[static_cast<unsigned char>(c) >> 4];
        auth += digits[static_cast<unsigned char>(c) & 15];
    }
    auth += "\r\nBEGIN\r\n";
    m_out.assign(auth.begin(), auth.end());
    dbus::append_call(m_out,
        { "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello", {}, false }, ++m_serial);
    // The setting's changes, whoever owns the accessibility bus by then.
    dbus::append_call(m_out,
        { "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "AddMatch",
            { "type='signal',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',path='/org/a11y/"
              "bus',arg0='org.a11y.Status'" },
            false },
        ++m_serial);
    ask();
}

// Asks both settings. Nothing is started to answer: without a running
// accessibility bus there is no reader, and one that starts later sets
// them, which the match above reports.
void A11yStatus::ask()
{
    for (auto [name, serial] : { std::pair { "IsEnabled", &m_is_enabled_serial },
             std::pair { "ScreenReaderEnabled", &m_screen_reader_serial } }) {
        *serial = ++m_serial;
        dbus::append_call(m_out,
            { "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get", { status_interface, name },
                true },
            *serial);
    }
    flush();
}

void A11yStatus::flush()
{
    while (m_fd >= 0 && !m_out.empty()) {
        ssize_t sent = send(m_fd, m_out.data(), m_out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                stop();
            break;
        }
        m_out.erase(m_out.begin(), m_out.begin() + sent);
    }
    if (m_out.size() > max_queued)
        stop(); // stalled: dropped as a broken bus is, the last answer standing
}

void A11yStatus::add_poll(std::vector<pollfd>& fds) const
{
    if (m_fd >= 0)
        fds.push_back({ m_fd, static_cast<short>(POLLIN | (m_out.empty() ? 0 : POLLOUT)), 0 });
}

void A11yStatus::after_poll(std::vector<pollfd> const& fds)
{
    for (pollfd const& fd : fds) {
        if (m_fd < 0 || fd.fd != m_fd || fd.revents == 0)
            continue;
        if (fd.revents & POLLOUT)
            flush();
        if (fd.revents & (POLLIN | POLLHUP | POLLERR))
            read();
        return;
    }
}

void A11yStatus::read()
{
    std::uint8_t buffer[4096];
    for (;;) {
        ssize_t got = recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (got <= 0) {
            stop(); // the bus went away: the last answer stands
            return;
        }
        m_in.insert(m_in.end(), buffer, buffer + got);
        if (m_in.size() > max_buffered) {
            stop();
            return;
        }
    }
    if (!m_authenticated) {
        static constexpr char line_end[] = { '\r', '\n' };
        auto end = std::search(m_in.begin(), m_in.end(), std::begin(line_end), std::end(line_end));
        if (end == m_in.end())
            return;
        if (!std::string(m_in.begin(), end).starts_with("OK ")) {
            stop(); // refused: nothing more can be asked
            return;
        }
        m_in.erase(m_in.begin(), end + 2);
        m_authenticated = true;
    }
    for (;;) {
        auto length = dbus::message_length(m_in);
        if (!length || m_in.size() < *length)
            return;
        if (*length == 0) {
            stop();
            return;
        }
        take(m_in, *length);
        if (m_fd < 0)
            return;
        m_in.erase(m_in.begin(), m_in.begin() + static_cast<std::ptrdiff_t>(*length));
    }
}

void A11yStatus::take(std::vector<std::uint8_t> const& data, std::size_t length)
{
    auto message = dbus::read_message(data, length);
    if (!message) {
        stop();
        return;
    }
    if (message->type == dbus::Type::Signal && message->member == "PropertiesChanged") {
        ask();
        return;
    }
    if (message->reply_serial == 0 || (message->type != dbus::Type::Return && message->type != dbus::Type::Error))
        return;
    // An error (no accessibility bus, no such property) answers "off".
    bool value = message->type == dbus::Type::Return && dbus::variant_boolean(*message).value_or(false);
    if (message->reply_serial == m_is_enabled_serial)
        m_is_enabled = value;
    else if (message->reply_serial == m_screen_reader_serial)
        m_screen_reader = value;
}

}
