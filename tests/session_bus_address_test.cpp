// Where the session bus is found: the address given, its unix socket, and
// without one the user's bus in the runtime folder, with every check that
// keeps another user's or a stray file's place from being taken.
#include "framework/x11/access/session_bus_address.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using namespace fw::x11;

namespace {

TEST(SessionBusAddress, TheFirstUnixSocketOfTheAddress)
{
    std::string const abstract_name = std::string(1, '\0') + "/tmp/dbus-Ab3";
    struct Case {
        char const* address;
        std::string socket;
    } const cases[] = {
        { "unix:path=/run/user/1000/bus", "/run/user/1000/bus" },
        { "unix:abstract=/tmp/dbus-Ab3,guid=0123abcd", abstract_name },
        { "unix:guid=0123abcd,path=/run/bus", "/run/bus" },
        { "tcp:host=localhost,port=4000;unix:path=/run/bus", "/run/bus" }, // the first this client can use
        { "unix:path=/run/my%20bus", "/run/my bus" },
        { "unix:path=/run/bus%", "" }, // a broken escape
        { "unix:path=/run/bus%2", "" },
        { "unix:path=/run/bus%zz", "" },
        { "unix:path=", "" },
        { "unix:tmpdir=/tmp", "" }, // a server's address, not a client's
        { "unix:runtime=yes", "" },
        { "autolaunch:", "" }, // never started from here
        { "", "" },
        { ";;;", "" },
        { "disabled:", "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(session_socket_address(c.address), c.socket) << c.address;
    // A path longer than a socket address holds.
    EXPECT_EQ(session_socket_address("unix:path=/" + std::string(200, 'a')), "");
}

// A runtime folder of the test's own, with a socket, a file, a link to the
// socket and a folder, each to stand as its "bus".
class RuntimeFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        char const* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/morvane-bus-test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        for (char const* name : { "socket", "file", "link", "folder", "none" })
            std::filesystem::create_directory(m_root / name);
        m_listener = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(m_listener, 0);
        sockaddr_un where {};
        where.sun_family = AF_UNIX;
        std::string path = folder("socket") + "/bus";
        ASSERT_LT(path.size(), sizeof where.sun_path);
        std::memcpy(where.sun_path, path.c_str(), path.size() + 1);
        ASSERT_EQ(bind(m_listener, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
        std::ofstream(folder("file") + "/bus") << "not a socket";
        std::filesystem::create_symlink(path, folder("link") + "/bus");
        std::filesystem::create_directory(folder("folder") + "/bus");
    }
    void TearDown() override
    {
        if (m_listener >= 0)
            close(m_listener);
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    std::string folder(char const* name) const { return (m_root / name).string(); }

private:
    std::filesystem::path m_root;
    int m_listener = -1;
};

TEST_F(RuntimeFolders, TheAddressGivenFirstThenTheUsersOwnSocket)
{
    uid_t const me = getuid();
    std::string const with_socket = folder("socket");
    std::string const bus = with_socket + "/bus";
    std::string const long_folder = "/" + std::string(120, 'r');
    std::string const too_long = "unix:path=/" + std::string(120, 'a');
    struct Case {
        char const* what;
        char const* address; // null: not set
        std::string runtime; // "-": not set
        uid_t uid;
        std::string socket;
        char const* refusal; // a word of it; null for none
    } const cases[] = {
        { "the address given wins", "unix:path=/run/given", with_socket, me, "/run/given", nullptr },
        { "an empty address counts as none", "", with_socket, me, bus, nullptr },
        { "no address: the runtime folder's socket", nullptr, with_socket, me, bus, nullptr },
        { "another user's socket", nullptr, with_socket, me + 1, "", nullptr },
        { "a file that is no socket", nullptr, folder("file"), me, "", nullptr },
        { "a link to the socket", nullptr, folder("link"), me, "", nullptr },
        { "a folder", nullptr, folder("folder"), me, "", nullptr },
        { "nothing there", nullptr, folder("none"), me, "", nullptr },
        { "no runtime folder", nullptr, "-", me, "", nullptr },
        { "an empty runtime folder", nullptr, "", me, "", nullptr },
        { "a relative runtime folder", nullptr, "socket", me, "", nullptr },
        { "a runtime folder too long for a socket", nullptr, long_folder, me, "", nullptr },
        // Given but unusable: refused, and the runtime folder is not tried.
        { "a broken escape", "unix:path=/run/bus%zz", with_socket, me, "", "%-escape" },
        { "an empty path", "unix:path=", with_socket, me, "", "empty" },
        { "a path too long", too_long.c_str(), with_socket, me, "", "longer" },
        { "no colon", "garbage", with_socket, me, "", "colon" },
        { "tcp alone", "tcp:host=localhost,port=4000", with_socket, me, "", "unix:path=" },
        { "autolaunch", "autolaunch:", with_socket, me, "", "unix:path=" },
        { "a server's address", "unix:tmpdir=/tmp", with_socket, me, "", "unix:path=" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        SessionBusPlace place = find_session_bus(c.address, c.runtime == "-" ? nullptr : c.runtime.c_str(), c.uid);
        EXPECT_EQ(place.socket, c.socket);
        if (c.refusal) {
            EXPECT_NE(place.refusal.find("DBUS_SESSION_BUS_ADDRESS"), std::string::npos) << place.refusal;
            EXPECT_NE(place.refusal.find(c.refusal), std::string::npos) << place.refusal;
        } else {
            EXPECT_EQ(place.refusal, "");
        }
    }
}

}
