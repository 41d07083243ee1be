/*
 * Copies, serialises and parses a board record. copyWith applies the fields that are set in a
 * Changes to a copy of this board. toJson writes every field except syncMode, in a fixed key
 * order. toSyncJson turns that output into UTC ISO timestamps and drops six account and sync keys.
 * fromJson reads the toJson shape back: it fills defaults for missing keys, passes the counts
 * through entity_limits and always sets syncMode to synced.
 */
#include "domain/entities/board_entity.h"

#include "core/util/json_reader.h"
#include "domain/entities/entity_json.h"
#include "domain/entities/entity_limits.h"

namespace tovaka {

BoardEntity BoardEntity::copyWith(const Changes& c) const {
    // The result starts as a full copy. Fields that have no member in Changes, which are
    // corePackColumns, isFolder and deletedAt, therefore always keep this board's values.
    BoardEntity b = *this;
    b.id = c.id.value_or(id);
    b.name = c.name.value_or(name);
    // Optional fields use the Changes member's applyTo instead of value_or. That type's rule
    // decides what a missing or cleared value does to them.
    b.description = c.description.applyTo(description);
    b.gridColumns = c.gridColumns.value_or(gridColumns);
    b.gridRows = c.gridRows.value_or(gridRows);
    b.backgroundColor = c.backgroundColor.value_or(backgroundColor);
    b.keepBackgroundOnNavigation = c.keepBackgroundOnNavigation.value_or(keepBackgroundOnNavigation);
    b.showReadingLine = c.showReadingLine.value_or(showReadingLine);
    b.readingLinePosition = c.readingLinePosition.value_or(readingLinePosition);
    b.readingLineDisplayMode = c.readingLineDisplayMode.value_or(readingLineDisplayMode);
    b.defaultTileShape = c.defaultTileShape.value_or(defaultTileShape);
    b.defaultTextScale = c.defaultTextScale.value_or(defaultTextScale);
    b.defaultImageScale = c.defaultImageScale.value_or(defaultImageScale);
    b.tileDisplayMode = c.tileDisplayMode.value_or(tileDisplayMode);
    b.visibleColumns = c.visibleColumns.value_or(visibleColumns);
    b.dynamicRowEnabled = c.dynamicRowEnabled.value_or(dynamicRowEnabled);
    b.dynamicRowColor = c.dynamicRowColor.applyTo(dynamicRowColor);
    b.creationMethod = c.creationMethod.value_or(creationMethod);
    b.isTemplate = c.isTemplate.value_or(isTemplate);
    b.isLocked = c.isLocked.value_or(isLocked);
    b.sortOrder = c.sortOrder.value_or(sortOrder);
    b.folderId = c.folderId.applyTo(folderId);
    b.folderColor = c.folderColor.applyTo(folderColor);
    b.cardBorderColor = c.cardBorderColor.applyTo(cardBorderColor);
    b.syncMode = c.syncMode.value_or(syncMode);
    b.createdAt = c.createdAt.value_or(createdAt);
    b.updatedAt = c.updatedAt.value_or(updatedAt);
    b.lastSyncedAt = c.lastSyncedAt.applyTo(lastSyncedAt);
    b.remoteRole = c.remoteRole.applyTo(remoteRole);
    b.remoteCounterpartUserId = c.remoteCounterpartUserId.applyTo(remoteCounterpartUserId);
    b.remoteCounterpartEmail = c.remoteCounterpartEmail.applyTo(remoteCounterpartEmail);
    b.accountUserId = c.accountUserId.applyTo(accountUserId);
    b.serverRevisionUs = c.serverRevisionUs.applyTo(serverRevisionUs);
    return b;
}

nlohmann::ordered_json BoardEntity::toJson() const {
    using entity_json::nullable;
    using entity_json::text;
    using entity_json::time;
    // ordered_json keeps insertion order, so the output's keys appear in the order of these
    // assignments, and toSyncJson relies on that order.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["id"] = text(id);
    j["name"] = text(name);
    j["description"] = nullable(description);
    j["gridColumns"] = gridColumns;
    j["gridRows"] = gridRows;
    j["backgroundColor"] = text(backgroundColor);
    j["keepBackgroundOnNavigation"] = keepBackgroundOnNavigation;
    j["showReadingLine"] = showReadingLine;
    // Enum fields are written through entity_json::name, and fromJson reads them back with
    // enumValue.
    j["readingLinePosition"] = entity_json::name(readingLinePosition);
    j["readingLineDisplayMode"] = entity_json::name(readingLineDisplayMode);
    j["defaultTileShape"] = entity_json::name(defaultTileShape);
    j["defaultTextScale"] = defaultTextScale;
    j["defaultImageScale"] = defaultImageScale;
    j["tileDisplayMode"] = entity_json::name(tileDisplayMode);
    j["visibleColumns"] = visibleColumns;
    // corePackColumns and isFolder are written here although copyWith cannot change them.
    j["corePackColumns"] = corePackColumns;
    j["dynamicRowEnabled"] = dynamicRowEnabled;
    j["dynamicRowColor"] = nullable(dynamicRowColor);
    j["creationMethod"] = text(creationMethod);
    j["isTemplate"] = isTemplate;
    j["isLocked"] = isLocked;
    j["sortOrder"] = sortOrder;
    j["isFolder"] = isFolder;
    j["folderId"] = nullable(folderId);
    j["folderColor"] = nullable(folderColor);
    j["cardBorderColor"] = nullable(cardBorderColor);
    // Timestamps go through entity_json::time here. toSyncJson overwrites these two keys, and
    // deletedAt, with UTC ISO strings.
    j["createdAt"] = time(createdAt);
    j["updatedAt"] = time(updatedAt);
    j["deletedAt"] = nullable(deletedAt);
    j["lastSyncedAt"] = nullable(lastSyncedAt);
    j["remoteRole"] = nullable(remoteRole);
    j["remoteCounterpartUserId"] = nullable(remoteCounterpartUserId);
    j["remoteCounterpartEmail"] = nullable(remoteCounterpartEmail);
    j["accountUserId"] = nullable(accountUserId);
    j["serverRevisionUs"] = nullable(serverRevisionUs);
    return j;
}

nlohmann::ordered_json BoardEntity::toSyncJson() const {
    nlohmann::ordered_json j = toJson();
    // Assigning to existing keys keeps their position.
    j["createdAt"] = createdAt.toUtc().toIso8601Std();
    j["updatedAt"] = updatedAt.toUtc().toIso8601Std();
    // A board that is not deleted keeps a JSON null here rather than losing the key.
    j["deletedAt"] = deletedAt ? nlohmann::ordered_json(deletedAt->toUtc().toIso8601Std()) : nullptr;
    // Removing these six keys leaves the remaining keys in the same order as toJson.
    for (const char* key : {"lastSyncedAt", "remoteRole", "remoteCounterpartUserId", "remoteCounterpartEmail",
                            "accountUserId", "serverRevisionUs"})
        j.erase(key);
    return j;
}

BoardEntity BoardEntity::fromJson(const nlohmann::ordered_json& json) {
    const JsonReader r(json);
    // Only id, name, createdAt and updatedAt are read as required. For example, JSON that holds
    // just those four gives a 4-by-4 grid with the reading line shown at the top, scales of 1.0,
    // sortOrder 0 and creationMethod "unknown". A round trip through toJson keeps every field
    // except syncMode, which becomes synced.
    return BoardEntity{
        .id = r.requiredText("id"),
        .name = r.requiredText("name"),
        .description = r.optionalText("description"),
        .gridColumns = entity_limits::gridColumns(r.integer("gridColumns", 4)),
        .gridRows = entity_limits::gridRows(r.integer("gridRows", 4)),
        .backgroundColor = r.text("backgroundColor", stored_colors::boardBackground),
        .keepBackgroundOnNavigation = r.boolean("keepBackgroundOnNavigation", false),
        .showReadingLine = r.boolean("showReadingLine", true),
        .readingLinePosition = r.enumValue("readingLinePosition", ReadingLinePosition::top),
        .readingLineDisplayMode = r.enumValue("readingLineDisplayMode", ReadingLineDisplayMode::pictureAndWord),
        .defaultTileShape = r.enumValue("defaultTileShape", TileShape::rounded),
        .defaultTextScale = r.real("defaultTextScale", 1.0),
        .defaultImageScale = r.real("defaultImageScale", 1.0),
        .tileDisplayMode = r.enumValue("tileDisplayMode", TileDisplayMode::pictureAndWord),
        .visibleColumns = entity_limits::columnCount(r.integer("visibleColumns", 0)),
        .corePackColumns = entity_limits::columnCount(r.integer("corePackColumns", 0)),
        .dynamicRowEnabled = r.boolean("dynamicRowEnabled", false),
        .dynamicRowColor = r.optionalText("dynamicRowColor"),
        .creationMethod = r.text("creationMethod", QStringLiteral("unknown")),
        .isTemplate = r.boolean("isTemplate", false),
        .isLocked = r.boolean("isLocked", false),
        .sortOrder = entity_limits::sortOrder(r.integer("sortOrder", 0)),
        .isFolder = r.boolean("isFolder", false),
        .folderId = r.optionalText("folderId"),
        .folderColor = r.optionalText("folderColor"),
        .cardBorderColor = r.optionalText("cardBorderColor"),
        // Whether a board syncs is a local decision; the JSON never carries it.
        .syncMode = BoardSyncMode::synced,
        .createdAt = r.requiredTime("createdAt"),
        .updatedAt = r.requiredTime("updatedAt"),
        .deletedAt = r.optionalTime("deletedAt"),
        .lastSyncedAt = r.optionalTime("lastSyncedAt"),
        .remoteRole = r.optionalText("remoteRole"),
        .remoteCounterpartUserId = r.optionalText("remoteCounterpartUserId"),
        .remoteCounterpartEmail = r.optionalText("remoteCounterpartEmail"),
        .accountUserId = r.optionalText("accountUserId"),
        .serverRevisionUs = r.optionalInteger64("serverRevisionUs"),
    };
}

}  // namespace tovaka
