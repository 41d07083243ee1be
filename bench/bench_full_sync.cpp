// A new device of an account that already has 200 boards of 30 tiles: from the start of the full sync until it
// has stored every board (and the built-in boards of its language). The backend stand-in runs in the same process
// and on the same event loop as the device, so its own work is part of the time.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <memory>

#include "platform/system_clock.h"
#include "support/await_task.h"
#include "support/fake_backend.h"
#include "support/sync_device_fixture.h"

using namespace tovaka;
using namespace tovaka::test;
using namespace std::chrono_literals;

namespace {

constexpr int kBoards = 200;
constexpr int kColumns = 6;
constexpr int kRows = 5;
const QString kEmail = QStringLiteral("ann@example.org");

// The stand-in holding the account's boards, pushed once by the device that made them.
struct Account {
    SystemClock clock;
    FakeBackend backend;
    std::unique_ptr<SyncDevice> maker;
    bool ready = false;

    Account() {
        maker = std::make_unique<SyncDevice>(backend, clock, kEmail);
        maker->open();
        const Timestamp now = clock.now();
        for (int b = 0; b < kBoards; ++b) {
            const QString boardId = maker->createBoard(QStringLiteral("לוח %1").arg(b)).id;
            for (int n = 0; n < kColumns * kRows; ++n) {
                const TileEntity tile{.id = QStringLiteral("%1-%2").arg(boardId).arg(n),
                                      .boardId = boardId,
                                      .wordHebrew = QStringLiteral("מילה %1").arg(n),
                                      .wordCategory = n % 3 == 0 ? WordCategory::verb : WordCategory::noun,
                                      .imagePath = QStringLiteral("assets/images/pictograms/%1.png").arg(1000 + n),
                                      .tovakaId = 1000 + n,
                                      .nikudText = QStringLiteral("מִלָּה"),
                                      .gridColumn = n % kColumns,
                                      .gridRow = n / kColumns,
                                      .sortOrder = n,
                                      .createdAt = now,
                                      .updatedAt = now};
                awaitTaskWithin(maker->tileRepository().createTile(tile), 60s);
            }
        }
        ready = maker->syncAll().pushed == kBoards;
        maker->close();
    }
};

// Built at the first run and dropped before the application object goes.
std::unique_ptr<Account> theAccount;

void BM_FullSyncOfANewDevice(benchmark::State& state) {
    if (!theAccount) theAccount = std::make_unique<Account>();
    Account& account = *theAccount;
    if (!account.ready) {
        state.SkipWithError("the account's boards did not reach the stand-in");
        return;
    }
    for (auto _ : state) {
        SyncDevice device(account.backend, account.clock, kEmail);
        device.open();
        QElapsedTimer timer;
        timer.start();
        const SyncReport report = awaitTaskWithin(device.sync().syncAll(), 600s);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (report.pulled < kBoards || report.failed != 0) {
            state.SkipWithError(qPrintable(QStringLiteral("incomplete sync: ") + report.toString()));
            return;
        }
    }
}

}  // namespace

BENCHMARK(BM_FullSyncOfANewDevice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theAccount.reset();
    return 0;
}
