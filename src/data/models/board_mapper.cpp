/*
 * Converts between rows of the boards table and BoardEntity values. toEntity reads each column by
 * its boards_col index, turns stored enum texts into values with a fallback, and passes integers
 * through entity_limits. toCompanion writes the same 36 fields back as SQL values into a RowValues
 * built over boardsTable(). A board that is read and then written back therefore sets each column
 * it read, with its enums stored under their current names.
 */
#include "data/models/board_mapper.h"

#include "data/database/tables/boards_table.h"
#include "domain/entities/entity_limits.h"

namespace tovaka {

namespace {

// Reads the column as text and lets enumFromName map it. fallback is passed for text that names no
// value of E, so an unknown stored name never stops the read.
template <StoredEnum E>
E exactName(const Row& row, int column, E fallback) {
    return enumFromName<E>(row.text(column), fallback);
}

// Narrows a stored 64-bit integer to int through entity_limits::storedGridNumber instead of a bare
// cast. It is used for the grid sizes, visible columns and core pack columns.
int toInt(qint64 v) { return entity_limits::storedGridNumber(v); }

}  // namespace

// Required columns use the plain readers, and optional ones use the opt* readers, which keep a
// null as an empty optional. syncMode is the one enum read from optional text, so
// boardSyncModeFromName decides what a null means. sortOrder goes through entity_limits::sortOrder
// rather than the grid narrowing.
BoardEntity BoardMapper::toEntity(const Row& row) {
    namespace c = boards_col;
    return BoardEntity{
        .id = row.text(c::id),
        .name = row.text(c::name),
        .description = row.optText(c::description),
        .gridColumns = toInt(row.integer(c::gridColumns)),
        .gridRows = toInt(row.integer(c::gridRows)),
        .backgroundColor = row.text(c::backgroundColor),
        .keepBackgroundOnNavigation = row.boolean(c::keepBackgroundOnNavigation),
        .showReadingLine = row.boolean(c::showReadingLine),
        .readingLinePosition = exactName(row, c::readingLinePosition, ReadingLinePosition::top),
        .readingLineDisplayMode = exactName(row, c::readingLineDisplayMode, ReadingLineDisplayMode::pictureAndWord),
        .defaultTileShape = exactName(row, c::defaultTileShape, TileShape::rounded),
        .defaultTextScale = row.real(c::defaultTextScale),
        .defaultImageScale = row.real(c::defaultImageScale),
        .tileDisplayMode = exactName(row, c::tileDisplayMode, TileDisplayMode::pictureAndWord),
        .visibleColumns = toInt(row.integer(c::visibleColumns)),
        .corePackColumns = toInt(row.integer(c::corePackColumns)),
        .dynamicRowEnabled = row.boolean(c::dynamicRowEnabled),
        .dynamicRowColor = row.optText(c::dynamicRowColor),
        .creationMethod = row.text(c::creationMethod),
        .isTemplate = row.boolean(c::isTemplate),
        .isLocked = row.boolean(c::isLocked),
        .sortOrder = entity_limits::sortOrder(row.integer(c::sortOrder)),
        .isFolder = row.boolean(c::isFolder),
        .folderId = row.optText(c::folderId),
        .folderColor = row.optText(c::folderColor),
        .cardBorderColor = row.optText(c::cardBorderColor),
        .syncMode = boardSyncModeFromName(row.optText(c::syncMode)),
        .createdAt = row.time(c::createdAt),
        .updatedAt = row.time(c::updatedAt),
        .deletedAt = row.optTime(c::deletedAt),
        .lastSyncedAt = row.optTime(c::lastSyncedAt),
        .remoteRole = row.optText(c::remoteRole),
        .remoteCounterpartUserId = row.optText(c::remoteCounterpartUserId),
        .remoteCounterpartEmail = row.optText(c::remoteCounterpartEmail),
        .accountUserId = row.optText(c::accountUserId),
        .serverRevisionUs = row.optInteger(c::serverRevisionUs),
    };
}

// Starts from a RowValues over boardsTable() and sets each field by its boards_col index. Because
// set returns the RowValues, the calls chain, and their order need not follow the column order.
// Optional fields pass through sqlOptional*, so an empty one is written as SQL null rather than
// left out.
RowValues BoardEntityMapper::toCompanion(const BoardEntity& b) {
    namespace c = boards_col;
    RowValues v(boardsTable());
    // Enums are written as storedName text, the form exactName maps back on reading.
    v.set(c::id, sqlText(b.id))
        .set(c::name, sqlText(b.name))
        .set(c::description, sqlOptionalText(b.description))
        .set(c::gridColumns, sqlInt(b.gridColumns))
        .set(c::gridRows, sqlInt(b.gridRows))
        .set(c::backgroundColor, sqlText(b.backgroundColor))
        .set(c::keepBackgroundOnNavigation, sqlBool(b.keepBackgroundOnNavigation))
        .set(c::showReadingLine, sqlBool(b.showReadingLine))
        .set(c::readingLinePosition, sqlText(storedName(b.readingLinePosition)))
        .set(c::defaultTileShape, sqlText(storedName(b.defaultTileShape)))
        .set(c::corePackColumns, sqlInt(b.corePackColumns))
        .set(c::readingLineDisplayMode, sqlText(storedName(b.readingLineDisplayMode)))
        .set(c::creationMethod, sqlText(b.creationMethod))
        .set(c::isTemplate, sqlBool(b.isTemplate))
        .set(c::defaultTextScale, sqlReal(b.defaultTextScale))
        .set(c::defaultImageScale, sqlReal(b.defaultImageScale))
        .set(c::tileDisplayMode, sqlText(storedName(b.tileDisplayMode)))
        .set(c::visibleColumns, sqlInt(b.visibleColumns))
        .set(c::isLocked, sqlBool(b.isLocked))
        .set(c::dynamicRowEnabled, sqlBool(b.dynamicRowEnabled))
        .set(c::dynamicRowColor, sqlOptionalText(b.dynamicRowColor))
        .set(c::sortOrder, sqlInt(b.sortOrder))
        .set(c::isFolder, sqlBool(b.isFolder))
        .set(c::folderId, sqlOptionalText(b.folderId))
        .set(c::folderColor, sqlOptionalText(b.folderColor))
        .set(c::cardBorderColor, sqlOptionalText(b.cardBorderColor))
        .set(c::createdAt, sqlTime(b.createdAt))
        .set(c::updatedAt, sqlTime(b.updatedAt))
        .set(c::deletedAt, sqlOptionalTime(b.deletedAt))
        .set(c::lastSyncedAt, sqlOptionalTime(b.lastSyncedAt))
        .set(c::remoteRole, sqlOptionalText(b.remoteRole))
        .set(c::remoteCounterpartUserId, sqlOptionalText(b.remoteCounterpartUserId))
        .set(c::remoteCounterpartEmail, sqlOptionalText(b.remoteCounterpartEmail))
        .set(c::serverRevisionUs, sqlOptionalInt(b.serverRevisionUs))
        .set(c::accountUserId, sqlOptionalText(b.accountUserId))
        .set(c::syncMode, sqlText(storedName(b.syncMode)));
    return v;
}

}  // namespace tovaka
