#include "framework/win32/dib_surface.h"

#include <cstring>

namespace fw::win32 {

bool DibSurface::create(int width, int height)
{
    destroy();
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // negative: the first row is the top one
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    m_dc = CreateCompatibleDC(nullptr);
    if (!m_dc)
        return false;
    void* bits = nullptr;
    m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!m_bitmap || !bits) {
        destroy();
        return false;
    }
    m_previous_bitmap = SelectObject(m_dc, m_bitmap);
    m_bits = static_cast<std::uint32_t*>(bits);
    m_width = width;
    m_height = height;
    return true;
}

void DibSurface::destroy()
{
    if (m_dc && m_previous_bitmap)
        SelectObject(m_dc, m_previous_bitmap);
    if (m_bitmap)
        DeleteObject(m_bitmap);
    if (m_dc)
        DeleteDC(m_dc);
    m_dc = nullptr;
    m_bitmap = nullptr;
    m_previous_bitmap = nullptr;
    m_bits = nullptr;
    m_width = m_height = 0;
}

Rect DibSurface::copy_from(Framebuffer const& frame, Rect const& rect)
{
    if (!m_bits)
        return {};
    Rect r = rect.intersected(frame.bounds()).intersected({ 0, 0, m_width, m_height });
    if (r.empty())
        return {};
    // GDI may still be reading the section from an earlier call.
    GdiFlush();
    for (int y = r.top; y < r.bottom(); ++y)
        std::memcpy(m_bits + static_cast<std::ptrdiff_t>(y) * m_width + r.left, frame.row(y) + r.left,
            static_cast<std::size_t>(r.width) * sizeof(std::uint32_t));
    return r;
}

void DibSurface::blit_to(HDC target, Rect const& rect) const noexcept
{
    // BitBlt from a DIB section keeps the rows top-down for any part of it.
    // SetDIBitsToDevice and StretchDIBits count a partial source rectangle's
    // rows from the bottom even for a top-down DIB (seen under wine), which
    // puts a partial repaint in the wrong place.
    if (m_dc && !rect.empty())
        BitBlt(target, rect.left, rect.top, rect.width, rect.height, m_dc, rect.left, rect.top, SRCCOPY);
}

}
