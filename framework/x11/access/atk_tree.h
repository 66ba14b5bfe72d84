// The board's window as ATK objects, put on the accessibility bus by ATK's
// bridge: the application, its frame, a spreadsheet holding a table of the
// cells, the buttons and one status bar. Drawn from the form's access tree
// and told its changes after each turn; the objects answer from the tree as
// last read, so nothing of the form runs while the bridge answers a reader.
// Actions come back to the loop as requests.
#pragma once

#include "framework/access/access_tree.h"
#include "framework/geometry.h"

#include <poll.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fw::x11 {

struct AtkView {
    AccessTree const* tree = nullptr; // the form's; none once the form has gone
    double scale = 1.0;
    Rect client {};                     // board pixels
    std::optional<std::size_t> focused; // the form's focused node
    bool active = false;                // the window has the keyboard focus
};

class AtkTree {
public:
    struct Requests {
        // The client area's top-left corner on the screen, in device pixels.
        std::function<Point()> window_origin;
        // A reader asked for a click on node `index`, or for its focus.
        std::function<void(std::size_t index)> click;
        std::function<void(std::size_t index)> focus;
    };

    // Opens ATK and its bridge, makes the objects from `view` and puts
    // them on the bus; nullptr where the libraries are missing or the
    // bridge does not start.
    static std::unique_ptr<AtkTree> start(std::string const& title, AtkView const& view, Requests requests);
    ~AtkTree();
    AtkTree(AtkTree const&) = delete;
    AtkTree& operator=(AtkTree const&) = delete;

    // The nodes as now: what changed is told as events, and what the form
    // just showed is said.
    void update(AtkView const& view, AccessChanges const& changes);
    // The form goes: the objects answer as a window with no nodes.
    void forget_nodes();

    // GLib's part of the program's wait: its descriptors are added to `fds`
    // and its next timeout lowers `timeout_ms`; after the poll, what is
    // ready is dispatched.
    void prepare(std::vector<pollfd>& fds, std::optional<std::uint64_t>& timeout_ms);
    void dispatch(std::vector<pollfd> const& fds);

    struct Objects;

private:
    AtkTree() = default;
    std::unique_ptr<Objects> m_objects;
};

}
