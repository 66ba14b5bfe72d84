/*
 * Sends rectangles of a framebuffer to a drawable through one XImage, kept between calls and
 * rebuilt when the frame's size changes. Building it picks one of three paths from the visual: the
 * frame's own pixels, converted 32-bit words, or bytes that Xlib packs. Each put fills only the
 * rectangle's part of the staging buffer, if the path has one, and points the image at the pixels
 * before sending. Releasing detaches those pixels first, since the image does not own them.
 */
#include "framework/x11/window_image.h"

#include <bit>
#include <cstring>

namespace fw::x11 {

namespace {

int host_byte_order() { return std::endian::native == std::endian::little ? LSBFirst : MSBFirst; }

}

WindowImage::~WindowImage() { release(); }

void WindowImage::release()
{
    if (m_image) {
        m_image->data = nullptr; // not Xlib's to free
        XDestroyImage(m_image);
    }
    m_image = nullptr;
}

void WindowImage::make(Connection const& c, int width, int height)
{
    release();
    // The data stays null until put attaches it. A line length of 0 lets Xlib work it out with
    // padding to 32 bits: 5 pixels of 16 bits take 12 bytes, not 10, which is why the byte buffer
    // is sized from bytes_per_line.
    m_image = XCreateImage(c.display, c.visual, static_cast<unsigned>(c.depth), ZPixmap, 0, nullptr,
        static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!m_image)
        return;
    // Our pixels are in the host's order; Xlib swaps them for a server of the other.
    m_image->byte_order = host_byte_order();
    m_image->bitmap_bit_order = host_byte_order();
    m_layout = PixelLayout(m_image->red_mask, m_image->green_mask, m_image->blue_mask, c.depth);
    m_packed_32 = m_image->bits_per_pixel == 32;
    m_direct = m_packed_32 && m_layout.same_as_framebuffer();
    if (!m_direct && m_packed_32)
        m_staging.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    if (!m_packed_32)
        m_staging_bytes.assign(static_cast<std::size_t>(m_image->bytes_per_line) * static_cast<std::size_t>(height), 0);
}

void WindowImage::put(Connection const& c, Drawable drawable, GC gc, Framebuffer const& frame, Rect const& rect)
{
    if (!m_image || m_image->width != frame.width() || m_image->height != frame.height())
        make(c, frame.width(), frame.height());
    if (!m_image || rect.empty())
        return;
    if (m_direct) {
        // XPutImage only reads the pixels, so the cast does not lead to a write. Set on each call,
        // as the frame may be another one of the same size.
        m_image->data = reinterpret_cast<char*>(const_cast<std::uint32_t*>(frame.row(0)));
    } else if (m_packed_32) {
        auto width = static_cast<std::size_t>(frame.width());
        for (int y = rect.top; y < rect.bottom(); ++y) {
            std::uint32_t const* source = frame.row(y) + rect.left;
            // The staging buffer is laid out like the whole frame, so the same left and top serve
            // as source and destination in XPutImage.
            std::uint32_t* target
                = m_staging.data() + static_cast<std::size_t>(y) * width + static_cast<std::size_t>(rect.left);
            for (int x = 0; x < rect.width; ++x)
                target[x] = m_layout.convert(source[x]);
        }
        m_image->data = reinterpret_cast<char*>(m_staging.data());
    } else {
        m_image->data = m_staging_bytes.data();
        for (int y = rect.top; y < rect.bottom(); ++y)
            for (int x = rect.left; x < rect.right(); ++x)
                XPutPixel(m_image, x, y, m_layout.convert(frame.row(y)[x]));
    }
    XPutImage(c.display, drawable, gc, m_image, rect.left, rect.top, rect.left, rect.top,
        static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height));
}

}
