#pragma once

#include <QString>
#include <optional>

#include "core/util/ordered_map.h"
#include "core/util/patch.h"
#include "core/util/timestamp.h"
#include "domain/entities/enums.h"

namespace tovaka {

// The user's colours for one word category; each a "#RRGGBB" text. Complete or absent, never partial.
struct CategoryColorOverride {
    QString bg;
    QString border;
    QString text;

    // Omitted or nullptr keeps the colour.
    struct Changes {
        Keep<QString> bg{};
        Keep<QString> border{};
        Keep<QString> text{};
    };

    CategoryColorOverride copyWith(const Changes& changes) const;

    bool operator==(const CategoryColorOverride&) const = default;
};

// Insertion-ordered: the stored JSON lists the overrides in this order.
using CategoryColorOverrides = OrderedMap<WordCategory, CategoryColorOverride>;
// Pack id to consent text, in stored order.
using ImagePackConsents = OrderedMap<QString, QString>;

// The one record of user and device settings. An immutable value: change it through copyWith and save it
// through the settings repository, which stamps updatedAt. Build one with designated initializers; id,
// createdAt and updatedAt must be given:
//   UserSettings{.id = id, .appLanguage = language, .createdAt = now, .updatedAt = now}
// No equality on purpose: compare fields explicitly.
struct UserSettings {
    QString id;
    std::optional<QString> appTheme{};
    std::optional<QString> defaultTtsVoice{};
    double defaultTtsSpeed = 0.4;
    int defaultGridColumns = 4;
    int defaultGridRows = 4;
    std::optional<QString> userName{};
    UserGender userGender = UserGender::doNotMention;
    std::optional<QString> userDescription{};
    double readingLineButtonScale = 1.0;
    bool preventConsecutiveDuplicates = false;
    QString activeImagePackId = QStringLiteral("tovaka");
    // "realistic" or "stick".
    QString preferredImageStyle = QStringLiteral("realistic");
    bool tovakaFallbackToArasaac = false;
    ImagePackConsents imagePackConsents{};
    double pictogramScale = 1.0;
    double tileSpacingScale = 1.0;
    bool localOnlyDevice = false;
    TileStyle tileStyle = TileStyle::tovaka;
    bool highContrastMode = false;
    bool adultMode = false;
    bool accessibleImages = false;
    AppLanguage appLanguage = AppLanguage::he;
    std::optional<QString> defaultBoardId{};
    CategoryColorOverrides categoryColors{};
    Timestamp createdAt;
    Timestamp updatedAt;

    // copyWith arguments, in field order. Keep fields: omitted or nullptr keeps, so an optional text is emptied
    // with an empty text. defaultBoardId alone can be cleared (nullptr). id, appTheme, defaultTtsVoice, the
    // grid sizes, imagePackConsents and createdAt have no argument: they are always carried over.
    struct Changes {
        Keep<double> defaultTtsSpeed{};
        Keep<QString> userName{};
        Keep<UserGender> userGender{};
        Keep<QString> userDescription{};
        Keep<double> readingLineButtonScale{};
        Keep<bool> preventConsecutiveDuplicates{};
        Keep<QString> activeImagePackId{};
        Keep<QString> preferredImageStyle{};
        Keep<bool> tovakaFallbackToArasaac{};
        Keep<double> pictogramScale{};
        Keep<double> tileSpacingScale{};
        Keep<bool> localOnlyDevice{};
        Keep<TileStyle> tileStyle{};
        Keep<bool> highContrastMode{};
        Keep<bool> adultMode{};
        Keep<bool> accessibleImages{};
        Keep<AppLanguage> appLanguage{};
        Patch<QString> defaultBoardId{};
        Keep<CategoryColorOverrides> categoryColors{};
        Keep<Timestamp> updatedAt{};
    };

    // Never stamps updatedAt by itself.
    UserSettings copyWith(const Changes& changes) const;

    // arasaac only for the pack id "arasaac" exactly; every other pack draws from the own set.
    PictogramSet pictogramSet() const;
};

}  // namespace tovaka
