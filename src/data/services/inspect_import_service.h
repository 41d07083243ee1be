#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "domain/entities/board_entity.h"
#include "domain/entities/tile_entity.h"

namespace tovaka {

class Database;
class MediaStorageService;
class TovakaApiClient;
class TovakaIdMap;

// Fills and empties the inspection store: another account's boards, copied from the backend into a database
// file of their own (never the user's), with their pictures and recordings under inspect_media. Boards stored
// there carry the remote role "inspect", which keeps them read-only in the player. Every collaborator must
// outlive the service and every run it started.
class InspectImportService {
public:
    using Json = nlohmann::ordered_json;
    // Asked before every board is stored: true stops the run there (boards stored so far stay).
    using Cancelled = std::function<bool()>;
    // Remote reference → the relative path its file was stored under.
    using RefMap = QHash<QString, QString>;

    struct ParsedRow {
        BoardEntity board;
        std::vector<TileEntity> tiles;
    };

    static constexpr int kDownloadWorkers = 5;
    static constexpr const char* kRemotePrefix = "remote-media://";

    InspectImportService(TovakaApiClient& api, Database& database, MediaStorageService& media, TovakaIdMap& idMap);
    ~InspectImportService();
    InspectImportService(const InspectImportService&) = delete;
    InspectImportService& operator=(const InspectImportService&) = delete;

    // Empties the store, then imports the account's whole collection.
    QCoro::Task<void> importUserCollection(QString uid, Cancelled cancelled = {});
    // The account's whole collection, without emptying first; the board `skipBoardId` is neither fetched again
    // nor stored. All media are fetched before the first board is stored.
    QCoro::Task<void> importCollection(QString uid, Cancelled cancelled = {},
                                       std::optional<QString> skipBoardId = std::nullopt);
    // One board of the account with its media, fetched one after another.
    QCoro::Task<void> importSingleBoard(QString uid, QString boardId, Cancelled cancelled = {});
    // Whether the store holds the board, deleted or not.
    QCoro::Task<bool> hasBoard(QString boardId);
    // Every tile and board row in one transaction, then the inspect_media folder.
    QCoro::Task<void> purgeInspect();

    // A collection row's board (role "inspect", stored live) and tiles; nothing without a usable payload, or when
    // the payload cannot be read (logged once).
    static std::optional<ParsedRow> parseRow(const Json& row);
    // "inspect_media/<images|audio>/remote-<mediaId><ext>".
    static QString mediaPath(const QString& mediaId, bool isImage, const QString& extension);

private:
    // Cleared when the service goes: a purge whose database work ends later touches nothing of it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    QCoro::Task<void> downloadAll(const std::vector<ParsedRow>& rows, RefMap& map);
    static QCoro::Task<void> worker(InspectImportService* self,
                                    std::shared_ptr<std::vector<std::pair<bool, QString>>> jobs,
                                    std::shared_ptr<int> next, RefMap* map);
    QCoro::Task<std::optional<QString>> resolveRef(QString ref, bool isImage, RefMap& map);
    static std::vector<TileEntity> rewriteRefs(std::vector<TileEntity> tiles, const RefMap& map);
    QCoro::Task<std::vector<TileEntity>> pullMedia(std::vector<TileEntity> tiles, RefMap& map);
    // False when `cancelled` stopped it before the write.
    QCoro::Task<bool> store(BoardEntity board, std::vector<TileEntity> tiles, Cancelled cancelled);

    TovakaApiClient& api_;
    Database& database_;
    MediaStorageService& media_;
    TovakaIdMap& idMap_;
};

}  // namespace tovaka
