/*
 * Turns an X key press into one of the form's strokes, or into nothing. Digits are looked for
 * first, then named keys. Both go by the keysym in effect; the key's first two levels serve only
 * as a fallback for digits.
 */
#include "framework/x11/key_strokes.h"

#include <X11/keysym.h>

namespace fw::x11 {

namespace {

std::optional<int> digit_of(unsigned long keysym)
{
    if (keysym >= XK_0 && keysym <= XK_9)
        return static_cast<int>(keysym - XK_0);
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return static_cast<int>(keysym - XK_KP_0);
    return std::nullopt;
}

TKey key_of(unsigned long keysym)
{
    switch (keysym) {
    case XK_Tab:
    case XK_ISO_Left_Tab: // Shift+Tab on most layouts
    case XK_KP_Tab: return TKey::Tab;
    case XK_Return:
    case XK_KP_Enter: return TKey::Enter;
    case XK_space:
    case XK_KP_Space: return TKey::Space;
    // The keypad's keys without Num Lock.
    case XK_Left:
    case XK_KP_Left: return TKey::Left;
    case XK_Right:
    case XK_KP_Right: return TKey::Right;
    case XK_Up:
    case XK_KP_Up: return TKey::Up;
    case XK_Down:
    case XK_KP_Down: return TKey::Down;
    case XK_Home:
    case XK_KP_Home: return TKey::Home;
    case XK_End:
    case XK_KP_End: return TKey::End;
    default: return TKey::None;
    }
}

}

std::optional<KeyStroke> stroke_from_keysym(
    unsigned long keysym, unsigned long unshifted, unsigned long shifted, unsigned state)
{
    if (state & (mod1_mask | mod4_mask))
        return std::nullopt;
    KeyStroke stroke;
    // This keysym implies Shift, even where the state lacks the bit.
    stroke.shift = (state & shift_mask) != 0 || keysym == XK_ISO_Left_Tab;
    stroke.ctrl = (state & control_mask) != 0;
    auto digit = digit_of(keysym);
    // On AZERTY the key alone gives an ampersand, and its shifted level supplies the digit 1. A
    // keypad key without Num Lock is already Left and is not turned into 4; Ctrl combinations get
    // no fallback.
    if (!digit && !stroke.ctrl && key_of(keysym) == TKey::None) {
        digit = digit_of(unshifted);
        if (!digit)
            digit = digit_of(shifted);
    }
    if (digit) {
        stroke.key = TKey::Digit;
        stroke.digit = *digit;
        return stroke;
    }
    stroke.key = key_of(keysym);
    if (stroke.key == TKey::None)
        return std::nullopt;
    return stroke;
}

}
