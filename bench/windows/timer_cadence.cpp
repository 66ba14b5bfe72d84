// How well the framework's timers keep their cadence on the Win32 backend: a
// window with the board's two busy timers, a 20 ms status tick and a 50 ms
// tick that runs 100 times as a new-advice run does, through the real
// application loop. Prints the run's length (5000 ms nominal), how late each
// tick came after its own deadline, how many ticks slipped (came more than an
// interval late, so that the run re-armed from then) and how often the loop
// waited. A console program, so that the figures reach stdout.
//
//   timer_cadence.exe [--period MS] [--coarse]
//   --period MS  calls timeBeginPeriod(MS) for the run
//   --coarse     ends every timed wait at the next 15.625 ms boundary of the
//                clock instead of at its deadline: Windows' default timer
//                resolution, where wine's waits end within about a millisecond
#include "framework/application.h"
#include "framework/win32/win32_backend.h"

#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int run_ticks = 100;
constexpr unsigned run_interval_ms = 50;
constexpr std::uint64_t coarse_tick_us = 15'625;

double now_us()
{
    static LARGE_INTEGER per_second = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1e6 / static_cast<double>(per_second.QuadPart);
}

// The real backend, with the loop's waits counted and, when asked, rounded
// up to the coarse timer's ticks.
class CountingBackend final : public fw::Backend {
public:
    explicit CountingBackend(bool coarse)
        : m_coarse(coarse)
    {
    }

    void initialize() override { m_real.initialize(); }
    void open_window(fw::TForm const& form) override { m_real.open_window(form); }
    void close_window() override { m_real.close_window(); }
    bool wait_input(std::optional<std::uint64_t> deadline_ms, fw::InputEvent& event) override
    {
        ++waits;
        if (deadline_ms && m_coarse) {
            std::uint64_t boundary_us = (*deadline_ms * 1000 + coarse_tick_us - 1) / coarse_tick_us * coarse_tick_us;
            deadline_ms = (boundary_us + 999) / 1000;
        }
        return m_real.wait_input(deadline_ms, event);
    }
    void present(fw::Framebuffer const& frame, std::span<fw::Rect const> rects) override
    {
        m_real.present(frame, rects);
    }
    void set_cursor(fw::TCursor cursor) override { m_real.set_cursor(cursor); }
    void show_error(std::string_view title, std::string_view message) override { m_real.show_error(title, message); }

    long waits = 0;

private:
    fw::win32::Win32Backend m_real;
    bool m_coarse;
};

class CadenceForm final : public fw::TForm {
public:
    explicit CadenceForm(fw::TApplication& owner)
        : TForm(owner)
    {
        Caption = "timer cadence";
        Left = 218;
        Top = 157;
        StayOnTop = true;
        Resizable = false;
        MinimizeBox = false;
        MaximizeBox = false;
        SetClientSize(441, 226);
        status = CreateTimer("status");
        status->SetInterval(20);
        status->OnTimer = [this](fw::TObject*) { ++status_ticks; };
        run = CreateTimer("run");
        run->SetEnabled(false);
        run->SetInterval(run_interval_ms);
        run->OnTimer = [this](fw::TObject*) { Tick(); };
        // Starts the run a little after the window is up, as a click would.
        start = CreateTimer("start");
        start->SetInterval(500);
        start->OnTimer = [this](fw::TObject*) {
            start->SetEnabled(false);
            status_ticks = 0;
            run->SetEnabled(true);
            started_us = now_us();
            previous_due_ms = *run->Deadline() - run_interval_ms;
        };
    }

    void Tick()
    {
        double at = now_us();
        // Re-armed already: the deadline this tick was due at is one interval back.
        std::uint64_t due_ms = *run->Deadline() - run_interval_ms;
        // now_us() and the backend's clock read the same counter from the same origin.
        lateness_us.push_back(at - static_cast<double>(due_ms) * 1000.0);
        // A tick more than an interval late re-arms from now: the run slips.
        if (due_ms != previous_due_ms + run_interval_ms)
            ++slips;
        previous_due_ms = due_ms;
        if (static_cast<int>(lateness_us.size()) == run_ticks) {
            ended_us = at;
            run->SetEnabled(false);
            Application().Terminate();
        }
    }

    fw::TTimer* status = nullptr;
    fw::TTimer* run = nullptr;
    fw::TTimer* start = nullptr;
    long status_ticks = 0;
    double started_us = 0;
    double ended_us = 0;
    std::uint64_t previous_due_ms = 0;
    int slips = 0;
    std::vector<double> lateness_us;
};

}

int main(int argc, char** argv)
{
    unsigned period = 0;
    bool coarse = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--period") == 0 && i + 1 < argc)
            period = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--coarse") == 0)
            coarse = true;
        else {
            std::fprintf(stderr, "usage: timer_cadence.exe [--period MS] [--coarse]\n");
            return 2;
        }
    }
    if (period && timeBeginPeriod(period) != TIMERR_NOERROR) {
        std::fprintf(stderr, "timer_cadence: timeBeginPeriod(%u) failed\n", period);
        return 1;
    }

    CountingBackend backend(coarse);
    CadenceForm* form = nullptr;
    long waits_before = 0;
    {
        fw::TApplication application(backend);
        try {
            application.Initialize();
            application.CreateForm(form);
            application.Run();
        } catch (fw::Exception const& e) {
            std::fprintf(stderr, "timer_cadence: %s\n", e.Message().c_str());
            return 1;
        }
        waits_before = backend.waits;
        std::vector<double> late = form->lateness_us;
        if (static_cast<int>(late.size()) != run_ticks) {
            std::fprintf(stderr, "timer_cadence: the run ended after %zu ticks\n", late.size());
            return 1;
        }
        double run_ms = (form->ended_us - form->started_us) / 1000.0;
        double mean = 0;
        for (double l : late)
            mean += l;
        mean /= static_cast<double>(late.size());
        std::sort(late.begin(), late.end());
        std::printf("period_ms=%u coarse=%d run_ms=%.1f nominal_ms=%u late_mean_ms=%.2f late_median_ms=%.2f "
                    "late_max_ms=%.2f slips=%d status_ticks=%ld loop_waits=%ld\n",
            period, coarse ? 1 : 0, run_ms, run_ticks * run_interval_ms, mean / 1000.0, late[late.size() / 2] / 1000.0,
            late.back() / 1000.0, form->slips, form->status_ticks, waits_before);
    }
    if (period)
        timeEndPeriod(period);
    return 0;
}
