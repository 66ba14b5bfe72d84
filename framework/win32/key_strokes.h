// The framework's key strokes from Win32's keyboard messages: the keys by
// their virtual-key codes (WM_KEYDOWN), the digits also as the characters the
// layout types (WM_CHAR), so that the keypad with Num Lock and any layout
// give the same strokes. Knows nothing of the window.
#pragma once

#include "framework/keys.h"

#include <windows.h>

#include <optional>

namespace fw::win32 {

struct KeyState {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

class KeyStrokes {
public:
    // A WM_KEYDOWN: `repeat` is bit 30 of its lParam (the key was down).
    std::optional<KeyStroke> key_down(WPARAM virtual_key, KeyState state, bool repeat) noexcept;
    // A WM_CHAR. The character of a digit key already taken from its
    // WM_KEYDOWN gives nothing.
    std::optional<KeyStroke> character(WPARAM code_unit, bool repeat) noexcept;

private:
    bool m_char_taken = false; // the next WM_CHAR comes from a key taken already
};

}
