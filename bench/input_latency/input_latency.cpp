// Input-to-pixels latency measured from outside a program, at the X server: real input through XTest, the
// window's pixel changes through XDamage. Run by hand (scripts/bench-latency runs the whole set); never a test.
//
//   input_latency floor [--rounds N]
//       the harness's own floor: its own window, filled at once on every press
//   input_latency window (--pid P | --name TITLE) --at X,Y [--area X,Y,W,H] [--rounds N] [--warmup N]
//                 [--quiet MS] [--limit MS]
//       any X11 program's window: a tap at a point, then the time until its damage (inside the area, if given)
//       settles
//   input_latency tovaka --program PATH --data FOLDER --fresh FOLDER [--rounds N] [--warmup N]
//       the board player's figures; FOLDER was made by input_latency_prepare, --fresh names an empty folder
// "Completely painted": the program marks, on its console, the first frame it begins to draw that shows every
// tile and every picture of the new board (the entry fade may still run, but no longer hides the board wholly),
// with the time on the monotonic clock the harness uses too. The figure is the first change of the window at the X
// server at or after that mark: the pixels of that frame. "First change" is the window's first change after the
// input: after a link, the next board's background, from which the board fades in.
// With INPUT_LATENCY_TRACE set, every pixel change counted goes to stderr with its time, its time on the monotonic
// clock (to line it up with a program's own log) and its rectangle, and every tap with its time.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "x_latency_probe.h"

extern char** environ;

using namespace latency;

namespace {

using Arguments = std::map<std::string, std::string>;

Arguments parse(int argc, char** argv, int from) {
    Arguments arguments;
    for (int i = from; i < argc; ++i) {
        std::string key = argv[i];
        if (key.rfind("--", 0) != 0 || i + 1 >= argc) throw std::runtime_error("bad argument: " + key);
        arguments[key.substr(2)] = argv[++i];
    }
    return arguments;
}

int number(const Arguments& arguments, const std::string& key, int fallback) {
    const auto found = arguments.find(key);
    return found == arguments.end() ? fallback : std::stoi(found->second);
}

std::vector<int> numbers(const std::string& text) {
    std::vector<int> values;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find(',', start);
        values.push_back(std::stoi(text.substr(start, end - start)));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return values;
}

struct Table {
    std::vector<std::pair<std::string, std::vector<double>>> rows;
    std::vector<std::string> failures;

    // Rows print as they come, so a long run shows its progress.
    void add(const std::string& name, std::vector<double> figures) {
        if (rows.empty())
            std::printf("%-60s %10s %10s %6s\n", "figure (ms, input to pixels at the X server)", "median", "p95",
                        "count");
        const Summary s = summarise(figures);
        std::printf("%-60s %10.2f %10.2f %6d\n", name.c_str(), s.median, s.p95, s.count);
        std::fflush(stdout);
        rows.emplace_back(name, std::move(figures));
    }

    void print() const {
        for (const std::string& failure : failures) std::printf("FAILED: %s\n", failure.c_str());
        std::fflush(stdout);
    }
};

// The floor is measured and printed with every run: nothing below it can be told apart.
std::vector<double> floorFigures(XLatencyProbe& probe, int rounds) {
    auto figures = probe.measureFloor(rounds + 5);
    figures.erase(figures.begin(), figures.begin() + std::min<size_t>(5, figures.size()));
    return figures;
}

// One round's pixel changes and, where the program marked it, when its complete frame reached the X server.
struct Round {
    DamageSpan span;
    std::optional<double> complete;
};

// Runs `round` warm-up + rounds times; a round gives a figure or nothing (a failure, counted once). Adds the
// first change of each round under "<name> (first change)" when `withFirst`, the complete frame under
// "<name> (completely painted)" when `withComplete`, and the settled one under "<name> settled".
void repeat(Table& table, const std::string& name, int warmup, int rounds, const std::function<Round()>& round,
            bool withFirst = false, bool withComplete = false) {
    std::vector<double> firsts, completes, lasts;
    int missed = 0, unmarked = 0;
    for (int i = 0; i < warmup + rounds; ++i) {
        const Round r = round();
        if (!r.span.settled) {
            ++missed;
            continue;
        }
        if (withComplete && !r.complete) ++unmarked;
        if (i < warmup) continue;
        firsts.push_back(r.span.first);
        lasts.push_back(r.span.last);
        if (r.complete) completes.push_back(*r.complete);
    }
    if (missed) table.failures.push_back(name + ": " + std::to_string(missed) + " rounds never settled or never drew");
    if (unmarked) table.failures.push_back(name + ": " + std::to_string(unmarked) + " rounds without a complete frame");
    if (withFirst) table.add(name + " (first change)", std::move(firsts));
    if (withComplete) table.add(name + " (completely painted)", std::move(completes));
    table.add(name + (withComplete ? " settled" : ""), std::move(lasts));
}

int runWindow(const Arguments& arguments) {
    XLatencyProbe probe;
    std::optional<pid_t> pid;
    if (arguments.count("pid")) pid = pid_t(std::stol(arguments.at("pid")));
    const std::string name = arguments.count("name") ? arguments.at("name") : std::string();
    const auto window = probe.findWindow(pid, name);
    if (!window) throw std::runtime_error("no mapped window with that pid or title");
    if (!arguments.count("at")) throw std::runtime_error("--at X,Y is required");
    const std::vector<int> at = numbers(arguments.at("at"));
    Area area;
    if (arguments.count("area")) {
        const std::vector<int> a = numbers(arguments.at("area"));
        if (a.size() != 4) throw std::runtime_error("--area wants X,Y,W,H");
        area = {a[0], a[1], a[2], a[3]};
    }
    const int rounds = number(arguments, "rounds", 30);
    const int quiet = number(arguments, "quiet", 200);
    const int limit = number(arguments, "limit", 5000);
    Table table;
    table.add("harness floor", floorFigures(probe, rounds));
    probe.watch(*window);
    repeat(table, "tap -> damage settled", number(arguments, "warmup", 3), rounds, [&] {
        probe.drain();
        const auto sent = probe.tap(at.at(0), at.at(1));
        return Round{probe.waitForSettle(sent, quiet, limit, area), std::nullopt};
    });
    table.print();
    return table.failures.empty() ? 0 : 1;
}

// The board player's screen in the Hebrew layout (right to left), at the window size the program opens with on a
// 1280 x 800 screen (1280 x 720). Points are fractions of the window, read off a screenshot of the board set
// input_latency_prepare makes: the grid's first and second rows, a word row, the home button and the strip.
// The first row's point lies in the first row of both the 8 x 6 and the 16 x 8 grid, and tileX inside a tile
// of both; word columns are the 8 x 6 grid's column centres.
struct PlayerPoints {
    double firstRowY = 0.229;
    double secondRowY = 0.378;
    double wordRowY = 0.653;
    double tileX = 0.55;
    double wordColumnX(int column) const { return 0.065 + 0.124 * column; }
    double homeX = 0.959;
    double homeY = 0.083;
    // The strip between the speaker button and the delete button, where the words appear.
    double stripLeft = 0.14;
    double stripRight = 0.79;
    double stripBottom = 0.167;
};

// The program's console marks of complete frames: "complete frame of board <id> at monotonic_ns=<n>".
constexpr const char* completeMark = "complete frame of board ";
constexpr const char* completeTime = "monotonic_ns=";
constexpr const char* completeRule = "tovaka.board.frames.debug=true";

// The program under test, its console read on a thread of its own (a full pipe would stop the program).
class Program {
public:
    Program(const std::string& path, const std::string& dataFolder) {
        std::vector<std::string> args{path, "--data-dir", dataFolder};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("cannot make a pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        started_ = Clock::now();
        const int failed = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (failed != 0) {
            close(fds[0]);
            throw std::runtime_error("cannot start " + path);
        }
        reader_ = std::thread([this, fd = fds[0]] { read(fd); });
    }
    ~Program() {
        stop();
        reader_.join();
    }
    pid_t pid() const { return pid_; }
    Clock::time_point started() const { return started_; }

    // The first complete frame of board `boardId` marked at or after `since`, waiting up to `limitMs` for it.
    std::optional<Clock::time_point> completeFrame(const std::string& boardId, Clock::time_point since,
                                                   int limitMs = 1000) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
        do {
            {
                std::lock_guard lock(mutex_);
                for (const auto& [board, at] : marks_)
                    if (board == boardId && at >= since) return at;
            }
            usleep(2000);
        } while (Clock::now() < deadline);
        return std::nullopt;
    }

private:
    void read(int fd) {
        std::string pending;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            pending.append(buffer, size_t(n));
            size_t end;
            while ((end = pending.find('\n')) != std::string::npos) {
                take(pending.substr(0, end));
                pending.erase(0, end + 1);
            }
        }
        close(fd);
    }

    void take(const std::string& line) {
        const size_t mark = line.find(completeMark);
        const size_t time = line.find(completeTime);
        if (mark == std::string::npos || time == std::string::npos) return;
        const size_t idStart = mark + std::strlen(completeMark);
        const size_t idEnd = line.find(' ', idStart);
        if (idEnd == std::string::npos) return;
        const long long ns = std::atoll(line.c_str() + time + std::strlen(completeTime));
        std::lock_guard lock(mutex_);
        marks_.emplace_back(
            line.substr(idStart, idEnd - idStart),
            Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns))));
    }

    void stop() {
        kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) return;
            usleep(20000);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }

    pid_t pid_ = 0;
    Clock::time_point started_;
    std::thread reader_;
    std::mutex mutex_;
    std::vector<std::pair<std::string, Clock::time_point>> marks_;
};

// Lets the program mark its complete frames on its console.
void enableCompleteFrameMarks() {
    const char* rules = std::getenv("QT_LOGGING_RULES");
    std::string all = rules && *rules ? std::string(rules) + ";" + completeRule : completeRule;
    setenv("QT_LOGGING_RULES", all.c_str(), 1);
}

// The figure of a complete frame marked at `marked`: the first change at the X server from then on.
std::optional<double> completeFigure(const DamageSpan& span, Clock::time_point since,
                                     std::optional<Clock::time_point> marked) {
    if (!marked) return std::nullopt;
    return span.firstChangeFrom(millisBetween(since, *marked));
}

constexpr int startLimitMs = 20000;
constexpr int startQuietMs = 700;
constexpr int navigationQuietMs = 300;
constexpr int limitMs = 5000;

// One start of the program: the time to its first window mapped and to its pixels settling.
struct StartFigures {
    std::optional<double> mapped;
    std::optional<double> painted;
    std::optional<double> complete;  // the opening board's complete frame, when `openingBoard` was given
};

StartFigures startOnce(XLatencyProbe& probe, const std::string& program, const std::string& folder,
                       const std::string& openingBoard = {}) {
    probe.watchTopLevels();
    Program running(program, folder);
    StartFigures figures;
    const auto window = probe.waitForMappedWindow(running.pid(), startLimitMs);
    if (!window) return figures;
    figures.mapped = millisBetween(running.started(), window->second);
    probe.watch(window->first);
    const DamageSpan span = probe.waitForSettle(running.started(), startQuietMs, startLimitMs);
    if (span.settled) figures.painted = span.last;
    if (span.settled && !openingBoard.empty())
        figures.complete =
            completeFigure(span, running.started(), running.completeFrame(openingBoard, running.started()));
    return figures;
}

int runPlayer(const Arguments& arguments) {
    const std::string program = arguments.at("program");
    const std::string data = arguments.at("data");
    const std::string fresh = arguments.at("fresh");
    const int rounds = number(arguments, "rounds", 30);
    const int warmup = number(arguments, "warmup", 3);
    const int starts = number(arguments, "starts", 10);
    XLatencyProbe probe;
    Table table;
    table.add("harness floor", floorFigures(probe, rounds));

    enableCompleteFrameMarks();
    std::vector<double> mapped, signIn, opening, openingComplete;
    for (int i = 0; i < 1 + starts; ++i) {
        const StartFigures cold = startOnce(probe, program, fresh);
        const StartFigures stored = startOnce(probe, program, data, "lat-home");
        if (!cold.painted || !stored.painted) {
            table.failures.push_back("a start never drew or never settled");
            continue;
        }
        if (!stored.complete) table.failures.push_back("a start never marked the opening board's complete frame");
        if (i == 0) continue;  // the first start fills the system's caches
        mapped.push_back(*stored.mapped);
        signIn.push_back(*cold.painted);
        opening.push_back(*stored.painted);
        if (stored.complete) openingComplete.push_back(*stored.complete);
    }
    table.add("start -> first window mapped", mapped);
    table.add("start -> sign-in screen painted", signIn);
    table.add("start -> opening board completely painted (stored session)", openingComplete);
    table.add("start -> opening board settled (stored session)", opening);

    // Each part starts the program afresh on its opening board.
    const PlayerPoints p{};
    int width = 0, height = 0;
    const auto launch = [&] {
        probe.watchTopLevels();
        auto running = std::make_unique<Program>(program, data);
        const auto window = probe.waitForMappedWindow(running->pid(), startLimitMs);
        if (!window) throw std::runtime_error("the program showed no window");
        probe.watch(window->first);
        probe.waitForSettle(running->started(), startQuietMs, startLimitMs);
        std::tie(width, height) = probe.size();
        return running;
    };
    const auto x = [&](double f) { return int(f * width); };
    const auto y = [&](double f) { return int(f * height); };
    const auto tapAndSettle = [&](int px, int py, int quiet = navigationQuietMs, Area area = {}) {
        probe.drain();
        const auto sent = probe.tap(px, py);
        return probe.waitForSettle(sent, quiet, limitMs, area);
    };
    // A link tap to `boardId`: the settled pixels and the board's complete frame.
    const auto linkTo = [&](Program& running, const std::string& boardId) {
        probe.drain();
        const auto sent = probe.tap(x(p.tileX), y(p.firstRowY));
        Round round{probe.waitForSettle(sent, navigationQuietMs, limitMs), std::nullopt};
        round.complete = completeFigure(round.span, sent, running.completeFrame(boardId, sent));
        return round;
    };

    {
        // On the opening board: words into the sentence strip. Only the strip's changes count, and its first one.
        auto running = launch();
        const Area strip{x(p.stripLeft), 0, x(p.stripRight) - x(p.stripLeft), y(p.stripBottom)};
        int word = 0;
        std::vector<double> figures;
        for (int i = 0; i < warmup + rounds; ++i) {
            const int column = word++ % 8;
            const DamageSpan span = tapAndSettle(x(p.wordColumnX(column)), y(p.wordRowY), 100, strip);
            probe.waitForSettle(Clock::now(), navigationQuietMs, limitMs);
            if (span.changes == 0) table.failures.push_back("a word never reached the sentence strip");
            if (span.changes > 0 && i >= warmup) figures.push_back(span.first);
        }
        table.add("tap -> sentence strip painted", figures);

        // To the small boards and back and forth between them; the first visit of each is timed on its own.
        const Round firstA = linkTo(*running, "lat-small-a");
        const Round firstB = linkTo(*running, "lat-small-b");
        int visit = 0;
        repeat(
            table, "link -> 41-tile board with pictures", warmup, rounds,
            [&] { return linkTo(*running, visit++ % 2 ? "lat-small-b" : "lat-small-a"); }, true, true);
        std::vector<double> firstVisits;
        for (const Round& r : {firstA, firstB})
            if (r.complete) firstVisits.push_back(*r.complete);
        table.add("link -> 41-tile board, first visit (completely painted)", firstVisits);
    }
    {
        auto running = launch();
        tapAndSettle(x(p.tileX), y(p.secondRowY));
        int visit = 0;
        repeat(
            table, "link -> 16 x 8 board with pictures", warmup, rounds,
            [&] { return linkTo(*running, visit++ % 2 ? "lat-big-a" : "lat-big-b"); }, true, true);
        // The home button leaves for the home route (the home screen, where one is built).
        repeat(table, "home button -> home route settled", 0, 1, [&] {
            return Round{tapAndSettle(x(p.homeX), y(p.homeY)), std::nullopt};
        });
    }

    table.print();
    return table.failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    try {
        const Arguments arguments = parse(argc, argv, 2);
        if (mode == "floor") {
            XLatencyProbe probe;
            Table table;
            table.add("harness floor", floorFigures(probe, number(arguments, "rounds", 30)));
            table.print();
            return 0;
        }
        if (mode == "window") return runWindow(arguments);
        if (mode == "tovaka") return runPlayer(arguments);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "input_latency: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: input_latency floor|window|tovaka [options] (see the source's head)\n");
    return 2;
}
