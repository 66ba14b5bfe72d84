// The window's pixels as Windows will copy them: a top-down 32-bit DIB
// section selected into a memory device context. Its rows are 0x00RRGGBB
// words, the framebuffer's own layout, so filling it is a row copy.
#pragma once

#include "framework/framebuffer.h"
#include "framework/geometry.h"

#include <windows.h>

namespace fw::win32 {

class DibSurface {
public:
    DibSurface() = default;
    ~DibSurface() { destroy(); }
    DibSurface(DibSurface const&) = delete;
    DibSurface& operator=(DibSurface const&) = delete;

    // Returns false when GDI could not make the surface.
    bool create(int width, int height);
    void destroy();
    bool ready() const { return m_bits != nullptr; }

    // Copies `rect` of `frame` in, cut to both.
    Rect copy_from(Framebuffer const& frame, Rect const& rect);
    // Copies `rect` of the surface to `target` at the same place.
    void blit_to(HDC target, Rect const& rect) const noexcept;

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous_bitmap = nullptr;
    std::uint32_t* m_bits = nullptr;
    int m_width = 0;
    int m_height = 0;
};

}
