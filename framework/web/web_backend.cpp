#include "framework/web/web_backend.h"

#include "framework/exception.h"
#include "framework/form.h"
#include "framework/web/page_words.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>

// The page's side of each call lives in board.js, reached as Module.board.
// clang-format off
// Newer Emscripten links a runtime helper only when the code that calls it
// says so; older versions, without EM_JS_DEPS, always link these.
#ifdef EM_JS_DEPS
EM_JS_DEPS(morvane_web_backend, "$UTF8ToString,$stringToUTF8");
#endif
EM_JS(double, js_monotonic_ms, (), { return performance.now(); });
EM_JS(double, js_calendar_ms, (), { return Date.now(); });
EM_JS(int, js_attach, (), { return Module.board && Module.board.attach() ? 1 : 0; });
// The browser's languages, most wanted first, split by commas.
EM_JS(int, js_languages, (char* out, int size), {
    const browser = typeof navigator !== "undefined" ? navigator : {};
    const list = browser.languages && browser.languages.length ? browser.languages : [browser.language || ""];
    return stringToUTF8(list.join(","), out, size);
});
// The canvas as the page measures it now; see WebBackend::measured().
EM_JS(void, js_measure, (int* board_width, int* device_width, double* css_scale), {
    const measure = Module.board.measure();
    HEAP32[board_width >> 2] = measure.boardWidth;
    HEAP32[device_width >> 2] = measure.deviceWidth;
    HEAPF64[css_scale >> 3] = measure.cssScale;
});
EM_JS(void, js_open, (int width, int height, double scale), { Module.board.open(width, height, scale); });
EM_JS(void, js_present, (std::uint32_t const* rgba, int width, int height, int x, int y), {
    Module.board.present(HEAPU8, rgba, width, height, x, y);
});
EM_JS(void, js_set_hand, (int hand), { Module.board.setHand(hand !== 0); });
EM_JS(void, js_show_error, (char const* title, int title_length, char const* message, int message_length), {
    Module.board.showError(UTF8ToString(title, title_length), UTF8ToString(message, message_length));
});
// clang-format on

namespace fw::web {

namespace {

// Rows copied to the canvas per call: a whole-board paint takes 15 calls.
constexpr int strip_rows = 16;

}

WebBackend::WebBackend()
    : m_previous_clock(install_clock(this))
{
}

WebBackend::~WebBackend() { install_clock(m_previous_clock); }

std::uint64_t WebBackend::monotonic_ms() const { return static_cast<std::uint64_t>(js_monotonic_ms()); }

std::uint32_t WebBackend::calendar_second() const
{
    // Whole seconds rounded down, also before 1970, then wrapped to 32 bits.
    auto seconds = static_cast<std::int64_t>(std::floor(js_calendar_ms() / 1000.0));
    return static_cast<std::uint32_t>(seconds);
}

std::vector<std::string> WebBackend::preferred_languages() const
{
    char list[512] = "";
    js_languages(list, sizeof list);
    std::vector<std::string> languages;
    std::string_view rest(list);
    while (!rest.empty()) {
        std::size_t const comma = rest.find(',');
        languages.emplace_back(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return languages;
}

void WebBackend::initialize()
{
    if (!js_attach())
        throw Exception("The page has no board to draw on.");
    show_page_words();
    int board_width = 0;
    int device_width = 0;
    double css_scale = 0;
    js_measure(&board_width, &device_width, &css_scale);
    measured(board_width, device_width, css_scale);
}

void WebBackend::open_window(TForm const& form)
{
    m_open = true;
    resize_window(form);
}

void WebBackend::resize_window(TForm const& form)
{
    m_width = form.DeviceWidth();
    m_height = form.DeviceHeight();
    // A client row is `scale` device rows of the window's width.
    double row_pixels = std::max(1.0, m_width * form.Scale());
    m_paint_rows = std::max(1, static_cast<int>(paint_pixels_per_turn / row_pixels));
    m_strip.assign(static_cast<std::size_t>(m_width) * strip_rows, 0);
    js_open(m_width, m_height, form.Scale());
}

void WebBackend::close_window()
{
    m_input.clear();
    m_open = false;
}

double WebBackend::scale_for(int board_width, int device_width, double css_scale, double fallback)
{
    if (board_width <= 0 || device_width <= 0 || !std::isfinite(css_scale) || css_scale <= 0)
        return fallback;
    double scale = TForm::DeviceSize(board_width, css_scale) == device_width
        ? css_scale
        : static_cast<double>(device_width) / board_width;
    // Beyond these the browser enlarges or reduces the nearest scale's board.
    return std::clamp(scale, 0.5, 8.0);
}

void WebBackend::measured(int board_width, int device_width, double css_scale)
{
    double scale = scale_for(board_width, device_width, css_scale, m_scale);
    if (scale == m_scale)
        return;
    m_scale = scale;
    if (m_open)
        queue_input({ InputEvent::Kind::ScaleChanged, {} });
}

bool WebBackend::wait_input(std::optional<std::uint64_t>, InputEvent& event)
{
    if (m_input.empty())
        return false;
    event = m_input.front();
    m_input.pop_front();
    return true;
}

void WebBackend::queue_input(InputEvent const& event)
{
    // Moves between two turns merge: only where the pointer ends up counts.
    if (event.kind == InputEvent::Kind::Move && !m_input.empty() && m_input.back().kind == InputEvent::Kind::Move) {
        m_input.back() = event;
        return;
    }
    m_input.push_back(event);
}

void WebBackend::present(Framebuffer const& frame, std::span<Rect const> rects)
{
    if (frame.width() != m_width || frame.height() != m_height)
        return;
    m_presents += rects.size();
    for (Rect const& rect : rects) {
        Rect area = rect.intersected(frame.bounds());
        for (int top = area.top; top < area.bottom(); top += strip_rows) {
            int rows = std::min(strip_rows, area.bottom() - top);
            std::uint32_t* to = m_strip.data();
            for (int y = top; y < top + rows; ++y) {
                std::uint32_t const* from = frame.row(y) + area.left;
                for (int x = 0; x < area.width; ++x) {
                    std::uint32_t rgb = from[x]; // 0x00RRGGBB
                    // In little-endian memory: R, G, B, then an opaque A.
                    *to++ = 0xFF000000u | (rgb & 0x0000FF00u) | (rgb >> 16 & 0xFFu) | (rgb & 0xFFu) << 16;
                }
            }
            js_present(m_strip.data(), area.width, rows, area.left, top);
        }
    }
}

void WebBackend::set_cursor(TCursor cursor) { js_set_hand(cursor == TCursor::crHandPoint ? 1 : 0); }

void WebBackend::show_error(std::string_view title, std::string_view message)
{
    js_show_error(title.data(), static_cast<int>(title.size()), message.data(), static_cast<int>(message.size()));
}

}
