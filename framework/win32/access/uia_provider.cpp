/*
 * Publishes the form's access tree as a snapshot that the elements answer from, tells clients what
 * changed since the last one, and queues the requests they send back. Until answer() has made
 * m_access, a turn only notes its form; after that turn_ended() runs read(), which publishes and
 * then hands the differences to tell_changes(). Elements are made anew for each answer or event
 * and share m_access, so window_closing() marks it gone before dropping it.
 */
#include "framework/win32/access/uia_provider.h"

#include "framework/form.h"
#include "framework/win32/wide_text.h"

namespace fw::win32 {

namespace {

// UI Automation's core, told only while a client listens.
class CoreEvents final : public AutomationEvents {
public:
    explicit CoreEvents(UiaLibrary const& library)
        : m_library(library)
    {
    }

    void raise(IRawElementProviderSimple* element, EVENTID event) noexcept override
    {
        if (m_library.clients_are_listening())
            m_library.raise_automation_event(element, event);
    }

    void enabled_changed(IRawElementProviderSimple* element, bool enabled) noexcept override
    {
        if (!m_library.clients_are_listening())
            return;
        VARIANT was {};
        VARIANT now {};
        was.vt = now.vt = VT_BOOL;
        // The old value is not passed in but taken as the opposite of the new one, so this may be
        // called only on a real flip: enabled true is told as FALSE to TRUE.
        was.boolVal = enabled ? VARIANT_FALSE : VARIANT_TRUE;
        now.boolVal = enabled ? VARIANT_TRUE : VARIANT_FALSE;
        m_library.raise_property_changed_event(element, uia::is_enabled_property, was, now);
    }

    void children_changed(IRawElementProviderSimple* root) noexcept override
    {
        // The runtime ids are for a child removed alone: none here.
        if (m_library.clients_are_listening())
            m_library.raise_structure_changed_event(root, uia::children_invalidated, nullptr, 0);
    }

    void notify(IRawElementProviderSimple* element, std::wstring const& text) noexcept override
    {
        // Windows 10 1709 and later; before, the live region alone is told.
        if (!m_library.raise_notification_event || !m_library.clients_are_listening())
            return;
        // Either allocation can fail and give null; then nothing is raised. Both are freed
        // regardless, since SysFreeString accepts null.
        BSTR said = m_library.alloc_string(text.c_str());
        BSTR activity = m_library.alloc_string(L"announcement");
        if (said && activity)
            m_library.raise_notification_event(
                element, uia::notification_other, uia::processing_most_recent, said, activity);
        m_library.free_string(said);
        m_library.free_string(activity);
    }

private:
    UiaLibrary const& m_library;
};

}

UiaProvider::~UiaProvider() = default;

LRESULT UiaProvider::answer(HWND window, WPARAM wparam, LPARAM lparam) noexcept
{
    if (!m_library)
        m_library = uia_library();
    if (!m_library)
        return 0;
    try {
        if (!m_access) {
            m_access = std::make_shared<SharedAccess>(window);
            // The first answer tells the form as it stands. This runs on
            // the loop's thread while the loop waits for input, between two
            // turns, as turn_ended() does.
            if (m_form)
                read(*m_form);
            else
                m_answered_empty = true; // before the first turn: told at the first read
        }
    } catch (...) {
        // Drops an access that may hold no snapshot yet, so that the next WM_GETOBJECT starts
        // afresh.
        m_access.reset();
        return 0;
    }
    UiaElement* root = element(root_element);
    if (!root)
        return 0;
    LRESULT const answer = m_library->return_raw_element_provider(window, wparam, lparam, root->simple());
    // Gives up the reference that element() made for this call; the core holds its own for as long
    // as it needs the root.
    root->Release();
    return answer;
}

void UiaProvider::turn_ended(TForm& form)
{
    m_form = &form;
    if (m_access)
        read(form);
}

void UiaProvider::read(TForm& form)
{
    // Another form's nodes cannot be compared with the last snapshot, so its first read publishes
    // even on a quiet turn and tells no differences.
    if (m_tree_form != &form) {
        m_tree_form = &form;
        m_read_once = false;
    }
    AccessChanges const changes = form.TakeAccessChanges();
    // A quiet turn allocates nothing.
    if (m_read_once && changes.changed.empty() && changes.said.empty() && changes.focus_after == changes.focus_before
        && form.Scale() == m_scale && form.ClientRect() == m_client)
        return;
    AccessTree const& tree = form.Access();
    AccessSnapshot now;
    now.nodes = tree.Nodes();
    for (std::size_t i = 0; i < now.nodes.size(); ++i)
        now.ids.push_back(tree.Control(i).Name());
    now.grid = tree.Grid();
    now.focused = changes.focus_after;
    now.client = m_client = form.ClientRect();
    now.scale = m_scale = form.Scale();
    // Kept here so that take_request() can check a node without opening the snapshot.
    m_node_count = now.nodes.size();
    // Published before any event goes out, so that a client that asks back on hearing one finds
    // the new state.
    m_access->publish(now);
    bool const first = !m_read_once;
    m_read_once = true;
    if (!first) {
        // Only from the second read of a form on; the first has nothing earlier to differ from,
        // save for a client that was shown an empty root.
        tell_changes(tree.Nodes(), changes);
    } else if (m_answered_empty) {
        m_answered_empty = false;
        if (UiaElement* root = element(root_element)) {
            events().children_changed(root->simple());
            root->Release();
        }
    }
}

// changed and was run in parallel: was[k] is the earlier state of the node at index changed[k].
// The root's children are told first and the focus last.
void UiaProvider::tell_changes(std::vector<AccessNode> const& nodes, AccessChanges const& changes)
{
    auto tell = [this](ElementId id, auto const& told) {
        if (UiaElement* element = this->element(id)) {
            told(element->simple());
            element->Release();
        }
    };
    bool children_changed = false;
    for (std::size_t k = 0; k < changes.changed.size(); ++k) {
        AccessNode const& now = nodes[changes.changed[k]];
        // A cell that appears or goes does not alter the root's own children. However many other
        // nodes do, the root is told once.
        if (now.role != TAccessRole::Cell && now.shown != changes.was[k].shown)
            children_changed = true;
    }
    if (children_changed)
        tell(root_element, [this](IRawElementProviderSimple* root) { events().children_changed(root); });
    for (std::size_t k = 0; k < changes.changed.size(); ++k) {
        // A node's index in the tree is also its element id.
        auto const id = static_cast<ElementId>(changes.changed[k]);
        AccessNode const& node = nodes[changes.changed[k]];
        AccessNode const& was = changes.was[k];
        // A tile or button that takes input now, or no longer does (a run
        // began or ended, a tile was crossed): a screen reader on it says so.
        if (node.role != TAccessRole::Status && node.available != was.available)
            tell(id, [this, enabled = node.available](IRawElementProviderSimple* element) {
                events().enabled_changed(element, enabled);
            });
        // What a status newly shows is a live region's change; Narrator and
        // NVDA also speak the notification.
        if (node.role == TAccessRole::Status && node.shown && !node.name.empty()
            && (!was.shown || was.name != node.name))
            tell(id,
                [this](IRawElementProviderSimple* status) { events().raise(status, uia::live_region_changed_event); });
    }
    if (!changes.said.empty()) {
        std::wstring const text = widen(changes.said);
        tell(root_element, [this, &text](IRawElementProviderSimple* root) { events().notify(root, text); });
    }
    // Silent while the window itself lacks the focus, and when no node has the focus after the
    // turn.
    if (changes.focus_after && changes.focus_after != changes.focus_before && m_access->window_focused())
        tell(static_cast<ElementId>(*changes.focus_after),
            [this](IRawElementProviderSimple* focused) { events().raise(focused, uia::focus_changed_event); });
}

void UiaProvider::take_request(WPARAM what, LPARAM node, InputQueue& input) const noexcept
{
    // The node comes in as a plain message number and is checked against the last snapshot: with
    // 12 nodes, 0 to 11 pass. The negative test has to precede the cast, which would turn -1 into
    // a huge index.
    if (!m_access || node < 0 || static_cast<std::size_t>(node) >= m_node_count)
        return;
    // Starts as a focus request, which is why the Focus case below has nothing to set.
    InputEvent request { InputEvent::Kind::FocusNode, {} };
    switch (static_cast<AutomationRequest>(what)) {
    case AutomationRequest::Focus: break;
    case AutomationRequest::Invoke: request.kind = InputEvent::Kind::TakeNode; break;
    default: return;
    }
    request.node = static_cast<std::size_t>(node);
    input.push(request);
}

void UiaProvider::window_closing(HWND window) noexcept
{
    // Cleared even when no client ever asked, so that a late WM_GETOBJECT does not read a form
    // through a stale pointer.
    m_form = nullptr;
    if (!m_access)
        return;
    // From here m_library is certainly set, because answer() makes m_access only after it has the
    // library.
    m_access->window_gone();
    // UI Automation lets go of the window's provider, and of every element
    // that a client still holds.
    m_library->return_raw_element_provider(window, 0, 0, nullptr);
    if (m_library->disconnect_all_providers)
        m_library->disconnect_all_providers();
    // Drops this object's share alone; an element that a client still holds keeps the access alive
    // through its own.
    m_access.reset();
    m_tree_form = nullptr;
    m_node_count = 0;
    m_read_once = false;
    m_answered_empty = false;
}

IRawElementProviderSimple* UiaProvider::root() const noexcept
{
    // The reference from element() passes on to the caller, who must release it.
    UiaElement* root = element(root_element);
    return root ? root->simple() : nullptr;
}

AutomationEvents& UiaProvider::events()
{
    if (m_events)
        return *m_events;
    // Reached only with an element in hand, so m_library is not null. The one static object serves
    // every provider, as uia_library() always gives the same table.
    static CoreEvents core(*m_library);
    return core;
}

// Null before the first request, after the window has closed, or when memory runs out, so each
// caller tests the result.
UiaElement* UiaProvider::element(ElementId id) const noexcept
{
    if (!m_access || !m_library)
        return nullptr;
    return UiaElement::make(m_access, *m_library, id);
}

}
