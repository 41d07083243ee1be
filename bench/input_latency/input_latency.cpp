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
// With INPUT_LATENCY_TRACE set, every pixel change counted goes to stderr with its time and rectangle.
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
#include <stdexcept>
#include <string>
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

// Runs `round` warm-up + rounds times; a round gives a figure or nothing (a failure, counted once). Adds the
// first change of each round under "<name> (first change)" when `withFirst`, and the settled one under `name`.
void repeat(Table& table, const std::string& name, int warmup, int rounds, const std::function<DamageSpan()>& round,
            bool withFirst = false) {
    std::vector<double> firsts, lasts;
    int missed = 0;
    for (int i = 0; i < warmup + rounds; ++i) {
        const DamageSpan span = round();
        if (!span.settled) {
            ++missed;
            continue;
        }
        if (i < warmup) continue;
        firsts.push_back(span.first);
        lasts.push_back(span.last);
    }
    if (missed) table.failures.push_back(name + ": " + std::to_string(missed) + " rounds never settled or never drew");
    if (withFirst) table.add(name + " (first change)", std::move(firsts));
    table.add(name, std::move(lasts));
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
        return probe.waitForSettle(sent, quiet, limit, area);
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

class Program {
public:
    Program(const std::string& path, const std::string& dataFolder) {
        std::vector<std::string> args{path, "--data-dir", dataFolder};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        started_ = Clock::now();
        if (posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("cannot start " + path);
    }
    ~Program() {
        kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) return;
            usleep(20000);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_t pid() const { return pid_; }
    Clock::time_point started() const { return started_; }

private:
    pid_t pid_ = 0;
    Clock::time_point started_;
};

constexpr int startLimitMs = 20000;
constexpr int startQuietMs = 700;
constexpr int navigationQuietMs = 300;
constexpr int limitMs = 5000;

// One start of the program: the time to its first window mapped and to its pixels settling.
struct StartFigures {
    std::optional<double> mapped;
    std::optional<double> painted;
};

StartFigures startOnce(XLatencyProbe& probe, const std::string& program, const std::string& folder) {
    probe.watchTopLevels();
    Program running(program, folder);
    StartFigures figures;
    const auto window = probe.waitForMappedWindow(running.pid(), startLimitMs);
    if (!window) return figures;
    figures.mapped = millisBetween(running.started(), window->second);
    probe.watch(window->first);
    const DamageSpan span = probe.waitForSettle(running.started(), startQuietMs, startLimitMs);
    if (span.settled) figures.painted = span.last;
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

    std::vector<double> mapped, signIn, opening;
    for (int i = 0; i < 1 + starts; ++i) {
        const StartFigures cold = startOnce(probe, program, fresh);
        const StartFigures stored = startOnce(probe, program, data);
        if (!cold.painted || !stored.painted) {
            table.failures.push_back("a start never drew or never settled");
            continue;
        }
        if (i == 0) continue;  // the first start fills the system's caches
        mapped.push_back(*stored.mapped);
        signIn.push_back(*cold.painted);
        opening.push_back(*stored.painted);
    }
    table.add("start -> first window mapped", mapped);
    table.add("start -> sign-in screen painted", signIn);
    table.add("start -> opening board painted (stored session)", opening);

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

        // To the small boards and back and forth between them.
        tapAndSettle(x(p.tileX), y(p.firstRowY));
        repeat(
            table, "link -> 41-tile board with pictures settled", warmup, rounds,
            [&] { return tapAndSettle(x(p.tileX), y(p.firstRowY)); }, true);
    }
    {
        auto running = launch();
        tapAndSettle(x(p.tileX), y(p.secondRowY));
        repeat(
            table, "link -> 16 x 8 board with pictures settled", warmup, rounds,
            [&] { return tapAndSettle(x(p.tileX), y(p.firstRowY)); }, true);
        // The home button leaves for the home route (the home screen, where one is built).
        repeat(table, "home button -> home route settled", 0, 1, [&] { return tapAndSettle(x(p.homeX), y(p.homeY)); });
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
