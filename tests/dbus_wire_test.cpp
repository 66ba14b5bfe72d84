// The little of D-Bus that asking whether assistive technology is on takes:
// calls written, and replies and signals read, with what a broken, hostile
// or stalled bus may send answered soundly.
#include "framework/x11/access/a11y_status.h"
#include "framework/x11/access/dbus_wire.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace fw::x11;

namespace {

// A message as a bus sends it, little-endian: a reply to `reply_serial`
// (type 2, or an error, 3), or with a member, a signal (4).
std::vector<std::uint8_t> reply(std::uint8_t type, std::uint32_t reply_serial, std::vector<std::uint8_t> const& body,
    char const* signature = "v", std::string const& member = "")
{
    std::vector<std::uint8_t> fields;
    auto u32 = [](std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    if (member.empty()) {
        // REPLY_SERIAL (5), variant "u".
        fields.insert(fields.end(), { 5, 1, 'u', 0 });
        u32(fields, reply_serial);
    } else {
        // MEMBER (3), variant "s".
        fields.insert(fields.end(), { 3, 1, 's', 0 });
        u32(fields, static_cast<std::uint32_t>(member.size()));
        fields.insert(fields.end(), member.begin(), member.end());
        fields.push_back(0);
        while (fields.size() % 8 != 0)
            fields.push_back(0);
    }
    // SIGNATURE (8), variant "g".
    std::string sig(signature);
    fields.insert(fields.end(), { 8, 1, 'g', 0, static_cast<std::uint8_t>(sig.size()) });
    fields.insert(fields.end(), sig.begin(), sig.end());
    fields.push_back(0);
    std::size_t fields_length = fields.size();
    while (fields.size() % 8 != 0)
        fields.push_back(0);
    std::vector<std::uint8_t> message { 'l', type, 0, 1 };
    u32(message, static_cast<std::uint32_t>(body.size()));
    u32(message, 7);
    u32(message, static_cast<std::uint32_t>(fields_length));
    message.insert(message.end(), fields.begin(), fields.end());
    message.insert(message.end(), body.begin(), body.end());
    return message;
}

std::vector<std::uint8_t> const variant_true { 1, 'b', 0, 0, 1, 0, 0, 0 };
std::vector<std::uint8_t> const variant_false { 1, 'b', 0, 0, 0, 0, 0, 0 };

std::optional<dbus::Message> read_whole(std::vector<std::uint8_t> const& data)
{
    auto length = dbus::message_length(data);
    if (!length || *length == 0 || *length > data.size())
        return std::nullopt;
    return dbus::read_message(data, *length);
}

TEST(DbusWire, ACallIsReadBackAsWritten)
{
    std::vector<std::uint8_t> out { 'x' }; // appended after what is there
    dbus::append_call(out,
        { "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Get", { "org.a11y.Status", "IsEnabled" },
            true },
        3);
    std::vector<std::uint8_t> call(out.begin() + 1, out.end());
    EXPECT_EQ(call[2], 0x2) << "no auto-start";
    auto length = dbus::message_length(call);
    ASSERT_TRUE(length);
    EXPECT_EQ(*length, call.size());
    auto message = dbus::read_message(call, *length);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->type, dbus::Type::Call);
    EXPECT_EQ(message->member, "Get");
    EXPECT_EQ(message->signature, "ss");
    // Two strings, each length, text and a nul, the second aligned to 4.
    EXPECT_EQ(message->body.size(), 4u + 15 + 1 + 4 + 9 + 1);
}

TEST(DbusWire, RepliesGiveTheirBoolean)
{
    auto yes = read_whole(reply(2, 4, variant_true));
    ASSERT_TRUE(yes);
    EXPECT_EQ(yes->type, dbus::Type::Return);
    EXPECT_EQ(yes->reply_serial, 4u);
    EXPECT_EQ(dbus::variant_boolean(*yes), true);
    auto no = read_whole(reply(2, 5, variant_false));
    ASSERT_TRUE(no);
    EXPECT_EQ(dbus::variant_boolean(*no), false);
}

TEST(DbusWire, WhatIsNotAReplyOfABooleanGivesNone)
{
    struct Case {
        char const* what;
        std::vector<std::uint8_t> body;
        char const* signature;
    } const cases[] = {
        { "a string in the variant", { 1, 's', 0, 0, 1, 0, 0, 0, 'x', 0 }, "v" },
        { "a boolean of 2", { 1, 'b', 0, 0, 2, 0, 0, 0 }, "v" },
        { "a cut boolean", { 1, 'b', 0, 0, 1, 0 }, "v" },
        { "no nul after the signature", { 1, 'b', 'b', 0, 1, 0, 0, 0 }, "v" },
        { "a bare boolean", { 1, 0, 0, 0 }, "b" },
        { "an empty body", {}, "v" },
    };
    for (auto const& c : cases) {
        auto message = read_whole(reply(2, 4, c.body, c.signature));
        ASSERT_TRUE(message) << c.what;
        EXPECT_FALSE(dbus::variant_boolean(*message)) << c.what;
    }
}

TEST(DbusWire, BrokenMessagesAreRefusedNotRead)
{
    auto good = reply(2, 4, variant_true);
    // Not yet whole: wait for more.
    EXPECT_FALSE(dbus::message_length(std::vector<std::uint8_t>(good.begin(), good.begin() + 15)));

    auto big_endian = good;
    big_endian[0] = 'B';
    EXPECT_EQ(dbus::message_length(big_endian), 0u);
    auto another_version = good;
    another_version[3] = 2;
    EXPECT_EQ(dbus::message_length(another_version), 0u);
    auto huge_body = good;
    huge_body[7] = 0x7f;
    EXPECT_EQ(dbus::message_length(huge_body), 0u);

    auto bad_type = good;
    bad_type[1] = 9;
    EXPECT_FALSE(read_whole(bad_type));
    auto bad_field_type = good;
    bad_field_type[18] = 'x'; // REPLY_SERIAL said to be of another type
    EXPECT_FALSE(read_whole(bad_field_type));
    auto long_fields = good;
    long_fields[12] = 60; // fields past the message's end
    EXPECT_FALSE(dbus::read_message(long_fields, long_fields.size()));
    EXPECT_FALSE(dbus::read_message(good, good.size() - 1)) << "a length that is not the message's";
    EXPECT_FALSE(dbus::read_message(good, good.size() + 1));
}

// The session bus's address for one test, with no runtime folder to find
// a bus in, and the environment before it back after.
class SessionBus {
public:
    explicit SessionBus(char const* address)
    {
        for (auto& [name, was] : m_was)
            if (char const* value = std::getenv(name))
                was = value;
        unsetenv("XDG_RUNTIME_DIR");
        if (address)
            setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    ~SessionBus()
    {
        for (auto const& [name, was] : m_was) {
            if (was)
                setenv(name, was->c_str(), 1);
            else
                unsetenv(name);
        }
    }

private:
    std::pair<char const*, std::optional<std::string>> m_was[2]
        = { { "DBUS_SESSION_BUS_ADDRESS", {} }, { "XDG_RUNTIME_DIR", {} } };
};

TEST(A11yStatus, WithoutABusToReachNothingIsAskedAndItIsOff)
{
    std::string const nowhere = "unix:abstract=morvane-no-bus-" + std::to_string(getpid());
    for (char const* address : { static_cast<char const*>(nullptr), "autolaunch:", nowhere.c_str() }) {
        SessionBus bus(address);
        A11yStatus status;
        status.start();
        std::vector<pollfd> fds;
        status.add_poll(fds);
        EXPECT_TRUE(fds.empty()) << (address ? address : "no address");
        EXPECT_FALSE(status.enabled());
    }
}

// A listening socket of the test's own under the abstract name `name`; -1
// when it cannot have one.
int abstract_listener(std::string const& name)
{
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un where {};
    where.sun_family = AF_UNIX;
    std::memcpy(where.sun_path + 1, name.data(), name.size());
    auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (listener >= 0
        && (bind(listener, reinterpret_cast<sockaddr*>(&where), length) != 0 || listen(listener, 1) != 0)) {
        close(listener);
        return -1;
    }
    return listener;
}

// A bus of the test's own, on an abstract socket: what the client sends is
// read, and the answers are written as the test chooses.
TEST(A11yStatus, FollowsTheAnswersAndTheirChanges)
{
    std::string const name = "morvane-test-bus-" + std::to_string(getpid());
    int listener = abstract_listener(name);
    ASSERT_GE(listener, 0);

    SessionBus bus(("unix:abstract=" + name + ",guid=00").c_str());
    A11yStatus status;
    status.start();
    int server = accept(listener, nullptr, nullptr);
    ASSERT_GE(server, 0);
    std::vector<pollfd> fds;
    status.add_poll(fds);
    ASSERT_EQ(fds.size(), 1u);
    auto send_all = [&](std::vector<std::uint8_t> const& bytes) {
        ASSERT_EQ(send(server, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        fds[0].revents = POLLIN;
        status.after_poll(fds);
    };
    auto received = [&] {
        std::vector<std::uint8_t> got(65536);
        ssize_t n = recv(server, got.data(), got.size(), MSG_DONTWAIT);
        got.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return std::string(got.begin(), got.end());
    };
    std::string first = received();
    EXPECT_EQ(first.substr(0, 15), std::string("\0AUTH EXTERNAL ", 15));
    EXPECT_NE(first.find("BEGIN\r\n"), std::string::npos);
    EXPECT_NE(first.find("ScreenReaderEnabled"), std::string::npos);

    // Hello is 1, AddMatch 2, IsEnabled 3, ScreenReaderEnabled 4.
    std::vector<std::uint8_t> answers { 'O', 'K', ' ', '1', '2', '\r', '\n' };
    for (auto const& message : { reply(2, 3, variant_false), reply(2, 4, variant_true) })
        answers.insert(answers.end(), message.begin(), message.end());
    send_all(answers);
    EXPECT_TRUE(status.enabled()) << "a screen reader is on";

    // The setting changes: asked again (5 and 6), answered with an error
    // and a no.
    send_all(reply(4, 0, {}, "", "PropertiesChanged"));
    EXPECT_NE(received().find("IsEnabled"), std::string::npos);
    auto error = reply(3, 5, { 0, 0, 0, 0 }, "s");
    send_all(error);
    send_all(reply(2, 6, variant_false));
    EXPECT_FALSE(status.enabled()) << "no bus to answer, and no reader";

    // Garbage from the bus ends the connection, and the last answer stands.
    send_all({ 'l', 9, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0 });
    std::vector<pollfd> after;
    status.add_poll(after);
    EXPECT_TRUE(after.empty());
    EXPECT_FALSE(status.enabled());
    close(server);
    close(listener);
}

// A bus that stops reading while it goes on sending: each change of the
// setting it signals asks twice more, and what cannot be sent piles up
// behind the socket's buffer until the client gives the bus up, as it
// gives up a broken one. Without a bound it would ask on for ever.
TEST(A11yStatus, ABusThatStopsReadingIsDropped)
{
    std::string const name = "morvane-stalled-bus-" + std::to_string(getpid());
    int listener = abstract_listener(name);
    ASSERT_GE(listener, 0);
    SessionBus bus(("unix:abstract=" + name).c_str());
    A11yStatus status;
    status.start();
    int server = accept(listener, nullptr, nullptr);
    ASSERT_GE(server, 0);
    auto connected = [&] {
        std::vector<pollfd> fds;
        status.add_poll(fds);
        return !fds.empty();
    };
    auto send_all = [&](std::vector<std::uint8_t> const& bytes) {
        ASSERT_EQ(send(server, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
        std::vector<pollfd> fds;
        status.add_poll(fds);
        ASSERT_EQ(fds.size(), 1u);
        fds[0].revents = POLLIN;
        status.after_poll(fds);
    };
    std::vector<std::uint8_t> answers { 'O', 'K', ' ', '1', '2', '\r', '\n' };
    auto yes = reply(2, 3, variant_true);
    answers.insert(answers.end(), yes.begin(), yes.end());
    send_all(answers);
    ASSERT_TRUE(status.enabled());

    auto const changed = reply(4, 0, {}, "", "PropertiesChanged");
    int signals = 0;
    while (signals < 100000 && connected()) {
        send_all(changed);
        ++signals;
    }
    EXPECT_FALSE(connected()) << "still connected after " << signals << " signals, with nothing read";
    // The socket's buffer (some 200 KiB) and the queue's bound, at about
    // 330 bytes a signal, are some thousands of signals.
    EXPECT_LT(signals, 10000);
    EXPECT_TRUE(status.enabled()) << "the last answer stands";
    close(server);
    close(listener);
}

}
