/*
 * Converts between rows of the tiles table and TileEntity values. On reading, small helpers map
 * stored texts to enums: they choose a fallback, keep null optional columns empty and accept
 * legacy category names. On writing, each field is set at its tiles_col index in a RowValues over
 * tilesTable(), and empty optionals become SQL null. The helpers pair up, so optionalEnum reads
 * what optionalName writes.
 */
#include "data/models/tile_mapper.h"

#include "data/database/tables/tiles_table.h"
#include "domain/entities/entity_limits.h"

namespace tovaka {

namespace {

// Stricter than parseWordCategory: case-sensitive, so a stored "Noun" is not a noun here. Older rows carry the
// legacy names.
WordCategory storedWordCategory(const QString& text) {
    // The legacy name descriptor reads as adjective, and the three names tested next all fold into
    // functionWord.
    if (text == QLatin1String("descriptor")) return WordCategory::adjective;
    if (text == QLatin1String("social") || text == QLatin1String("question") || text == QLatin1String("misc"))
        return WordCategory::functionWord;
    // Every other text goes to enumFromName with functionWord as the fallback, so an unknown
    // category gives a function word instead of failing the read.
    return enumFromName(text, WordCategory::functionWord);
}

template <StoredEnum E>
std::optional<E> optionalEnum(const std::optional<QString>& text, E fallback) {
    // A null column stays empty and does not take the fallback; only present text that names no
    // value becomes the fallback. So a null tileShape reads as no shape, while an unmapped one
    // reads as rounded.
    if (!text) return std::nullopt;
    return enumFromName(*text, fallback);
}

// Narrows an optional 64-bit id to int with a plain cast and keeps null as empty. It is used for
// the tovaka and arasaac ids, which do not go through storedGridNumber.
std::optional<int> optionalInt(const std::optional<qint64>& v) {
    if (!v) return std::nullopt;
    return static_cast<int>(*v);
}

template <StoredEnum E>
SqlValue optionalName(const std::optional<E>& v) {
    // Writes empty as SQL null and a value as its stored name; this is the inverse of optionalEnum
    // for the two optional enum columns.
    return v ? SqlValue(storedName(*v)) : SqlValue(nullptr);
}

}  // namespace

// Required enum columns (word category, image source, sound source, tile action) take a fallback
// directly, while the optional ones go through optionalEnum. Grid positions and spans pass through
// entity_limits::storedGridNumber, and sortOrder goes through entity_limits::sortOrder.
TileEntity TileMapper::toEntity(const Row& r) {
    using namespace tiles_col;
    return TileEntity{
        .id = r.text(id),
        .boardId = r.text(boardId),
        .wordHebrew = r.text(wordHebrew),
        .wordCategory = storedWordCategory(r.text(wordCategory)),
        .imageSource = enumFromName(r.text(imageSource), ImageSource::arasaac),
        .imagePath = r.text(imagePath),
        .tovakaId = optionalInt(r.optInteger(tovakaId)),
        .conceptId = r.optText(conceptId),
        .imagePinned = r.boolean(imagePinned),
        .arasaacId = optionalInt(r.optInteger(arasaacId)),
        .source = r.text(source),
        .soundSource = enumFromName(r.text(soundSource), SoundSource::tts),
        .soundPath = r.optText(soundPath),
        .backgroundColor = r.optText(backgroundColor),
        .textColor = r.optText(textColor),
        .borderColor = r.optText(borderColor),
        .borderWidth = r.optReal(borderWidth),
        .tileShape = optionalEnum(r.optText(tileShape), TileShape::rounded),
        .tileAction = enumFromName(r.text(tileAction), TileAction::addWord),
        .navigationBoardId = r.optText(navigationBoardId),
        .actionTarget = r.optText(actionTarget),
        .textScale = r.optReal(textScale),
        .imageScale = r.optReal(imageScale),
        .displayMode = optionalEnum(r.optText(displayMode), TileDisplayMode::pictureAndWord),
        .speakOnNavigate = r.boolean(speakOnNavigate),
        .isAnchored = r.boolean(isAnchored),
        .isCorePack = r.boolean(isCorePack),
        .isDynamicRow = r.boolean(isDynamicRow),
        .nikudText = r.optText(nikudText),
        .animationPlayMode = r.optText(animationPlayMode),
        .animationLineMode = r.optText(animationLineMode),
        .animationShowBackground = r.optBoolean(animationShowBackground),
        .gridColumn = entity_limits::storedGridNumber(r.integer(gridColumn)),
        .gridRow = entity_limits::storedGridNumber(r.integer(gridRow)),
        .gridColumnSpan = entity_limits::storedGridNumber(r.integer(gridColumnSpan)),
        .gridRowSpan = entity_limits::storedGridNumber(r.integer(gridRowSpan)),
        .sortOrder = entity_limits::sortOrder(r.integer(sortOrder)),
        .createdAt = r.time(createdAt),
        .updatedAt = r.time(updatedAt),
        .deletedAt = r.optTime(deletedAt),
    };
}

// One set call is made per TileEntity field. The call order need not follow the column order,
// since each call targets its own index.
RowValues TileEntityMapper::toCompanion(const TileEntity& t) {
    using namespace tiles_col;
    RowValues v(tilesTable());
    v.set(id, sqlText(t.id));
    v.set(boardId, sqlText(t.boardId));
    v.set(wordHebrew, sqlText(t.wordHebrew));
    // The legacy text read in is not kept: a row stored as descriptor is written back as
    // storedName(WordCategory::adjective).
    v.set(wordCategory, storedName(t.wordCategory));
    v.set(imageSource, storedName(t.imageSource));
    v.set(imagePath, sqlText(t.imagePath));
    v.set(tovakaId, sqlOptionalInt(t.tovakaId));
    v.set(conceptId, sqlOptionalText(t.conceptId));
    v.set(imagePinned, sqlBool(t.imagePinned));
    v.set(arasaacId, sqlOptionalInt(t.arasaacId));
    v.set(source, sqlText(t.source));
    v.set(soundSource, storedName(t.soundSource));
    v.set(soundPath, sqlOptionalText(t.soundPath));
    v.set(backgroundColor, sqlOptionalText(t.backgroundColor));
    v.set(textColor, sqlOptionalText(t.textColor));
    v.set(borderColor, sqlOptionalText(t.borderColor));
    v.set(borderWidth, sqlOptionalReal(t.borderWidth));
    // An unset shape is written as null, so it reads back as unset rather than as the rounded
    // fallback.
    v.set(tileShape, optionalName(t.tileShape));
    v.set(tileAction, storedName(t.tileAction));
    v.set(navigationBoardId, sqlOptionalText(t.navigationBoardId));
    v.set(actionTarget, sqlOptionalText(t.actionTarget));
    v.set(nikudText, sqlOptionalText(t.nikudText));
    v.set(animationPlayMode, sqlOptionalText(t.animationPlayMode));
    v.set(animationLineMode, sqlOptionalText(t.animationLineMode));
    v.set(animationShowBackground, sqlOptionalBool(t.animationShowBackground));
    v.set(gridColumn, sqlInt(t.gridColumn));
    v.set(gridRow, sqlInt(t.gridRow));
    v.set(gridColumnSpan, sqlInt(t.gridColumnSpan));
    v.set(gridRowSpan, sqlInt(t.gridRowSpan));
    v.set(textScale, sqlOptionalReal(t.textScale));
    v.set(imageScale, sqlOptionalReal(t.imageScale));
    v.set(displayMode, optionalName(t.displayMode));
    v.set(speakOnNavigate, sqlBool(t.speakOnNavigate));
    v.set(isAnchored, sqlBool(t.isAnchored));
    v.set(isCorePack, sqlBool(t.isCorePack));
    v.set(isDynamicRow, sqlBool(t.isDynamicRow));
    v.set(sortOrder, sqlInt(t.sortOrder));
    v.set(createdAt, sqlTime(t.createdAt));
    v.set(updatedAt, sqlTime(t.updatedAt));
    v.set(deletedAt, sqlOptionalTime(t.deletedAt));
    return v;
}

}  // namespace tovaka
