// What MIT-SHM would save the present: the time of one present of a board-
// sized window's rectangle, with XPutImage (pixels through the socket) and
// with XShmPutImage (pixels in shared memory, the rectangle copied in first),
// each followed by XSync so that the server's work counts. Prints one line per
// rectangle and method. Knows nothing of the board but its sizes.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// Microseconds on the monotonic clock, so setting the wall clock during a run cannot bend a
// result; 2 s and 500 ns reads as 2000000.5.
double now_us()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

}

int main()
{
    constexpr int width = 441, height = 226, repeats = 2000;
    Display* display = XOpenDisplay(nullptr);
    if (!display || !XShmQueryExtension(display)) {
        std::fprintf(stderr, "present_cost: no display, or no MIT-SHM on it\n");
        return 1;
    }
    int screen = XDefaultScreen(display);
    Visual* visual = XDefaultVisual(display, screen);
    Window window = XCreateSimpleWindow(display, XRootWindow(display, screen), 218, 157, width, height, 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    GC gc = XCreateGC(display, window, 0, nullptr);

    std::vector<std::uint32_t> frame(static_cast<std::size_t>(width) * height, 0x808080u);
    // The image borrows the vector's pixels, so the vector must outlive it. A stride of 0 lets
    // Xlib work it out: 441 pixels of 4 bytes give 1764.
    XImage* plain
        = XCreateImage(display, visual, 24, ZPixmap, 0, reinterpret_cast<char*>(frame.data()), width, height, 32, 0);
    XShmSegmentInfo segment {};
    XImage* shared = XShmCreateImage(display, visual, 24, ZPixmap, nullptr, &segment, width, height);
    // XShmCreateImage allocates no pixels, but it fixes the stride that sizes the segment, so it
    // has to come first.
    segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(shared->bytes_per_line) * height, IPC_CREAT | 0600);
    segment.shmaddr = shared->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    XShmAttach(display, &segment);
    XSync(display, False);
    // The XSync above makes sure the server has handled the attach before the segment is marked
    // for removal. From here the kernel frees it after the last detach, even if the program dies
    // early.
    shmctl(segment.shmid, IPC_RMID, nullptr);

    struct Area {
        char const* name;
        int x, y, w, h;
    } const areas[] = {
        { "whole window 441x226 (an exposure)", 0, 0, 441, 226 },
        { "long bar 441x9 (an animation tick)", 0, 72, 441, 9 },
        { "tile 33x25 (a spin)", 200, 120, 33, 25 },
        { "number circle 15x13 (a status tick)", 209, 198, 15, 13 },
    };
    for (Area const& a : areas) {
        for (bool use_shm : { false, true }) {
            double start = now_us();
            for (int i = 0; i < repeats; ++i) {
                if (use_shm) {
                    // Copies row by row, since the rectangle is narrower than the stride. The tile
                    // starts at pixel 120 * 441 + 200 = 53120 of the frame, and each of its 25
                    // rows moves 33 * 4 = 132 bytes.
                    for (int y = a.y; y < a.y + a.h; ++y)
                        std::memcpy(shared->data + y * shared->bytes_per_line + a.x * 4,
                            &frame[static_cast<std::size_t>(y * width + a.x)], static_cast<std::size_t>(a.w) * 4);
                    XShmPutImage(display, window, gc, shared, a.x, a.y, a.x, a.y, static_cast<unsigned>(a.w),
                        static_cast<unsigned>(a.h), False);
                } else {
                    XPutImage(display, window, gc, plain, a.x, a.y, a.x, a.y, static_cast<unsigned>(a.w),
                        static_cast<unsigned>(a.h));
                }
                // Waits for the server on every pass. Without it the loop would time mostly
                // queuing, and the next memcpy could overwrite shared pixels the server had yet to
                // read.
                XSync(display, False);
            }
            std::printf(
                "%-38s %-12s %7.1f us\n", a.name, use_shm ? "XShmPutImage" : "XPutImage", (now_us() - start) / repeats);
        }
    }
    XShmDetach(display, &segment);
    shmdt(segment.shmaddr);
    // XDestroyImage frees the data pointer too, and these pixels belong to the vector.
    plain->data = nullptr;
    XDestroyImage(plain);
    XCloseDisplay(display);
    return 0;
}
