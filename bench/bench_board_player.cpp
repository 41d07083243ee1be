// Times what a user feels on the board screen, through real widgets on the offscreen platform:
// a tap to the speech request, a tap to the sentence strip painted, a link to the next board fully painted
// (a 41-tile board, and a 16 x 8 board with pictures), and the cold start to the first screen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <chrono>
#include <memory>

#include "app.h"
#include "core/fonts/bundled_fonts.h"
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

// The program after start-up with four boards: "small-a" and "small-b" (41 tiles each, without pictures)
// link to each other through their first tile, as do "big-a" and "big-b" (16 x 8, catalog pictures).
struct Player {
    Player() {
        AppProviders& p = h.build();
        p.startup().markCompleted();
        for (const auto& [id, other, columns, rows, count, pictures] :
             {std::tuple{"small-a", "small-b", 8, 6, 41, false}, std::tuple{"small-b", "small-a", 8, 6, 41, false},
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
        waitForBoard(boardId, tiles);
        QTest::qWait(200);
        return screen();
    }

    void waitForBoard(const QString& boardId, int tiles) {
        while (!(screen() && screen()->route().boardId == boardId && screen()->grid()->tileCount() == tiles)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    test::AppHarness h;
    std::unique_ptr<RouterView> view;
};

Player& player() {
    static Player* instance = new Player;  // lives until the process ends
    return *instance;
}

// Counts paint events of one widget and its children.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

void BM_TapToSpeechRequest(benchmark::State& state) {
    Player& p = player();
    BoardScreen* screen = p.open(QStringLiteral("small-a"), 41);
    WordTile* word = screen->grid()->tileWidget(QStringLiteral("small-a-5"));
    for (auto _ : state) {
        const int before = p.h.speech.spokenTexts.size();
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(word, Qt::LeftButton);
        while (p.h.speech.spokenTexts.size() == before) QCoreApplication::processEvents();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        p.h.providers().readingLine().clear();
        QCoreApplication::processEvents();
    }
}

void BM_TapToSentenceStripPainted(benchmark::State& state) {
    Player& p = player();
    BoardScreen* screen = p.open(QStringLiteral("small-a"), 41);
    WordTile* word = screen->grid()->tileWidget(QStringLiteral("small-a-5"));
    ReadingLine* line = screen->readingLine();
    PaintCounter counter;
    for (QWidget* w : line->findChildren<QWidget*>()) w->installEventFilter(&counter);
    line->installEventFilter(&counter);
    for (auto _ : state) {
        QCoreApplication::processEvents();
        const int chipsBefore = p.h.providers().readingLine().length();
        counter.paints = 0;
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(word, Qt::LeftButton);
        // The chip exists and the strip has been painted with it.
        while (p.h.providers().readingLine().length() == chipsBefore) QCoreApplication::processEvents();
        counter.paints = 0;
        while (counter.paints == 0) {
            for (QWidget* w : line->findChildren<QWidget*>()) w->installEventFilter(&counter);
            QCoreApplication::processEvents();
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (p.h.providers().readingLine().length() > 20) p.h.providers().readingLine().clear();
    }
}

void navigationBench(benchmark::State& state, const QString& from, const QString& to, int tiles) {
    Player& p = player();
    p.open(from, tiles);
    p.open(to, tiles);  // both boards' pictures are decoded once before timing
    QString here = to;
    QString there = from;
    for (auto _ : state) {
        BoardScreen* screen = p.screen();
        WordTile* link = screen->grid()->tileWidget(here + QStringLiteral("-0"));
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(link, Qt::LeftButton);
        p.waitForBoard(there, tiles);
        // Fully painted: the whole window drawn once with the new board.
        p.view->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        std::swap(here, there);
        p.h.providers().readingLine().clear();
        QCoreApplication::processEvents();
    }
}

void BM_NavigateTo41TileBoard(benchmark::State& state) {
    navigationBench(state, QStringLiteral("small-a"), QStringLiteral("small-b"), 41);
}

void BM_NavigateTo16x8BoardWithPictures(benchmark::State& state) {
    navigationBench(state, QStringLiteral("big-a"), QStringLiteral("big-b"), 128);
}

void BM_ColdStartToFirstScreen(benchmark::State& state) {
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto harness = std::make_unique<test::AppHarness>();
        AppProviders& providers = harness->build();
        auto app = std::make_unique<TovakaApp>(tovakaAppServicesFor(providers), makeAppScreenFactory(providers));
        app->resize(1280, 800);
        app->show();
        app->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // Let the start-up finish before the next round tears everything down.
        while (!providers.startup().completed()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        app.reset();
        harness.reset();
    }
}

}  // namespace

BENCHMARK(BM_TapToSpeechRequest)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_TapToSentenceStripPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_NavigateTo41TileBoard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_NavigateTo16x8BoardWithPictures)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ColdStartToFirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TOVAKA_SOURCE_DIR")) qputenv("TOVAKA_SOURCE_DIR", TOVAKA_BENCH_SOURCE_DIR);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    loadBundledFonts(qEnvironmentVariable("TOVAKA_SOURCE_DIR") + QStringLiteral("/assets/fonts"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
