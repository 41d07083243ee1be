// Times the home screen's board previews through real widgets on the offscreen platform: 60 boards of 20 to 40
// tiles with catalog pictures, read from a real database file. "First paint" runs from building the previews, with
// no tile read and no picture decoded yet, until every preview shows all its tiles and pictures and the whole home
// is drawn; "repaint" draws the settled home again.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/fonts/bundled_fonts.h"
#include "data/providers/user_settings_state.h"
#include "domain/repositories/board_repository.h"
#include "domain/repositories/tile_repository.h"
#include "presentation/board/board_watches.h"
#include "presentation/home/board_preview.h"
#include "presentation/widgets/tile_picture_cache.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "wiring/app_providers.h"
#include "wiring/screen_services.h"

using namespace tovaka;

namespace {

// Sixty previews in rows of kColumns give a host of 6 × 200 = 1200 by 10 × 150 = 1500 pixels.
constexpr int kBoards = 60;
constexpr int kColumns = 6;
constexpr QSize kPreviewSize(200, 150);
// The upper bound for one settle wait; a first paint that takes longer fails the benchmark with an
// error.
constexpr qint64 kWaitLimitMs = 30000;

QString boardId(int i) { return QStringLiteral("board-%1").arg(i); }

// 60 boards of 20 to 40 tiles, each tile with a Hebrew word and a catalog picture.
struct Home {
    // Builds the database once. Every tile goes in through the repository, one awaited task at a
    // time.
    Home() {
        AppProviders& p = h.build();
        p.userSettings().start();
        const Timestamp now = Timestamp::systemNow();
        for (int b = 0; b < kBoards; ++b) {
            // Since 7·b mod 21 only takes 0, 7 or 14, the counts cycle 20, 27, 34 (board 0 has 20,
            // board 1 has 27, board 2 has 34). All of them fit the 8 × 5 grid of 40 cells.
            const int tiles = 20 + (b * 7) % 21;
            BoardEntity board{.id = boardId(b), .name = boardId(b), .createdAt = now, .updatedAt = now};
            board.gridColumns = 8;
            board.gridRows = 5;
            // Every third board (0, 3, 6, …) gets two core-pack columns, so the previews also
            // cover that layout.
            board.corePackColumns = b % 3 == 0 ? 2 : 0;
            test::awaitTask(p.boards().createBoard(board));
            for (int i = 0; i < tiles; ++i) {
                TileEntity t{.id = boardId(b) + QLatin1Char('-') + QString::number(i),
                             .boardId = boardId(b),
                             .wordHebrew = QStringLiteral("מילה %1").arg(i),
                             .wordCategory = WordCategory(i % 6),
                             .imageSource = ImageSource::arasaac,
                             .sortOrder = i,
                             .createdAt = now,
                             .updatedAt = now};
                t.gridColumn = i % 8;
                t.gridRow = i / 8;
                // Only 600 distinct catalog ids are used, so boards 15 apart share pictures. For
                // example, board 0 tile 0 and board 15 tile 0 both get 100001.
                t.tovakaId = 100001 + (b * 40 + i) % 600;
                test::awaitTask(p.tiles().createTile(t));
            }
        }
        // Keeps the boards in whatever order the repository lists them. That order sets each
        // preview's place in the grid.
        BoardList all = test::awaitTask(p.boards().getAllBoards());
        boards = std::move(all);
    }

    test::AppHarness h;
    BoardList boards;
};

Home& home() {
    // Leaked on purpose so the seeded database outlives every benchmark, and it is never torn down
    // mid-run.
    static Home* instance = new Home;  // lives until the process ends
    return *instance;
}

// The previews of every board in a grid, as the home's sections lay out their cards.
struct PreviewGrid {
    // The previews are children of `host`, so destroying the grid deletes them. `previews` holds
    // non-owning pointers only.
    PreviewGrid(const BoardPreviewServices& services, const BoardList& boards) {
        host.resize(kColumns * kPreviewSize.width(), (kBoards / kColumns) * kPreviewSize.height());
        for (std::size_t i = 0; i < boards.size(); ++i) {
            auto* preview = new BoardPreview(services, &host);
            // Preview i sits at column i % 6, row i / 6; for example, i = 13 is at (200, 300).
            preview->setGeometry(
                QRect(QPoint(int(i % kColumns) * kPreviewSize.width(), int(i / kColumns) * kPreviewSize.height()),
                      kPreviewSize));
            preview->setBoard(boards[i]);
            previews.push_back(preview);
        }
        host.show();
    }

    // A preview with an empty tile list never counts as settled, so every board must have tiles.
    // Here each one has at least 20.
    bool settled() const {
        return std::all_of(previews.begin(), previews.end(), [](BoardPreview* p) {
            return p->tilesState() == BoardPreview::TilesState::ready && !p->tiles().empty() &&
                   !p->hasPendingPictures();
        });
    }

    // False when the limit passed first.
    bool waitSettled() const {
        QElapsedTimer timer;
        timer.start();
        while (!settled()) {
            if (timer.elapsed() > kWaitLimitMs) return false;
            // Each pass lets queued reads and picture decodes run for at most 5 ms before checking
            // again.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    QWidget host;
    std::vector<BoardPreview*> previews;
};

// Median and 95th percentile of the iterations, in milliseconds.
void report(benchmark::State& state, std::vector<double> ms) {
    // The median is the upper middle for an even count. With 10 samples it is ms[5] and p95 is
    // ms[9]; with 50 samples it is ms[25] and p95 is ms[47].
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, std::size_t(double(ms.size()) * 0.95))];
}

void BM_SixtyPreviewsFirstPaint(benchmark::State& state) {
    Home& h = home();
    AppProviders& p = h.h.providers();
    std::vector<double> times;
    for (auto _ : state) {
        // Nothing read or decoded yet: fresh tile watches, an empty picture cache.
        p.pictureCache().clear();
        BoardWatches watches(p.boards(), p.tiles());
        BoardPreviewServices services = boardPreviewServicesFor(p);
        // These are the same services as the app's, except for the fresh watches.
        BoardPreviewServices fresh{.boardWatches = watches,
                                   .settings = services.settings,
                                   .neutralText = services.neutralText,
                                   .pictures = services.pictures};
        QElapsedTimer timer;
        timer.start();
        auto grid = std::make_unique<PreviewGrid>(fresh, h.boards);
        if (!grid->waitSettled()) {
            state.SkipWithError("the previews did not settle in time");
            break;
        }
        // The grab renders the whole host, so drawing is part of the timed span.
        const QPixmap drawn = grid->host.grab();
        benchmark::DoNotOptimize(drawn);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000);
        grid.reset();
        // Lets deferred deletions from the torn-down grid run before the next round starts timing.
        QCoreApplication::processEvents();
    }
    report(state, times);
}

void BM_SixtyPreviewsRepaint(benchmark::State& state) {
    Home& h = home();
    AppProviders& p = h.h.providers();
    // Uses the app's own services, and the settle wait happens before timing. Each round therefore
    // redraws previews that are already complete.
    PreviewGrid grid(boardPreviewServicesFor(p), h.boards);
    if (!grid.waitSettled()) {
        state.SkipWithError("the previews did not settle in time");
        return;
    }
    // One untimed grab first, so the timed rounds measure repeat draws only.
    grid.host.grab();  // warm-up
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QPixmap drawn = grid.host.grab();
        benchmark::DoNotOptimize(drawn);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000);
    }
    report(state, times);
}

}  // namespace

BENCHMARK(BM_SixtyPreviewsFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SixtyPreviewsRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char** argv) {
    // Set unconditionally, so the figures always come from the offscreen platform whatever the
    // environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("TOVAKA_SOURCE_DIR")) qputenv("TOVAKA_SOURCE_DIR", TOVAKA_BENCH_SOURCE_DIR);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    // Fonts are loaded before any widget exists, so previews lay out their text with the bundled
    // fonts.
    loadBundledFonts(qEnvironmentVariable("TOVAKA_SOURCE_DIR") + QStringLiteral("/assets/fonts"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
