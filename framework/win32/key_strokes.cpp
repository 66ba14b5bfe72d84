#include "framework/win32/key_strokes.h"

namespace fw::win32 {

std::optional<KeyStroke> KeyStrokes::key_down(WPARAM virtual_key, KeyState state, bool repeat) noexcept
{
    m_char_taken = false;
    // Alt's combinations come as WM_SYSKEYDOWN and stay the system's; a
    // key with the Windows key is the shell's.
    if (state.alt)
        return std::nullopt;
    KeyStroke stroke;
    stroke.shift = state.shift;
    stroke.ctrl = state.ctrl;
    stroke.repeat = repeat;
    // The number row by its key, whatever the layout types on it: on a
    // layout whose digits need Shift (AZERTY) the key alone types the number
    // too. Its WM_CHAR follows and gives nothing more.
    if (virtual_key >= '0' && virtual_key <= '9') {
        if (state.ctrl)
            return std::nullopt;
        m_char_taken = true;
        stroke.key = TKey::Digit;
        stroke.digit = static_cast<int>(virtual_key - '0');
        return stroke;
    }
    switch (virtual_key) {
    // The keypad's keys come as these without Num Lock, and its Enter as VK_RETURN.
    case VK_TAB: stroke.key = TKey::Tab; break;
    case VK_RETURN: stroke.key = TKey::Enter; break;
    case VK_SPACE: stroke.key = TKey::Space; break;
    case VK_LEFT: stroke.key = TKey::Left; break;
    case VK_RIGHT: stroke.key = TKey::Right; break;
    case VK_UP: stroke.key = TKey::Up; break;
    case VK_DOWN: stroke.key = TKey::Down; break;
    case VK_HOME: stroke.key = TKey::Home; break;
    case VK_END: stroke.key = TKey::End; break;
    default: return std::nullopt;
    }
    return stroke;
}

std::optional<KeyStroke> KeyStrokes::character(WPARAM code_unit, bool repeat) noexcept
{
    if (m_char_taken) {
        m_char_taken = false;
        return std::nullopt;
    }
    // The keypad's digits with Num Lock, and digits a layout types elsewhere.
    if (code_unit < L'0' || code_unit > L'9')
        return std::nullopt;
    KeyStroke stroke { TKey::Digit, static_cast<int>(code_unit - L'0') };
    stroke.repeat = repeat;
    return stroke;
}

}
