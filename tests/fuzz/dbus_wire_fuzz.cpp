// libFuzzer's entry for the session bus client's reading: whatever a bus
// may send, cut into messages and read as the client reads it.
#include "framework/x11/access/dbus_wire.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace fw::x11;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::vector<std::uint8_t> in(data, data + size);
    // As the client does: each whole message from the front, until one is
    // cut short or is no message it can read.
    for (;;) {
        auto length = dbus::message_length(in);
        if (!length || *length == 0 || in.size() < *length)
            break;
        if (auto message = dbus::read_message(in, *length))
            (void)dbus::variant_boolean(*message);
        in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(*length));
    }
    // A length that is not the message's own is refused, never read past.
    if (auto message = dbus::read_message(in, in.size()))
        (void)dbus::variant_boolean(*message);
    return 0;
}
