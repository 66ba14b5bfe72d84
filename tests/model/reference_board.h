// A compact reference model of the board window, written from the window's
// rules alone: the five state tags, what is lit, both gauges, the captions and
// the four timers. It shares no code with the window it is checked against.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace model {

// The time-seeded draw: reseed takes one 32-bit step into the low word; a draw
// steps the whole 64-bit state and returns the high word without its top bit.
struct SeededLcg {
    std::uint64_t state = 0;
    void reseed(std::uint32_t seed) { state = static_cast<std::uint32_t>(seed * 22695477u + 1u); }
    std::int32_t draw()
    {
        state = state * 0x0000015A00004E35ull + 1u;
        return static_cast<std::int32_t>((state >> 32) & 0x7FFFFFFFu);
    }
};

struct Box {
    int left, top, width, height;
    bool contains(int x, int y) const { return x >= left && x < left + width && y >= top && y < top + height; }
};

constexpr Box client_area { 0, 0, 441, 226 };
constexpr Box long_bar { 0, 72, 441, 9 };
constexpr Box number_circle { 209, 198, 15, 13 };
constexpr Box recalculate_button { 336, 56, 92, 15 };
constexpr std::array<Box, 6> badge_boxes { { { 27, 194, 57, 33 }, { 85, 194, 57, 33 }, { 145, 194, 57, 33 },
    { 248, 194, 57, 33 }, { 307, 194, 57, 33 }, { 365, 194, 57, 33 } } };

// Twelve columns on a pitch of 32, tiles 33 wide: neighbours share a column.
constexpr Box tile_box(int number)
{
    if (number == 0)
        return { 7, 120, 33, 25 };
    int column = (number - 1) / 3;
    int top = number % 3 == 0 ? 88 : number % 3 == 2 ? 120 : 152;
    return { 40 + 32 * column, top, 33, 25 };
}

// Lit tiles from bottom to top: 4 to 36, then 0 to 3.
constexpr std::array<int, 37> lit_tile_stack { 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
    24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 0, 1, 2, 3 };

constexpr bool is_red(int number)
{
    constexpr int reds[] { 1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36 };
    return std::find(std::begin(reds), std::end(reds), number) != std::end(reds);
}

// 0 = 1-18, 1 = EVEN, 2 = RED, 3 = BLACK, 4 = ODD, 5 = 19-36.
constexpr bool covers(std::int32_t bet, int number)
{
    if (number < 1 || number > 36)
        return false;
    switch (bet) {
    case 0: return number <= 18;
    case 1: return number % 2 == 0;
    case 2: return is_red(number);
    case 3: return !is_red(number);
    case 4: return number % 2 == 1;
    case 5: return number >= 19;
    default: return false;
    }
}

// In creation order, which is also the order in which ties fire.
enum TimerId { timer1, timer2, show_data, recalculate_timer, timer_count };

struct TimerState {
    std::uint64_t interval_ms;
    bool enabled;
    std::uint64_t deadline_ms;
};

// What the board has done so far, to show that a run reached every state.
struct Coverage {
    long accepted_spins = 0;
    long wins = 0;
    long misses = 0;
    long zeros = 0;
    long ignored_tile_clicks = 0;
    long recalculate_runs = 0;
    long ended_new_advice = 0;
    long ended_kept_advice = 0;
    long ended_recalculate = 0;
    long late_passes_with_overdue_timers = 0;
    long clamped_last_steps = 0;
};

class ReferenceBoard {
public:
    explicit ReferenceBoard(std::uint32_t start_second)
        : calendar_second(start_second)
    {
        lit.fill(true);
        badges.fill(false);
    }

    // --- state, as the window's rules name it ---
    std::int32_t current_num = -1;
    std::int32_t current_bet = -1;
    std::int32_t wins = 0;
    std::int32_t miss = 0;
    std::int32_t draw_offset = 0;
    std::array<bool, 37> lit {};
    std::array<bool, 6> badges {};
    int long_gauge = 0;
    int small_gauge = 0;
    std::string wins_text = "Wins";
    std::string miss_text = "Miss";
    std::string bet_text = "Current_Bet";
    std::string num_text = "2";
    bool recalculate_enabled = false;
    // Built at time 0: only the status refresh counts from the start.
    std::array<TimerState, timer_count> timers { { { 50, false, 0 }, { 30, false, 0 }, { 20, true, 20 },
        { 40, false, 0 } } };

    std::uint64_t now_ms = 0;
    std::uint32_t calendar_second;
    std::optional<std::pair<int, int>> pointer;
    Coverage coverage;

    bool busy() const { return timers[timer1].enabled || timers[timer2].enabled || timers[recalculate_timer].enabled; }

    // What a press at (x, y) reaches: -1 nothing with a click, 0..36 that lit
    // tile, 37 the Re-Calculate button. Hidden and disabled controls are passed over.
    static constexpr int nothing = -1;
    static constexpr int recalculate = 37;
    int target_at(int x, int y) const
    {
        if (!client_area.contains(x, y))
            return nothing;
        if (recalculate_enabled && recalculate_button.contains(x, y))
            return recalculate;
        for (auto it = lit_tile_stack.rbegin(); it != lit_tile_stack.rend(); ++it)
            if (lit[static_cast<std::size_t>(*it)] && tile_box(*it).contains(x, y))
                return *it;
        return nothing;
    }
    bool hand_cursor() const { return pointer && target_at(pointer->first, pointer->second) != nothing; }

    // --- input ---
    void press(int x, int y)
    {
        pointer = { x, y };
        m_pressed = target_at(x, y);
    }
    void release(int x, int y)
    {
        pointer = { x, y };
        int target = std::exchange(m_pressed, nothing);
        if (!client_area.contains(x, y))
            return;
        if (target == recalculate && recalculate_enabled && recalculate_button.contains(x, y))
            recalculate_click();
        else if (target >= 0 && target <= 36 && lit[static_cast<std::size_t>(target)]
            && tile_box(target).contains(x, y))
            tile_click(target);
    }
    void move(int x, int y) { pointer = { x, y }; }
    void leave() { pointer.reset(); }

    // --- time ---
    // Deadline to deadline: every due timer ticks at its own deadline.
    void advance(std::uint64_t ms)
    {
        std::uint64_t target = now_ms + ms;
        for (;;) {
            std::optional<std::uint64_t> next;
            for (auto const& t : timers)
                if (t.enabled && (!next || t.deadline_ms < *next))
                    next = t.deadline_ms;
            if (!next || *next > target)
                break;
            now_ms = *next;
            fire_due_timers();
        }
        now_ms = target;
    }
    // The loop wakes `ms` late: one pass fires every overdue timer once.
    void late_wake(std::uint64_t ms)
    {
        now_ms += ms;
        fire_due_timers();
    }

    // --- the rules, one handler each ---
    void set_enabled(TimerId id, bool on)
    {
        TimerState& t = timers[id];
        if (t.enabled == on)
            return;
        t.enabled = on;
        t.deadline_ms = now_ms + t.interval_ms;
    }

    // Timers due when the pass starts, earliest deadline first, ties in
    // creation order; each re-arms from its deadline (now + interval when
    // that is still past) before its handler runs.
    void fire_due_timers()
    {
        std::array<int, timer_count> due {};
        std::size_t count = 0;
        for (int id = 0; id < timer_count; ++id)
            if (timers[static_cast<std::size_t>(id)].enabled
                && timers[static_cast<std::size_t>(id)].deadline_ms <= now_ms)
                due[count++] = id;
        std::stable_sort(due.begin(), due.begin() + static_cast<std::ptrdiff_t>(count), [this](int a, int b) {
            return timers[static_cast<std::size_t>(a)].deadline_ms < timers[static_cast<std::size_t>(b)].deadline_ms;
        });
        for (std::size_t i = 0; i < count; ++i) {
            TimerState& t = timers[static_cast<std::size_t>(due[i])];
            if (!t.enabled || t.deadline_ms > now_ms)
                continue;
            if (t.deadline_ms + t.interval_ms <= now_ms)
                ++coverage.late_passes_with_overdue_timers;
            t.deadline_ms += t.interval_ms;
            if (t.deadline_ms <= now_ms)
                t.deadline_ms = now_ms + t.interval_ms;
            tick(static_cast<TimerId>(due[i]));
        }
    }

    void tick(TimerId id)
    {
        switch (id) {
        case timer1: new_advice_tick(); break;
        case timer2: kept_advice_tick(); break;
        case show_data: status_tick(); break;
        case recalculate_timer: recalculate_tick(); break;
        case timer_count: break;
        }
    }

    static int clamp_gauge(int value) { return std::clamp(value, 0, 100); }

    void tile_click(int number)
    {
        if (busy()) {
            ++coverage.ignored_tile_clicks;
            return;
        }
        ++coverage.accepted_spins;
        current_num = number;
        lit.fill(false);
        lit[static_cast<std::size_t>(number)] = true;
        score();
    }

    void score()
    {
        if (current_num == 0) {
            ++coverage.zeros;
            set_enabled(timer1, true);
        } else if (current_num >= 1 && current_num <= 36) {
            if (covers(current_bet, current_num)) {
                ++coverage.wins;
                ++wins;
                set_enabled(timer2, true);
            } else {
                ++coverage.misses;
                ++miss;
                miss_text = std::to_string(miss);
                set_enabled(timer1, true);
            }
        }
    }

    void recalculate_click()
    {
        if (busy())
            return;
        ++coverage.recalculate_runs;
        set_enabled(recalculate_timer, true);
    }

    void light_current_badge()
    {
        if (current_bet >= 0 && current_bet <= 5)
            badges[static_cast<std::size_t>(current_bet)] = true;
    }

    void step_long_gauge(int step)
    {
        if (long_gauge + step > 100)
            ++coverage.clamped_last_steps;
        long_gauge = clamp_gauge(long_gauge + step);
    }

    void new_advice_tick()
    {
        badges.fill(false);
        m_draw.reseed(calendar_second);
        step_long_gauge(m_draw.draw() % 6);
        std::int32_t s = m_draw.draw() % 6 + draw_offset;
        current_bet = s > 5 ? s - 6 : s;
        if (long_gauge == 100) {
            light_current_badge();
            set_enabled(timer1, false);
            long_gauge = 0;
            lit.fill(true);
            ++coverage.ended_new_advice;
        }
    }

    void kept_advice_tick()
    {
        m_draw.reseed(calendar_second);
        badges.fill(false);
        step_long_gauge(m_draw.draw() % 5);
        if (long_gauge == 100) {
            set_enabled(timer2, false);
            long_gauge = 0;
            light_current_badge();
            lit.fill(true);
            ++coverage.ended_kept_advice;
        }
    }

    void recalculate_tick()
    {
        m_draw.reseed(calendar_second);
        draw_offset = m_draw.draw() % 4;
        small_gauge = clamp_gauge(small_gauge + m_draw.draw() % 4);
        if (small_gauge == 100) {
            set_enabled(recalculate_timer, false);
            small_gauge = 0;
            ++coverage.ended_recalculate;
        }
    }

    void status_tick()
    {
        wins_text = std::to_string(wins);
        miss_text = std::to_string(miss);
        bet_text = std::to_string(current_bet);
        num_text = current_num < 0 ? "" : std::to_string(current_num);
    }

private:
    int m_pressed = nothing;
    SeededLcg m_draw;
};

}
