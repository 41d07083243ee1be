// Reading and folding AI replies, as long and as odd as a broken or hostile backend can make them: how long the
// user waits, and the longest time the event loop (the screen, its Cancel button) had no turn meanwhile.
//
// - BM_FoldSetReply: 20,000 word lines of a board set, all there at once, folded with the progress updates of the
//   creation run (every event builds the next progress value, as the run's feed does). Arg 0: one board of
//   6 × 5; arg 1: a plan of 32 boards (the most a set may have) of 16 × 8, the words dealt round-robin.
// - BM_ParseList / BM_ParsePlain: a list of n small objects through parseJson (with its depth limit) and
//   through nlohmann's plain parse; the two should stay within a factor of two at every size.
// - BM_LongLineInPieces: one line of n KiB arriving in 16 KiB pieces, an event-loop turn apart.
// - BM_EditBatch: an AI edit that creates 256 boards of 128 tiles, worked out and stored in one transaction.
//
// Run by hand: build/bench/bench_ai_replies [--benchmark_filter=...]. Each counter "freeze_ms" is the longest
// gap between two turns of the event loop during the measured work.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>

#include "core/util/json_parse.h"
#include "data/database/daos/tile_dao.h"
#include "data/services/backend_board_generator.h"
#include "data/services/board_edit_executor.h"
#include "data/services/board_edit_store.h"
#include "data/services/board_set_progress.h"
#include "data/services/tovaka_api_client.h"
#include "support/await_task.h"
#include "support/board_store_fixture.h"
#include "support/fake_aac_image_provider.h"
#include "support/fake_http_server.h"
#include "support/fake_uuid_generator.h"

using namespace tovaka;
using namespace tovaka::test;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

// The longest time between two turns of the event loop while it runs.
class FreezeMeter {
public:
    FreezeMeter() {
        ticker_.setInterval(0);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, sinceTurn_.elapsed());
            sinceTurn_.restart();
        });
        sinceTurn_.start();
        ticker_.start();
    }
    double longestMs() {
        longest_ = std::max(longest_, sinceTurn_.elapsed());
        return double(longest_);
    }

private:
    QTimer ticker_;
    QElapsedTimer sinceTurn_;
    qint64 longest_ = 0;
};

QByteArray jsonLine(const Json& json) { return QByteArray::fromStdString(json.dump()) + '\n'; }

// A generation reply: a plan of `boards` boards and `words` word lines dealt round-robin, then the end.
QByteArray setReply(int boards, int words) {
    Json plan = Json::array();
    for (int b = 0; b < boards; ++b) plan.push_back(Json{{"index", b}, {"name", "board " + std::to_string(b)}});
    QByteArray body = jsonLine(Json{{"type", "plan"}, {"boards", plan}, {"links", Json::array()}});
    for (int w = 0; w < words; ++w)
        body += jsonLine(Json{{"type", "word"},
                              {"boardIndex", w % boards},
                              {"wordHebrew", "מילה " + std::to_string(w)},
                              {"category", "noun"}});
    return body + jsonLine(Json{{"type", "done"}, {"failedBoards", Json::array()}});
}

void BM_FoldSetReply(benchmark::State& state) {
    const bool manyBoards = state.range(0) == 1;
    const int boards = manyBoards ? 32 : 1;
    const QByteArray reply = setReply(boards, 20000);
    FakeHttpServer server;
    server.route("POST", "/api/ai/boards/generate-set", [&reply](const FakeHttpRequest&) {
        return FakeHttpResponse{200, {{"Content-Type", "application/x-ndjson"}}, reply};
    });
    QNetworkAccessManager network;
    TovakaApiClient client(&network, server.baseUrl().toString());
    client.tokenStore().accessToken = QStringLiteral("token");
    BackendBoardGenerator generator(client);
    double freeze = 0;
    for (auto _ : state) {
        BoardSetRequest request;
        request.prompt = QStringLiteral("food");
        request.gridColumns = manyBoards ? 16 : 6;
        request.gridRows = manyBoards ? 8 : 5;
        // The creation run's feed: a new progress value on every event.
        auto progress = std::make_shared<BoardSetProgress>();
        BoardSetCallbacks callbacks;
        callbacks.onPlan = [progress](const QStringList& names) { *progress = progress->withPlan(names); };
        callbacks.onBoardStart = [progress](int i) {
            *progress = progress->withBoardStatus(i, BoardGenStatus::generating);
        };
        callbacks.onWord = [progress](int i, const GeneratedWord& word) { *progress = progress->withWord(i, word); };
        callbacks.onBoardDone = [progress](int i) { *progress = progress->withBoardStatus(i, BoardGenStatus::done); };
        FreezeMeter meter;
        QElapsedTimer timer;
        timer.start();
        const GeneratedBoardSet set = awaitTaskWithin(generator.generateBoardSet(request, callbacks), 600s);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        freeze = std::max(freeze, meter.longestMs());
        if (set.specs.size() != std::size_t(boards)) state.SkipWithError("the set lost boards");
    }
    state.counters["freeze_ms"] = freeze;
}

std::string objectList(int count) {
    std::string text = "[";
    for (int i = 0; i < count; ++i)
        text += std::string(i ? "," : "") + R"({"wordHebrew":"מילה","gridColumn":)" + std::to_string(i % 16) +
                R"(,"gridRow":)" + std::to_string(i % 8) + "}";
    return text + "]";
}

void BM_ParseList(benchmark::State& state) {
    const std::string text = objectList(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(parseJson(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_ParsePlain(benchmark::State& state) {
    const std::string text = objectList(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// Reads one stream to its end; the number of lines.
QCoro::Task<int> readToTheEnd(NdjsonStream stream) {
    int lines = 0;
    while (true) {
        QCoro::Task<std::optional<QString>> reading = stream.next();
        const std::optional<QString> line = co_await reading;
        if (!line) break;
        ++lines;
    }
    co_return lines;
}

void BM_LongLineInPieces(benchmark::State& state) {
    const qsizetype length = qsizetype(state.range(0)) * 1024;
    const QByteArray piece(16 * 1024, 'x');
    double freeze = 0;
    for (auto _ : state) {
        FakeHttpServer server;
        auto body = FakeHttpStream::create();
        server.route("POST", "/api/ai/boards/edit", [&body](const FakeHttpRequest&) {
            return FakeHttpResponse::streamed(200, "application/x-ndjson", body);
        });
        QNetworkAccessManager network;
        TovakaApiClient client(&network, server.baseUrl().toString());
        // One piece per turn of the event loop, as a slow network brings them.
        qsizetype sent = 0;
        QTimer feeder;
        feeder.setInterval(0);
        QObject::connect(&feeder, &QTimer::timeout, [&] {
            if (sent >= length) {
                body->write("\n");
                body->finish();
                feeder.stop();
                return;
            }
            body->write(piece.left(std::min<qsizetype>(piece.size(), length - sent)));
            sent += piece.size();
        });
        FreezeMeter meter;
        QElapsedTimer timer;
        timer.start();
        feeder.start();
        int lines = 0;
        try {
            lines = awaitTaskWithin(readToTheEnd(client.postNdjsonStream("/ai/boards/edit", Json::object())), 600s);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        freeze = std::max(freeze, meter.longestMs());
        if (lines != 1) state.SkipWithError("the line was not read");
    }
    state.counters["freeze_ms"] = freeze;
}

void BM_EditBatch(benchmark::State& state) {
    const int boards = int(state.range(0));
    const int tilesPerBoard = 128;
    std::vector<BoardEditAction> actions;
    for (int b = 0; b < boards; ++b) {
        BoardEditAction board;
        board.type = BoardEditActionType::createBoard;
        board.boardName = QStringLiteral("board %1").arg(b);
        board.gridColumns = 16;
        board.gridRows = 8;
        actions.push_back(board);
        const QString ref = QStringLiteral("$ref:%1").arg(actions.size() - 1);
        for (int t = 0; t < tilesPerBoard; ++t) {
            BoardEditAction tile;
            tile.type = BoardEditActionType::createTile;
            tile.targetBoardId = ref;
            tile.wordHebrew = QStringLiteral("w%1").arg(t);
            actions.push_back(tile);
        }
    }
    double freeze = 0;
    for (auto _ : state) {
        BoardStoreFixture store;
        TileDao tileDao(&store.db(), store.clock());
        BoardEditStore boardStore(tileDao, store.undo(), store.clock(), BoardEditStore::Options{});
        FakeAacImageProvider images;
        FakeUuidGenerator uuids;
        BoardEditExecutor executor(BoardEditExecutor::Collaborators{
            .boards = store.boards(),
            .tiles = store.tiles(),
            .images = images,
            .uuids = uuids,
            .nikudFor = {},
            .wordLanguage = [](const QStringList&) { return QStringLiteral("en"); },
            .commit = [&boardStore](BoardEditWrites writes) { return boardStore.commit(std::move(writes)); }});
        BoardEntity edited = BoardStoreFixture::board(QStringLiteral("edited"), QStringLiteral("Mine"));
        awaitTaskWithin(store.boards().createBoard(edited), 60s);
        FreezeMeter meter;
        QElapsedTimer timer;
        timer.start();
        const BoardEditResult result =
            awaitTaskWithin(executor.execute(actions, edited.id, {}, edited, BoardEditScope{}), 900s);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        freeze = std::max(freeze, meter.longestMs());
        if (!result.success || result.applied != int(actions.size())) state.SkipWithError("the batch failed");
    }
    state.counters["freeze_ms"] = freeze;
}

}  // namespace

BENCHMARK(BM_FoldSetReply)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ParseList)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParsePlain)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongLineInPieces)->Arg(1024)->Arg(4096)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EditBatch)->Arg(16)->Arg(256)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
