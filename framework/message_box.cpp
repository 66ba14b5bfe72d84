/*
 * Wraps a message, works out the box's geometry in layout pixels and paints it. layout_message_box
 * settles the rectangles once from the wrapped lines, and paint_message_box only reads them,
 * multiplying by the density where it addresses device pixels itself. ScaledMessageBox owns a
 * layout, paints it into m_painted and, where scale and density differ, resamples that into
 * m_device, while to_layout maps device positions back to the layout.
 */
#include "framework/message_box.h"

#include "framework/area_scaler.h"
#include "framework/button_look.h"
#include "framework/canvas.h"
#include "framework/rounding.h"

#include <algorithm>
#include <cmath>

namespace fw {

namespace {

using button_look::black;
using button_look::white;
constexpr Rgb sign_red { 200, 0, 0 };

constexpr int margin = 12;
constexpr int sign_size = 32;
constexpr int gap = 12; // between the sign and the text, and above the button
constexpr int button_width = 75;
constexpr int button_height = 23;
// Comes to 179, which leaves at least 52 pixels on either side of the centred button.
constexpr int min_width = 2 * margin + button_width + 80;

// Appends `word` to `lines`, breaking it where it is wider than a line.
void add_word(std::vector<std::string>& lines, std::string_view word, int max_width, FontStyle style)
{
    std::string& line = lines.back();
    std::string joined = line.empty() ? std::string(word) : line + ' ' + std::string(word);
    if (text_width(joined, style) <= max_width) {
        line = std::move(joined);
        return;
    }
    // A word that merely fails to fit behind earlier text also comes here; on its fresh line the
    // loop below then breaks it only if it is wider than a whole line.
    if (!line.empty())
        lines.emplace_back();
    for (char c : word) {
        std::string& current = lines.back();
        // An empty line takes its character whatever the width, so a `max_width` below one
        // character still gives one character a line.
        if (!current.empty() && text_width(current + c, style) > max_width)
            lines.emplace_back();
        // emplace_back may have moved the strings and left `current` dangling, so the last line is
        // fetched again.
        lines.back() += c;
    }
}

// The bottom and right edges are drawn last, so the bottom-left and top-right corners take
// `bottom_right`.
void fill_frame(Canvas const& canvas, Rect box, Rgb top_left, Rgb bottom_right, Rect const& clip)
{
    canvas.fill_rect({ box.left, box.top, box.width, 1 }, top_left, clip);
    canvas.fill_rect({ box.left, box.top, 1, box.height }, top_left, clip);
    canvas.fill_rect({ box.left, box.bottom() - 1, box.width, 1 }, bottom_right, clip);
    canvas.fill_rect({ box.right() - 1, box.top, 1, box.height }, bottom_right, clip);
}

Rect inset(Rect r, int by) { return { r.left + by, r.top + by, r.width - 2 * by, r.height - 2 * by }; }

// A red disc with a white cross, edges smoothed by 4 x 4 samples a pixel,
// drawn on `density` pixels to each box pixel.
void paint_error_sign(Framebuffer& target, Rect sign, Rect const& clip, int density)
{
    // These measures stay in box pixels and must be taken before `sign` is scaled below: a
    // 32-pixel sign gives centre 16, radius 15.5 and arm about 7 at either density.
    double const centre = sign.width / 2.0;
    double const radius = centre - 0.5;
    double const arm = radius * 0.45; // half the cross's reach
    double const stroke = 1.6;        // half the cross's line width
    double const d = density;
    sign = { sign.left * density, sign.top * density, sign.width * density, sign.height * density };
    for (int y = 0; y < sign.height; ++y) {
        for (int x = 0; x < sign.width; ++x) {
            int in_disc = 0, in_cross = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    // Sample centres are divided by the density to return to box pixels: at
                    // density 2 the first sample of pixel 0 lies at 0.125 / 2 - 16 = -15.9375.
                    double px = (x + (sx + 0.5) / 4) / d - centre;
                    double py = (y + (sy + 0.5) / 4) / d - centre;
                    if (px * px + py * py > radius * radius)
                        continue;
                    ++in_disc;
                    double along = std::max(std::abs(px), std::abs(py));
                    // |px - py| is the distance from the diagonal times the square root of 2, so
                    // the half width is multiplied by the same factor.
                    bool on_arm = std::abs(px - py) <= stroke * 1.4142 || std::abs(px + py) <= stroke * 1.4142;
                    if (on_arm && along <= arm)
                        ++in_cross;
                }
            }
            // Coverage becomes alpha: 16 samples give 255, 8 give 127. The disc goes first so that
            // the cross's partly covered edges blend into red, not into the box's face.
            if (in_disc)
                target.blend_pixel(
                    sign.left + x, sign.top + y, sign_red, static_cast<std::uint8_t>(in_disc * 255 / 16), clip);
            if (in_cross)
                target.blend_pixel(
                    sign.left + x, sign.top + y, white, static_cast<std::uint8_t>(in_cross * 255 / 16), clip);
        }
    }
}

}

std::vector<std::string> wrap_text(std::string_view text, int max_width, FontStyle style)
{
    std::vector<std::string> lines(1);
    std::size_t start = 0;
    // `<=` lets a text ending in a newline run once more with an empty paragraph: "a\n" gives "a"
    // and an empty line.
    while (start <= text.size()) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.remove_suffix(1);
        std::size_t at = 0;
        while (at < paragraph.size()) {
            std::size_t space = std::min(paragraph.find(' ', at), paragraph.size());
            // Leading, trailing and repeated spaces yield empty words, which are dropped, so
            // add_word puts back just one space between words.
            if (space > at)
                add_word(lines, paragraph.substr(at, space - at), max_width, style);
            at = space + 1;
        }
        if (end == text.size())
            break;
        lines.emplace_back();
        start = end + 1;
    }
    return lines;
}

MessageBoxLayout layout_message_box(std::string_view message)
{
    MessageBoxLayout layout;
    layout.lines = wrap_text(message, message_box_text_width, FontStyle::Regular);
    layout.line_step = line_height(FontStyle::Regular);
    int text_width_px = 0;
    for (auto const& line : layout.lines)
        text_width_px = std::max(text_width_px, text_width(line, FontStyle::Regular));
    int text_height = layout.line_step * static_cast<int>(layout.lines.size());

    layout.sign = { margin, margin, sign_size, sign_size };
    int text_left = margin + sign_size + gap;
    // Text starts at x = 56, so a line of the full 320 pixels makes the box 388 wide.
    layout.width = std::max(min_width, text_left + text_width_px + margin);
    // While the text is no taller than the sign, the body is 32 high, the button's top is 56 and
    // the box's height 91.
    int body_height = std::max(sign_size, text_height);
    // A short message stands level with the sign's middle.
    int text_top = margin + (body_height - text_height) / 2;
    layout.text_origin = { text_left, text_top };
    int button_top = margin + body_height + gap;
    layout.ok_button = { (layout.width - button_width) / 2, button_top, button_width, button_height };
    layout.height = button_top + button_height + margin;
    return layout;
}

void paint_message_box(Framebuffer& target, MessageBoxLayout const& layout, bool ok_pressed, int density)
{
    Canvas canvas(target, density);
    int const n = density;
    Rect all = { 0, 0, layout.width, layout.height };
    canvas.fill_rect(all, button_look::face, all);
    // The sign is drawn straight into the framebuffer, so its clip is converted to device pixels;
    // the canvas calls take theirs in layout pixels.
    paint_error_sign(target, layout.sign, canvas.device(all), density);
    for (std::size_t i = 0; i < layout.lines.size(); ++i)
        canvas.draw_text(layout.text_origin.x * n, (layout.text_origin.y + static_cast<int>(i) * layout.line_step) * n,
            layout.lines[i], { FontStyle::Regular, black }, all);

    // The default button: a black outline around a raised (or, held, sunken) edge.
    Rect button = layout.ok_button;
    fill_frame(canvas, button, black, black, all);
    Rect edge = inset(button, 1);
    if (ok_pressed) {
        fill_frame(canvas, edge, button_look::shadow, button_look::shadow, all);
    } else {
        fill_frame(canvas, edge, white, black, all);
        fill_frame(canvas, inset(edge, 1), button_look::face, button_look::shadow, all);
    }
    // A held button moves its caption one layout pixel right and down, which is `n` device pixels.
    int shift = ok_pressed ? n : 0;
    std::string_view caption = "OK";
    Rect device = canvas.device(button);
    int left = device.left + (device.width - canvas.text_width(caption, FontStyle::Regular)) / 2 + shift;
    int top = device.top + (device.height - canvas.line_height(FontStyle::Regular)) / 2 + shift;
    canvas.draw_text(left, top, caption, { FontStyle::Regular, black }, all);
}

// The initialisers rely on the members' declaration order: m_painted needs m_layout and m_density
// set, and `layout` has been moved from by then. At scale 1.5 a 388-pixel layout is painted 776
// wide and reduced to 582.
ScaledMessageBox::ScaledMessageBox(MessageBoxLayout layout, double scale)
    : m_layout(std::move(layout))
    , m_scale(scale)
    , m_density(scale > 1.0 ? 2 : 1)
    , m_painted(m_layout.width * m_density, m_layout.height * m_density)
{
    int width = round_to_int(m_layout.width * scale);
    int height = round_to_int(m_layout.height * scale);
    // paint() and frame() make this same comparison; the three must agree, or frame() could return
    // the empty m_device.
    if (scale != m_density) {
        m_device = Framebuffer(width, height);
        m_scaler = AreaScaler(m_painted.width(), m_painted.height(), width, height, m_density / scale);
    }
    paint(false);
}

void ScaledMessageBox::paint(bool ok_pressed)
{
    paint_message_box(m_painted, m_layout, ok_pressed, m_density);
    if (m_scale != m_density)
        m_scaler.resample(m_painted, m_device, m_device.bounds());
}

Point ScaledMessageBox::to_layout(Point device) const
{
    if (m_scale == 1.0)
        return device;
    // Flooring keeps positions left of or above the box negative: at scale 1.5, device x = -1
    // gives -1, where truncation would give 0, inside the box.
    return { floor_to_int((device.x + 0.5) / m_scale), floor_to_int((device.y + 0.5) / m_scale) };
}

}
