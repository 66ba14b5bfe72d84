// Starts a program on the X display and measures it from outside: the time
// from exec to its first non-black pixel in the board's screen rectangle,
// its resident memory after 2 s, its CPU time and its wake-ups over the next
// 10 s, then asks it to close (SIGTERM, which both programs of the comparison
// take as a close request) and reports its exit.
// Prints one line of key=value pairs.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double now_ms()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void sleep_until(double deadline_ms)
{
    for (double t = now_ms(); t < deadline_ms; t = now_ms())
        usleep(static_cast<useconds_t>((deadline_ms - t) * 1000));
}

long resident_kb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// utime + stime in clock ticks, fields 14 and 15 of /proc/PID/stat.
long long cpu_ticks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::atoll(field.c_str());
        if (i == 15)
            stime = std::atoll(field.c_str());
    }
    return utime + stime;
}

// Context switches so far, voluntary and forced: each time the process went
// back to sleep, or was put off the CPU, after it woke.
long long context_switches(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    long long total = 0;
    while (std::getline(status, line)) {
        auto colon = line.find(':');
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
            total += std::atoll(line.c_str() + colon + 1);
    }
    return total;
}

// Nanoseconds on the CPU, from the scheduler: finer than the clock ticks.
long long cpu_ns(pid_t pid)
{
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    long long ns = -1;
    schedstat >> ns;
    return ns;
}

}

int main(int argc, char** argv)
{
    int scale = 1;
    int first = 1; // the program's name in argv
    if (argc > 2 && std::string(argv[1]) == "--scale") {
        std::string const value = argv[2];
        if (value.size() != 1 || value[0] < '1' || value[0] > '4') {
            std::fprintf(stderr, "first_frame_probe: --scale takes 1, 2, 3 or 4, not '%s'\n", argv[2]);
            return 2;
        }
        scale = value[0] - '0';
        first = 3;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: first_frame_probe [--scale N] PROGRAM [ARGS...]\n");
        return 2;
    }
    char const* program = argv[first];
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_frame_probe: cannot open the display\n");
        return 2;
    }
    Window root = DefaultRootWindow(display);
    int const left = 218 * scale, top = 157 * scale, width = 441 * scale, height = 226 * scale;

    double start = now_ms();
    pid_t pid = fork();
    // A failed fork returns -1, and kill(-1, ...) would signal every process
    // of the user: stop here, so that only a child we started is ever signalled.
    if (pid < 0) {
        std::fprintf(stderr, "first_frame_probe: cannot start %s: %s\n", program, std::strerror(errno));
        XCloseDisplay(display);
        return 2;
    }
    if (pid == 0) {
        execv(program, argv + first);
        _exit(127);
    }

    double first_frame = -1;
    while (now_ms() - start < 10000) {
        XImage* image = XGetImage(display, root, left, top, width, height, AllPlanes, ZPixmap);
        bool lit = false;
        for (int y = 0; image && y < height && !lit; y += 3)
            for (int x = 0; x < width && !lit; x += 3)
                lit = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
        if (image)
            XDestroyImage(image);
        if (lit) {
            first_frame = now_ms() - start;
            break;
        }
        usleep(500);
    }

    sleep_until(start + 2000);
    long rss = resident_kb(pid);
    long long ticks_before = cpu_ticks(pid);
    long long ns_before = cpu_ns(pid);
    long long switches_before = context_switches(pid);
    sleep_until(start + 12000);
    long long ticks_after = cpu_ticks(pid);
    long long ns_after = cpu_ns(pid);
    long long switches_after = context_switches(pid);

    double close_asked = now_ms();
    // Not yet reaped, so the id is still our child's even if it has ended.
    kill(pid, SIGTERM);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        std::fprintf(stderr, "first_frame_probe: lost track of %s: %s\n", program, std::strerror(errno));
        XCloseDisplay(display);
        return 2;
    }
    double closed_in = now_ms() - close_asked;

    long ticks_per_second = sysconf(_SC_CLK_TCK);
    std::printf("first_frame_ms=%.1f rss_kb=%ld cpu_stat_ms=%.0f cpu_ms=%.2f ctx_switches=%lld close_ms=%.1f exit=%d\n",
        first_frame, rss,
        static_cast<double>(ticks_after - ticks_before) * 1000.0 / static_cast<double>(ticks_per_second),
        static_cast<double>(ns_after - ns_before) / 1e6, switches_after - switches_before, closed_in,
        WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    XCloseDisplay(display);
    return 0;
}
