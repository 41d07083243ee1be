/*
 * Implements the tile's change copy, its JSON writer and its JSON reader. copyWith starts from a
 * full copy, so fields with no Changes member (source, isCorePack, sortOrder, deletedAt) always
 * carry over; Keep members take the given value or the current one, and Patch members go through
 * applyTo, which keeps, clears or sets. toJson writes each field through the entity_json helpers
 * in declaration order (actionTarget only when present), and fromJson reads them back through
 * JsonReader with defaults for missing keys, clamping the grid numbers and sort order with
 * entity_limits.
 */
#include "domain/entities/tile_entity.h"

#include "core/util/json_reader.h"
#include "domain/entities/entity_json.h"
#include "domain/entities/entity_limits.h"

namespace tovaka {

namespace {

// Tiles written before actions existed carry "isCategory" instead: only a JSON true makes a navigation tile.
TileAction readTileAction(const JsonReader& r, const nlohmann::ordered_json& json) {
    // When tileAction is present, isCategory is never consulted, whatever tileAction holds.
    if (r.contains("tileAction")) return r.enumValue("tileAction", TileAction::addWord);
    const auto legacy = json.find("isCategory");
    // Only a JSON boolean true counts: the string "true" or the number 1 gives addWord.
    if (legacy != json.end() && legacy->is_boolean() && legacy->get<bool>()) return TileAction::navigate;
    return TileAction::addWord;
}

}  // namespace

TileEntity TileEntity::copyWith(const Changes& c) const {
    // The full copy is what carries over the four fields that Changes cannot reach.
    TileEntity t = *this;
    t.id = c.id.value_or(id);
    t.boardId = c.boardId.value_or(boardId);
    t.wordHebrew = c.wordHebrew.value_or(wordHebrew);
    t.wordCategory = c.wordCategory.value_or(wordCategory);
    t.imageSource = c.imageSource.value_or(imageSource);
    t.imagePath = c.imagePath.value_or(imagePath);
    // Patch: omitted keeps, nullptr clears, a value sets; e.g. tovakaId = nullptr leaves the copy
    // with no tovakaId.
    t.tovakaId = c.tovakaId.applyTo(tovakaId);
    t.conceptId = c.conceptId.applyTo(conceptId);
    t.imagePinned = c.imagePinned.value_or(imagePinned);
    t.arasaacId = c.arasaacId.applyTo(arasaacId);
    t.soundSource = c.soundSource.value_or(soundSource);
    t.soundPath = c.soundPath.applyTo(soundPath);
    t.backgroundColor = c.backgroundColor.applyTo(backgroundColor);
    t.textColor = c.textColor.applyTo(textColor);
    t.borderColor = c.borderColor.applyTo(borderColor);
    t.borderWidth = c.borderWidth.applyTo(borderWidth);
    t.tileShape = c.tileShape.applyTo(tileShape);
    t.tileAction = c.tileAction.value_or(tileAction);
    t.navigationBoardId = c.navigationBoardId.applyTo(navigationBoardId);
    t.actionTarget = c.actionTarget.applyTo(actionTarget);
    t.textScale = c.textScale.applyTo(textScale);
    t.imageScale = c.imageScale.applyTo(imageScale);
    t.displayMode = c.displayMode.applyTo(displayMode);
    t.speakOnNavigate = c.speakOnNavigate.value_or(speakOnNavigate);
    t.isAnchored = c.isAnchored.value_or(isAnchored);
    t.isDynamicRow = c.isDynamicRow.value_or(isDynamicRow);
    t.nikudText = c.nikudText.applyTo(nikudText);
    t.animationPlayMode = c.animationPlayMode.applyTo(animationPlayMode);
    t.animationLineMode = c.animationLineMode.applyTo(animationLineMode);
    t.animationShowBackground = c.animationShowBackground.applyTo(animationShowBackground);
    // Grid numbers given here are taken as is; only fromJson clamps them to entity_limits.
    t.gridColumn = c.gridColumn.value_or(gridColumn);
    t.gridRow = c.gridRow.value_or(gridRow);
    t.gridColumnSpan = c.gridColumnSpan.value_or(gridColumnSpan);
    t.gridRowSpan = c.gridRowSpan.value_or(gridRowSpan);
    t.createdAt = c.createdAt.value_or(createdAt);
    // updatedAt changes only when the caller passes one; copyWith never stamps it.
    t.updatedAt = c.updatedAt.value_or(updatedAt);
    return t;
}

nlohmann::ordered_json TileEntity::toJson() const {
    using entity_json::name;
    using entity_json::nullable;
    using entity_json::text;
    using entity_json::time;
    // ordered_json keeps insertion order, so the order of these assignments is the key order of
    // the output.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["id"] = text(id);
    j["boardId"] = text(boardId);
    j["wordHebrew"] = text(wordHebrew);
    j["wordCategory"] = name(wordCategory);
    j["imageSource"] = name(imageSource);
    j["imagePath"] = text(imagePath);
    j["tovakaId"] = nullable(tovakaId);
    j["conceptId"] = nullable(conceptId);
    j["imagePinned"] = imagePinned;
    j["arasaacId"] = nullable(arasaacId);
    // source is always written, though copyWith cannot change it.
    j["source"] = text(source);
    j["soundSource"] = name(soundSource);
    j["soundPath"] = nullable(soundPath);
    j["backgroundColor"] = nullable(backgroundColor);
    j["textColor"] = nullable(textColor);
    j["borderColor"] = nullable(borderColor);
    j["borderWidth"] = nullable(borderWidth);
    // An absent shape is written as null; the tile then follows the board's default.
    j["tileShape"] = nullable(tileShape);
    j["tileAction"] = name(tileAction);
    j["navigationBoardId"] = nullable(navigationBoardId);
    // The one key left out rather than written as null.
    if (actionTarget) j["actionTarget"] = text(*actionTarget);
    j["textScale"] = nullable(textScale);
    j["imageScale"] = nullable(imageScale);
    j["displayMode"] = nullable(displayMode);
    j["speakOnNavigate"] = speakOnNavigate;
    j["isAnchored"] = isAnchored;
    j["isCorePack"] = isCorePack;
    j["isDynamicRow"] = isDynamicRow;
    j["nikudText"] = nullable(nikudText);
    j["animationPlayMode"] = nullable(animationPlayMode);
    j["animationLineMode"] = nullable(animationLineMode);
    j["animationShowBackground"] = nullable(animationShowBackground);
    // Cell, spans and sort order are written as held, unclamped; fromJson clamps on reading, so a
    // gridColumn of 20 reads back as 15.
    j["gridColumn"] = gridColumn;
    j["gridRow"] = gridRow;
    j["gridColumnSpan"] = gridColumnSpan;
    j["gridRowSpan"] = gridRowSpan;
    j["sortOrder"] = sortOrder;
    j["createdAt"] = time(createdAt);
    j["updatedAt"] = time(updatedAt);
    // A tile that is not deleted writes deletedAt as null.
    j["deletedAt"] = nullable(deletedAt);
    return j;
}

TileEntity TileEntity::fromJson(const nlohmann::ordered_json& json) {
    // Missing or null keys take the defaults given in each call; wordCategory goes through the
    // lenient parseWordCategory, so a missing category becomes functionWord and the legacy
    // "descriptor" becomes adjective.
    const JsonReader r(json);
    // Designated initializers must follow declaration order. Each grid number is clamped on its
    // own: gridColumnSpan 0 becomes 1, a sortOrder of 5000000000 becomes 2^30, and column 15 with
    // span 16 both stay, so a cell plus span can still pass the grid's edge.
    return TileEntity{
        .id = r.requiredText("id"),
        .boardId = r.requiredText("boardId"),
        .wordHebrew = r.requiredText("wordHebrew"),
        .wordCategory = parseWordCategory(r.optionalText("wordCategory")),
        .imageSource = r.enumValue("imageSource", ImageSource::arasaac),
        .imagePath = r.text("imagePath", QString()),
        .tovakaId = r.optionalInteger("tovakaId"),
        .conceptId = r.optionalText("conceptId"),
        .imagePinned = r.boolean("imagePinned", false),
        .arasaacId = r.optionalInteger("arasaacId"),
        .source = r.text("source", QStringLiteral("unknown")),
        .soundSource = r.enumValue("soundSource", SoundSource::tts),
        .soundPath = r.optionalText("soundPath"),
        .backgroundColor = r.optionalText("backgroundColor"),
        .textColor = r.optionalText("textColor"),
        .borderColor = r.optionalText("borderColor"),
        .borderWidth = r.optionalReal("borderWidth"),
        .tileShape = r.optionalEnum("tileShape", TileShape::rounded),
        .tileAction = readTileAction(r, json),
        .navigationBoardId = r.optionalText("navigationBoardId"),
        .actionTarget = r.optionalText("actionTarget"),
        .textScale = r.optionalReal("textScale"),
        .imageScale = r.optionalReal("imageScale"),
        .displayMode = r.optionalEnum("displayMode", TileDisplayMode::pictureAndWord),
        .speakOnNavigate = r.boolean("speakOnNavigate", false),
        .isAnchored = r.boolean("isAnchored", false),
        .isCorePack = r.boolean("isCorePack", false),
        .isDynamicRow = r.boolean("isDynamicRow", false),
        .nikudText = r.optionalText("nikudText"),
        .animationPlayMode = r.optionalText("animationPlayMode"),
        .animationLineMode = r.optionalText("animationLineMode"),
        .animationShowBackground = r.optionalBoolean("animationShowBackground"),
        .gridColumn = entity_limits::column(r.integer("gridColumn", 0)),
        .gridRow = entity_limits::row(r.integer("gridRow", 0)),
        .gridColumnSpan = entity_limits::columnSpan(r.integer("gridColumnSpan", 1)),
        .gridRowSpan = entity_limits::rowSpan(r.integer("gridRowSpan", 1)),
        .sortOrder = entity_limits::sortOrder(r.integer("sortOrder", 0)),
        .createdAt = r.requiredTime("createdAt"),
        .updatedAt = r.requiredTime("updatedAt"),
        .deletedAt = r.optionalTime("deletedAt"),
    };
}

}  // namespace tovaka
