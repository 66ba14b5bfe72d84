// The keys a form takes, as a platform's keyboard gives them: named by what
// they mean, not by where they lie, so that any layout and the keypad give
// the same strokes. Knows no platform.
#pragma once

#include <cstdint>

namespace fw {

enum class TKey : std::uint8_t {
    None,
    Tab,
    Enter,
    Space,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    Digit, // KeyStroke::digit says which
};

struct KeyStroke {
    TKey key = TKey::None;
    int digit = 0; // 0 to 9, for TKey::Digit
    bool shift = false;
    bool ctrl = false;
    bool repeat = false; // the key's auto-repeat while it is held

    bool operator==(KeyStroke const&) const = default;
};

}
