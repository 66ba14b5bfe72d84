#include "framework/x11/access/atk_tree.h"

#include "framework/x11/access/atk_objects.h"

namespace fw::x11 {

using atk::api;
using atk::as_atk;
using atk::Kind;
using atk::make;
using atk::Object;
using atk::tree;

namespace {

// ATK's politeness for a live region, as ATK 2.50 numbers it.
constexpr int live_polite = 1;

// Seen with Orca 43: the window's activation and the focus told in the
// bridge's first moments are lost (it learns who listens from the registry
// on the loop), and Orca then reads nothing of a window it never saw
// activated. They are told again once, a little later.
constexpr guint registered_ms = 250;

gboolean tell_again(gpointer)
{
    if (!tree)
        return FALSE;
    if (tree->active)
        api->g_signal_emit_by_name(tree->frame, "activate");
    if (tree->focused)
        api->atk_object_notify_state_change(as_atk(tree->focused), ATK_STATE_FOCUSED, TRUE);
    return FALSE; // once
}

}

// What the board just showed, said politely. ATK 2.50 and later have a
// signal for it. Seen with Orca 43 on ATK 2.46: it ignores
// object:announcement, and a status bar's changes while another object has
// the focus; a notification that is shown it speaks ("notification, 17").
void AtkTree::Objects::say(std::string const& words)
{
    if (notifications) {
        api->g_signal_emit_by_name(status_bar, "notification", words.c_str(), live_polite);
        return;
    }
    if (notice_showing)
        api->atk_object_notify_state_change(as_atk(notice), ATK_STATE_SHOWING, FALSE);
    notice_text = words;
    notice_showing = true;
    api->g_object_notify(reinterpret_cast<GObject*>(notice), "accessible-name");
    api->atk_object_notify_state_change(as_atk(notice), ATK_STATE_SHOWING, TRUE);
}

std::unique_ptr<AtkTree> AtkTree::start(std::string const& title, AtkView const& view, Requests requests)
{
    if (tree)
        return nullptr; // one window is told of at a time
    api = load_atk();
    if (!api)
        return nullptr;
    std::unique_ptr<AtkTree> made(new AtkTree);
    made->m_objects = std::make_unique<Objects>();
    Objects& o = *made->m_objects;
    o.requests = std::move(requests);
    o.title = title;
    o.view = view;
    atk::Types const& t = atk::types();
    o.application = make(t.plain, Kind::Application);
    o.frame = make(t.frame, Kind::Frame);
    o.sheet = make(t.shaped, Kind::Sheet);
    o.table = make(t.table, Kind::Table);
    o.status_bar = make(t.shaped, Kind::StatusBar);
    o.notice = make(t.shaped, Kind::Notice);
    o.children.push_back(o.sheet);
    auto const& nodes = view.tree->Nodes();
    o.of_node.assign(nodes.size(), nullptr);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        switch (nodes[i].role) {
        case TAccessRole::Cell: o.cells.push_back(o.of_node[i] = make(t.cell, Kind::Cell, i)); break;
        case TAccessRole::Button: o.children.push_back(o.of_node[i] = make(t.pressable, Kind::Button, i)); break;
        case TAccessRole::Status: o.statuses.push_back(i); break;
        case TAccessRole::None: break;
        }
    }
    o.children.push_back(o.status_bar);
    o.status_text = o.status_words();
    o.active = view.active;
    o.notifications = api->g_signal_lookup("notification", api->atk_object_get_type()) != 0;
    tree = &o;

    // The toolkit's part, before the bridge asks for it.
    atk::give_toolkit_hooks();

    o.context = api->g_main_context_default();
    api->g_main_context_acquire(o.context);
    if (api->atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
        tree = nullptr;
        for (Object* object : o.children)
            api->g_object_unref(object);
        for (Object* object : o.cells)
            api->g_object_unref(object);
        for (Object* object : { o.application, o.frame, o.table, o.notice })
            api->g_object_unref(object);
        return nullptr;
    }
    api->g_timeout_add(registered_ms, tell_again, nullptr);
    return made;
}

AtkTree::~AtkTree()
{
    // The bridge and its objects stay for the life of the process: ATK's
    // types and GLib's hooks cannot be taken back.
    if (tree == m_objects.get()) {
        forget_nodes();
        m_objects.release();
    }
}

void AtkTree::forget_nodes()
{
    Objects& o = *m_objects;
    o.view.tree = nullptr;
    o.cells.clear();
    o.statuses.clear();
    o.children.assign(1, o.status_bar);
    o.focused = nullptr;
}

void AtkTree::update(AtkView const& view, AccessChanges const& changes)
{
    Objects& o = *m_objects;
    if (view.tree != o.view.tree)
        return; // another form: its nodes are not these objects'
    o.view = view;
    for (std::size_t k = 0; k < changes.changed.size() && k < changes.was.size(); ++k) {
        std::size_t const i = changes.changed[k];
        Object* object = i < o.of_node.size() ? o.of_node[i] : nullptr;
        if (!object)
            continue;
        AccessNode const& was = changes.was[k];
        AccessNode const& now = view.tree->Nodes()[i];
        AtkObject* atk = as_atk(object);
        if (was.shown != now.shown) {
            api->atk_object_notify_state_change(atk, ATK_STATE_VISIBLE, now.shown);
            api->atk_object_notify_state_change(atk, ATK_STATE_SHOWING, now.shown);
        }
        if (was.available != now.available) {
            api->atk_object_notify_state_change(atk, ATK_STATE_ENABLED, now.available);
            api->atk_object_notify_state_change(atk, ATK_STATE_SENSITIVE, now.available);
        }
        if (was.name != now.name)
            api->g_object_notify(reinterpret_cast<GObject*>(object), "accessible-name");
    }
    std::string words = o.status_words();
    if (words != o.status_text) {
        o.status_text = std::move(words);
        api->g_object_notify(reinterpret_cast<GObject*>(o.status_bar), "accessible-name");
    }
    if (view.active != o.active) {
        o.active = view.active;
        api->atk_object_notify_state_change(as_atk(o.frame), ATK_STATE_ACTIVE, view.active);
        api->g_signal_emit_by_name(o.frame, view.active ? "activate" : "deactivate");
    }
    Object* focused = nullptr;
    if (view.active && view.focused && *view.focused < o.of_node.size())
        focused = o.of_node[*view.focused];
    if (focused != o.focused) {
        Object* was = o.focused;
        o.focused = focused;
        if (was)
            api->atk_object_notify_state_change(as_atk(was), ATK_STATE_FOCUSED, FALSE);
        if (focused)
            api->atk_object_notify_state_change(as_atk(focused), ATK_STATE_FOCUSED, TRUE);
    }
    if (!changes.said.empty())
        o.say(changes.said);
}

void AtkTree::prepare(std::vector<pollfd>& fds, std::optional<std::uint64_t>& timeout_ms)
{
    Objects& o = *m_objects;
    gint timeout = -1;
    bool ready = api->g_main_context_prepare(o.context, &o.priority);
    gint count = 0;
    while ((count = api->g_main_context_query(
                o.context, o.priority, &timeout, o.glib_fds.data(), static_cast<gint>(o.glib_fds.size())))
        > static_cast<gint>(o.glib_fds.size()))
        o.glib_fds.resize(static_cast<std::size_t>(count));
    o.glib_fds.resize(static_cast<std::size_t>(count));
    o.first_fd = fds.size();
    for (GPollFD const& fd : o.glib_fds)
        fds.push_back({ fd.fd, static_cast<short>(fd.events), 0 });
    if (ready)
        timeout = 0;
    if (timeout >= 0 && (!timeout_ms || static_cast<std::uint64_t>(timeout) < *timeout_ms))
        timeout_ms = static_cast<std::uint64_t>(timeout);
    o.prepared = true;
}

void AtkTree::dispatch(std::vector<pollfd> const& fds)
{
    Objects& o = *m_objects;
    if (!o.prepared)
        return;
    o.prepared = false;
    for (std::size_t i = 0; i < o.glib_fds.size() && o.first_fd + i < fds.size(); ++i)
        o.glib_fds[i].revents = static_cast<gushort>(fds[o.first_fd + i].revents);
    if (api->g_main_context_check(o.context, o.priority, o.glib_fds.data(), static_cast<gint>(o.glib_fds.size())))
        api->g_main_context_dispatch(o.context);
}

}
