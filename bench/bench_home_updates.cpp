// Times how the home follows one change while a user works on it: the real home screen over the real composition
// root (a real database file, the shipped assets) on the offscreen platform, unlocked, with 60 boards of 20 to 40
// tiles with pictures in "My boards". Each round makes one change and runs the event loop until the home shows it,
// every preview is complete again and the loop has then been quiet for a while:
//   - a lock toggle (locking and unlocking in turn);
//   - a rename of one board, written through the board repository;
//   - a sync stamp of one board (only its last sync time changes, as after a push).
// Reported per round: "ui_ms", the CPU time the UI thread spent (the program's work: the handlers, layout, painting,
// deleting; waits cost nothing), "change_ms", the part of it spent in the call that makes the change (the handlers
// that run at once), and "redrawn", the boards whose previews had to be drawn again (built anew, resized, or told
// their content changed), each as median and p95. "Idle" runs the same round with no change: the harness's own
// floor. Every wait has a time limit and a round that reaches it fails the benchmark. Run from the build folder:
//   TOVAKA_SPEECH_ENGINE=none ./bench/bench_home_updates
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "core/fonts/bundled_fonts.h"
#include "data/database/daos/board_dao.h"
#include "data/providers/home_lock_state.h"
#include "data/providers/home_state.h"
#include "data/services/auth_service.h"
#include "domain/repositories/board_repository.h"
#include "domain/repositories/tile_repository.h"
#include "presentation/home/board_card.h"
#include "presentation/home/board_preview.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "wiring/app_providers.h"
#include "wiring/home_wiring.h"

using namespace tovaka;

namespace {

constexpr int kBoards = 60;
constexpr qint64 kWaitLimitMs = 30000;
// After the change is shown: time for what follows it (paints, deferred deletes, previews read again).
constexpr qint64 kQuietMs = 250;

QString boardId(int i) { return QStringLiteral("board-%1").arg(i, 2, 10, QLatin1Char('0')); }

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The home screen as the program builds it, signed out (every board in scope), with 60 own boards.
struct Home {
    Home() {
        AppProviders& p = h.build();
        test::awaitTask(p.auth().bootstrap());
        const Timestamp now = Timestamp::systemNow();
        for (int b = 0; b < kBoards; ++b) {
            const int tiles = 20 + (b * 7) % 21;
            BoardEntity board{
                .id = boardId(b), .name = QStringLiteral("לוח %1").arg(b), .createdAt = now, .updatedAt = now};
            board.gridColumns = 8;
            board.gridRows = 5;
            board.sortOrder = kBoards - b;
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
                t.tovakaId = 100001 + (b * 40 + i) % 600;
                test::awaitTask(p.tiles().createTile(t));
            }
        }
        screen.reset(makeHomeScreen(p, [] {}));
        screen->resize(1280, 800);
        screen->show();
        p.homeLock().setLocked(false);
    }

    AppProviders& p() { return h.providers(); }

    BoardCardBase* card(const QString& id) const {
        return screen->findChild<BoardCardBase*>(QStringLiteral("board-card-") + id);
    }
    QList<BoardPreview*> previews() const { return screen->findChildren<BoardPreview*>(); }

    // Every card of the 60 boards is there and every preview shows its tiles and pictures.
    bool complete() const {
        const QList<BoardCardBase*> cards = screen->findChildren<BoardCardBase*>();
        if (cards.size() < kBoards) return false;
        const QList<BoardPreview*> all = previews();
        return std::all_of(all.begin(), all.end(), [](BoardPreview* preview) {
            return preview->tilesState() == BoardPreview::TilesState::ready && !preview->hasPendingPictures();
        });
    }

    test::AppHarness h;
    std::unique_ptr<QWidget> screen;
};

Home& home() {
    static Home* instance = new Home;  // lives until the process ends
    return *instance;
}

// Counts the boards whose previews are drawn again from the moment it is made: previews built anew, resized, or
// told that what they show changed. A board counts once, however many of its previews were drawn.
class RedrawCounter : public QObject {
public:
    explicit RedrawCounter(const Home& home) : home_(home) {
        for (BoardPreview* preview : home.previews()) {
            names_.insert(preview, preview->objectName());
            preview->installEventFilter(this);
            connect(preview, &BoardPreview::contentChanged, this,
                    [this, preview] { redrawn_.insert(names_.value(preview)); });
            // A preview made later at the same address is a new one.
            connect(preview, &QObject::destroyed, this, [this, preview] { names_.remove(preview); });
        }
    }
    ~RedrawCounter() override {
        for (BoardPreview* preview : home_.previews())
            if (names_.contains(preview)) preview->removeEventFilter(this);
    }

    int count() const {
        QSet<QString> redrawn = redrawn_;
        for (BoardPreview* preview : home_.previews())
            if (!names_.contains(preview)) redrawn.insert(preview->objectName());
        return int(redrawn.size());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) redrawn_.insert(names_.value(watched));
        return false;
    }

private:
    const Home& home_;
    QHash<const QObject*, QString> names_;
    QSet<QString> redrawn_;
};

struct Round {
    double uiMs = 0;
    double changeMs = 0;  // of it, in the call that makes the change (its handlers that run at once)
    int redrawn = 0;
    bool inTime = false;
};

// Makes the change, then runs the event loop until `shown` holds and the home is complete, and then for the quiet
// time. The loop waits in the event dispatcher, so the UI thread's CPU time is its own work, the checks of this
// harness aside (BM_Idle shows what they cost).
Round measure(Home& h, const std::function<void()>& change, const std::function<bool()>& shown) {
    RedrawCounter counter(h);
    Round round;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    QTimer quiet;
    quiet.setSingleShot(true);
    quiet.setInterval(int(kQuietMs));
    QTimer limit;
    limit.setSingleShot(true);
    limit.setInterval(int(kWaitLimitMs));
    QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!shown() || !h.complete()) return;
        round.inTime = true;
        poll.stop();
        quiet.start();
    });
    const double start = threadCpuMs();
    change();
    round.changeMs = threadCpuMs() - start;
    poll.start();
    limit.start();
    loop.exec();
    round.uiMs = threadCpuMs() - start;
    round.redrawn = counter.count();
    return round;
}

void report(benchmark::State& state, std::vector<double> ms, std::vector<double> redrawn,
            std::vector<double> changeMs) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    std::sort(changeMs.begin(), changeMs.end());
    std::sort(redrawn.begin(), redrawn.end());
    const auto p95 = [](const std::vector<double>& v) {
        return v[std::min(v.size() - 1, std::size_t(double(v.size()) * 0.95))];
    };
    state.counters["ui_ms"] = ms[ms.size() / 2];
    state.counters["ui_p95_ms"] = p95(ms);
    state.counters["change_ms"] = changeMs[changeMs.size() / 2];
    state.counters["redrawn"] = redrawn[redrawn.size() / 2];
    state.counters["redrawn_p95"] = p95(redrawn);
}

// Brings the home to its starting point: unlocked, every card there, every preview complete.
bool ready(Home& h) {
    const Round warm = measure(
        h, [&h] { h.p().homeLock().setLocked(false); }, [] { return true; });
    return warm.inTime;
}

void run(benchmark::State& state, const std::function<void(Home&, int)>& change,
         const std::function<bool(Home&, int)>& shown) {
    Home& h = home();
    if (!ready(h)) {
        state.SkipWithError("the home did not settle in time");
        return;
    }
    // One round first, not counted.
    measure(
        h, [&] { change(h, 0); }, [&] { return shown(h, 0); });
    std::vector<double> times;
    std::vector<double> redrawn;
    std::vector<double> changeMs;
    int i = 1;
    for (auto _ : state) {
        const Round round = measure(
            h, [&] { change(h, i); }, [&] { return shown(h, i); });
        if (!round.inTime) {
            state.SkipWithError("the change was not shown in time");
            break;
        }
        state.SetIterationTime(round.uiMs / 1000);
        times.push_back(round.uiMs);
        redrawn.push_back(round.redrawn);
        changeMs.push_back(round.changeMs);
        ++i;
    }
    report(state, times, redrawn, changeMs);
}

void BM_Idle(benchmark::State& state) {
    run(
        state, [](Home&, int) {}, [](Home&, int) { return true; });
}

void BM_LockToggle(benchmark::State& state) {
    run(
        state, [](Home& h, int i) { h.p().homeLock().setLocked(i % 2 == 0); },
        [](Home& h, int i) {
            BoardCardBase* card = h.card(boardId(7));
            return card && card->isLocked() == (i % 2 == 0);
        });
    home().p().homeLock().setLocked(false);
}

// The pending write of a round; awaited once the round has shown it.
std::unique_ptr<QCoro::Task<void>> writing;

QString renamed(int i) { return QStringLiteral("שם חדש %1").arg(i); }

void BM_RenameOneBoard(benchmark::State& state) {
    run(
        state,
        [](Home& h, int i) {
            BoardPtr board = test::awaitTask(h.p().boards().getBoardById(boardId(3)));
            BoardEntity changed = *board;
            changed.name = renamed(i);
            writing = std::make_unique<QCoro::Task<void>>(h.p().boards().updateBoard(changed));
        },
        [](Home& h, int i) {
            BoardCardBase* card = h.card(boardId(3));
            return card && card->nameLabel()->text() == renamed(i);
        });
    if (writing) test::awaitTask(std::move(*writing));
    writing.reset();
}

Timestamp stampAt(int i) { return Timestamp::fromSecondsSinceEpoch(1900000000 + i); }

void BM_SyncStampOfOneBoard(benchmark::State& state) {
    run(
        state,
        [](Home& h, int i) {
            writing = std::make_unique<QCoro::Task<void>>(h.p().boardDao().markBoardSynced(boardId(3), stampAt(i)));
        },
        [](Home& h, int i) {
            for (const BoardPtr& board : h.p().home().lists().userBoards().boards())
                if (board->id == boardId(3))
                    return board->lastSyncedAt && board->lastSyncedAt->isAtSameMomentAs(stampAt(i));
            return false;
        });
    if (writing) test::awaitTask(std::move(*writing));
    writing.reset();
}

}  // namespace

BENCHMARK(BM_Idle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LockToggle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_RenameOneBoard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SyncStampOfOneBoard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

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
