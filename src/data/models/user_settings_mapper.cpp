/*
 * Converts between the user_settings table and UserSettings. Two map fields are each stored as
 * JSON text in one column. The encoders write an empty map as SQL null, and the decoders read
 * null, empty or unparsable text back as an empty map, so either form round-trips. Reading also
 * adjusts stored values: it takes the active image pack from the older pictogram_set column when
 * that pack is missing, narrows preferredImageStyle to stick or realistic, and clamps tile
 * spacing.
 */
#include "data/models/user_settings_mapper.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/util/json_parse.h"
#include "core/util/json_text_form.h"
#include "data/database/tables/user_settings_table.h"

namespace tovaka {

namespace {

using Json = nlohmann::ordered_json;

// Null text, empty text and text that parseJsonOrDiscarded cannot parse all read as no JSON, so a
// malformed column never fails the settings read.
std::optional<Json> storedJson(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    Json json = parseJsonOrDiscarded(text->toStdString());
    if (json.is_discarded()) return std::nullopt;
    return json;
}

// get<std::string> throws on a non-string value, so callers check is_string first.
QString settingText(const Json& value) { return QString::fromStdString(value.get<std::string>()); }

// Writes one object keyed by each category's stored name, with every entry holding bg, border and
// text strings. ordered_json keeps the keys in the order the map yields them.
SqlValue encodeCategoryColors(const CategoryColorOverrides& colors) {
    if (colors.isEmpty()) return nullptr;
    Json object = Json::object();
    for (const auto& [category, o] : colors) {
        Json entry = Json::object();
        entry["bg"] = o.bg.toStdString();
        entry["border"] = o.border.toStdString();
        entry["text"] = o.text.toStdString();
        object[std::string(storedNameView(category))] = std::move(entry);
    }
    return QString::fromStdString(object.dump());
}

// One malformed member empties the whole map: a half-read set of overrides would be more confusing than none.
CategoryColorOverrides decodeCategoryColors(const std::optional<QString>& text) {
    const std::optional<Json> json = storedJson(text);
    // A column that is not a JSON object gives no overrides at all.
    if (!json || !json->is_object()) return {};
    CategoryColorOverrides result;
    for (const auto& [key, value] : json->items()) {
        if (!value.is_object()) return {};
        std::optional<QString> colors[3];
        const char* names[3] = {"bg", "border", "text"};
        bool complete = true;
        for (int i = 0; i < 3; ++i) {
            const auto it = value.find(names[i]);
            // A missing or null color only marks this entry as incomplete. The loop still checks
            // the other keys, because a wrong type in any of them must still empty the whole map.
            // For example, bg set to 1 empties the map, while border set to null skips only this
            // category.
            if (it == value.end() || it->is_null()) {
                complete = false;
                continue;
            }
            if (!it->is_string()) return {};
            colors[i] = settingText(*it);
        }
        if (!complete) continue;
        // The key goes through parseWordCategory, and the entry is stored only when all three
        // colors are present as strings.
        result.set(parseWordCategory(QString::fromStdString(key)),
                   CategoryColorOverride{.bg = *colors[0], .border = *colors[1], .text = *colors[2]});
    }
    return result;
}

SqlValue encodeStringMap(const ImagePackConsents& map) {
    // An empty map is written as SQL null, which decodeStringMap reads back as empty; otherwise
    // the map is written as a flat object of string pairs.
    if (map.isEmpty()) return nullptr;
    Json object = Json::object();
    for (const auto& [key, value] : map) object[key.toStdString()] = value.toStdString();
    return QString::fromStdString(object.dump());
}

ImagePackConsents decodeStringMap(const std::optional<QString>& text) {
    const std::optional<Json> json = storedJson(text);
    if (!json || !json->is_object()) return {};
    ImagePackConsents result;
    // Unlike the color map, no member is rejected here: each value, whatever its JSON type, is
    // turned into text by jsonTextForm.
    for (const auto& [key, value] : json->items()) result.set(QString::fromStdString(key), jsonTextForm(value));
    return result;
}

AppLanguage appLanguageOf(const std::optional<QString>& code) {
    // A null code and a code that enumFromName does not map both give he.
    return code ? enumFromName(*code, AppLanguage::he) : AppLanguage::he;
}

// NaN and infinities read as 1.0, and other values are held to the range 0 to 6, so 7.5 reads as
// 6.0 and -1 as 0.0. The stored value itself is written unclamped and is limited only here.
double tileSpacingOf(double stored) { return std::isfinite(stored) ? std::clamp(stored, 0.0, 6.0) : 1.0; }

}  // namespace

UserSettings UserSettingsDataMapper::toEntity(const Row& row) {
    namespace c = settings_col;
    const std::optional<QString> activePack = row.optText(c::activeImagePackId);
    QString activeImagePackId;
    // A set active_image_pack_id wins. Otherwise the older pictogram_set decides: arasaac gives
    // arasaac, and any other value, null included, gives tovaka.
    if (activePack)
        activeImagePackId = *activePack;
    else
        activeImagePackId = row.optText(c::pictogramSet) == QStringLiteral("arasaac") ? QStringLiteral("arasaac")
                                                                                      : QStringLiteral("tovaka");
    // Only stick survives as a preferred image style; any other stored text reads as realistic.
    // Grid sizes are narrowed with a plain cast, and the two JSON columns go through the decoders.
    return UserSettings{
        .id = row.text(c::id),
        .appTheme = row.optText(c::appTheme),
        .defaultTtsVoice = row.optText(c::defaultTtsVoice),
        .defaultTtsSpeed = row.real(c::defaultTtsSpeed),
        .defaultGridColumns = static_cast<int>(row.integer(c::defaultGridColumns)),
        .defaultGridRows = static_cast<int>(row.integer(c::defaultGridRows)),
        .userName = row.optText(c::userName),
        .userGender = enumFromName(row.text(c::userGender), UserGender::doNotMention),
        .userDescription = row.optText(c::userDescription),
        .readingLineButtonScale = row.real(c::readingLineButtonScale),
        .preventConsecutiveDuplicates = row.boolean(c::preventConsecutiveDuplicates),
        .activeImagePackId = activeImagePackId,
        .preferredImageStyle =
            row.text(c::preferredImageStyle) == u"stick" ? QStringLiteral("stick") : QStringLiteral("realistic"),
        .tovakaFallbackToArasaac = row.boolean(c::tovakaFallbackToArasaac),
        .imagePackConsents = decodeStringMap(row.optText(c::imagePackConsentsJson)),
        .pictogramScale = row.real(c::pictogramScale),
        .tileSpacingScale = tileSpacingOf(row.real(c::tileSpacingScale)),
        .localOnlyDevice = row.boolean(c::localOnlyDevice),
        .tileStyle = tileStyleFromName(row.optText(c::tileStyle)),
        .highContrastMode = row.boolean(c::highContrastMode),
        .adultMode = row.boolean(c::adultMode),
        .accessibleImages = row.boolean(c::accessibleImages),
        .appLanguage = appLanguageOf(row.optText(c::appLanguage)),
        .defaultBoardId = row.optText(c::defaultBoardId),
        .categoryColors = decodeCategoryColors(row.optText(c::categoryColorsJson)),
        .createdAt = row.time(c::createdAt),
        .updatedAt = row.time(c::updatedAt),
    };
}

// Writes every UserSettings field, with activeImagePackId written to both of its columns, so the
// next read takes the pack from active_image_pack_id. Empty maps are written as null through the
// encoders.
RowValues UserSettingsEntityMapper::toCompanion(const UserSettings& s) {
    namespace c = settings_col;
    RowValues v(userSettingsTable());
    v.set(c::id, sqlText(s.id))
        .set(c::appTheme, sqlOptionalText(s.appTheme))
        .set(c::defaultTtsVoice, sqlOptionalText(s.defaultTtsVoice))
        .set(c::defaultTtsSpeed, sqlReal(s.defaultTtsSpeed))
        .set(c::defaultGridColumns, sqlInt(s.defaultGridColumns))
        .set(c::defaultGridRows, sqlInt(s.defaultGridRows))
        .set(c::userName, sqlOptionalText(s.userName))
        .set(c::userGender, sqlText(storedName(s.userGender)))
        .set(c::userDescription, sqlOptionalText(s.userDescription))
        .set(c::readingLineButtonScale, sqlReal(s.readingLineButtonScale))
        .set(c::preventConsecutiveDuplicates, sqlBool(s.preventConsecutiveDuplicates))
        .set(c::highContrastMode, sqlBool(s.highContrastMode))
        .set(c::adultMode, sqlBool(s.adultMode))
        .set(c::accessibleImages, sqlBool(s.accessibleImages))
        // The old column mirrors the pack id so that older readers of the file still find a value.
        .set(c::pictogramSet, sqlText(s.activeImagePackId))
        .set(c::activeImagePackId, sqlText(s.activeImagePackId))
        .set(c::preferredImageStyle, sqlText(s.preferredImageStyle))
        .set(c::imagePackConsentsJson, encodeStringMap(s.imagePackConsents))
        .set(c::tovakaFallbackToArasaac, sqlBool(s.tovakaFallbackToArasaac))
        .set(c::pictogramScale, sqlReal(s.pictogramScale))
        .set(c::tileSpacingScale, sqlReal(s.tileSpacingScale))
        .set(c::appLanguage, sqlText(storedName(s.appLanguage)))
        .set(c::defaultBoardId, sqlOptionalText(s.defaultBoardId))
        .set(c::categoryColorsJson, encodeCategoryColors(s.categoryColors))
        .set(c::localOnlyDevice, sqlBool(s.localOnlyDevice))
        .set(c::tileStyle, sqlText(storedName(s.tileStyle)))
        .set(c::createdAt, sqlTime(s.createdAt))
        .set(c::updatedAt, sqlTime(s.updatedAt));
    return v;
}

}  // namespace tovaka
