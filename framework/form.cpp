/*
 * Paints a form's controls into a framebuffer, shows the changed parts on the attached screen, and
 * turns pointer positions and due timers into handler calls. Changes gather as marked controls and
 * dirty rectangles until PaintDirty() settles, paints and presents them; PaintNow() bypasses that
 * queue. Pointer entry points record their state and then call UpdateHot(), which informs the
 * controls and sets the cursor. Clicks and ticks both run through RunHandler(). A new size or
 * scale goes through Reallocate(), which replaces the pixel buffers and queues the whole client
 * area.
 */
#include "framework/form.h"

#include "framework/application.h"
#include "framework/clock.h"
#include "framework/exception.h"
#include "framework/rounding.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace fw {

void TForm::SetClientSize(int width, int height)
{
    m_client = { 0, 0, std::max(width, 0), std::max(height, 0) };
    Reallocate();
}

int TForm::DeviceSize(int board_pixels, double scale) { return round_to_int(board_pixels * scale); }

void TForm::SetScale(double scale)
{
    // NaN compares false with both limits, so the finite test is what rejects it.
    if (!std::isfinite(scale) || scale < 0.5 || scale > 8.0)
        throw Exception("The window's device scale must lie from 0.5 to 8.");
    if (scale == m_scale)
        return;
    // Pictures that the build carries packed are unpacked before the first
    // frame that needs them; a failure leaves the form at its old scale.
    if (scale > 1.0)
        UnpackDensity2();
    m_scale = scale;
    Reallocate();
    // CursorAt() never returns crDefault, so this value makes the next UpdateCursor() with a
    // pointer send the shape again.
    m_shown_cursor = TCursor::crDefault;
}

void TForm::Reallocate()
{
    // Scale 1.5 gives density 2 and a resampling ratio of 2 / 1.5, about 1.33; scale 2 needs no
    // resampling. The permitted scales 0.5 and 8 give ratios 2 and 0.25, the limits AreaScaler
    // accepts.
    m_density = m_scale > 1.0 ? 2 : 1;
    m_resampled = m_scale != m_density;
    m_frame = Framebuffer(m_client.width * m_density, m_client.height * m_density);
    if (m_resampled) {
        m_device = Framebuffer(DeviceWidth(), DeviceHeight());
        m_scaler
            = AreaScaler(m_frame.width(), m_frame.height(), m_device.width(), m_device.height(), m_density / m_scale);
    } else {
        m_device = Framebuffer(0, 0);
        m_scaler = AreaScaler();
    }
    // The region clips to the bounds it was built with, so a new client size needs a new region.
    m_dirty = DirtyRegion(m_client);
    m_dirty.add(m_client);
}

Point TForm::DeviceToClient(Point device) const
{
    if (m_scale == 1.0)
        return device;
    // Adding 0.5 samples the pixel's centre: at scale 1.5, device x 2 becomes 2.5 / 1.5 = 1.67,
    // board x 1. Flooring keeps -1 negative, so a point outside the client area stays outside.
    return { floor_to_int((device.x + 0.5) / m_scale), floor_to_int((device.y + 0.5) / m_scale) };
}

TTimer* TForm::CreateTimer(std::string name)
{
    // The timer is owned through a pointer, so the address returned here stays valid as the list
    // grows.
    m_timers.push_back(std::make_unique<TTimer>(std::move(name), &m_handler_runs));
    return m_timers.back().get();
}

TControl* TForm::ControlAt(Point point) const
{
    if (!m_client.contains(point))
        return nullptr;
    // Searches from the last created control, the topmost. Hidden and disabled controls are passed
    // over, so one beneath them can take the pointer.
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
        TControl& control = **it;
        if (control.Visible() && control.Enabled() && control.BoundsRect().contains(point))
            return &control;
    }
    return nullptr;
}

TCursor TForm::CursorAt(Point point) const
{
    TControl const* control = ControlAt(point);
    if (!control || control->Cursor == TCursor::crDefault)
        return TCursor::crArrow;
    return control->Cursor;
}

void TForm::Invalidate(Rect const& rect) { m_dirty.add(rect); }

void TForm::MarkChanged(TControl& control)
{
    // The flag keeps a control in the list at most once between settlings.
    if (control.m_change_pending)
        return;
    control.m_change_pending = true;
    m_changed.push_back(&control);
}

void TForm::SettleChanged()
{
    for (TControl* control : m_changed) {
        control->m_change_pending = false;
        if (control->Settle())
            Invalidate(control->BoundsRect());
    }
    m_changed.clear();
}

void TForm::PaintRect(Rect const& rect)
{
    Rect area = rect.intersected(m_client);
    if (area.empty())
        return;
    Canvas canvas(m_frame, m_density);
    // The background and every visible control meeting the area are redrawn from the bottom up,
    // since a control may let what lies beneath show through.
    canvas.fill_rect(area, Color, area);
    for (auto const& control : m_controls) {
        if (!control->Visible())
            continue;
        Rect clip = area.intersected(control->BoundsRect());
        if (!clip.empty())
            control->Draw(canvas, clip);
    }
    DrawFocusRing(canvas, area);
}

void TForm::Present(std::span<Rect const> rects)
{
    if (!m_screen)
        return;
    if (m_scale == 1.0) {
        m_screen->present(m_frame, rects);
        return;
    }
    m_present_rects.clear();
    for (Rect const& rect : rects) {
        Rect painted = Canvas(m_frame, m_density).device(rect.intersected(m_client));
        if (!m_resampled) {
            m_present_rects.push_back(painted);
            continue;
        }
        // Target pixels on the edge also average frame pixels outside the painted rectangle, so
        // the frame around it must already be up to date.
        Rect device = m_scaler.target_rect(painted);
        m_scaler.resample(m_frame, m_device, device);
        m_present_rects.push_back(device);
    }
    m_screen->present(DeviceFrame(), m_present_rects);
}

void TForm::PaintNow(Rect const& rect)
{
    Rect area = rect.intersected(m_client);
    if (area.empty())
        return;
    // Neither the dirty region nor the marked controls are touched, so a queued repaint of the
    // same area still happens later.
    PaintRect(area);
    Present(std::span<Rect const>(&area, 1));
}

void TForm::AttachScreen(Backend* screen)
{
    // A null screen detaches the form: painting then leaves changes queued, and presenting does
    // nothing.
    m_screen = screen;
    m_dirty.add(m_client);
    m_shown_cursor = TCursor::crDefault;
}

void TForm::PaintDirty()
{
    // Runs before settling, so that a hover change it causes is painted in this same pass.
    if (m_pointer_stale) {
        m_pointer_stale = false;
        UpdateHot();
    }
    if (!m_screen)
        return;
    SettleChanged();
    if (m_dirty.empty())
        return;
    int rows = m_screen->paint_rows_per_turn();
    if (rows > 0) {
        PaintTopRows(rows);
        return;
    }
    for (Rect const& rect : m_dirty.rects())
        PaintRect(rect);
    // Presenting waits until all rectangles are painted, because resampling one may read pixels of
    // its neighbour.
    Present(m_dirty.rects());
    m_dirty.clear();
}

void TForm::PaintTopRows(int rows)
{
    // Kept between paints, so that a paint allocates nothing once the
    // lists have grown to the few rectangles a region holds.
    m_painting.clear();
    m_waiting.clear();
    int top = m_dirty.rects().front().top;
    for (Rect const& rect : m_dirty.rects())
        top = std::min(top, rect.top);
    int split = top + rows;
    for (Rect const& rect : m_dirty.rects()) {
        // With 100 rows and rectangles at top 50, height 80, and top 120, height 60, the split is
        // 150. The first is painted whole; the second paints 30 rows and leaves 30 waiting.
        int kept = std::clamp(split - rect.top, 0, rect.height);
        if (kept > 0)
            m_painting.push_back({ rect.left, rect.top, rect.width, kept });
        if (kept < rect.height)
            m_waiting.push_back({ rect.left, rect.top + kept, rect.width, rect.height - kept });
    }
    for (Rect const& rect : m_painting)
        PaintRect(rect);
    Present(m_painting);
    m_dirty.clear();
    // Rows left over go back through add(), which may merge them again.
    for (Rect const& rect : m_waiting)
        m_dirty.add(rect);
}

void TForm::PresentAll()
{
    if (!m_screen)
        return;
    Rect all = m_client;
    Present(std::span<Rect const>(&all, 1));
}

std::optional<std::uint64_t> TForm::NextTimerDeadline() const
{
    std::optional<std::uint64_t> next;
    for (auto const& timer : m_timers) {
        if (timer->Sleeping())
            continue;
        auto deadline = timer->Deadline();
        if (deadline && (!next || *deadline < *next))
            next = deadline;
    }
    return next;
}

void TForm::SleptUntil(std::uint64_t now_ms)
{
    for (auto const& timer : m_timers)
        timer->CatchUp(now_ms, false);
}

void TForm::RunHandler(std::function<void()> const& handler)
{
    // A tick due at this very millisecond is still to come in this turn, and
    // it now has something to show.
    std::uint64_t now_ms = clock().monotonic_ms();
    for (auto const& timer : m_timers)
        timer->CatchUp(now_ms, true);
    // Sleeping timers are caught up before the count rises; each timer was given this counter's
    // address at creation.
    ++m_handler_runs;
    m_application.Guarded(handler);
}

void TForm::FireDueTimers(std::uint64_t now_ms)
{
    // Only timers due when the pass starts tick in it, earliest deadline
    // first, ties in creation order. One that a handler disables, or enables
    // anew, is skipped; so is a quiet tick.
    m_due.clear();
    // Indices stay right when a handler creates a timer, which is appended and does not join this
    // pass.
    for (std::size_t i = 0; i < m_timers.size(); ++i) {
        m_timers[i]->CatchUp(now_ms, true);
        if (m_timers[i]->DueAt(now_ms))
            m_due.push_back(i);
    }
    // std::sort rather than std::stable_sort, which takes a buffer from the heap.
    std::sort(m_due.begin(), m_due.end(), [this](std::size_t a, std::size_t b) {
        // Relies on a due timer having a scheduled tick. Ticks at 40, 30 and 30 for indices 0, 1
        // and 2 run in the order 1, 2, 0.
        std::uint64_t da = *m_timers[a]->ScheduledTick(), db = *m_timers[b]->ScheduledTick();
        return da != db ? da < db : a < b;
    });
    for (std::size_t index : m_due) {
        TTimer* timer = m_timers[index].get();
        if (!timer->DueAt(now_ms))
            continue;
        // Asked only now, because a handler run earlier in this pass may have woken the timer.
        if (timer->Sleeping()) {
            timer->SkipTick();
            continue;
        }
        // Rearming comes first, so whatever the handler does to its own timer applies to the next
        // deadline.
        timer->Rearm(now_ms);
        RunHandler([timer] { timer->OnTimer(timer); });
        timer->Ticked();
    }
}

void TForm::MouseDown(Point at)
{
    // The pointer is in use: focus cues hide until the next key.
    m_focus_cues = false;
    UpdateFocusRing();
    Press(at);
}

void TForm::Press(Point at)
{
    m_pointer = at;
    m_pressed = ControlAt(at);
    UpdateHot();
}

void TForm::MouseUp(Point at) { Release(at); }

void TForm::Release(Point at)
{
    m_pointer = at;
    // Cleared before UpdateHot(), so the control is told it is no longer held before its click
    // handler runs.
    TControl* pressed = std::exchange(m_pressed, nullptr);
    UpdateHot();
    // The release is tested against the control's own rectangle, not ControlAt(), so another
    // control shown above it does not cancel the click.
    if (pressed && pressed->Visible() && pressed->Enabled() && pressed->BoundsRect().contains(at)
        && m_client.contains(at))
        RunHandler([pressed] { pressed->Click(); });
}

void TForm::MouseMove(Point at)
{
    m_pointer = at;
    UpdateHot();
}

void TForm::MouseLeave()
{
    // The pressed control is kept, so a release back over it still clicks.
    m_pointer.reset();
    UpdateHot();
}

void TForm::UpdateHot()
{
    // Tells every control whose hover or held state may have moved; the
    // controls ignore calls that change nothing.
    TControl* hot = m_pointer ? ControlAt(*m_pointer) : nullptr;
    // Includes the previous hot and pressed controls so they learn they lost that state. Dragging
    // from held A onto B gives A, A, B, A: A hears not hot but down, B hot but not down.
    TControl* touched[] = { m_hot, m_last_pressed, hot, m_pressed };
    m_hot = hot;
    m_last_pressed = m_pressed;
    for (TControl* control : touched)
        if (control)
            control->MouseStateChanged(control == m_hot, control == m_pressed);
    UpdateCursor();
}

void TForm::UpdateCursor()
{
    if (!m_screen || !m_pointer)
        return;
    TCursor cursor = CursorAt(*m_pointer);
    if (cursor == m_shown_cursor)
        return;
    m_shown_cursor = cursor;
    m_screen->set_cursor(cursor);
}

}
