// Renders the board on the headless backend at three moments of a session
// (at start, during a spin, with an advice lit) and writes them as PNG files
// for the documentation; then one whole spin, frame by frame on the virtual
// clock, as an animated PNG; and the board with an advice lit at 96 ppi
// beside the same board on a screen of twice that density.
//
// usage: board_screenshots OUTPUT_DIR
#include "board/unit1.h"
#include "framework/application.h"
#include "framework/headless/headless_backend.h"
#include "framework/headless/headless_loop.h"

#include <cairo.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool write_png(fw::Framebuffer const& screen, std::string const& path)
{
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, screen.width());
    std::vector<unsigned char> data(static_cast<std::size_t>(stride) * static_cast<std::size_t>(screen.height()));
    for (int y = 0; y < screen.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data.data() + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < screen.width(); ++x)
            row[x] = screen.row(y)[x]; // both 0x00RRGGBB
    }
    cairo_surface_t* surface
        = cairo_image_surface_create_for_data(data.data(), CAIRO_FORMAT_RGB24, screen.width(), screen.height(), stride);
    bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok)
        std::fprintf(stderr, "board_screenshots: cannot write '%s'\n", path.c_str());
    return ok;
}

// The screens side by side, top-aligned, `gap` clear pixels apart, on a
// clear ground: an 8-bit RGBA PNG.
bool write_side_by_side_png(std::vector<fw::Framebuffer> const& screens, int gap, std::string const& path)
{
    int width = 0, height = 0;
    for (fw::Framebuffer const& screen : screens) {
        width += (width > 0 ? gap : 0) + screen.width();
        height = std::max(height, screen.height());
    }
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    std::vector<unsigned char> data(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0);
    int left = 0;
    for (fw::Framebuffer const& screen : screens) {
        for (int y = 0; y < screen.height(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data.data() + static_cast<std::ptrdiff_t>(y) * stride);
            for (int x = 0; x < screen.width(); ++x)
                row[left + x] = 0xFF000000u | screen.row(y)[x]; // opaque, so premultiplied as it is
        }
        left += screen.width() + gap;
    }
    cairo_surface_t* surface
        = cairo_image_surface_create_for_data(data.data(), CAIRO_FORMAT_ARGB32, width, height, stride);
    bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok)
        std::fprintf(stderr, "board_screenshots: cannot write '%s'\n", path.c_str());
    return ok;
}

// An animated PNG: the first frame whole, each later one as the rectangle
// that changed since the frame before, drawn over it with the pixels that did
// not change left clear. The pixels are 8-bit RGBA, opaque or clear.
class AnimatedPng {
public:
    // Adds `screen` to be shown from `at_ms` on; a screen equal to the last
    // one only lengthens that one.
    void add(fw::Framebuffer const& screen, std::uint64_t at_ms)
    {
        std::vector<std::uint32_t> pixels;
        pixels.reserve(static_cast<std::size_t>(screen.width()) * static_cast<std::size_t>(screen.height()));
        for (int y = 0; y < screen.height(); ++y)
            pixels.insert(pixels.end(), screen.row(y), screen.row(y) + screen.width());
        if (!m_frames.empty() && m_frames.back().pixels == pixels)
            return;
        m_width = screen.width();
        m_height = screen.height();
        m_frames.push_back({ std::move(pixels), at_ms });
    }

    // Writes the frames, the last shown until `end_ms`, then all again.
    bool write(std::string const& path, std::uint64_t end_ms) const
    {
        std::string png = "\x89PNG\r\n\x1a\n";
        std::string header;
        put32(header, static_cast<std::uint32_t>(m_width));
        put32(header, static_cast<std::uint32_t>(m_height));
        header += std::string("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA, no interlace
        chunk(png, "IHDR", header);
        std::string control;
        put32(control, static_cast<std::uint32_t>(m_frames.size()));
        put32(control, 0); // repeat for ever
        chunk(png, "acTL", control);

        std::uint32_t sequence = 0;
        for (std::size_t i = 0; i < m_frames.size(); ++i) {
            Box box = i == 0 ? Box { 0, 0, m_width, m_height } : changed(m_frames[i - 1].pixels, m_frames[i].pixels);
            std::uint64_t until = i + 1 < m_frames.size() ? m_frames[i + 1].at_ms : end_ms;
            std::string frame;
            put32(frame, sequence++);
            put32(frame, static_cast<std::uint32_t>(box.width));
            put32(frame, static_cast<std::uint32_t>(box.height));
            put32(frame, static_cast<std::uint32_t>(box.x));
            put32(frame, static_cast<std::uint32_t>(box.y));
            put16(frame, static_cast<std::uint16_t>(until - m_frames[i].at_ms));
            put16(frame, 1000); // the delay is in milliseconds
            // Left in place when the next frame comes; drawn over what is there,
            // so that the pixels it leaves clear keep the frame before.
            frame += std::string("\x00\x01", 2);
            chunk(png, "fcTL", frame);
            std::string data = compressed(m_frames[i].pixels, i == 0 ? nullptr : &m_frames[i - 1].pixels, box);
            if (data.empty())
                return false;
            if (i == 0) {
                chunk(png, "IDAT", data);
            } else {
                std::string numbered;
                put32(numbered, sequence++);
                chunk(png, "fdAT", numbered + data);
            }
        }
        chunk(png, "IEND", "");

        std::FILE* file = std::fopen(path.c_str(), "wb");
        bool ok = file && std::fwrite(png.data(), 1, png.size(), file) == png.size();
        ok = file && std::fclose(file) == 0 && ok;
        if (!ok)
            std::fprintf(stderr, "board_screenshots: cannot write '%s'\n", path.c_str());
        return ok;
    }

    std::size_t frames() const { return m_frames.size(); }

private:
    struct Frame {
        std::vector<std::uint32_t> pixels;
        std::uint64_t at_ms;
    };
    struct Box {
        int x, y, width, height;
    };

    static void put32(std::string& out, std::uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((v >> shift) & 0xff);
    }
    static void put16(std::string& out, std::uint16_t v)
    {
        out += static_cast<char>(v >> 8);
        out += static_cast<char>(v & 0xff);
    }
    static void chunk(std::string& png, char const* type, std::string const& data)
    {
        put32(png, static_cast<std::uint32_t>(data.size()));
        std::string body = std::string(type, 4) + data;
        png += body;
        put32(png,
            static_cast<std::uint32_t>(
                crc32(0, reinterpret_cast<Bytef const*>(body.data()), static_cast<uInt>(body.size()))));
    }

    // The smallest rectangle holding every pixel that differs; one pixel if none does.
    Box changed(std::vector<std::uint32_t> const& before, std::vector<std::uint32_t> const& after) const
    {
        int left = m_width, right = -1, top = m_height, bottom = -1;
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                std::size_t at
                    = static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x);
                if (before[at] != after[at]) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        if (right < 0)
            return { 0, 0, 1, 1 };
        return { left, top, right - left + 1, bottom - top + 1 };
    }

    // The smallest of the encodings tried: each PNG filter for every row, or
    // the best filter chosen row by row; deflate with its two strategies.
    std::string compressed(
        std::vector<std::uint32_t> const& pixels, std::vector<std::uint32_t> const* before, Box box) const
    {
        std::string smallest;
        for (int filter = -1; filter < 5; ++filter) {
            for (int strategy : { Z_DEFAULT_STRATEGY, Z_FILTERED }) {
                std::string data = deflated(filtered(pixels, before, box, filter), strategy);
                if (!data.empty() && (smallest.empty() || data.size() < smallest.size()))
                    smallest = std::move(data);
            }
        }
        return smallest;
    }

    static std::string deflated(std::string const& raw, int strategy)
    {
        z_stream stream {};
        if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 9, strategy) != Z_OK)
            return {};
        std::string out(deflateBound(&stream, static_cast<uLong>(raw.size())), '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
        stream.avail_in = static_cast<uInt>(raw.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        int result = deflate(&stream, Z_FINISH);
        out.resize(stream.total_out);
        deflateEnd(&stream);
        return result == Z_STREAM_END ? out : std::string {};
    }

    // The rows of `box` as RGBA, each behind its PNG filter byte: `only` for
    // every row, or (-1) the filter that leaves the smallest sum of residues.
    // A pixel equal in `before` is left clear.
    std::string filtered(
        std::vector<std::uint32_t> const& pixels, std::vector<std::uint32_t> const* before, Box box, int only) const
    {
        std::size_t row_bytes = static_cast<std::size_t>(box.width) * 4;
        std::vector<unsigned char> previous(row_bytes, 0), current(row_bytes);
        std::string raw;
        for (int y = box.y; y < box.y + box.height; ++y) {
            for (int x = 0; x < box.width; ++x) {
                std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width)
                    + static_cast<std::size_t>(box.x + x);
                std::uint32_t v = pixels[at];
                bool clear = before && (*before)[at] == v;
                unsigned char* out = &current[static_cast<std::size_t>(x) * 4];
                out[0] = clear ? 0 : static_cast<unsigned char>(v >> 16);
                out[1] = clear ? 0 : static_cast<unsigned char>(v >> 8);
                out[2] = clear ? 0 : static_cast<unsigned char>(v);
                out[3] = clear ? 0 : 255;
            }
            std::string best;
            long best_cost = -1;
            for (int filter = 0; filter < 5; ++filter) {
                if (only >= 0 && filter != only)
                    continue;
                std::string line(1, static_cast<char>(filter));
                long cost = 0;
                for (std::size_t i = 0; i < row_bytes; ++i) {
                    int a = i >= 4 ? current[i - 4] : 0, b = previous[i], c = i >= 4 ? previous[i - 4] : 0;
                    int predicted = 0;
                    switch (filter) {
                    case 1: predicted = a; break;
                    case 2: predicted = b; break;
                    case 3: predicted = (a + b) / 2; break;
                    case 4: {
                        int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                        break;
                    }
                    default: break;
                    }
                    auto residue = static_cast<unsigned char>(current[i] - predicted);
                    line += static_cast<char>(residue);
                    cost += residue < 128 ? residue : 256 - residue;
                }
                if (best_cost < 0 || cost < best_cost) {
                    best_cost = cost;
                    best = std::move(line);
                }
            }
            raw += best;
            previous = current;
        }
        return raw;
    }

    int m_width = 0, m_height = 0;
    std::vector<Frame> m_frames;
};

class Session {
public:
    // On a screen of device scale `scale` (1 at 96 ppi).
    explicit Session(double scale = 1.0)
        : m_backend(scale)
    {
        m_backend.set_calendar_second(1000000000u);
        m_application.Initialize();
        m_application.CreateForm(m_board);
        m_application.ShowMainForm();
    }

    void advance(std::uint64_t ms) { fw::headless::run_until(m_application, m_backend, m_backend.monotonic_ms() + ms); }

    void click(fw::TControl const& control)
    {
        double s = m_board->Scale();
        fw::Point at { static_cast<int>((control.Left() + control.Width() / 2) * s),
            static_cast<int>((control.Top() + control.Height() / 2) * s) };
        m_backend.inject({ fw::InputEvent::Kind::Press, at });
        m_backend.inject({ fw::InputEvent::Kind::Release, at });
        advance(0);
    }

    TMorvane_3& board() { return *m_board; }
    fw::Framebuffer const& screen() const { return m_backend.screen(); }
    std::uint64_t now_ms() const { return m_backend.monotonic_ms(); }
    bool animating() { return m_board->Timer1->Enabled() || m_board->Timer2->Enabled(); }

private:
    fw::headless::HeadlessBackend m_backend;
    fw::TApplication m_application { m_backend };
    TMorvane_3* m_board = nullptr;
};

// The board after a spin on 17, its advice lit, on a screen of `scale`.
// One session at a time: each installs its backend's clock while it lives.
fw::Framebuffer advice_at_scale(double scale)
{
    Session session(scale);
    session.advance(20);
    session.click(*session.board().Num_17);
    while (session.animating())
        session.advance(50);
    session.advance(20);
    return session.screen();
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: board_screenshots OUTPUT_DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    bool ok = write_side_by_side_png({ advice_at_scale(1.0), advice_at_scale(2.0) }, 24, dir + "/board-1x-2x.png");

    Session session;
    session.advance(20);
    ok = write_png(session.screen(), dir + "/board-start.png") && ok;
    session.click(*session.board().Num_17);
    session.advance(650);
    ok = write_png(session.screen(), dir + "/board-spin.png") && ok;
    while (session.board().Timer1->Enabled() || session.board().Timer2->Enabled())
        session.advance(50);
    session.advance(20);
    ok = write_png(session.screen(), dir + "/board-advice.png") && ok;

    // One spin from a board that shows an advice: a second at rest, the click
    // on 17, every frame of the animation on a 10 ms grid, the new advice
    // held for two and a half seconds.
    AnimatedPng spin;
    std::uint64_t start = session.now_ms();
    auto record = [&] { spin.add(session.screen(), session.now_ms() - start); };
    auto record_for = [&](std::uint64_t ms) {
        for (std::uint64_t until = session.now_ms() + ms; session.now_ms() < until;) {
            session.advance(10);
            record();
        }
    };
    record();
    record_for(1000);
    session.click(*session.board().Num_17);
    record();
    while (session.animating()) {
        session.advance(10);
        record();
    }
    record_for(20);
    ok = spin.write(dir + "/board-one-spin.png", session.now_ms() - start + 2500) && ok;
    std::printf("board_screenshots: one spin in %zu frames\n", spin.frames());
    return ok ? 0 : 1;
}
