// The board's window to UI Automation, and so to Narrator and NVDA: the
// elements (uia_element.h) made from the form's access tree, the events
// that tell of its changes, and the requests that come back to the loop.
// Nothing is loaded or read until the first WM_GETOBJECT asks for UI
// Automation; knows nothing of the board.
#pragma once

#include "framework/access/access_tree.h"
#include "framework/win32/access/access_snapshot.h"
#include "framework/win32/access/uia_element.h"
#include "framework/win32/access/uia_library.h"
#include "framework/win32/input_queue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fw {
class TForm;
}

namespace fw::win32 {

// Where the events go: UI Automation's core, or a test's record.
class AutomationEvents {
public:
    virtual ~AutomationEvents() = default;
    virtual void raise(IRawElementProviderSimple* element, EVENTID event) noexcept = 0;
    // The element takes input now, or no longer does.
    virtual void enabled_changed(IRawElementProviderSimple* element, bool enabled) noexcept = 0;
    // The root's children are others than they were.
    virtual void children_changed(IRawElementProviderSimple* root) noexcept = 0;
    virtual void notify(IRawElementProviderSimple* element, std::wstring const& text) noexcept = 0;
};

class UiaProvider {
public:
    UiaProvider() = default;
    ~UiaProvider();
    UiaProvider(UiaProvider const&) = delete;
    UiaProvider& operator=(UiaProvider const&) = delete;

    // WM_GETOBJECT for UiaRootObjectId: the root element, through UI
    // Automation's core. 0 where the core cannot be loaded.
    LRESULT answer(HWND window, WPARAM wparam, LPARAM lparam) noexcept;

    // After each turn of the loop, on the loop: `form` is the window's. The
    // snapshot is read anew and the changes are told.
    void turn_ended(TForm& form);

    // automation_request_message: the request as input for the loop, which
    // the form takes as its own (TForm::FocusNode, TForm::TakeNode).
    void take_request(WPARAM what, LPARAM node, InputQueue& input) const noexcept;

    // Before the window goes: every element answers that it is no longer
    // available, and UI Automation lets go of the window's provider.
    void window_closing(HWND window) noexcept;

    // The root element, with a reference for the caller; null before the
    // first WM_GETOBJECT.
    IRawElementProviderSimple* root() const noexcept;
    // Events go to `events` from here on (null: to UI Automation).
    void send_events_to(AutomationEvents* events) noexcept { m_events = events; }

private:
    void read(TForm& form);
    void tell_changes(std::vector<AccessNode> const& nodes, AccessChanges const& changes);
    AutomationEvents& events();
    // An element with a reference, for an event; released by the caller.
    UiaElement* element(ElementId id) const noexcept;

    UiaLibrary const* m_library = nullptr;
    std::shared_ptr<SharedAccess> m_access;
    // The loop's form as of the last turn: read only on the loop, between turns.
    TForm* m_form = nullptr;
    TForm const* m_tree_form = nullptr;
    // What the last snapshot told, beside the nodes.
    std::size_t m_node_count = 0;
    Rect m_client {};
    double m_scale = 1.0;
    bool m_read_once = false;
    // UI Automation asked before the loop's first turn, and was told no node.
    bool m_answered_empty = false;
    AutomationEvents* m_events = nullptr;
};

}
