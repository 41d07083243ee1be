/*
 * Test helpers for settings records: one names each field in which two UserSettings differ, and
 * the other builds a record whose every field differs from its default. A save-and-load or copy
 * test compares the record it gets back against the built one and reports the broken fields by
 * name. Only the fields listed in the comparison are checked, so a field added to UserSettings is
 * ignored until a line is added for it here.
 */
#pragma once

#include <QStringList>

#include "domain/entities/user_settings.h"

namespace tovaka::test {

// The names of the fields in which two settings records differ (empty when every field is equal), so that a
// failing comparison says which field broke.
inline QStringList settingsDifferences(const UserSettings& a, const UserSettings& b) {
    QStringList out;
// Uses a negated == so a field type needs only operator==. The # turns the field's name into text,
// so a differing appTheme adds "appTheme" to the list.
#define TOVAKA_CMP(field) \
    if (!(a.field == b.field)) out << QStringLiteral(#field)
    TOVAKA_CMP(id);
    TOVAKA_CMP(appTheme);
    TOVAKA_CMP(defaultTtsVoice);
    TOVAKA_CMP(defaultTtsSpeed);
    TOVAKA_CMP(defaultGridColumns);
    TOVAKA_CMP(defaultGridRows);
    TOVAKA_CMP(userName);
    TOVAKA_CMP(userGender);
    TOVAKA_CMP(userDescription);
    TOVAKA_CMP(readingLineButtonScale);
    TOVAKA_CMP(preventConsecutiveDuplicates);
    TOVAKA_CMP(activeImagePackId);
    TOVAKA_CMP(preferredImageStyle);
    TOVAKA_CMP(tovakaFallbackToArasaac);
    TOVAKA_CMP(imagePackConsents);
    TOVAKA_CMP(pictogramScale);
    TOVAKA_CMP(tileSpacingScale);
    TOVAKA_CMP(localOnlyDevice);
    TOVAKA_CMP(tileStyle);
    TOVAKA_CMP(highContrastMode);
    TOVAKA_CMP(adultMode);
    TOVAKA_CMP(accessibleImages);
    TOVAKA_CMP(appLanguage);
    TOVAKA_CMP(defaultBoardId);
    TOVAKA_CMP(categoryColors);
    TOVAKA_CMP(createdAt);
    TOVAKA_CMP(updatedAt);
#undef TOVAKA_CMP
    // Names come out in the order of the checks above, and the list is empty when the records
    // match.
    return out;
}

// A record with every field away from its default, for round trips and copies.
inline UserSettings fullySetSettings() {
    // A fixed instant keeps the record the same on every run. updatedAt is set 60 seconds later,
    // so a swap of the two timestamps shows up as a difference.
    const Timestamp created = Timestamp::fromSecondsSinceEpoch(1700000000);
    // Designated initializers must follow the declaration order of UserSettings. The maps hold two
    // entries each, so a round trip that keeps only one entry fails the comparison.
    return UserSettings{
        .id = QStringLiteral("00000000-0000-4000-8000-0000000000aa"),
        .appTheme = QStringLiteral("dark"),
        .defaultTtsVoice = QStringLiteral("voice-1"),
        .defaultTtsSpeed = 0.8,
        .defaultGridColumns = 6,
        .defaultGridRows = 5,
        .userName = QStringLiteral("Noa"),
        .userGender = UserGender::female,
        .userDescription = QStringLiteral("7 years old, likes trains"),
        .readingLineButtonScale = 1.5,
        .preventConsecutiveDuplicates = true,
        .activeImagePackId = QStringLiteral("arasaac"),
        .preferredImageStyle = QStringLiteral("stick"),
        .tovakaFallbackToArasaac = true,
        .imagePackConsents = {{QStringLiteral("arasaac"), QStringLiteral("2024-01-01")},
                              {QStringLiteral("mulberry"), QStringLiteral("yes")}},
        .pictogramScale = 1.25,
        .tileSpacingScale = 2.5,
        .localOnlyDevice = true,
        .tileStyle = TileStyle::simple,
        .highContrastMode = true,
        .adultMode = true,
        .accessibleImages = true,
        .appLanguage = AppLanguage::ar,
        .defaultBoardId = QStringLiteral("board-1"),
        .categoryColors = {{WordCategory::verb,
                            {QStringLiteral("#FF0000"), QStringLiteral("#00FF00"), QStringLiteral("#0000FF")}},
                           {WordCategory::noun,
                            {QStringLiteral("#111111"), QStringLiteral("#222222"), QStringLiteral("#333333")}}},
        .createdAt = created,
        .updatedAt = created.addSeconds(60),
    };
}

}  // namespace tovaka::test
