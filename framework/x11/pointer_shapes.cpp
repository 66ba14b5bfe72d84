/*
 * Loads each of two cursors on first request and keeps it until release, which zeroes the handles
 * so that a later get loads them anew.
 */
#include "framework/x11/pointer_shapes.h"

#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>

namespace fw::x11 {

Cursor PointerShapes::get(Display* display, TCursor shape)
{
    // Every shape other than crHandPoint gets the arrow.
    bool hand = shape == TCursor::crHandPoint;
    Cursor& cursor = hand ? m_hand : m_arrow;
    if (!cursor) {
        // The core font's names, which every cursor theme provides.
        cursor = XcursorLibraryLoadCursor(display, hand ? "hand2" : "left_ptr");
        if (!cursor)
            cursor = XCreateFontCursor(display, hand ? XC_hand2 : XC_left_ptr);
    }
    return cursor;
}

void PointerShapes::release(Display* display)
{
    for (Cursor* cursor : { &m_arrow, &m_hand }) {
        if (*cursor)
            XFreeCursor(display, *cursor);
        *cursor = 0;
    }
}

}
