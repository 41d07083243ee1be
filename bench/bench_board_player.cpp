// Times what a user feels on the board screen, through real widgets on the caller's platform (offscreen unless
// QT_QPA_PLATFORM names another): a tap to the speech request, a tap to the sentence strip painted, a link to the
// first frame that shows the next board whole, every picture in, through its entry fade (a 41-tile board and a
// 16 x 8 board, both with pictures), and the cold start to the first screen. Taps go in through the window, as the
// window system delivers them. Each figure is reported as the per-sample median and p95 (counters "median_ms",
// "p95_ms"); every wait has a time limit and a round that reaches it fails the benchmark.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "app.h"
#include "core/fonts/bundled_fonts.h"
#include "core/theme/app_theme.h"
#include "data/providers/all_boards_state.h"
#include "data/services/template_board_seeder.h"
#include "domain/repositories/board_repository.h"
#include "domain/repositories/tile_repository.h"
#include "presentation/board/board_screen.h"
#include "presentation/board/reading_line_notifier.h"
#include "presentation/board/tile_grid.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/router_view.h"
#include "presentation/widgets/reading_line.h"
#include "presentation/widgets/tile_picture_cache.h"
#include "presentation/widgets/tile_picture_view.h"
#include "presentation/widgets/word_tile.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "wiring/app_providers.h"
#include "wiring/app_screens.h"
#include "wiring/screen_services.h"

using namespace tovaka;

namespace {

BoardEntity board(const QString& id, int columns, int rows) {
    const Timestamp now = Timestamp::systemNow();
    BoardEntity b{.id = id, .name = id, .createdAt = now, .updatedAt = now};
    b.gridColumns = columns;
    b.gridRows = rows;
    return b;
}

TileEntity tile(const QString& boardId, int index, int columns, bool picture, TileAction action = TileAction::addWord,
                const QString& target = {}) {
    const Timestamp now = Timestamp::systemNow();
    TileEntity t{.id = boardId + QLatin1Char('-') + QString::number(index),
                 .boardId = boardId,
                 .wordHebrew = QStringLiteral("מילה%1").arg(index),
                 .wordCategory = WordCategory::noun,
                 .imageSource = picture ? ImageSource::arasaac : ImageSource::custom,
                 .sortOrder = index,
                 .createdAt = now,
                 .updatedAt = now};
    t.gridColumn = index % columns;
    t.gridRow = index / columns;
    t.tileAction = action;
    if (picture) t.tovakaId = 100001 + index;
    if (!target.isEmpty()) t.navigationBoardId = target;
    return t;
}

// The board screen marks, on a logging category, the first frame it begins to draw that shows the whole board
// through its entry fade: the board a user sees, not only tiles built behind the fade.
QString markedBoard;
QtMessageHandler passOn = nullptr;

void listenForCompleteFrames() {
    QLoggingCategory::setFilterRules(QStringLiteral("tovaka.board.frames.debug=true"));
    passOn = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        static const QString mark = QStringLiteral("complete frame of board ");
        if (text.startsWith(mark)) {
            markedBoard = text.mid(mark.size()).section(QLatin1Char(' '), 0, 0);
            return;
        }
        if (passOn) passOn(type, context, text);
    });
}

// Runs the event loop until `done` holds; false when it still does not after the time limit.
template <typename Done>
bool waitUntil(Done done, int limitMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The program after start-up with four boards, every tile with a catalog picture: "small-a" and "small-b"
// (41 tiles each) link to each other through their first tile, as do "big-a" and "big-b" (16 x 8).
struct Player {
    Player() {
        AppProviders& p = h.build();
        p.startup().markCompleted();
        for (const auto& [id, other, columns, rows, count, pictures] :
             {std::tuple{"small-a", "small-b", 8, 6, 41, true}, std::tuple{"small-b", "small-a", 8, 6, 41, true},
              std::tuple{"big-a", "big-b", 16, 8, 128, true}, std::tuple{"big-b", "big-a", 16, 8, 128, true}}) {
            const QString boardId = QString::fromLatin1(id);
            test::awaitTask(p.boards().createBoard(board(boardId, columns, rows)));
            for (int i = 0; i < count; ++i) {
                const TileAction action = i == 0 ? TileAction::navigate : TileAction::addWord;
                test::awaitTask(p.tiles().createTile(
                    tile(boardId, i, columns, pictures, action, i == 0 ? QString::fromLatin1(other) : QString())));
            }
        }
        // Past the splash screen: the start-up is not what these measure.
        p.router().go(QStringLiteral("/home"));
        view = std::make_unique<RouterView>(p.router(), makeAppScreenFactory(p));
        view->resize(1280, 800);
        view->show();
    }

    BoardScreen* screen() const { return qobject_cast<BoardScreen*>(view->currentScreen()); }

    // Shows the board and waits until its tiles and pictures are on screen.
    BoardScreen* open(const QString& boardId, int tiles) {
        h.providers().router().go(QStringLiteral("/board/") + boardId);
        if (!waitForBoard(boardId, tiles)) return nullptr;
        QTest::qWait(200);
        return screen();
    }

    // The board is shown with all its tiles, and every tile shows its decoded picture.
    bool boardComplete(const QString& boardId, int tiles) const {
        BoardScreen* s = screen();
        if (!s || s->route().boardId != boardId || s->grid()->tileCount() != tiles) return false;
        int pictures = 0;
        for (const TilePictureView* picture : s->grid()->findChildren<TilePictureView*>()) {
            if (picture->showing() == TilePictureView::Showing::picture && !picture->picture().isNull()) ++pictures;
        }
        return pictures >= tiles;
    }

    bool waitForBoard(const QString& boardId, int tiles) {
        return waitUntil([&] { return boardComplete(boardId, tiles); });
    }

    test::AppHarness h;
    std::unique_ptr<RouterView> view;
};

// A tap on the widget through its window, as the window system delivers one: the press and release go through
// the application's input path (the window, the widget under the point, the grabs), not straight to the widget.
void tapThroughWindow(QWidget* widget) {
    QWidget* top = widget->window();
    const QPoint at = widget->mapTo(top, widget->rect().center());
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

// Per-sample figures, reported as median and p95 in milliseconds.
class Samples {
public:
    void add(qint64 nanoseconds, benchmark::State& state) {
        values_.push_back(double(nanoseconds) / 1e6);
        state.SetIterationTime(double(nanoseconds) / 1e9);
    }
    void report(benchmark::State& state) {
        if (values_.empty()) return;
        std::sort(values_.begin(), values_.end());
        const size_t n = values_.size();
        state.counters["median_ms"] = n % 2 ? values_[n / 2] : (values_[n / 2 - 1] + values_[n / 2]) / 2;
        state.counters["p95_ms"] = values_[std::clamp<size_t>(size_t(std::ceil(0.95 * double(n))), 1, n) - 1];
        state.counters["samples"] = double(n);
    }

private:
    std::vector<double> values_;
};

Player& player() {
    static Player* instance = new Player;  // lives until the process ends
    return *instance;
}

// Counts paint events of one widget and its children.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool armed = true;  // paints count only while armed
    bool eventFilter(QObject*, QEvent* event) override {
        if (armed && event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

void BM_TapToSpeechRequest(benchmark::State& state) {
    Player& p = player();
    BoardScreen* screen = p.open(QStringLiteral("small-a"), 41);
    if (!screen) return state.SkipWithError("the board never showed with all its pictures");
    WordTile* word = screen->grid()->tileWidget(QStringLiteral("small-a-5"));
    Samples samples;
    for (auto _ : state) {
        const int before = p.h.speech.spokenTexts.size();
        QElapsedTimer timer;
        timer.start();
        tapThroughWindow(word);
        if (!waitUntil([&] { return p.h.speech.spokenTexts.size() != before; }))
            return state.SkipWithError("the tap was never spoken");
        samples.add(timer.nsecsElapsed(), state);
        p.h.providers().readingLine().clear();
        QCoreApplication::processEvents();
    }
    samples.report(state);
}

void BM_TapToSentenceStripPainted(benchmark::State& state) {
    Player& p = player();
    BoardScreen* screen = p.open(QStringLiteral("small-a"), 41);
    if (!screen) return state.SkipWithError("the board never showed with all its pictures");
    WordTile* word = screen->grid()->tileWidget(QStringLiteral("small-a-5"));
    ReadingLine* line = screen->readingLine();
    // Paints of the strip count from the moment the word is in the line: a tap through the window may be
    // handled, and the strip painted, before the click returns.
    PaintCounter counter;
    line->installEventFilter(&counter);
    for (QWidget* w : line->findChildren<QWidget*>()) w->installEventFilter(&counter);
    QObject arm;
    QObject::connect(&p.h.providers().readingLine(), &ReadingLineNotifier::tilesChanged, &arm, [&] {
        for (QWidget* w : line->findChildren<QWidget*>()) w->installEventFilter(&counter);
        counter.armed = true;
    });
    Samples samples;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        counter.armed = false;
        counter.paints = 0;
        QElapsedTimer timer;
        timer.start();
        tapThroughWindow(word);
        if (!waitUntil([&] { return counter.paints > 0; }))
            return state.SkipWithError("the sentence strip was never painted with the word");
        samples.add(timer.nsecsElapsed(), state);
        if (p.h.providers().readingLine().length() > 20) p.h.providers().readingLine().clear();
    }
    samples.report(state);
}

void navigationBench(benchmark::State& state, const QString& from, const QString& to, int tiles) {
    Player& p = player();
    // Both boards' pictures are decoded once before timing.
    if (!p.open(from, tiles) || !p.open(to, tiles))
        return state.SkipWithError("a board never showed with all its pictures");
    QString here = to;
    QString there = from;
    Samples samples;
    // Pictures decoded while switching: both boards' pictures are at hand, so any decode is one at a passing size.
    const int decodesBefore = p.h.providers().pictureCache().decodeCount();
    for (auto _ : state) {
        BoardScreen* screen = p.screen();
        WordTile* link = screen->grid()->tileWidget(here + QStringLiteral("-0"));
        markedBoard.clear();
        QElapsedTimer timer;
        timer.start();
        tapThroughWindow(link);
        if (!p.waitForBoard(there, tiles))
            return state.SkipWithError("the next board never showed with all its pictures");
        // Painted: the frame that shows the whole new board has been drawn (its entry fade no longer hides it).
        if (!waitUntil([&] { return markedBoard == there; }))
            return state.SkipWithError("no frame ever showed the whole next board");
        samples.add(timer.nsecsElapsed(), state);
        std::swap(here, there);
        p.h.providers().readingLine().clear();
        QCoreApplication::processEvents();
    }
    samples.report(state);
    state.counters["decodes_per_switch"] =
        double(p.h.providers().pictureCache().decodeCount() - decodesBefore) / double(state.iterations());
}

void BM_NavigateTo41TileBoard(benchmark::State& state) {
    navigationBench(state, QStringLiteral("small-a"), QStringLiteral("small-b"), 41);
}

void BM_NavigateTo16x8BoardWithPictures(benchmark::State& state) {
    navigationBench(state, QStringLiteral("big-a"), QStringLiteral("big-b"), 128);
}

void BM_ColdStartToFirstScreen(benchmark::State& state) {
    Samples samples;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto harness = std::make_unique<test::AppHarness>();
        AppProviders& providers = harness->build();
        auto app = std::make_unique<TovakaApp>(tovakaAppServicesFor(providers), makeAppScreenFactory(providers));
        app->resize(1280, 800);
        app->show();
        app->repaint();
        samples.add(timer.nsecsElapsed(), state);
        // Let the start-up finish before the next round tears everything down.
        StartupState* startup = &providers.startup();
        if (!waitUntil([startup] { return startup->completed(); }, 20000))
            return state.SkipWithError("the start-up never completed");
        app.reset();
        harness.reset();
    }
    samples.report(state);
}

// TOVAKA_BENCH_SWITCHES=N runs N board switches per navigation benchmark (a profile of the switch alone).
void registerBenchmarks() {
    const int switches = qEnvironmentVariableIntValue("TOVAKA_BENCH_SWITCHES");
    const int navigations = switches > 0 ? switches : 30;
    benchmark::RegisterBenchmark("BM_TapToSpeechRequest", BM_TapToSpeechRequest)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(50);
    benchmark::RegisterBenchmark("BM_TapToSentenceStripPainted", BM_TapToSentenceStripPainted)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(50);
    benchmark::RegisterBenchmark("BM_NavigateTo41TileBoard", BM_NavigateTo41TileBoard)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(navigations);
    benchmark::RegisterBenchmark("BM_NavigateTo16x8BoardWithPictures", BM_NavigateTo16x8BoardWithPictures)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(navigations);
    benchmark::RegisterBenchmark("BM_ColdStartToFirstScreen", BM_ColdStartToFirstScreen)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
}

}  // namespace

int main(int argc, char** argv) {
    // A run on a display measures that display; without a choice, the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TOVAKA_SOURCE_DIR")) qputenv("TOVAKA_SOURCE_DIR", TOVAKA_BENCH_SOURCE_DIR);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    loadBundledFonts(qEnvironmentVariable("TOVAKA_SOURCE_DIR") + QStringLiteral("/assets/fonts"));
    // Dressed as the program is: its style sheet makes every widget style-sheet managed, which a reparented or
    // newly shown widget pays for.
    AppTheme::apply(app, false);
    listenForCompleteFrames();
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
