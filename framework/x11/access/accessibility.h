// When and what the desktop's assistive technology is told of the window.
// Nothing of ATK is loaded until the desktop says that assistive technology
// is on (org.a11y.Status), a question asked once the first frame is shown
// and followed from then on; the bridge then starts, and after each turn
// what changed in the form's access tree is told to it. Readers' requests
// (a click, the focus) wait here for the end of the turn.
#pragma once

#include "framework/access/access_tree.h"
#include "framework/geometry.h"
#include "framework/x11/access/a11y_status.h"
#include "framework/x11/access/atk_tree.h"

#include <poll.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace fw {
class TForm;
}

namespace fw::x11 {

class Accessibility {
public:
    struct Request {
        enum class Kind { Click, Focus } kind;
        std::size_t node;
    };

    // `window_origin` gives the client area's top-left corner on the screen.
    explicit Accessibility(std::function<Point()> window_origin);
    ~Accessibility();
    Accessibility(Accessibility const&) = delete;
    Accessibility& operator=(Accessibility const&) = delete;

    // The window's first frame is on screen: the desktop is asked from now
    // on, unless NO_AT_BRIDGE says never.
    void begin();
    // The program's wait: sockets to poll and the next timeout; after the
    // poll, what they bring is read. after_poll returns true when the loop
    // has something to do: the bridge is to start at the end of the turn,
    // or a request waits.
    void prepare(std::vector<pollfd>& fds, std::optional<std::uint64_t>& timeout_ms);
    bool after_poll(std::vector<pollfd> const& fds, TForm const* form);
    // Whether ATK has been loaded.
    bool started() const { return m_tree != nullptr; }

    // The clicks asked for so far come to nothing (an error box is open).
    void drop_clicks();
    // After each turn: readers' requests reach the form, and the form's
    // nodes, focus and words reach the bridge.
    void turn_ended(TForm& form, bool window_active);
    // The form goes: its nodes with it.
    void forget_form();

private:
    void start(TForm& form, bool window_active);
    AtkView view_of(TForm& form, std::optional<std::size_t> focused, bool window_active);

    std::function<Point()> m_window_origin;
    A11yStatus m_status;
    bool m_asking = false;
    bool m_refused = false; // the bridge failed to start since the desktop last said on
    std::unique_ptr<AtkTree> m_tree;
    bool m_starting = false; // the desktop said on: the bridge starts at the end of the turn
    TForm const* m_form = nullptr;
    std::vector<Request> m_requests;
};

}
