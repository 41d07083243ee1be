#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/util/patch.h"
#include "core/util/timestamp.h"
#include "domain/entities/enums.h"
#include "domain/entities/stored_colors.h"

namespace tovaka {

// One board. An immutable value (shared as std::shared_ptr<const BoardEntity>): change it through copyWith.
// Build one with designated initializers; the fields without a default (id, name, createdAt, updatedAt) must
// be given:
//   BoardEntity{.id = id, .name = name, .createdAt = now, .updatedAt = now}
// No equality on purpose: compare ids or fields explicitly.
struct BoardEntity {
    QString id;
    QString name;
    std::optional<QString> description{};
    int gridColumns = 4;
    int gridRows = 4;
    QString backgroundColor = stored_colors::boardBackground;
    bool keepBackgroundOnNavigation = false;
    bool showReadingLine = true;
    ReadingLinePosition readingLinePosition = ReadingLinePosition::top;
    ReadingLineDisplayMode readingLineDisplayMode = ReadingLineDisplayMode::pictureAndWord;
    TileShape defaultTileShape = TileShape::rounded;
    double defaultTextScale = 1.0;
    double defaultImageScale = 1.0;
    TileDisplayMode tileDisplayMode = TileDisplayMode::pictureAndWord;
    // 0, negative or at least gridColumns: all columns.
    int visibleColumns = 0;
    int corePackColumns = 0;
    bool dynamicRowEnabled = false;
    std::optional<QString> dynamicRowColor{};
    QString creationMethod = QStringLiteral("unknown");
    bool isTemplate = false;
    bool isLocked = false;
    int sortOrder = 0;
    bool isFolder = false;
    std::optional<QString> folderId{};
    std::optional<QString> folderColor{};
    std::optional<QString> cardBorderColor{};
    BoardSyncMode syncMode = BoardSyncMode::synced;
    Timestamp createdAt;
    Timestamp updatedAt;
    std::optional<Timestamp> deletedAt{};
    std::optional<Timestamp> lastSyncedAt{};
    std::optional<QString> remoteRole{};
    std::optional<QString> remoteCounterpartUserId{};
    std::optional<QString> remoteCounterpartEmail{};
    std::optional<QString> accountUserId{};
    std::optional<qint64> serverRevisionUs{};

    // copyWith arguments, in field order. Keep fields: nothing or nullptr keeps (they cannot be cleared).
    // Patch fields: omitted keeps, nullptr clears, a value sets. corePackColumns, isFolder and deletedAt have
    // none: they change only by building a new board.
    struct Changes {
        Keep<QString> id{};
        Keep<QString> name{};
        Patch<QString> description{};
        Keep<int> gridColumns{};
        Keep<int> gridRows{};
        Keep<QString> backgroundColor{};
        Keep<bool> keepBackgroundOnNavigation{};
        Keep<bool> showReadingLine{};
        Keep<ReadingLinePosition> readingLinePosition{};
        Keep<ReadingLineDisplayMode> readingLineDisplayMode{};
        Keep<TileShape> defaultTileShape{};
        Keep<double> defaultTextScale{};
        Keep<double> defaultImageScale{};
        Keep<TileDisplayMode> tileDisplayMode{};
        Keep<int> visibleColumns{};
        Keep<bool> dynamicRowEnabled{};
        Patch<QString> dynamicRowColor{};
        Keep<QString> creationMethod{};
        Keep<bool> isTemplate{};
        Keep<bool> isLocked{};
        Keep<int> sortOrder{};
        Patch<QString> folderId{};
        Patch<QString> folderColor{};
        Patch<QString> cardBorderColor{};
        Keep<BoardSyncMode> syncMode{};
        Keep<Timestamp> createdAt{};
        Keep<Timestamp> updatedAt{};
        Patch<Timestamp> lastSyncedAt{};
        Patch<QString> remoteRole{};
        Patch<QString> remoteCounterpartUserId{};
        Patch<QString> remoteCounterpartEmail{};
        Patch<QString> accountUserId{};
        Patch<qint64> serverRevisionUs{};
    };

    BoardEntity copyWith(const Changes& changes) const;

    // All fields but syncMode, 35 keys in field order; absent values as null, times as held (local or UTC).
    nlohmann::ordered_json toJson() const;
    // The board part of a sync upload: times in UTC, without the sync stamps and account keys (29 keys).
    nlohmann::ordered_json toSyncJson() const;
    // Missing or null keys take the defaults; syncMode is always synced. The grid, its column counts and the sort
    // order are brought into entity_limits. Throws JsonFormatException.
    static BoardEntity fromJson(const nlohmann::ordered_json& json);
};

}  // namespace tovaka
