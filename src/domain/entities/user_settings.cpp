/*
 * Implements the change copies of a category colour override and of the settings record, and maps
 * the active image pack id to a pictogram set.
 */
#include "domain/entities/user_settings.h"

namespace tovaka {

CategoryColorOverride CategoryColorOverride::copyWith(const Changes& c) const {
    // A fresh override from three kept-or-given colours, so it stays complete.
    return CategoryColorOverride{
        .bg = c.bg.value_or(bg),
        .border = c.border.value_or(border),
        .text = c.text.value_or(text),
    };
}

UserSettings UserSettings::copyWith(const Changes& c) const {
    // Fields with no Changes member, such as id, the grid sizes and createdAt, carry over through
    // this copy.
    UserSettings s = *this;
    s.defaultTtsSpeed = c.defaultTtsSpeed.value_or(defaultTtsSpeed);
    // A given text sets the name, an empty one included; Keep cannot clear it, so once set through
    // copyWith the optional stays set.
    if (c.userName) s.userName = *c.userName;
    s.userGender = c.userGender.value_or(userGender);
    if (c.userDescription) s.userDescription = *c.userDescription;
    s.readingLineButtonScale = c.readingLineButtonScale.value_or(readingLineButtonScale);
    s.preventConsecutiveDuplicates = c.preventConsecutiveDuplicates.value_or(preventConsecutiveDuplicates);
    s.activeImagePackId = c.activeImagePackId.value_or(activeImagePackId);
    s.preferredImageStyle = c.preferredImageStyle.value_or(preferredImageStyle);
    s.tovakaFallbackToArasaac = c.tovakaFallbackToArasaac.value_or(tovakaFallbackToArasaac);
    s.pictogramScale = c.pictogramScale.value_or(pictogramScale);
    s.tileSpacingScale = c.tileSpacingScale.value_or(tileSpacingScale);
    s.localOnlyDevice = c.localOnlyDevice.value_or(localOnlyDevice);
    s.tileStyle = c.tileStyle.value_or(tileStyle);
    s.highContrastMode = c.highContrastMode.value_or(highContrastMode);
    s.adultMode = c.adultMode.value_or(adultMode);
    s.accessibleImages = c.accessibleImages.value_or(accessibleImages);
    s.appLanguage = c.appLanguage.value_or(appLanguage);
    s.defaultBoardId = c.defaultBoardId.applyTo(defaultBoardId);
    // The map is replaced whole, not merged: passing one category's override drops all others.
    if (c.categoryColors) s.categoryColors = *c.categoryColors;
    s.updatedAt = c.updatedAt.value_or(updatedAt);
    return s;
}

PictogramSet UserSettings::pictogramSet() const {
    // Exact, case-sensitive: "Arasaac" gives tovaka.
    return activeImagePackId == u"arasaac" ? PictogramSet::arasaac : PictogramSet::tovaka;
}

}  // namespace tovaka
