// The framework's key strokes from X keysyms: by what a key means under the
// keyboard's layout, the keypad's keys as their main keys. Plain C++, free
// of Xlib's headers, so that any layout's keysyms can be tested.
#pragma once

#include "framework/keys.h"

#include <optional>

namespace fw::x11 {

// The modifier bits of an X key event's state, as the core protocol has them.
inline constexpr unsigned shift_mask = 1u << 0;
inline constexpr unsigned control_mask = 1u << 2;
inline constexpr unsigned mod1_mask = 1u << 3; // Alt
inline constexpr unsigned mod4_mask = 1u << 6; // Super

// The stroke for `keysym`, as the layout gives it in the event's `state`.
// `unshifted` and `shifted` are the key's symbols on its first two levels:
// a layout that puts the digits on the shifted level (AZERTY) types a number
// with the key alone too, as Shift is the layout's and not the user's
// intent. None for keys the form takes no notice of, and for Alt and Super
// combinations, which are the desktop's.
std::optional<KeyStroke> stroke_from_keysym(
    unsigned long keysym, unsigned long unshifted, unsigned long shifted, unsigned state);

}
