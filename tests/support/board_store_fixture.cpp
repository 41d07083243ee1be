/*
 * Builds a repository stack over a real database in a temporary folder. DAOs sit over the
 * database, repositories and the undo service sit over the DAOs, and all of them share one fake
 * clock and one uuid generator. The asset bundle gets an empty id map and an empty concept catalog
 * before the loaders that read it are made. The destructor takes the stack down top first.
 */
#include "support/board_store_fixture.h"

#include <QFile>

#include "data/repositories/concept_catalog.h"
#include "support/await_task.h"

namespace tovaka::test {

namespace {
constexpr qint64 kNow = 1705314600;
}

// The clock starts at kNow, and the entity helpers below stamp their rows 1000 seconds earlier.
BoardStoreFixture::BoardStoreFixture(Store store, bool unopenable) : clock_(Timestamp::fromSecondsSinceEpoch(kNow)) {
    assets_.insert(TovakaIdMap::assetKey(), "{}");
    assets_.insert(ConceptCatalog::assetKey(), R"({"schema_version": 1, "concepts": []})");
    // A folder below a plain file cannot be made, so the database cannot open.
    QString folder = dir_.path();
    // Creates a plain file named blocker and points the database at blocker/db. Nothing can be
    // created beneath a file, so opening the database fails.
    if (unopenable) {
        QFile blocker(folder + QStringLiteral("/blocker"));
        blocker.open(QIODevice::WriteOnly);
        folder = blocker.fileName() + QStringLiteral("/db");
    }
    auto folderFn = [folder] { return folder; };
    // Both kinds of database sit behind the same AppDatabase pointer, so the DAOs below do not
    // depend on which one was chosen.
    if (store == Store::inspection)
        db_ = std::make_unique<InspectAppDatabase>(folderFn, &sqlite_, nullptr);
    else
        db_ = std::make_unique<AppDatabase>(folderFn, &sqlite_, nullptr);
    boardDao_ = std::make_unique<BoardDao>(db_.get(), clock_);
    tileDao_ = std::make_unique<TileDao>(db_.get(), clock_);
    idMap_ = std::make_unique<TovakaIdMap>(assets_);
    concepts_ = std::make_unique<ConceptCatalogLoader>(assets_);
    boards_ = std::make_unique<DriftBoardRepository>(*boardDao_, *tileDao_, uuids_);
    tiles_ = std::make_unique<DriftTileRepository>(*tileDao_, *idMap_, *concepts_, clock_);
    undoDao_ = std::make_unique<UndoDao>(db_.get());
    undo_ = std::make_unique<UndoRedoService>(*undoDao_, *tileDao_, *boardDao_, clock_, uuids_);
}

// Resets in reverse build order: the undo service and its DAO, then the repositories, the DAOs and
// finally the database. This way no object outlives what it refers to.
BoardStoreFixture::~BoardStoreFixture() {
    undo_.reset();
    undoDao_.reset();
    tiles_.reset();
    boards_.reset();
    tileDao_.reset();
    boardDao_.reset();
    db_.reset();
}

void BoardStoreFixture::addBoard(const QString& id, const QString& name) {
    awaitTask(boards_->createBoard(board(id, name)));
}

void BoardStoreFixture::addTile(const TileEntity& t) { awaitTask(tiles_->createTile(t)); }

// created and updated both fall 1000 seconds before kNow; every other field keeps its default.
BoardEntity BoardStoreFixture::board(const QString& id, const QString& name) {
    const Timestamp at = Timestamp::fromSecondsSinceEpoch(kNow - 1000);
    return BoardEntity{.id = id, .name = name, .createdAt = at, .updatedAt = at};
}

TileEntity BoardStoreFixture::tile(const QString& id, const QString& boardId, const QString& word, int sortOrder) {
    const Timestamp at = Timestamp::fromSecondsSinceEpoch(kNow - 1000);
    return TileEntity{.id = id,
                      .boardId = boardId,
                      .wordHebrew = word,
                      .wordCategory = WordCategory::noun,
                      .imageSource = ImageSource::custom,
                      .sortOrder = sortOrder,
                      .createdAt = at,
                      .updatedAt = at};
}

}  // namespace tovaka::test
