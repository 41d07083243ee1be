#pragma once

#include <functional>

#include "core/util/alive_flag.h"
#include "domain/repositories/board_repository.h"

namespace tovaka {

class BoardDao;
class ConceptCatalogLoader;
class DebugLogService;
class MediaStorageService;
class TileDao;
class TovakaIdMap;
class UuidGenerator;

// The optional collaborators of DriftBoardRepository, to be given by name. Pointers must outlive it.
struct DriftBoardRepositoryOptions {
    // Copies the media files of copied tiles; without it copies keep their paths (the inspection store).
    MediaStorageService* mediaStorage = nullptr;
    // The signed-in user's id, or null; answers at once. Missing: no account.
    std::function<std::optional<QString>()> activeAccount{};
    // Whether new own boards stay on this device. Missing or failing: false.
    std::function<QCoro::Task<bool>()> newBoardsLocalOnly{};
    // Give pulled catalog tiles their canonical pictogram ids; without them pulled tiles are stored as given.
    TovakaIdMap* idMap = nullptr;
    ConceptCatalogLoader* concepts = nullptr;
    DebugLogService* log = nullptr;
};

// BoardRepository over the boards and tiles tables of one database. "Now" is the board DAO's clock.
class DriftBoardRepository : public BoardRepository {
public:
    // The DAOs and the generator must outlive the repository.
    DriftBoardRepository(const BoardDao& boardDao, const TileDao& tileDao, UuidGenerator& uuids,
                         DriftBoardRepositoryOptions options = {});

    QCoro::Task<BoardList> getAllBoards() override;
    QCoro::Task<BoardPtr> getBoardById(QString id) override;
    QCoro::Task<BoardPtr> getBoardByIdAnyState(QString id) override;
    Watched<BoardPtr> watchBoardById(QString id) override;
    Watched<BoardList> watchUserBoards(std::optional<QString> accountUserId) override;
    Watched<BoardList> watchTemplateBoards(std::optional<QString> accountUserId = std::nullopt) override;
    Watched<BoardList> watchAllBoards(std::optional<QString> accountUserId) override;
    Watched<BoardList> watchReceivedBoards(std::optional<QString> accountUserId) override;
    Watched<BoardList> watchManagedBoardsForRecipient(QString recipientId,
                                                      std::optional<QString> accountUserId = std::nullopt) override;
    Watched<BoardList> watchBuiltinPackBoards() override;

    QCoro::Task<void> createBoard(BoardEntity board) override;
    QCoro::Task<void> updateBoard(BoardEntity board) override;
    QCoro::Task<void> applyBoardUpdate(BoardEntity board, std::optional<UndoRecord> undo) override;
    QCoro::Task<void> deleteBoard(QString id) override;
    QCoro::Task<BoardEntity> duplicateBoard(QString sourceId, QString name,
                                            std::optional<bool> isTemplate = std::nullopt) override;
    QCoro::Task<void> updateBoardOrders(QStringList ids, QList<int> sortOrders) override;
    QCoro::Task<void> moveBoardsToFolder(QStringList ids, std::optional<QString> folderId) override;
    QCoro::Task<qint64> setBoardSyncMode(QString id, BoardSyncMode mode) override;
    QCoro::Task<QStringList> setBoardSyncModes(QStringList ids, BoardSyncMode mode) override;
    QCoro::Task<BoardList> getBoardsAwaitingPurge(std::optional<QString> accountId) override;
    QCoro::Task<QStringList> markCloudCopiesRemoved(std::vector<std::pair<QString, Timestamp>> copies) override;

    QCoro::Task<BoardList> getDirtySyncableBoards(std::optional<QString> accountId) override;
    QCoro::Task<BoardList> getDirtyManagedBoards(QString recipientId, std::optional<QString> accountId) override;
    QCoro::Task<BoardList> getMirrorsByRole(QString role, std::optional<QString> accountId,
                                            std::optional<QString> counterpartUserId = std::nullopt) override;
    QCoro::Task<BoardList> getBuiltinMirrors() override;
    QCoro::Task<void> materializeSyncedBoard(BoardEntity board, std::vector<TileEntity> tiles,
                                             SyncedBoardStamp stamp) override;
    QCoro::Task<void> applyServerTombstone(QString id, Timestamp at) override;
    QCoro::Task<bool> applyServerTombstoneTo(QString id, Timestamp at, SyncedBoardKind kind) override;
    QCoro::Task<qint64> claimLooseBoards(QString accountId) override;
    QCoro::Task<void> purgeLegacyPackBoards() override;
    QCoro::Task<void> purgeUnstampedMirrors() override;

private:
    std::optional<QString> activeAccount() const;
    QCoro::Task<bool> newBoardsLocalOnly();
    QCoro::Task<TileEntity> withCanonicalIds(TileEntity tile);
    // Copies of the source board and tiles under the new ids (media files copied where storage is present).
    std::pair<BoardEntity, std::vector<TileEntity>> buildClone(bool isTemplate, const QString& newId,
                                                               const QString& name, const Timestamp& now, int sortOrder,
                                                               const BoardEntity& source,
                                                               const std::vector<TileEntity>& sourceTiles);

    const BoardDao& boardDao_;
    const TileDao& tileDao_;
    UuidGenerator& uuids_;
    DriftBoardRepositoryOptions options_;
    AliveFlag alive_;
};

}  // namespace tovaka
