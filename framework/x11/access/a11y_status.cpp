#include "framework/x11/access/a11y_status.h"

#include "framework/x11/access/dbus_wire.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

namespace fw::x11 {

namespace {

constexpr std::string_view status_interface = "org.a11y.Status";
// A reply past this is no bus this client understands.
constexpr std::size_t max_buffered = 1u << 20;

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

// A D-Bus address value with its %XX escapes undone; "" for a bad escape.
std::string unescape(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            out += value[i];
            continue;
        }
        if (i + 2 >= value.size())
            return {};
        int high = hex_value(value[i + 1]);
        int low = hex_value(value[i + 2]);
        if (high < 0 || low < 0)
            return {};
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

}

std::string session_socket_address(std::string_view address)
{
    while (!address.empty()) {
        std::string_view one = address.substr(0, address.find(';'));
        address.remove_prefix(std::min(address.size(), one.size() + 1));
        if (!one.starts_with("unix:"))
            continue;
        one.remove_prefix(5);
        while (!one.empty()) {
            std::string_view pair = one.substr(0, one.find(','));
            one.remove_prefix(std::min(one.size(), pair.size() + 1));
            bool abstract = pair.starts_with("abstract=");
            if (!abstract && !pair.starts_with("path="))
                continue;
            std::string name = unescape(pair.substr(pair.find('=') + 1));
            if (name.empty() || name.size() >= sizeof(sockaddr_un::sun_path))
                return {};
            return abstract ? std::string(1, '\0') + name : name;
        }
    }
    return {};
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
    char const* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    std::string socket_name = address ? session_socket_address(address) : std::string();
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
            return;
        }
        m_out.erase(m_out.begin(), m_out.begin() + sent);
    }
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
