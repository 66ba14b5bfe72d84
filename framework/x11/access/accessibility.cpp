#include "framework/x11/access/accessibility.h"

#include "framework/form.h"

#include <cstdlib>
#include <string_view>

namespace fw::x11 {

Accessibility::Accessibility(std::function<Point()> window_origin)
    : m_window_origin(std::move(window_origin))
{
}

Accessibility::~Accessibility() = default;

void Accessibility::begin()
{
    if (m_asking)
        return;
    m_asking = true;
    // GTK's own switch, which the desktop's tests and users set to keep
    // every program off the bus.
    char const* never = std::getenv("NO_AT_BRIDGE");
    if (never && std::string_view(never) == "1")
        return;
    m_status.start();
}

void Accessibility::prepare(std::vector<pollfd>& fds, std::optional<std::uint64_t>& timeout_ms)
{
    m_status.add_poll(fds);
    if (m_tree)
        m_tree->prepare(fds, timeout_ms);
}

bool Accessibility::after_poll(std::vector<pollfd> const& fds, TForm const* form)
{
    m_status.after_poll(fds);
    if (m_tree)
        m_tree->dispatch(fds);
    else if (!m_status.enabled())
        m_refused = false;
    else if (form && !m_refused)
        m_starting = true; // at the end of this turn
    return m_starting || !m_requests.empty();
}

AtkView Accessibility::view_of(TForm& form, std::optional<std::size_t> focused, bool window_active)
{
    AtkView view;
    view.tree = &form.Access();
    view.scale = form.Scale();
    view.client = form.ClientRect();
    view.focused = focused;
    view.active = window_active;
    return view;
}

void Accessibility::start(TForm& form, bool window_active)
{
    form.TakeAccessChanges(); // from here on, what changes is told
    m_form = &form;
    AtkTree::Requests requests;
    requests.window_origin = m_window_origin;
    requests.click = [this](std::size_t node) { m_requests.push_back({ Request::Kind::Click, node }); };
    requests.focus = [this](std::size_t node) { m_requests.push_back({ Request::Kind::Focus, node }); };
    // The focus is told at the end of the turn that follows, from the form.
    m_tree = AtkTree::start(form.Caption, view_of(form, std::nullopt, window_active), std::move(requests));
}

void Accessibility::drop_clicks()
{
    std::erase_if(m_requests, [](Request const& request) { return request.kind == Request::Kind::Click; });
}

void Accessibility::turn_ended(TForm& form, bool window_active)
{
    if (m_starting) {
        m_starting = false;
        start(form, window_active);
        // A bridge that does not start (seen: the bus launcher answers
        // IsEnabled but fails GetAddress, a blocking round trip and two
        // warnings each time) is tried again only once the desktop says
        // off and then on again.
        m_refused = m_tree == nullptr;
    }
    if (!m_tree || &form != m_form)
        return;
    // In the order asked, as the form's own input: the form checks each.
    for (Request const& request : m_requests) {
        if (request.kind == Request::Kind::Focus)
            form.FocusNode(request.node);
        else
            form.TakeNode(request.node);
    }
    m_requests.clear();
    AccessChanges changes = form.TakeAccessChanges();
    m_tree->update(view_of(form, changes.focus_after, window_active), changes);
}

void Accessibility::forget_form()
{
    m_form = nullptr;
    m_starting = false;
    if (m_tree)
        m_tree->forget_nodes();
    m_requests.clear();
}

}
