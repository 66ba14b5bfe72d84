// The board inside a Wayland session: it runs on the X display (XWayland's),
// where it can stay on top and keep its place, and never on native Wayland.
// Without an X display it fails at once, and its message says that XWayland
// provides one. The Wayland display here is a socket path in a fresh folder
// of the test's own, where no compositor listens.
#include "running_board.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// A fresh, empty folder standing in for XDG_RUNTIME_DIR; removed at the end.
class RuntimeFolder {
public:
    RuntimeFolder()
    {
        char const* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/morvane-wayland.XXXXXX";
        if (char* made = mkdtemp(pattern.data()))
            m_path = made;
    }
    ~RuntimeFolder()
    {
        if (!m_path.empty())
            rmdir(m_path.c_str());
    }
    RuntimeFolder(RuntimeFolder const&) = delete;
    RuntimeFolder& operator=(RuntimeFolder const&) = delete;

    bool made() const { return !m_path.empty(); }
    // WAYLAND_DISPLAY naming a socket that nobody created, and the folder as
    // the runtime folder, so that no compositor of the machine is reached.
    Environment dead_wayland() const
    {
        return { { { "WAYLAND_DISPLAY", m_path + "/wayland-0" }, { "XDG_RUNTIME_DIR", m_path } }, {} };
    }

private:
    std::string m_path;
};

bool has_atom(std::vector<XId> const& atoms, XId wanted)
{
    return std::find(atoms.begin(), atoms.end(), wanted) != atoms.end();
}

}

TEST(WaylandSession, AnXDisplayIsPreferredAndTheWindowStaysOnTopInItsPlace)
{
    RuntimeFolder runtime;
    ASSERT_TRUE(runtime.made()) << "cannot make a temporary folder";
    XSession x;
    // The window shows up on the test's X server.
    RunningBoard board(x, runtime.dead_wayland());
    EXPECT_TRUE(has_atom(x.atoms(board.window(), "_NET_WM_STATE"), x.atom("_NET_WM_STATE_ABOVE")));
    ScreenRect frame = x.rect_on_screen(board.frame());
    EXPECT_EQ(frame.x, 218);
    EXPECT_EQ(frame.y, 157);
    x.send_close_request(board.window());
    auto status = board.process().wait_exit(3s);
    ASSERT_TRUE(status) << "still running 3 s after the close";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << describe_status(*status);
    // No word about Wayland's limits: the board is not on Wayland.
    EXPECT_EQ(board.process().standard_error(), "");
}

TEST(WaylandSession, WithoutAnXDisplayTheMessageSaysThatXWaylandProvidesOne)
{
    RuntimeFolder runtime;
    ASSERT_TRUE(runtime.made()) << "cannot make a temporary folder";
    struct Case {
        char const* name;
        Environment environment;
        bool names_xwayland;
    };
    Environment no_x = runtime.dead_wayland();
    no_x.unset.push_back("DISPLAY");
    Environment dead_x = runtime.dead_wayland();
    dead_x.set["DISPLAY"] = ":4095";
    Environment no_session = { {}, { "DISPLAY", "WAYLAND_DISPLAY" } };
    Case const cases[] = {
        { "Wayland session without XWayland", no_x, true },
        { "Wayland session whose X display does not answer", dead_x, true },
        // Outside a Wayland session XWayland is no help, and not mentioned.
        { "no display of any kind", no_session, false },
    };
    char const* program = std::getenv("MORVANE_EXE");
    ASSERT_NE(program, nullptr);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess morvane(program, c.environment);
        auto status = morvane.wait_exit(3s);
        ASSERT_TRUE(status) << "still running 3 s after the start";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << describe_status(*status);
        std::string message = morvane.standard_error();
        EXPECT_EQ(message.rfind("morvane: Cannot open the display", 0), 0u) << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_EQ(message.find("XWayland") != std::string::npos, c.names_xwayland) << message;
        std::printf("%s: %s: %s", c.name, describe_status(*status).c_str(), message.c_str());
    }
}
