// The little of D-Bus's wire format that asking the session bus one
// question needs: method calls with string arguments out, and the header
// and a boolean variant of what comes back. Little-endian, as this machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw::x11::dbus {

struct Call {
    std::string_view destination;
    std::string_view path;
    std::string_view interface;
    std::string_view member;
    std::vector<std::string_view> arguments; // each a string ("s")
    bool no_auto_start = false;              // asks nothing to be started to answer
};

// Appends the call as message `serial` (from 1) to `out`.
void append_call(std::vector<std::uint8_t>& out, Call const& call, std::uint32_t serial);

enum class Type : std::uint8_t { Invalid = 0, Call = 1, Return = 2, Error = 3, Signal = 4 };

struct Message {
    Type type = Type::Invalid;
    std::uint32_t reply_serial = 0; // 0: none
    std::string member;
    std::string signature;
    std::vector<std::uint8_t> body;
};

// The length of the message that `data` begins with, once its fixed header
// is there; nullopt while it is not; 0 for what is not a message this
// client can read (big-endian, another version, absurd lengths).
std::optional<std::size_t> message_length(std::vector<std::uint8_t> const& data);

// Reads one whole message of that length from the start of `data`;
// nullopt for a malformed one.
std::optional<Message> read_message(std::vector<std::uint8_t> const& data, std::size_t length);

// The boolean of a body that is one variant ("v") holding one ("b").
std::optional<bool> variant_boolean(Message const& message);

}
