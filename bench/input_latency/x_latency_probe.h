#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace latency {

using Clock = std::chrono::steady_clock;

// Milliseconds between two instants.
double millisBetween(Clock::time_point from, Clock::time_point to);

// A rectangle in window coordinates.
struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    bool intersects(int ox, int oy, int ow, int oh) const {
        return !empty() && ox < x + width && x < ox + ow && oy < y + height && y < oy + oh;
    }
};

// When the window's pixels changed after an input: the first change, the last one before the window went quiet,
// and how many changes came in between. Times in milliseconds from the input.
struct DamageSpan {
    double first = -1;
    double last = -1;
    int changes = 0;
    bool settled = false;       // false: still changing at the time limit, or nothing changed at all
    std::vector<double> times;  // every change counted, in order

    // The first change at or after `at` (milliseconds from the input): the pixels of a frame the program began
    // drawing then. Nothing when none came.
    std::optional<double> firstChangeFrom(double at) const;
};

// Watches one X11 window from outside through the server: sends pointer input through the test extension (XTest)
// and learns from the damage extension (XDamage) when the window's pixels change. Every time is taken on this
// side of the connection when the server's message arrives, so a figure runs from the input event to the pixels
// at the X server, including the harness's own round trips (see measureFloor()).
class XLatencyProbe {
public:
    // Opens the display (null: $DISPLAY); throws std::runtime_error without XTest or XDamage.
    explicit XLatencyProbe(const char* display = nullptr);
    ~XLatencyProbe();
    XLatencyProbe(const XLatencyProbe&) = delete;
    XLatencyProbe& operator=(const XLatencyProbe&) = delete;

    Display* display() const { return display_; }

    // Starts listening for top-level windows being mapped; call before starting the program to be timed.
    void watchTopLevels();
    // The first top-level window of process `pid` mapped since watchTopLevels(), and when it was mapped.
    std::optional<std::pair<Window, Clock::time_point>> waitForMappedWindow(pid_t pid, int limitMs);
    // The mapped top-level window that carries `pid` in _NET_WM_PID or `name` as its title, if any.
    std::optional<Window> findWindow(std::optional<pid_t> pid, const std::string& name);

    // Starts watching `window`'s pixels (raw rectangles); drops any earlier watch.
    void watch(Window window);
    Window watched() const { return window_; }
    // The watched window's size.
    std::pair<int, int> size() const;

    // Waits until the watched window changes no more for `quietMs`, counting from `since`; only changes that touch
    // `area` count (empty: all). Gives up `limitMs` after `since`.
    DamageSpan waitForSettle(Clock::time_point since, int quietMs, int limitMs, Area area = {});
    // A tap (press and release of the first button) at window coordinates through XTest; returns when it was sent.
    Clock::time_point tap(int x, int y);
    // Moves the pointer there without pressing, and lets any reaction to it settle.
    void hover(int x, int y, int quietMs);
    // Throws away damage reported so far.
    void drain();

    // The harness's own floor: a window of its own that fills a rectangle at once on every press, timed the same
    // way (tap to the change at the server). `rounds` figures.
    std::vector<double> measureFloor(int rounds);

private:
    bool nextEvent(XEvent& event, Clock::time_point deadline);
    void release();

    Display* display_ = nullptr;
    int damageEvent_ = 0;
    int damageError_ = 0;
    Window window_ = 0;
    Damage damage_ = 0;
    Atom pidAtom_ = 0;
    bool trace_ = false;  // INPUT_LATENCY_TRACE set: every change counted goes to stderr
    std::vector<std::pair<Window, Clock::time_point>> mapped_;
};

// Median and 95th percentile of a list of figures.
struct Summary {
    double median = 0;
    double p95 = 0;
    int count = 0;
};
Summary summarise(std::vector<double> values);

}  // namespace latency
