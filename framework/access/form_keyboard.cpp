// The form's keyboard and access: its one access tree and the record of
// its changes, its focus, the keys that move it or take the focused control,
// the one entry that takes a node, and the ring that shows the focus (the
// rules are keyboard_model.cpp's).
#include "framework/form.h"

#include "framework/access/access_tree.h"
#include "framework/access/keyboard_model.h"
#include "framework/clock.h"

namespace fw {

struct TForm::Keyboard {
    explicit Keyboard(TForm const& form)
        : tree(form)
    {
    }
    std::optional<std::size_t> focused() const { return rules.Focused(tree.Nodes(), tree.Grid()); }
    AccessTree tree;
    KeyboardModel rules;
    std::optional<std::size_t> told_focus; // as the last TakeAccessChanges told it
};

// Here, where Keyboard is whole.
TForm::TForm(TApplication& owner)
    : m_application(owner)
{
}

TForm::~TForm() = default;

TForm::Keyboard& TForm::ReadAccess()
{
    if (!m_access)
        m_access = std::make_unique<Keyboard>(*this);
    m_access->tree.Update();
    m_access->rules.Settle(m_access->tree.Nodes(), m_access->tree.Grid());
    return *m_access;
}

AccessTree const& TForm::Access() { return m_access ? m_access->tree : ReadAccess().tree; }

AccessChanges TForm::TakeAccessChanges()
{
    Keyboard& access = ReadAccess();
    AccessChanges changes = access.tree.TakeChanges();
    changes.focus_before = access.told_focus;
    changes.focus_after = access.told_focus = access.focused();
    return changes;
}

void TForm::KeyDown(KeyStroke const& stroke)
{
    Keyboard& access = ReadAccess();
    KeyboardModel::Outcome outcome
        = access.rules.Key(access.tree.Nodes(), access.tree.Grid(), stroke, clock().monotonic_ms());
    if (!outcome.handled)
        return;
    // Keys reach only the window that has the focus.
    m_window_focused = true;
    m_focus_cues = true;
    UpdateFocusRing();
    if (outcome.take)
        if (auto focused = access.focused())
            TakeNode(*focused);
}

bool TForm::TakeNode(std::size_t index)
{
    auto const& nodes = ReadAccess().tree.Nodes();
    if (m_pressed || index >= nodes.size() || !nodes[index].available)
        return false;
    Point const middle = nodes[index].bounds.middle();
    std::optional<Point> const pointer = m_pointer;
    Press(middle);
    Release(middle);
    if (pointer)
        MouseMove(*pointer);
    else
        MouseLeave();
    return true;
}

void TForm::WindowFocusChanged(bool focused)
{
    m_window_focused = focused;
    UpdateFocusRing();
}

std::optional<std::size_t> TForm::FocusedNode() { return ReadAccess().focused(); }

bool TForm::FocusNode(std::size_t index)
{
    Keyboard& access = ReadAccess();
    bool moved = access.rules.Focus(access.tree.Nodes(), access.tree.Grid(), index);
    UpdateFocusRing();
    return moved;
}

bool TForm::IsTabStop(std::size_t index)
{
    Keyboard& access = ReadAccess();
    return access.rules.IsTabStop(access.tree.Nodes(), access.tree.Grid(), index);
}

std::optional<Rect> TForm::FocusRing() const
{
    if (!m_ring_around)
        return std::nullopt;
    int const grow = 2 * focus_ring_width;
    Rect const& r = *m_ring_around;
    return Rect { r.left - grow, r.top - grow, r.width + 2 * grow, r.height + 2 * grow };
}

void TForm::UpdateFocusRing()
{
    std::optional<Rect> around;
    if (m_focus_cues && m_window_focused && m_access && m_screen && !m_screen->shows_focus_itself())
        if (auto focused = m_access->focused())
            around = m_access->tree.Control(*focused).BoundsRect();
    if (around == m_ring_around)
        return;
    if (auto ring = FocusRing())
        Invalidate(*ring);
    m_ring_around = around;
    if (auto ring = FocusRing())
        Invalidate(*ring);
}

// Around the control, over what lies beside it, as a browser draws an
// outline: the control's own pixels stay as they are.
void TForm::DrawFocusRing(Canvas const& canvas, Rect const& area) const
{
    auto ring = FocusRing();
    if (!ring || ring->intersected(area).empty())
        return;
    auto frame = [&](Rect const& outer, Rgb color) {
        int const w = focus_ring_width;
        Rect const sides[] = {
            { outer.left, outer.top, outer.width, w },
            { outer.left, outer.bottom() - w, outer.width, w },
            { outer.left, outer.top + w, w, outer.height - 2 * w },
            { outer.right() - w, outer.top + w, w, outer.height - 2 * w },
        };
        for (Rect const& side : sides)
            canvas.fill_rect(side, color, area);
    };
    frame(*ring, Rgb { 255, 255, 255 });
    int const w = focus_ring_width;
    frame({ ring->left + w, ring->top + w, ring->width - 2 * w, ring->height - 2 * w }, Rgb { 0, 0, 0 });
}

}
