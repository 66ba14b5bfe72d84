// The look of the exception display: an error sign, the message wrapped to
// the box's width and an OK button, laid out and drawn into a framebuffer with
// the window font. A backend that draws the box itself shows this picture;
// nothing here knows a window system.
#pragma once

#include "framework/area_scaler.h"
#include "framework/font.h"
#include "framework/framebuffer.h"
#include "framework/geometry.h"

#include <string>
#include <string_view>
#include <vector>

namespace fw {

// Breaks `text` into lines no wider than `max_width` pixels: at spaces where
// it can, inside a word only where one word alone is wider. A newline in the
// text always ends a line. An empty text is one empty line.
std::vector<std::string> wrap_text(std::string_view text, int max_width, FontStyle style);

struct MessageBoxLayout {
    int width = 0;
    int height = 0;
    Rect sign;                      // the 32 x 32 error sign
    std::vector<std::string> lines; // the message, wrapped
    Point text_origin;              // top-left corner of the first line
    int line_step = 0;              // pixels from one line's top to the next's
    Rect ok_button;
};

inline constexpr int message_box_text_width = 320; // the widest a line may be

MessageBoxLayout layout_message_box(std::string_view message);

// Paints the whole box; `ok_pressed` draws the button sunk in. With a
// `density` of 2 the target is twice the layout's size and the box is drawn
// with the font baked for that density.
void paint_message_box(Framebuffer& target, MessageBoxLayout const& layout, bool ok_pressed, int density = 1);

// The box on a screen of device scale `scale`, as a window shows it:
// painted at density 1 or 2 and, where the scale is not the density, reduced
// or enlarged to round(width * scale) x round(height * scale) device pixels
// with the area filter. The layout stays in the box's own 96-ppi pixels.
class ScaledMessageBox {
public:
    ScaledMessageBox(MessageBoxLayout layout, double scale);

    MessageBoxLayout const& layout() const { return m_layout; }
    void paint(bool ok_pressed);
    // The box in device pixels.
    Framebuffer const& frame() const { return m_scale == m_density ? m_painted : m_device; }
    // The layout pixel under the centre of a device pixel.
    Point to_layout(Point device) const;

private:
    MessageBoxLayout m_layout;
    double m_scale;
    int m_density;
    Framebuffer m_painted;
    Framebuffer m_device { 0, 0 };
    AreaScaler m_scaler;
};

}
