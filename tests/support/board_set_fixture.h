#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "data/repositories/tovaka_id_map.h"
#include "data/repositories/word_overrides.h"
#include "data/services/board_set_materializer.h"
#include "support/await_task.h"
#include "support/board_store_fixture.h"
#include "support/fake_aac_image_provider.h"
#include "support/fake_uuid_generator.h"
#include "support/memory_asset_bundle.h"
#include "support/memory_preferences.h"

namespace tovaka::test {

// A board set materializer over a real, empty database, a catalog whose answers the test writes and a small
// vowel-point dictionary ("כן" and "חזרה" are pointed).
class BoardSetFixture {
public:
    BoardSetFixture() {
        assets.insert(WordOverrides::nikudDictionaryAssetKey(),
                      QStringLiteral(R"({"כן": {"functionWord": "כֵּן", "noun": "כֵּן"},
                                         "חזרה": {"functionWord": "חֲזָרָה"}})")
                          .toUtf8());
        idMap = std::make_unique<TovakaIdMap>(assets);
        overrides = std::make_unique<WordOverrides>(preferences, assets, *idMap);
        materializer = std::make_unique<BoardSetMaterializer>(store.boards(), store.tiles(), catalog, *overrides,
                                                              *idMap, uuids, store.clock());
    }

    // The live tiles of a board, by sort order.
    TileList tilesOf(const QString& boardId) { return awaitTask(store.tiles().getTilesForBoard(boardId)); }
    // The live boards, oldest first.
    BoardList liveBoards() {
        BoardList boards = awaitTask(store.boards().getAllBoards());
        std::reverse(boards.begin(), boards.end());
        return boards;
    }

    BoardStoreFixture store;
    FakeAacImageProvider catalog;
    MemoryAssetBundle assets;
    MemoryPreferences preferences;
    FakeUuidGenerator uuids;
    std::unique_ptr<TovakaIdMap> idMap;
    std::unique_ptr<WordOverrides> overrides;
    std::unique_ptr<BoardSetMaterializer> materializer;
};

}  // namespace tovaka::test
