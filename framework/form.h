// A top-level window: owns its controls (stacked in creation order, later
// above earlier) and timers, routes the pointer to them, and paints what
// changed once the running handler has returned.
//
// Everything a form's controls know is in board pixels, 96 to the inch. The
// window on the screen has a device scale s, device pixels per board pixel,
// and a client area of round(width * s) x round(height * s) device pixels.
// The form paints at an integer density (1 up to s = 1, else 2) from the
// pictures and text made for it; where s is not the density, what changed is
// resampled to the device's pixels with an area filter before it is shown.
#pragma once

#include "framework/area_scaler.h"
#include "framework/backend.h"
#include "framework/controls.h"
#include "framework/dirty_region.h"
#include "framework/framebuffer.h"
#include "framework/keys.h"
#include "framework/timer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fw {

class TApplication;
class AccessTree;
struct AccessChanges;

class TForm : public TObject {
public:
    explicit TForm(TApplication& owner);
    ~TForm() override;

    std::string Caption;
    int Left = 0; // the outer frame's top-left corner on the screen
    int Top = 0;
    Rgb Color { 128, 128, 128 };
    TFont Font {};
    bool StayOnTop = false;
    bool Resizable = true;
    bool MinimizeBox = true;
    bool MaximizeBox = true;
    std::shared_ptr<TPicture const> Icon;
    // Answers true while the form's handlers ignore clicks on its controls.
    // The form never asks it: assistive technology is told from it that the
    // controls will not take input. Empty: they always may.
    std::function<bool()> IgnoresInput;

    // The client area in board pixels.
    int ClientWidth() const { return m_client.width; }
    int ClientHeight() const { return m_client.height; }
    Rect ClientRect() const { return m_client; }
    void SetClientSize(int width, int height);

    // Device pixels per board pixel; 1 until the window is shown.
    double Scale() const { return m_scale; }
    // Framebuffer pixels per board pixel in Frame().
    int Density() const { return m_density; }
    // The client area in device pixels.
    int DeviceWidth() const { return DeviceSize(m_client.width, m_scale); }
    int DeviceHeight() const { return DeviceSize(m_client.height, m_scale); }
    static int DeviceSize(int board_pixels, double scale);
    // Takes a new scale: the window is painted anew at it, and nothing else
    // changes (controls, timers, the pointer's state). Throws Exception for a
    // scale that is not a finite number from 0.5 to 8 (a phone's largest
    // screen, held sideways, draws the board at about 7), and for pictures of
    // density 2 that cannot be unpacked (UnpackDensity2).
    void SetScale(double scale);
    // The board pixel under the centre of a device pixel.
    Point DeviceToClient(Point device) const;

    template<typename T>
    T* CreateControl(std::string name, Rect bounds)
    {
        auto control = std::make_unique<T>(*this, std::move(name), bounds);
        T* raw = control.get();
        m_controls.push_back(std::move(control));
        Invalidate(bounds);
        return raw;
    }
    TTimer* CreateTimer(std::string name);

    std::vector<std::unique_ptr<TControl>> const& Controls() const { return m_controls; }
    std::vector<std::unique_ptr<TTimer>> const& Timers() const { return m_timers; }

    // The topmost shown and enabled control under `point`, if any.
    TControl* ControlAt(Point point) const;
    // The pointer shape over `point`: the control's own, or the arrow.
    TCursor CursorAt(Point point) const;

    // --- used by controls ---
    void Invalidate(Rect const& rect);
    // Paints `rect` and presents it now (a gauge's value).
    void PaintNow(Rect const& rect);
    // The control's look may have changed; it is settled before the next paint.
    void MarkChanged(TControl& control);
    // A control was shown, hidden, enabled or disabled under a resting pointer.
    void PointerMayHaveChanged() { m_pointer_stale = true; }

    // --- used by the application's loop ---
    void AttachScreen(Backend* screen);
    // Paints what waits, or where the screen paints a few rows a turn, the
    // top rows of it.
    void PaintDirty();
    // Rows wait to be painted at the next turn.
    bool PaintPending() const { return !m_dirty.empty(); }
    void PresentAll();
    // The window painted at Density(); at scale 1 it is what the screen shows.
    Framebuffer const& Frame() const { return m_frame; }
    // What the screen shows, in device pixels.
    Framebuffer const& DeviceFrame() const { return m_resampled ? m_device : m_frame; }
    // The earliest deadline of a timer that can tick; sleeping timers have none.
    std::optional<std::uint64_t> NextTimerDeadline() const;
    void FireDueTimers(std::uint64_t now_ms);
    // The loop has reached `now_ms` and is about to wait: every tick of a
    // sleeping timer up to now was quiet.
    void SleptUntil(std::uint64_t now_ms);

    void MouseDown(Point at);
    void MouseUp(Point at);
    void MouseMove(Point at);
    void MouseLeave();

    // --- the keyboard (keyboard_model.h has its rules) ---
    // A key on the window. Enter and Space take the focused node.
    void KeyDown(KeyStroke const& stroke);
    // Takes access node `index` as a press and release at its middle would,
    // through the pointer's own path, the pointer then where it really is
    // again: Enter, Space and every reader's click come here. False, and
    // nothing happens, where the node is not available now or a press of
    // the pointer is under way.
    bool TakeNode(std::size_t index);
    // The window took or lost the keyboard focus.
    void WindowFocusChanged(bool focused);
    // The access node that holds the focus (the form's access nodes, in
    // creation order, as AccessTree numbers them), if any.
    std::optional<std::size_t> FocusedNode();

    // --- assistive technology (framework/access/) ---
    // What changed in the form's one access tree since the last call, the
    // focus before and after too, the tree read afresh: for the platform's
    // one adapter, once after each turn. The tree is made at the first
    // call or key, so that a form used by the pointer alone has none.
    AccessChanges TakeAccessChanges();
    // The tree as last read (read now where it never was).
    AccessTree const& Access();
    // Gives node `index` the focus, as a platform's own focus moved there;
    // false where that node cannot hold it.
    bool FocusNode(std::size_t index);
    bool IsTabStop(std::size_t index);
    // Where the ring around the focused control is drawn, if it is: the
    // control's rectangle grown by twice focus_ring_width, a black ring
    // inside a white one. It shows once a key has been used, until the
    // next pointer press, while the window has the focus, where the screen
    // does not show the focus itself.
    std::optional<Rect> FocusRing() const;
    static constexpr int focus_ring_width = 2;

protected:
    TApplication& Application() const { return m_application; }

private:
    // Paints the top `rows` rows of what waits; the rest waits on.
    void PaintTopRows(int rows);
    void PaintRect(Rect const& rect);
    // Brings the device pixels of the board rectangles up to date and shows them.
    void Present(std::span<Rect const> rects);
    void Reallocate();
    // Runs a click or tick handler, guarded; the timers that slept until now
    // wake up first, since it may change what they show.
    void RunHandler(std::function<void()> const& handler);
    void SettleChanged();
    void UpdateHot();
    void UpdateCursor();
    void Press(Point at);
    void Release(Point at);
    struct Keyboard; // the access tree, the keyboard's rules and focus
    Keyboard& ReadAccess();
    void UpdateFocusRing();
    void DrawFocusRing(Canvas const& canvas, Rect const& area) const;

    TApplication& m_application;
    Rect m_client {};
    double m_scale = 1.0;
    int m_density = 1;
    bool m_resampled = false; // the scale is not the density
    Framebuffer m_frame { 0, 0 };
    Framebuffer m_device { 0, 0 };
    AreaScaler m_scaler;
    std::vector<Rect> m_present_rects; // kept between frames: presenting allocates nothing
    DirtyRegion m_dirty { {} };
    // What PaintTopRows() paints now and leaves for the next turn.
    std::vector<Rect> m_painting;
    std::vector<Rect> m_waiting;
    std::vector<std::unique_ptr<TControl>> m_controls;
    std::vector<std::unique_ptr<TTimer>> m_timers;
    std::vector<TControl*> m_changed;
    std::vector<std::size_t> m_due; // timer indices, kept between passes: a tick allocates nothing
    std::uint64_t m_handler_runs = 0;
    Backend* m_screen = nullptr;

    std::optional<Point> m_pointer;
    TControl* m_pressed = nullptr; // got the press; receives the release
    TControl* m_last_pressed = nullptr;
    TControl* m_hot = nullptr;
    bool m_pointer_stale = false;
    TCursor m_shown_cursor = TCursor::crDefault;

    std::unique_ptr<Keyboard> m_access;
    bool m_focus_cues = false; // a key was used since the last pointer press
    bool m_window_focused = false;
    std::optional<Rect> m_ring_around; // the focused control's rectangle, while the ring shows
};

}
