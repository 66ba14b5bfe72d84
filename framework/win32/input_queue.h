// The input that the window procedure has translated and the loop has not yet
// taken. Windows hands messages to the window procedure one at a time and
// sometimes several per dispatch (sent messages); the loop takes them in order.
#pragma once

#include "framework/backend.h"

#include <array>
#include <cstddef>

namespace fw::win32 {

class InputQueue {
public:
    bool empty() const noexcept { return m_count == 0; }

    // A full queue keeps the newest pointer state: consecutive moves merge,
    // and neither a close request nor a change of scale is dropped (the
    // close request wins the last place).
    void push(InputEvent const& event) noexcept
    {
        if (m_count > 0 && event.kind == InputEvent::Kind::Move && back().kind == InputEvent::Kind::Move) {
            back() = event;
            return;
        }
        if (m_count == m_events.size()) {
            if (event.kind == InputEvent::Kind::CloseRequest
                || (event.kind == InputEvent::Kind::ScaleChanged && back().kind != InputEvent::Kind::CloseRequest))
                back() = event;
            return;
        }
        m_events[(m_first + m_count) % m_events.size()] = event;
        ++m_count;
    }

    InputEvent pop() noexcept
    {
        InputEvent event = m_events[m_first];
        m_first = (m_first + 1) % m_events.size();
        --m_count;
        return event;
    }

private:
    InputEvent& back() noexcept { return m_events[(m_first + m_count - 1) % m_events.size()]; }

    std::array<InputEvent, 64> m_events {};
    std::size_t m_first = 0;
    std::size_t m_count = 0;
};

}
