// What painting and ticking cost on the headless backend, whose present is a
// row copy like the real window's: the loop's work without the display's.
#include "tests/harness.h"

#include <benchmark/benchmark.h>

namespace {

using testing_support::BoardHarness;

// The whole client area invalidated and painted, as after an expose.
void BM_FullPaint(benchmark::State& state)
{
    BoardHarness h;
    TMorvane_3& b = h.board();
    for (auto _ : state) {
        b.Invalidate(b.Frame().bounds());
        b.PaintDirty();
    }
    benchmark::DoNotOptimize(h.pixel(220, 100));
}
BENCHMARK(BM_FullPaint);

// One lit tile hidden or shown again, and the 33 x 25 pixels under it painted.
void BM_TileRepaint(benchmark::State& state)
{
    BoardHarness h;
    TMorvane_3& b = h.board();
    bool shown = true;
    for (auto _ : state) {
        shown = !shown;
        b.Num_17->SetVisible(shown);
        b.PaintDirty();
    }
}
BENCHMARK(BM_TileRepaint);

// A status tick while nothing changes: one turn of the loop, four captions
// set to the text they already show, nothing painted.
void BM_IdleStatusTick(benchmark::State& state)
{
    BoardHarness h;
    // The window skips such ticks while idle; this is the cost of one that
    // runs after a handler and finds nothing to change.
    h.board().Show_Data->SkipQuietTicks = false;
    h.click(*h.board().Num_7);
    h.run_until_idle();
    h.advance(40);
    for (auto _ : state)
        h.advance(20);
}
BENCHMARK(BM_IdleStatusTick);

// One tick of the new-advice animation and its paint: the long bar, drawn at
// once. The status refresh is stopped so that each iteration is this tick alone.
void BM_AnimationTick(benchmark::State& state)
{
    BoardHarness h;
    TMorvane_3& b = h.board();
    b.Show_Data->SetEnabled(false);
    std::uint32_t second = 1000000000u;
    for (auto _ : state) {
        if (!b.Timer1->Enabled()) {
            state.PauseTiming();
            h.click(*b.Num_0); // a zero always starts the new-advice animation
            state.ResumeTiming();
        }
        h.set_calendar_second(++second); // a new step at every tick
        h.advance(*b.Timer1->Deadline() - h.now_ms());
    }
}
BENCHMARK(BM_AnimationTick);

}

BENCHMARK_MAIN();
