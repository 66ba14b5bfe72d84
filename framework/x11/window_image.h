// The present: rectangles of the form's framebuffer put into the window with
// XPutImage. Where the visual stores pixels as the framebuffer does
// (0x00RRGGBB in 32 bits, depth 24) the image points straight at the
// framebuffer; otherwise the rectangle is converted first.
#pragma once

#include "framework/framebuffer.h"
#include "framework/x11/connection.h"
#include "framework/x11/pixel_layout.h"

#include <X11/Xutil.h>

#include <cstdint>
#include <vector>

namespace fw::x11 {

class WindowImage {
public:
    WindowImage() = default;
    ~WindowImage();
    WindowImage(WindowImage const&) = delete;
    WindowImage& operator=(WindowImage const&) = delete;

    // Sends `rect` of `frame` (already inside it) to the same place in `drawable`.
    void put(Connection const& connection, Drawable drawable, GC gc, Framebuffer const& frame, Rect const& rect);
    void release();

private:
    void make(Connection const& connection, int width, int height);

    XImage* m_image = nullptr; // its data is never its own: the frame's or m_staging's
    PixelLayout m_layout { 0xFF0000, 0xFF00, 0xFF, 24 };
    bool m_direct = false;    // the image points at the framebuffer itself
    bool m_packed_32 = false; // 32 bits a pixel, so a pixel is one word of m_staging
    std::vector<std::uint32_t> m_staging;
    std::vector<char> m_staging_bytes; // other pixel sizes, filled with XPutPixel
};

}
