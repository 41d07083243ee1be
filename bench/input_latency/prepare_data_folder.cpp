// Prepares a data folder for the outside latency harness through the program's own services over the real
// platform: an account made through the backend stand-in and signed into (so the session is stored the way the
// program stores it), and a board set with catalog pictures whose first board is the opening board.
//
//   input_latency_prepare <data folder> <library data folder>     (TOVAKA_BACKEND_ORIGIN names the stand-in)
//
// Boards, 41 tiles on 8 x 6 unless said otherwise, every tile with a catalog picture:
//   "lat-home" (opening): the first row links to "lat-small-a", the second to "lat-big-a", the rest add words;
//   "lat-small-a", "lat-small-b": the first row links to the other one;
//   "lat-big-a", "lat-big-b" (16 x 8, 128 tiles): the first row links to the other one.
#include <QApplication>
#include <QTest>
#include <cstdio>

#include "app_instance.h"
#include "data/services/auth_service.h"
#include "data/services/default_board_service.h"
#include "domain/repositories/board_repository.h"
#include "domain/repositories/tile_repository.h"
#include "platform/platform_registry.h"
#include "presentation/navigation/app_router.h"
#include "support/await_task.h"
#include "wiring/app_providers.h"

using namespace tovaka;

namespace {

struct BoardPlan {
    const char* id;
    int columns;
    int rows;
    int tiles;
    const char* firstRowTarget;
    const char* secondRowTarget;
};

constexpr BoardPlan plans[] = {
    {"lat-home", 8, 6, 41, "lat-small-a", "lat-big-a"}, {"lat-small-a", 8, 6, 41, "lat-small-b", nullptr},
    {"lat-small-b", 8, 6, 41, "lat-small-a", nullptr},  {"lat-big-a", 16, 8, 128, "lat-big-b", nullptr},
    {"lat-big-b", 16, 8, 128, "lat-big-a", nullptr},
};

void createBoards(AppProviders& providers) {
    const Timestamp now = Timestamp::systemNow();
    int picture = 100001;
    for (const BoardPlan& plan : plans) {
        const QString boardId = QString::fromLatin1(plan.id);
        BoardEntity board{.id = boardId, .name = boardId, .createdAt = now, .updatedAt = now};
        board.gridColumns = plan.columns;
        board.gridRows = plan.rows;
        test::awaitTask(providers.boards().createBoard(board));
        for (int i = 0; i < plan.tiles; ++i) {
            TileEntity tile{.id = boardId + QLatin1Char('-') + QString::number(i),
                            .boardId = boardId,
                            .wordHebrew = QStringLiteral("מילה%1").arg(i),
                            .wordCategory = WordCategory::noun,
                            .imageSource = ImageSource::arasaac,
                            .sortOrder = i,
                            .createdAt = now,
                            .updatedAt = now};
            tile.gridColumn = i % plan.columns;
            tile.gridRow = i / plan.columns;
            tile.tovakaId = picture++;
            const char* target = tile.gridRow == 0   ? plan.firstRowTarget
                                 : tile.gridRow == 1 ? plan.secondRowTarget
                                                     : nullptr;
            if (target) {
                tile.tileAction = TileAction::navigate;
                tile.navigationBoardId = QString::fromLatin1(target);
            }
            test::awaitTask(providers.tiles().createTile(tile));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <data folder> <library data folder>\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QString error;
    auto app = AppInstance::create(QString::fromLocal8Bit(argv[2]),
                                   {QStringLiteral("--data-dir"), QString::fromLocal8Bit(argv[1])}, &error);
    while (app && !app->platform().isComplete() && error.isEmpty())
        app->registerService(app->platform().nextService(), &error);
    if (!app || !error.isEmpty() || !app->show(QStringLiteral("tovaka"), 0, 0, 1280, 800, &error)) {
        std::fprintf(stderr, "cannot start the program: %s\n", qPrintable(error));
        return 1;
    }
    AppProviders& providers = *app->providers();
    try {
        const QString email = QStringLiteral("latency@example.org");
        const QString password = QStringLiteral("latency-secret-1");
        test::awaitTask(providers.auth().registerAccount(email, password));
        test::awaitTask(providers.auth().login(email, password));
        createBoards(providers);
        test::awaitTask(
            providers.defaultBoards().setDefault(QStringLiteral("lat-home"), QStringLiteral("app_settings")));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot prepare the data folder: %s\n", e.what());
        return 1;
    }
    // Whatever the start-up began in the background ends before the database closes.
    StartupState* startup = &providers.startup();
    if (!QTest::qWaitFor([startup] { return startup->completed() && startup->pendingBackgroundWork() == 0; }, 20000)) {
        std::fprintf(stderr, "the start-up never finished\n");
        return 1;
    }
    return 0;
}
