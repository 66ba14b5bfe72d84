// The pointer shapes the framework asks for, from the desktop's cursor theme
// where it has them (libXcursor), else from the core cursor font.
#pragma once

#include "framework/backend.h"
#include "framework/x11/connection.h"

namespace fw::x11 {

class PointerShapes {
public:
    // Made on first use: loading the theme would delay the first frame.
    Cursor get(Display* display, TCursor shape);
    void release(Display* display);

private:
    Cursor m_arrow = 0;
    Cursor m_hand = 0;
};

}
