// Whether the desktop has assistive technology on: org.a11y.Status's
// IsEnabled or ScreenReaderEnabled on the session bus, asked without
// blocking and followed while the program runs. Its socket joins the
// program's own wait. Where there is no session bus nothing is asked and
// nothing is started to make one; nor is the accessibility bus started to
// answer.
#pragma once

#include <poll.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fw::x11 {

class A11yStatus {
public:
    A11yStatus() = default;
    ~A11yStatus();
    A11yStatus(A11yStatus const&) = delete;
    A11yStatus& operator=(A11yStatus const&) = delete;

    // Connects to the session bus (session_bus_address.h) and asks; no bus,
    // or one that cannot be reached, leaves the answer false.
    void start();
    // Its socket, while it is connected, to wait on with the display.
    void add_poll(std::vector<pollfd>& fds) const;
    // Reads and writes what `fds` (as polled) allows.
    void after_poll(std::vector<pollfd> const& fds);
    // The last answer: assistive technology is on.
    bool enabled() const { return m_is_enabled || m_screen_reader; }

private:
    void ask();
    void flush();
    void read();
    void take(std::vector<std::uint8_t> const& data, std::size_t length);
    void stop();

    int m_fd = -1;
    bool m_authenticated = false;
    std::vector<std::uint8_t> m_out;
    std::vector<std::uint8_t> m_in;
    std::uint32_t m_serial = 0;
    std::uint32_t m_is_enabled_serial = 0;
    std::uint32_t m_screen_reader_serial = 0;
    bool m_is_enabled = false;
    bool m_screen_reader = false;
};

}
