// What painting and ticking cost on the headless backend, whose present is a
// row copy like the real window's: the loop's work without the display's.
#include "tests/harness.h"

#include <benchmark/benchmark.h>

namespace {

using testing_support::BoardHarness;

// The device scale of a benchmark's window from its argument, in percent:
// 100 is 96 ppi; 150 paints at density 2 and reduces; 200 paints at density 2.
double scale_of(benchmark::State const& state) { return static_cast<double>(state.range(0)) / 100.0; }

// The whole client area invalidated and painted, as after an expose.
void BM_FullPaint(benchmark::State& state)
{
    BoardHarness h(1000000000u, true, scale_of(state));
    TMorvane_3& b = h.board();
    for (auto _ : state) {
        b.Invalidate(b.ClientRect());
        b.PaintDirty();
    }
    benchmark::DoNotOptimize(h.pixel(220, 100));
}
BENCHMARK(BM_FullPaint)->Arg(100)->Arg(150)->Arg(200);

// One lit tile hidden or shown again, and the 33 x 25 board pixels under it painted.
void BM_TileRepaint(benchmark::State& state)
{
    BoardHarness h(1000000000u, true, scale_of(state));
    TMorvane_3& b = h.board();
    bool shown = true;
    for (auto _ : state) {
        shown = !shown;
        b.Num_17->SetVisible(shown);
        b.PaintDirty();
    }
}
BENCHMARK(BM_TileRepaint)->Arg(100)->Arg(150)->Arg(200);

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
    BoardHarness h(1000000000u, true, scale_of(state));
    TMorvane_3& b = h.board();
    b.Show_Data->SetEnabled(false);
    std::uint32_t second = 1000000000u;
    for (auto _ : state) {
        if (!b.Timer1->Enabled()) {
            state.PauseTiming();
            double s = scale_of(state);
            // A zero always starts the new-advice animation.
            h.click_at(static_cast<int>((b.Num_0->Left() + 16) * s), static_cast<int>((b.Num_0->Top() + 12) * s));
            state.ResumeTiming();
        }
        h.set_calendar_second(++second); // a new step at every tick
        h.advance(*b.Timer1->Deadline() - h.now_ms());
    }
}
BENCHMARK(BM_AnimationTick)->Arg(100)->Arg(150)->Arg(200);

// A change of density while the new-advice animation runs: the turn of the
// loop that takes the ScaleChanged, gives the form the new scale and paints
// the whole window at it. The animation's timer keeps its deadline (the
// change touches no timer); what this measures is how much of the time to
// its next tick, 50 ms (30 ms for the kept-advice animation), the change
// takes. Arguments: the scale before and after, in percent; each iteration
// is one change, and the change back is left out of the timing.
void BM_DensityChangeMidAnimation(benchmark::State& state)
{
    double from = static_cast<double>(state.range(0)) / 100.0;
    double to = static_cast<double>(state.range(1)) / 100.0;
    BoardHarness h(1000000000u, true, from);
    TMorvane_3& b = h.board();
    // A zero always starts the new-advice animation.
    h.click_at(static_cast<int>((b.Num_0->Left() + 16) * from), static_cast<int>((b.Num_0->Top() + 12) * from));
    auto deadline = b.Timer1->Deadline();
    for (auto _ : state) {
        h.backend().change_scale(to, h.now_ms());
        h.advance(0);
        state.PauseTiming();
        h.backend().change_scale(from, h.now_ms());
        h.advance(0);
        state.ResumeTiming();
    }
    if (!b.Timer1->Enabled() || b.Timer1->Deadline() != deadline)
        state.SkipWithError("the animation's deadline moved");
    benchmark::DoNotOptimize(h.pixel(220, 100));
}
BENCHMARK(BM_DensityChangeMidAnimation)->Args({ 100, 200 })->Args({ 200, 100 })->Args({ 100, 150 })->Args({ 150, 200 });

}

BENCHMARK_MAIN();
