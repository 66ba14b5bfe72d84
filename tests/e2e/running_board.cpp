/*
 * Starts the board program, finds its window and turns screenshots of it into facts that a test
 * can check. The constructor of RunningBoard goes in a fixed order: the process, its window by
 * process id, then the start state; the other methods rely on the window found there. A look is a
 * grab of the client area that read_board compares with the asset pictures, and wait_look repeats
 * it until a condition holds. Clicks and pointer moves take client coordinates and add the
 * window's current place on screen.
 */
#include "running_board.h"

#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

namespace e2e {

ScreenRect tile_rect(int number)
{
    if (number == 0)
        return { 7, 120, 33, 25 };
    int column = (number - 1) / 3;
    // Each column holds three numbers, counted from the bottom: 1 at 152, 2 at 120, 3 at 88. Tile
    // 17 is in column 5 with remainder 2, so its corner is (200, 120).
    int top = number % 3 == 0 ? 88 : number % 3 == 2 ? 120 : 152;
    return { 40 + 32 * column, top, 33, 25 };
}

ScreenRect badge_picture_rect(int bet_index)
{
    static constexpr std::array<int, 6> left { 27, 85, 145, 248, 307, 365 };
    // An index outside 0..5 throws here instead of giving a wrong place.
    return { left.at(static_cast<std::size_t>(bet_index)), 194, 42, 21 };
}

bool windows_program()
{
    char const* launcher = std::getenv("MORVANE_LAUNCHER");
    // A variable that is set but empty counts as no launcher.
    return launcher && *launcher;
}

std::vector<std::string> program_command()
{
    char const* program = std::getenv("MORVANE_EXE");
    if (!program)
        throw std::runtime_error("MORVANE_EXE is not set");
    if (windows_program())
        return { std::getenv("MORVANE_LAUNCHER"), program };
    return { program };
}

Environment pinned_clock()
{
    char const* library = std::getenv("MORVANE_FAKETIME_LIBRARY");
    if (!library)
        throw std::runtime_error("MORVANE_FAKETIME_LIBRARY is not set");
    // The time in FAKETIME is read as local time, so TZ has to be UTC for it to mean second
    // 1000000000. The monotonic clock is left real because a frozen one would stop timers and
    // timeouts.
    return { { { "LD_PRELOAD", library }, { "FAKETIME", "2001-09-09 01:46:40" },
                 { "FAKETIME_DONT_FAKE_MONOTONIC", "1" }, { "TZ", "UTC" } },
        {} };
}

bool ClientShot::shows(ScreenRect where, ReferencePicture const& picture, int skip_left, int skip_right) const
{
    // Skipped columns are left out on both sides of the comparison, not shifted: with width 33 and
    // skips of 1, screen and picture columns 1 to 31 are compared.
    for (int y = 0; y < where.height; ++y)
        for (int x = skip_left; x < where.width - skip_right; ++x)
            if (!(at(where.x + x, where.y + y) == picture.at(x, y)))
                return false;
    return true;
}

std::vector<int> BoardLook::lit_tiles() const
{
    std::vector<int> lit;
    for (int n = 0; n <= 36; ++n)
        if (tiles[static_cast<std::size_t>(n)] == TileLook::Lit)
            lit.push_back(n);
    return lit;
}

BoardLook read_board(ClientShot const& shot)
{
    // The pictures are loaded on the first call and kept for the later ones, since wait_look may
    // call this many times.
    static auto const lit_pictures = [] {
        std::vector<ReferencePicture> pictures;
        for (int n = 0; n <= 36; ++n)
            pictures.push_back(load_asset("tile_lit_" + std::to_string(n) + ".bmp"));
        return pictures;
    }();
    static auto const crossed_picture = load_asset("tile_crossed.bmp");
    static auto const badge_pictures = [] {
        std::vector<ReferencePicture> pictures;
        // The order is the bet index that lit_badges reports, and it has to match the left edges
        // in badge_picture_rect: badge_black is 3, at x 145 + 103 = 248.
        for (char const* name : { "badge_1_18", "badge_even", "badge_red", "badge_black", "badge_odd", "badge_19_36" })
            pictures.push_back(load_asset(std::string(name) + ".bmp"));
        return pictures;
    }();

    BoardLook look;
    for (int n = 0; n <= 36; ++n) {
        // Neighbours in a row share their edge columns: compare the inside only.
        ScreenRect where = tile_rect(n);
        if (shot.shows(where, lit_pictures[static_cast<std::size_t>(n)], 1, 1))
            look.tiles.push_back(TileLook::Lit);
        else if (shot.shows(where, crossed_picture, 1, 1))
            look.tiles.push_back(TileLook::Crossed);
        else
            look.tiles.push_back(TileLook::Other);
    }
    for (int bet = 0; bet < 6; ++bet)
        if (shot.shows(badge_picture_rect(bet), badge_pictures[static_cast<std::size_t>(bet)]))
            look.lit_badges.push_back(bet);
    for (int x = 0; x < long_bar.width; ++x)
        if (shot.at(x, long_bar.y + long_bar.height / 2) == orange)
            ++look.bar_orange_columns;
    for (int y = number_circle.y; y < number_circle.y + number_circle.height; ++y) {
        for (int x = number_circle.x; x < number_circle.x + number_circle.width; ++x) {
            if (!(shot.at(x, y) == yellow))
                continue;
            ++look.yellow_pixels_in_circle;
            // Both edges start at -1, so the first yellow pixel sets left and right alike. They
            // stay -1 when the circle is blank.
            if (look.yellow_left < 0 || x < look.yellow_left)
                look.yellow_left = x;
            if (x > look.yellow_right)
                look.yellow_right = x;
        }
    }
    return look;
}

RunningBoard::RunningBoard(XSession& x, Environment const& environment)
    : m_x(x)
{
    // If a later step throws, the destructor of RunningBoard does not run, but m_process is
    // already a complete member and is destroyed.
    m_process = std::make_unique<ChildProcess>(program_command(), environment);
    m_window = m_x.find_client_window(m_process->pid(), std::chrono::seconds(10));
    if (!m_window)
        throw std::runtime_error("the window did not appear; stderr: " + m_process->standard_error());
    // Settled once the grid shows all its lit tiles and the status refresh
    // has blanked the number circle's starting caption.
    bool painted = false;
    wait_look([](BoardLook const& look) { return look.all_lit() && look.yellow_pixels_in_circle == 0; },
        std::chrono::seconds(5), &painted);
    if (!painted)
        throw std::runtime_error("the window never showed its start state: 37 lit tiles and a blank number circle");
}

XId RunningBoard::frame() { return m_x.frame_of(m_window); }

ScreenRect RunningBoard::client() { return m_x.rect_on_screen(m_window); }

Placement RunningBoard::placement()
{
    if (!windows_program()) {
        ScreenRect outer = m_x.rect_on_screen(frame());
        // left, right, top, bottom
        auto extents = m_x.cardinals(m_window, "_NET_FRAME_EXTENTS");
        if (extents.size() != 4)
            throw std::runtime_error("the window manager gave no _NET_FRAME_EXTENTS");
        // The client corner is the frame's corner moved in by the left and top extents: a frame at
        // (218, 157) with extents 1, 1, 20, 5 puts it at (219, 177).
        return { outer.x, outer.y, outer.x + static_cast<int>(extents[0]), outer.y + static_cast<int>(extents[2]) };
    }
    return windows_placement();
}

Placement windows_placement()
{
    char const* probe = std::getenv("MORVANE_WINDOW_PROBE");
    if (!probe)
        throw std::runtime_error("MORVANE_WINDOW_PROBE is not set");
    ChildProcess run({ std::getenv("MORVANE_LAUNCHER"), probe, "Morvane 3.0" }, {});
    auto status = run.wait_exit(std::chrono::seconds(20));
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
        throw std::runtime_error("the window probe failed (" + (status ? describe_status(*status) : "still running")
            + "): " + run.standard_output() + run.standard_error());
    // "outer LEFT TOP" and "client LEFT TOP", each on a line of its own.
    Placement placement;
    std::istringstream lines(run.standard_output());
    std::string word;
    // Bit 1 stands for the outer line and bit 2 for the client line, so only 3 means both were
    // read, in either order. A number that does not parse ends the loop with its bit unset.
    int found = 0;
    while (lines >> word) {
        if (word == "outer" && lines >> placement.outer_x >> placement.outer_y)
            found |= 1;
        else if (word == "client" && lines >> placement.client_x >> placement.client_y)
            found |= 2;
    }
    if (found != 3)
        throw std::runtime_error("the window probe said: " + run.standard_output());
    return placement;
}

ClientShot RunningBoard::shot()
{
    // Only the position is taken from the window; the size is the fixed one that the layout
    // constants assume.
    ScreenRect area = client();
    area.width = client_width;
    area.height = client_height;
    return ClientShot(m_x.grab(area), area);
}

BoardLook RunningBoard::wait_look(
    std::function<bool(BoardLook const&)> const& condition, std::chrono::milliseconds timeout, bool* met)
{
    // Kept outside the lambda so that the caller gets the very look that met the condition, not a
    // later one that may differ.
    BoardLook last;
    bool held = wait_for(
        [&] {
            last = look();
            return condition(last);
        },
        timeout);
    if (met)
        *met = held;
    return last;
}

void RunningBoard::click(int x, int y)
{
    ScreenRect area = client();
    m_x.click(area.x + x, area.y + y);
}

void RunningBoard::move_pointer(int x, int y)
{
    ScreenRect area = client();
    m_x.move_pointer(area.x + x, area.y + y);
}

PointerShape RunningBoard::pointer_at(int x, int y, PointerShape const& expected)
{
    move_pointer(x, y);
    PointerShape shape;
    // The shape may change some time after the move, so it is polled. After 2 s the last shape
    // seen is returned even if it differs, and the caller has to compare it again.
    wait_for(
        [&] {
            shape = m_x.cursor();
            return shape.same_image(expected);
        },
        std::chrono::seconds(2));
    return shape;
}

}
