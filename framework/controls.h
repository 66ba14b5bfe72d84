// The drawn controls a form owns: pictures, captions, flat and push buttons and
// gauges. A control records what changed in its form's dirty region; the form
// paints later. The gauge is the one exception and draws at once.
#pragma once

#include "framework/backend.h"
#include "framework/canvas.h"
#include "framework/font.h"
#include "framework/framebuffer.h"
#include "framework/picture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace fw {

class TForm;

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// What assistive technology is told a control is, and what the keyboard
// moves across: cells and buttons take the focus.
enum class TAccessRole {
    None,   // not told of
    Cell,   // one of the form's grid of like controls, taken by a click at its middle
    Button, // a control outside the grid, taken the same way
    Status, // its text is said when it is shown, or when it changes while shown
};

class TControl : public TObject {
public:
    TControl(TForm& parent, std::string name, Rect bounds);
    TControl(TControl const&) = delete;
    TControl& operator=(TControl const&) = delete;

    std::string const& Name() const { return m_name; }
    Rect BoundsRect() const { return m_bounds; }
    int Left() const { return m_bounds.left; }
    int Top() const { return m_bounds.top; }
    int Width() const { return m_bounds.width; }
    int Height() const { return m_bounds.height; }

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);

    std::int32_t Tag = 0;
    TCursor Cursor = TCursor::crDefault;
    TNotifyEvent OnClick;

    TAccessRole AccessRole = TAccessRole::None;
    // The words assistive technology says for the control; where empty, its
    // caption's text.
    std::string AccessName;

    // Runs the click handler at once, as a click performed in code.
    virtual void Click();

    // Draws the control; `clip` already lies inside the control and the
    // client area. Both are in board pixels, whatever the canvas's density.
    virtual void Draw(Canvas const& canvas, Rect const& clip) const = 0;
    // Draws the control at 96 pixels per inch, one framebuffer pixel to each board pixel.
    void Paint(Framebuffer& target, Rect const& clip) const { Draw(Canvas(target, 1), clip); }

    // The pointer is over the control (`hot`) and the button is held on it (`down`).
    virtual void MouseStateChanged(bool hot, bool down);

    // Called by the form before it paints: reports whether the control's look
    // differs from when it was last settled, and settles it. A handler that
    // hides a control and shows it again thus costs no repaint.
    virtual bool Settle();

protected:
    // Asks the form to settle this control before the next paint.
    void MarkChanged();
    void Invalidate() const;
    void SetBoundsRect(Rect bounds);
    TForm& Parent() const { return m_parent; }

private:
    TForm& m_parent;
    std::string m_name;
    Rect m_bounds;
    bool m_visible = true;
    bool m_settled_visible = true;
    bool m_enabled = true;

    friend class TForm;
    bool m_change_pending = false;
};

// Draws its picture at its natural size from the control's top-left corner,
// cut at the control's edges; where the picture is smaller, what lies beneath shows.
class TImage final : public TControl {
public:
    using TControl::TControl;

    std::shared_ptr<TPicture const> Picture() const { return m_picture; }
    void SetPicture(std::shared_ptr<TPicture const> picture);

    void Draw(Canvas const& canvas, Rect const& clip) const override;

private:
    std::shared_ptr<TPicture const> m_picture;
};

enum class TAlignment {
    taLeftJustify,
    taCenter,
};

// One line of text at the top of its rectangle, on an opaque background
// unless Transparent.
class TLabel final : public TControl {
public:
    using TControl::TControl;

    std::string const& Caption() const { return m_caption; }
    // Repaints only when the text really changes.
    void SetCaption(std::string caption);

    Rgb Color { 128, 128, 128 };
    bool Transparent = false;
    bool AutoSize = true; // the width follows the text
    TAlignment Alignment = TAlignment::taLeftJustify;
    TFont Font {};

    void Draw(Canvas const& canvas, Rect const& clip) const override;
    bool Settle() override;

private:
    std::string m_caption;
    std::string m_settled_caption;
};

// A flat, transparent button: no background, its caption centred; greyed
// while disabled, a raised edge under the pointer and a sunken one while held.
class TSpeedButton final : public TControl {
public:
    using TControl::TControl;

    std::string const& Caption() const { return m_caption; }
    void SetCaption(std::string caption);
    TFont Font {};

    void Draw(Canvas const& canvas, Rect const& clip) const override;
    void MouseStateChanged(bool hot, bool down) override;

private:
    std::string m_caption;
    bool m_hot = false;
    bool m_down = false;
};

// A push button. It only serves as an operation invoked by Click() in code:
// it takes no keyboard focus.
class TButton final : public TControl {
public:
    using TControl::TControl;

    std::string Caption;
    void Draw(Canvas const& canvas, Rect const& clip) const override;
};

enum class TGaugeBorder {
    bsNone,   // the bar fills the whole control
    bsSingle, // a one-pixel black frame around the bar
};

// A horizontal progress bar without text.
class TCGauge final : public TControl {
public:
    using TControl::TControl;

    int Progress() const { return m_progress; }
    // Clamps into MinValue..MaxValue and, when the value changes, draws the
    // gauge at once together with whatever lies above it: callers may rely on
    // seeing the bar move inside a long handler.
    void SetProgress(int value);
    int MinValue() const { return 0; }
    int MaxValue() const { return 100; }

    Rgb ForeColor { 0, 0, 0 };
    Rgb BackColor { 255, 255, 255 };
    TGaugeBorder BorderStyle = TGaugeBorder::bsSingle;

    void Draw(Canvas const& canvas, Rect const& clip) const override;

private:
    int m_progress = 0;
};

}
