// X keysyms to the form's key strokes, under the layouts and keypad states
// that give them.
#include "framework/x11/key_strokes.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace {

using fw::KeyStroke;
using fw::TKey;
using namespace fw::x11;

// A stroke depends on the symbol the key gives now, on the key's two plain symbols, and on the
// modifiers. A digit counts wherever it appears among them: on AZERTY the unshifted key gives
// egrave, and the 7 is found in the shifted column. The keypad's 4 without Num Lock shows the
// order needed, since its shifted symbol is a digit but the arrow it gives now must win.
TEST(KeyStrokes, KeysymsOfEveryLayoutAndTheKeypadGiveTheSameStrokes)
{
    struct Case {
        char const* name;
        unsigned long keysym, unshifted, shifted;
        // Num Lock's bit, 1u << 4, must not spoil a stroke, while Alt and Super leave the key to
        // the desktop. Shift is reported from its mask, or from ISO_Left_Tab even when no mask is
        // set.
        unsigned state;
        // Empty when the form has no use for the key. The stroke's fields are the key, the digit,
        // Shift and Ctrl, in that order.
        std::optional<KeyStroke> stroke;
    } const cases[] = {
        { "Tab", XK_Tab, XK_Tab, XK_ISO_Left_Tab, 0, KeyStroke { TKey::Tab } },
        { "Shift+Tab", XK_ISO_Left_Tab, XK_Tab, XK_ISO_Left_Tab, shift_mask, KeyStroke { TKey::Tab, 0, true } },
        { "Shift+Tab as ISO_Left_Tab alone", XK_ISO_Left_Tab, XK_ISO_Left_Tab, XK_ISO_Left_Tab, 0,
            KeyStroke { TKey::Tab, 0, true } },
        { "Return", XK_Return, XK_Return, XK_Return, 0, KeyStroke { TKey::Enter } },
        { "the keypad's Enter", XK_KP_Enter, XK_KP_Enter, XK_KP_Enter, 0, KeyStroke { TKey::Enter } },
        { "space", XK_space, XK_space, XK_space, 0, KeyStroke { TKey::Space } },
        { "Ctrl+End", XK_End, XK_End, XK_End, control_mask, KeyStroke { TKey::End, 0, false, true } },
        { "the keypad's 4 without Num Lock", XK_KP_Left, XK_KP_Left, XK_KP_4, 0, KeyStroke { TKey::Left } },
        { "the keypad's 7 with Num Lock", XK_KP_7, XK_KP_Home, XK_KP_7, 1u << 4, KeyStroke { TKey::Digit, 7 } },
        { "7 on QWERTY", XK_7, XK_7, XK_ampersand, 0, KeyStroke { TKey::Digit, 7 } },
        { "Shift+7 on QWERTY", XK_ampersand, XK_7, XK_ampersand, shift_mask, KeyStroke { TKey::Digit, 7, true } },
        { "7 on AZERTY, unshifted", XK_egrave, XK_egrave, XK_7, 0, KeyStroke { TKey::Digit, 7 } },
        { "7 on AZERTY, shifted", XK_7, XK_egrave, XK_7, shift_mask, KeyStroke { TKey::Digit, 7, true } },
        { "a Cyrillic letter", XK_Cyrillic_ve, XK_Cyrillic_ve, XK_Cyrillic_VE, 0, std::nullopt },
        { "Ctrl+7", XK_7, XK_7, XK_ampersand, control_mask, KeyStroke { TKey::Digit, 7, false, true } },
        { "Alt+7 is the desktop's", XK_7, XK_7, XK_ampersand, mod1_mask, std::nullopt },
        { "Super+Right is the desktop's", XK_Right, XK_Right, XK_Right, mod4_mask, std::nullopt },
        { "Escape", XK_Escape, XK_Escape, XK_Escape, 0, std::nullopt },
        { "no symbol", 0, 0, 0, 0, std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stroke_from_keysym(c.keysym, c.unshifted, c.shifted, c.state), c.stroke);
    }
}

}
