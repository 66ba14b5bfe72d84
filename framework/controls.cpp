/*
 * Controls hold their state here and tell the form when their look changes. Invalidate() hands
 * over the bounds for a later repaint, MarkChanged() puts the decision off until Settle() compares
 * the state with what was last settled, and the gauge has the form paint at once. Draw() only
 * reads that state: shapes are given in board pixels, while text is placed in framebuffer pixels.
 */
#include "framework/controls.h"

#include "framework/button_look.h"
#include "framework/form.h"

namespace fw {

namespace {

using button_look::black;
using button_look::white;

// Centred horizontally, in the canvas's pixels; the integer halving puts an
// odd pixel on the right.
int centred_left(Canvas const& canvas, Rect const& box, std::string_view text, FontStyle style)
{
    Rect device = canvas.device(box);
    // A caption wider than its box gives a negative half and starts left of it: 25 pixels in a box
    // of 20 start 2 pixels before the edge, and the clip cuts off both ends.
    return device.left + (device.width - canvas.text_width(text, style)) / 2;
}

// The top of a line centred vertically in `box`, in the canvas's pixels.
int centred_top(Canvas const& canvas, Rect const& box, FontStyle style)
{
    Rect device = canvas.device(box);
    return device.top + (device.height - canvas.line_height(style)) / 2;
}

}

TControl::TControl(TForm& parent, std::string name, Rect bounds)
    : m_parent(parent)
    , m_name(std::move(name))
    , m_bounds(bounds)
{
}

void TControl::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    MarkChanged();
    // Showing or hiding a control can change which one lies under a pointer that has not moved.
    m_parent.PointerMayHaveChanged();
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // Hover and press are dropped first, so a button disabled while held does not come back sunken
    // when it is enabled again.
    if (!enabled)
        MouseStateChanged(false, false);
    Invalidate();
    m_parent.PointerMayHaveChanged();
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::MouseStateChanged(bool, bool) {}

void TControl::MarkChanged() { m_parent.MarkChanged(*this); }

bool TControl::Settle()
{
    bool changed = m_visible != m_settled_visible;
    m_settled_visible = m_visible;
    return changed;
}

void TControl::Invalidate() const { m_parent.Invalidate(m_bounds); }

void TControl::SetBoundsRect(Rect bounds)
{
    if (bounds == m_bounds)
        return;
    // The old area is invalidated before the move, so that what lay beneath is painted where the
    // control no longer reaches; the second call covers the new area.
    Invalidate();
    m_bounds = bounds;
    Invalidate();
}

void TImage::SetPicture(std::shared_ptr<TPicture const> picture)
{
    m_picture = std::move(picture);
    Invalidate();
}

void TImage::Draw(Canvas const& canvas, Rect const& clip) const
{
    if (!m_picture || m_picture->Empty())
        return;
    canvas.draw_picture({ Left(), Top() }, *m_picture, clip);
}

void TLabel::SetCaption(std::string caption)
{
    if (caption == m_caption)
        return;
    m_caption = std::move(caption);
    if (AutoSize)
        SetBoundsRect({ Left(), Top(), text_width(m_caption, Font.Style), Height() });
    // Needed even after the resize above: a new text of the same width leaves the bounds alone and
    // so invalidates nothing.
    MarkChanged();
}

bool TLabel::Settle()
{
    // The base call comes first and unconditionally, since it also records the visibility;
    // skipping it when the caption differs would leave that change to be reported again later.
    bool changed = TControl::Settle();
    if (m_caption != m_settled_caption) {
        m_settled_caption = m_caption;
        changed = true;
    }
    return changed;
}

void TLabel::Draw(Canvas const& canvas, Rect const& clip) const
{
    if (!Transparent)
        canvas.fill_rect(BoundsRect(), Color, clip);
    int n = canvas.density();
    int left
        = Alignment == TAlignment::taCenter ? centred_left(canvas, BoundsRect(), m_caption, Font.Style) : Left() * n;
    canvas.draw_text(left, Top() * n, m_caption, Font, clip);
}

void TSpeedButton::SetCaption(std::string caption)
{
    if (caption == m_caption)
        return;
    m_caption = std::move(caption);
    Invalidate();
}

void TSpeedButton::MouseStateChanged(bool hot, bool down)
{
    // Repeated reports of the same state, as while the pointer moves within the button, cost no
    // repaint.
    if (hot == m_hot && down == m_down)
        return;
    m_hot = hot;
    m_down = down;
    Invalidate();
}

void TSpeedButton::Draw(Canvas const& canvas, Rect const& clip) const
{
    Rect box = BoundsRect();
    int n = canvas.density();
    int left = centred_left(canvas, box, m_caption, Font.Style);
    int top = centred_top(canvas, box, Font.Style);
    if (!Enabled()) {
        // The greyed look: a white etch one board pixel down and right, the caption in shadow grey.
        canvas.draw_text(left + n, top + n, m_caption, { Font.Style, white }, clip);
        canvas.draw_text(left, top, m_caption, { Font.Style, button_look::shadow }, clip);
        return;
    }
    // A button held while the pointer is elsewhere has m_down without m_hot and is drawn flat; it
    // sinks again when the pointer returns.
    bool pressed = m_down && m_hot;
    if (pressed || m_hot) {
        Rgb light = pressed ? button_look::shadow : white;
        Rgb dark = pressed ? white : button_look::shadow;
        canvas.fill_rect({ box.left, box.top, box.width, 1 }, light, clip);
        canvas.fill_rect({ box.left, box.top, 1, box.height }, light, clip);
        // Drawn after the light edges, so the top-right and bottom-left corner pixels take the
        // dark colour.
        canvas.fill_rect({ box.left, box.bottom() - 1, box.width, 1 }, dark, clip);
        canvas.fill_rect({ box.right() - 1, box.top, 1, box.height }, dark, clip);
    }
    // The caption sinks by one board pixel, which is n framebuffer pixels because text is placed
    // in those.
    int shift = pressed ? n : 0;
    canvas.draw_text(left + shift, top + shift, m_caption, Font, clip);
}

void TButton::Draw(Canvas const& canvas, Rect const& clip) const
{
    Rect box = BoundsRect();
    canvas.fill_rect(box, button_look::face, clip);
    canvas.draw_text(centred_left(canvas, box, Caption, FontStyle::Regular),
        centred_top(canvas, box, FontStyle::Regular), Caption, { FontStyle::Regular, black }, clip);
}

void TCGauge::SetProgress(int value)
{
    if (value < MinValue())
        value = MinValue();
    if (value > MaxValue())
        value = MaxValue();
    // Compared after clamping, so setting 120 on a gauge already at 100 draws nothing.
    if (value == m_progress)
        return;
    m_progress = value;
    // A hidden gauge just keeps the value, and its next Draw() shows it.
    if (Visible())
        Parent().PaintNow(BoundsRect());
}

void TCGauge::Draw(Canvas const& canvas, Rect const& clip) const
{
    Rect inner = BoundsRect();
    if (BorderStyle == TGaugeBorder::bsSingle) {
        canvas.fill_rect(inner, black, clip);
        inner = { inner.left + 1, inner.top + 1, inner.width - 2, inner.height - 2 };
    }
    // With a border, a gauge two pixels wide or high, or less, is all frame and has no room for a
    // bar.
    if (inner.empty())
        return;
    long long span = MaxValue() - MinValue();
    // Multiplied in long long before dividing, so that wide gauges cannot overflow. The division
    // rounds down: an inner width of 98 at progress 33 fills 32 pixels, and at 99 it fills 97, so
    // the bar is full only at 100.
    int filled = static_cast<int>(static_cast<long long>(inner.width) * (m_progress - MinValue()) / span);
    canvas.fill_rect(inner, BackColor, clip);
    canvas.fill_rect({ inner.left, inner.top, filled, inner.height }, ForeColor, clip);
}

}
