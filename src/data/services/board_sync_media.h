#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

#include "data/services/board_sync_context.h"
#include "domain/repositories/tile_repository.h"

namespace tovaka {

// Moves the pictures and recordings of synced boards: uploads local files before a push and writes
// "remote-media://<id>" in their place, downloads such references when a board is pulled, and translates the
// keyboard board's id to the shared sentinel. Internal to board sync.
class BoardSyncMedia {
public:
    static constexpr const char* kRemotePrefix = "remote-media://";
    enum class Kind { picture, recording };

    explicit BoardSyncMedia(BoardSyncContext& context);

    // The tiles as they go to the backend, or nothing when an upload failed (the board is then not sent).
    // Sets mapChanged when the media id map got a new entry. `ownerId`: the patient whose workspace is pushed.
    QCoro::Task<std::optional<std::vector<TileEntity>>> pushMediaForTiles(TileList tiles,
                                                                          BoardSyncContext::MediaIdMap& map,
                                                                          bool& mapChanged,
                                                                          std::optional<QString> ownerId);
    // The pulled tiles with local paths for the remote references that could be fetched. A picture or recording
    // path that is no file this device could have written (outside the media folders, absolute, climbing) is
    // dropped with one log line: the tile keeps its word and falls back as for a missing file.
    QCoro::Task<std::vector<TileEntity>> pullMediaForTiles(std::vector<TileEntity> tiles);

    // The sentinel becomes the local keyboard board, or, without one, the tile becomes a plain word tile.
    static std::vector<TileEntity> remapKeyboardSentinel(std::vector<TileEntity> tiles,
                                                         const std::optional<QString>& localKeyboardId);

    static QString imageContentType(const QString& path);
    static QString audioContentType(const QString& path);
    static QString extForContentType(const QString& contentType, Kind kind);

private:
    // The remote reference, "" when the file is missing or is no file of the media folders (it is then never
    // read), nothing when the upload failed.
    QCoro::Task<std::optional<QString>> uploadRef(QString contentType, QString reference,
                                                  BoardSyncContext::MediaIdMap& map, bool& mapChanged,
                                                  std::optional<QString> ownerId);
    // The local path of a remote reference (downloaded when no copy exists), or nothing.
    QCoro::Task<std::optional<QString>> resolveRemoteRef(QString reference, Kind kind, QHash<QString, QString>& cache);
    std::optional<QString> findExistingRemoteFile(const QString& id, Kind kind) const;
    QCoro::Task<std::optional<QString>> defaultImageFor(TileEntity tile);
    QCoro::Task<TileEntity> dropForeignPaths(TileEntity tile);
    TileEntity restoreLocalOnlyMedia(TileEntity tile) const;

    BoardSyncContext& context_;
};

}  // namespace tovaka
