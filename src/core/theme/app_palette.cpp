/*
 * Builds the two AppPalette instances from the constexpr Values tables in the header. Each
 * instance is created on the first call to its accessor and returned by reference after that.
 * Screens then read plain QColor fields instead of ARGB numbers.
 */
#include "core/theme/app_palette.h"

namespace tovaka {

// Each ARGB number goes through fromRgba, so alpha is kept: light shadow 0x1A000000 becomes black
// at alpha 26, and high-contrast shadow 0x00000000 becomes fully transparent. isHighContrast is
// copied unchanged.
AppPalette::AppPalette(const Values& v)
    : primary(QColor::fromRgba(v.primary)),
      onPrimary(QColor::fromRgba(v.onPrimary)),
      primaryDark(QColor::fromRgba(v.primaryDark)),
      textPrimary(QColor::fromRgba(v.textPrimary)),
      textSecondary(QColor::fromRgba(v.textSecondary)),
      textHint(QColor::fromRgba(v.textHint)),
      surface(QColor::fromRgba(v.surface)),
      card(QColor::fromRgba(v.card)),
      background(QColor::fromRgba(v.background)),
      border(QColor::fromRgba(v.border)),
      divider(QColor::fromRgba(v.divider)),
      error(QColor::fromRgba(v.error)),
      success(QColor::fromRgba(v.success)),
      warning(QColor::fromRgba(v.warning)),
      info(QColor::fromRgba(v.info)),
      highlight(QColor::fromRgba(v.highlight)),
      shadow(QColor::fromRgba(v.shadow)),
      primaryPressed(QColor::fromRgba(v.primaryPressed)),
      outlinedButton(QColor::fromRgba(v.outlinedButton)),
      disabledFill(QColor::fromRgba(v.disabledFill)),
      disabledText(QColor::fromRgba(v.disabledText)),
      dividerRule(QColor::fromRgba(v.dividerRule)),
      progressTrack(QColor::fromRgba(v.progressTrack)),
      menuSelected(QColor::fromRgba(v.menuSelected)),
      onMenuSelected(QColor::fromRgba(v.onMenuSelected)),
      brightText(QColor::fromRgba(v.brightText)),
      bevelLight(QColor::fromRgba(v.bevelLight)),
      bevelShadow(QColor::fromRgba(v.bevelShadow)),
      boardPanel(QColor::fromRgba(v.boardPanel)),
      scrollTab(QColor::fromRgba(v.scrollTab)),
      speakAction(QColor::fromRgba(v.speakAction)),
      isHighContrast(v.isHighContrast) {}

// A function-local static is built once, on the first call, and every later call returns the same
// object. Callers may therefore hold the reference for the life of the program.
const AppPalette& AppPalette::light() {
    static const AppPalette palette(lightValues);
    return palette;
}

// Same pattern as light(), but built from highContrastValues.
const AppPalette& AppPalette::highContrast() {
    static const AppPalette palette(highContrastValues);
    return palette;
}

}  // namespace tovaka
