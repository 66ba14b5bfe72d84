// The built program running on the test display, and what its window shows,
// read from screenshots in client-area coordinates.
#pragma once

#include "child_process.h"
#include "reference_picture.h"
#include "x_session.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

inline constexpr int client_width = 441;
inline constexpr int client_height = 226;

// Where the board puts things, in client coordinates.
ScreenRect tile_rect(int number);
ScreenRect badge_picture_rect(int bet_index); // the 42 x 21 picture in the badge's top-left corner
inline constexpr ScreenRect number_circle { 209, 198, 15, 13 };
inline constexpr ScreenRect long_bar { 0, 72, 441, 9 };
inline constexpr Rgb orange { 255, 128, 0 };
inline constexpr Rgb yellow { 255, 255, 0 };

// The program under test is the Windows build, run under wine: set by
// $MORVANE_LAUNCHER, which names the wine launcher that starts $MORVANE_EXE.
// Where the platforms differ for a test, it asks this.
bool windows_program();

// The command that starts the program under test.
std::vector<std::string> program_command();

// Where the window is, as the platform places it: the outer top-left corner
// (frame included) and the client area's top-left corner, both in screen
// coordinates.
struct Placement {
    int outer_x = 0, outer_y = 0;
    int client_x = 0, client_y = 0;
};

// Where Windows itself has the program's window (GetWindowRect and the
// client area's corner), read by a probe run in the program's wine prefix.
Placement windows_placement();

// The calendar clock pinned at second 1000000000 (2001-09-09 01:46:40 UTC),
// the monotonic clock left running, for runs whose draws must be known.
Environment pinned_clock();

// A screenshot of the client area.
class ClientShot {
public:
    ClientShot(Shot shot, ScreenRect client)
        : m_shot(std::move(shot))
        , m_client(client)
    {
    }
    Rgb at(int x, int y) const { return m_shot.at(m_client.x + x, m_client.y + y); }
    bool shows(ScreenRect where, ReferencePicture const& picture, int skip_left = 0, int skip_right = 0) const;
    bool operator==(ClientShot const& other) const { return m_shot.pixels == other.m_shot.pixels; }

private:
    Shot m_shot;
    ScreenRect m_client;
};

enum class TileLook { Lit, Crossed, Other };

// What the board shows, read from one screenshot.
struct BoardLook {
    std::vector<TileLook> tiles; // by number, 0..36
    std::vector<int> lit_badges; // bet indices whose badge is lit
    int bar_orange_columns = 0;  // on the long bar's middle row
    int yellow_pixels_in_circle = 0;
    int yellow_left = -1, yellow_right = -1; // columns spanned by the circle's digits

    std::vector<int> lit_tiles() const;
    bool all_lit() const { return lit_tiles().size() == 37; }
};

BoardLook read_board(ClientShot const& shot);

class RunningBoard {
public:
    // Starts the program and waits until its window is mapped and shows its start state.
    RunningBoard(XSession& x, Environment const& environment = {});

    ChildProcess& process() { return *m_process; }
    XId window() const { return m_window; }
    XId frame();
    ScreenRect client(); // the client area on screen, read afresh
    // On X11 the window manager's frame is the outer window, and its extents
    // place the client. Under wine openbox frames only the client area, while
    // the program's own window rectangle (as GetWindowRect gives it, with the
    // frame that Windows would draw) is read by a probe in the program's
    // wine prefix.
    Placement placement();

    ClientShot shot();
    BoardLook look() { return read_board(shot()); }
    // Waits until the board shows what `condition` asks, or `timeout` passes;
    // returns the last look either way.
    BoardLook wait_look(
        std::function<bool(BoardLook const&)> const& condition, std::chrono::milliseconds timeout, bool* met = nullptr);

    void click(int x, int y);
    void move_pointer(int x, int y);
    // The pointer's shape once it has settled over client point (x, y).
    PointerShape pointer_at(int x, int y, PointerShape const& expected);

private:
    XSession& m_x;
    std::unique_ptr<ChildProcess> m_process;
    XId m_window = 0;
};

}
