/*
 * Drives one X11 window from outside and times it: XTest injects pointer input, XDamage reports
 * drawing, and every instant is read from the steady clock when this client sends a request or
 * dequeues an event. tap(), hover(), size() and waitForSettle() all act on the window set by
 * watch(), so watch() must come first. watchTopLevels() must run before the timed program starts,
 * so that waitForMappedWindow() sees its map. All waiting goes through nextEvent() on the single
 * Display connection, and damage events that arrive while another method waits are lost to it,
 * which is why drain() exists. summarise() reduces the collected figures to a median and a 95th
 * percentile.
 */
#include "x_latency_probe.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace latency {

// Fractional milliseconds, negative when `to` is earlier than `from`.
double millisBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

namespace {

// Windows of other programs come and go between an event and a question about them: such errors are expected
// (Xlib's default handler would end the harness).
int ignoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

// The handler is installed before the connection opens, so no error from any request made by this
// probe ends the process.
XLatencyProbe::XLatencyProbe(const char* display) {
    XSetErrorHandler(ignoreError);
    display_ = XOpenDisplay(display);
    if (!display_) throw std::runtime_error("cannot open the X display");
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor))
        throw std::runtime_error("the X server has no XTest extension");
    // damageEvent_ is the extension's event base; waitForSettle() and measureFloor() add
    // XDamageNotify to it to recognise damage events.
    if (!XDamageQueryExtension(display_, &damageEvent_, &damageError_))
        throw std::runtime_error("the X server has no DAMAGE extension");
    // The version is negotiated before any damage object is created in watch().
    XDamageQueryVersion(display_, &major, &minor);
    // False creates the atom if the server does not know it yet, so the later property reads
    // always get a valid atom.
    pidAtom_ = XInternAtom(display_, "_NET_WM_PID", False);
    trace_ = std::getenv("INPUT_LATENCY_TRACE") != nullptr;
}

XLatencyProbe::~XLatencyProbe() {
    release();
    XCloseDisplay(display_);
}

// Leaves no damage object and no watched window. The sync makes the server destroy the old object
// before any new one is created.
void XLatencyProbe::release() {
    if (damage_) XDamageDestroy(display_, damage_);
    damage_ = 0;
    window_ = 0;
    XSync(display_, False);
}

// Returns events already queued without waiting. Otherwise it polls the socket for the time left,
// rounded up and at least 1 ms, so 0.3 ms left becomes a 1 ms poll rather than a busy zero-timeout
// loop. It returns false only once the deadline has passed with nothing pending.
bool XLatencyProbe::nextEvent(XEvent& event, Clock::time_point deadline) {
    while (!XPending(display_)) {
        const double left = millisBetween(Clock::now(), deadline);
        if (left <= 0) return false;
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        poll(&fd, 1, std::max(1, int(std::ceil(left))));
    }
    XNextEvent(display_, &event);
    return true;
}

// Selecting SubstructureNotify on the root delivers a MapNotify for each new top-level window. The
// sync makes the selection active before the caller goes on.
void XLatencyProbe::watchTopLevels() {
    mapped_.clear();
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
}

namespace {

// Reads one 32-bit CARDINAL item of _NET_WM_PID, which Xlib hands back as a long. A missing
// property, a wrong type or a failed request gives nothing.
std::optional<long> windowPid(Display* display, Window window, Atom pidAtom) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) !=
        Success)
        return std::nullopt;
    std::optional<long> pid;
    if (data && items == 1 && format == 32) pid = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return pid;
}

}  // namespace

// Every known window is checked again on each loop, because a program may set its PID property
// only after the map. Map times are taken when this client dequeues the event. Override-redirect
// windows such as menus and tooltips are skipped.
std::optional<std::pair<Window, Clock::time_point>> XLatencyProbe::waitForMappedWindow(pid_t pid, int limitMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    for (;;) {
        for (const auto& [window, at] : mapped_) {
            if (windowPid(display_, window, pidAtom_) == long(pid)) return std::pair{window, at};
        }
        XEvent event;
        if (!nextEvent(event, deadline)) return std::nullopt;
        if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display_) && !event.xmap.override_redirect)
            mapped_.emplace_back(event.xmap.window, Clock::now());
    }
}

// Only viewable direct children of the root are considered, in the server's stacking order. The
// first child that matches the PID or whose title equals `name` exactly ends the loop.
std::optional<Window> XLatencyProbe::findWindow(std::optional<pid_t> pid, const std::string& name) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return std::nullopt;
    std::optional<Window> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable) continue;
        if (pid && windowPid(display_, children[i], pidAtom_) == long(*pid)) found = children[i];
        char* title = nullptr;
        if (!name.empty() && XFetchName(display_, children[i], &title) && title) {
            if (name == title) found = children[i];
        }
        if (title) XFree(title);
    }
    if (children) XFree(children);
    return found;
}

// Raw rectangles report each drawing operation as its own event, unmerged. The sync makes the
// object exist before any input is sent.
void XLatencyProbe::watch(Window window) {
    release();
    window_ = window;
    damage_ = XDamageCreate(display_, window, XDamageReportRawRectangles);
    XSync(display_, False);
}

std::pair<int, int> XLatencyProbe::size() const {
    XWindowAttributes attributes;
    XGetWindowAttributes(display_, window_, &attributes);
    return {attributes.width, attributes.height};
}

// The sync first pulls in every event the server has already produced. All of them are then
// discarded, damage and anything else.
void XLatencyProbe::drain() {
    XSync(display_, False);
    XEvent event;
    while (XPending(display_)) XNextEvent(display_, &event);
}

// The wait ends at whichever comes first, the limit or `quietMs` after the last counted change.
// For example, with a quiet time of 100 and a change at 30 ms, it waits until 130 ms; another
// change at 120 ms moves that end to 220 ms.
DamageSpan XLatencyProbe::waitForSettle(Clock::time_point since, int quietMs, int limitMs, Area area) {
    DamageSpan span;
    const auto limit = since + std::chrono::milliseconds(limitMs);
    for (;;) {
        auto deadline = limit;
        if (span.changes > 0) {
            const auto quietEnd =
                since + std::chrono::microseconds(long(span.last * 1000)) + std::chrono::milliseconds(quietMs);
            if (quietEnd < deadline) deadline = quietEnd;
        }
        XEvent event;
        if (!nextEvent(event, deadline)) {
            // The span is settled only if something changed and the quiet period ran out before
            // the limit.
            span.settled = span.changes > 0 && Clock::now() < limit;
            return span;
        }
        // Events other than damage to the watched window, and damage outside `area`, are consumed
        // here and dropped.
        if (event.type != damageEvent_ + XDamageNotify) continue;
        const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
        if (notify.drawable != window_) continue;
        if (!area.empty() && !area.intersects(notify.area.x, notify.area.y, notify.area.width, notify.area.height))
            continue;
        const double at = millisBetween(since, Clock::now());
        if (trace_)
            std::fprintf(stderr, "damage %8.2f ms abs %.2f %d,%d %dx%d\n", at,
                         std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count(),
                         notify.area.x, notify.area.y, notify.area.width, notify.area.height);
        if (span.changes == 0) span.first = at;
        span.last = at;
        ++span.changes;
        span.times.push_back(at);
    }
}

// The pointer is moved and synced before the clock is read, so the returned instant excludes the
// motion's round trip and falls just before the press and release, which XFlush sends without
// waiting for a reply.
Clock::time_point XLatencyProbe::tap(int x, int y) {
    Window child = 0;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display_, -1, rootX, rootY, CurrentTime);
    XSync(display_, False);
    const auto at = Clock::now();
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XFlush(display_);
    if (trace_)
        std::fprintf(stderr, "TAP at %.2f\n", std::chrono::duration<double, std::milli>(at.time_since_epoch()).count());
    return at;
}

// Unlike tap(), the clock is read before the motion is sent. The resulting span is discarded, with
// a fixed 2 s limit and the whole window counted.
void XLatencyProbe::hover(int x, int y, int quietMs) {
    Window child = 0;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    const auto at = Clock::now();
    XTestFakeMotionEvent(display_, -1, rootX, rootY, CurrentTime);
    XFlush(display_);
    waitForSettle(at, quietMs, 2000);
}

// Blocks without a deadline until its own window is mapped. Each round taps the centre; the first
// ButtonPress triggers a fill, and the first damage after that fill gives the figure. Damage that
// arrives before the press is ignored.
std::vector<double> XLatencyProbe::measureFloor(int rounds) {
    const int screen = DefaultScreen(display_);
    const Window own = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 400, 300, 0,
                                           BlackPixel(display_, screen), WhitePixel(display_, screen));
    XSelectInput(display_, own, ButtonPressMask | ExposureMask | StructureNotifyMask);
    XMapWindow(display_, own);
    XEvent event;
    do XNextEvent(display_, &event);
    while (event.type != MapNotify || event.xmap.window != own);
    const GC gc = XCreateGC(display_, own, 0, nullptr);
    watch(own);
    std::vector<double> figures;
    for (int round = 0; round < rounds; ++round) {
        drain();
        // The fill colour alternates between black and white by round parity.
        XSetForeground(display_, gc, round % 2 ? BlackPixel(display_, screen) : WhitePixel(display_, screen));
        const auto at = tap(200, 150);
        // The window answers its press here, on the same connection that hears the damage.
        const auto deadline = at + std::chrono::seconds(2);
        bool answered = false;
        std::optional<double> figure;
        while (!figure) {
            if (!nextEvent(event, deadline)) break;
            if (event.type == ButtonPress && !answered) {
                answered = true;
                XFillRectangle(display_, own, gc, 10, 10, 100, 100);
                XFlush(display_);
            } else if (event.type == damageEvent_ + XDamageNotify && answered) {
                figure = millisBetween(at, Clock::now());
            }
        }
        // A round that reaches the 2 s deadline adds no figure, so fewer than `rounds` figures can
        // come back.
        if (figure) figures.push_back(*figure);
    }
    // The damage object is dropped before its window is destroyed.
    release();
    XFreeGC(display_, gc);
    XDestroyWindow(display_, own);
    XSync(display_, False);
    return figures;
}

// Because times are stored in arrival order, the first match is the earliest change at or after
// `at`.
std::optional<double> DamageSpan::firstChangeFrom(double at) const {
    for (const double t : times)
        if (t >= at) return t;
    return std::nullopt;
}

// The values are taken by copy so they can be sorted. Empty input gives count 0 with the median
// and p95 left at 0.
Summary summarise(std::vector<double> values) {
    Summary summary;
    summary.count = int(values.size());
    if (values.empty()) return summary;
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) {
        // Nearest rank: the smallest figure with at least q of the figures at or below it.
        const size_t rank = size_t(std::ceil(q * double(values.size())));
        return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
    };
    const size_t n = values.size();
    // For 4 sorted values a,b,c,d the median is (b+c)/2; for 3 values it is the middle one.
    summary.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    // With 10 values, ceil(9.5) is 10, so p95 is the largest value; with 1 value it is that value.
    summary.p95 = at(0.95);
    return summary;
}

}  // namespace latency
