/*
 * Ties the application theme to the palette tokens. AppTheme::palette must fill each QPalette
 * role, including the Inactive and Disabled groups, from a named token. AppTheme::styleSheet must
 * contain given rules spelled out with the right tokens. Every colour literal in the sheet must
 * match some token or the settings' selected-option fill. The css helper writes a colour the way
 * the sheet does, so rules can be matched as text, and fromCss turns a matched literal back into a
 * colour for the token lookup.
 */
#include <QApplication>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include "core/theme/app_palette.h"
#include "core/theme/app_theme.h"
#include "core/theme/settings_section_colors.h"

using namespace tovaka;

namespace {

using Token = const QColor AppPalette::*;

// Every token, so that a colour in the style sheet can be traced to one.
constexpr Token allTokens[] = {
    &AppPalette::primary,        &AppPalette::onPrimary,      &AppPalette::primaryDark,    &AppPalette::textPrimary,
    &AppPalette::textSecondary,  &AppPalette::textHint,       &AppPalette::surface,        &AppPalette::card,
    &AppPalette::background,     &AppPalette::border,         &AppPalette::divider,        &AppPalette::error,
    &AppPalette::success,        &AppPalette::warning,        &AppPalette::info,           &AppPalette::highlight,
    &AppPalette::shadow,         &AppPalette::primaryPressed, &AppPalette::outlinedButton, &AppPalette::disabledFill,
    &AppPalette::disabledText,   &AppPalette::dividerRule,    &AppPalette::progressTrack,  &AppPalette::menuSelected,
    &AppPalette::onMenuSelected, &AppPalette::brightText,     &AppPalette::bevelLight,     &AppPalette::bevelShadow,
    &AppPalette::boardPanel,     &AppPalette::scrollTab,      &AppPalette::speakAction,
};

// Maps the boolean used in the data rows to one of the two shared palette instances.
const AppPalette& paletteFor(bool highContrast) {
    return highContrast ? AppPalette::highContrast() : AppPalette::light();
}

// How the style sheet writes a colour.
QString css(const QColor& color) {
    // Opaque colours are written as #rrggbb through QColor::name. Translucent ones are written as
    // rgba with an integer alpha of 0 to 255, so 0x1A000000 becomes "rgba(0, 0, 0, 26)".
    if (color.alpha() == 255) return color.name();
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Group 1 holds a hex literal, which QColor::fromString parses. Otherwise groups 2 to 5 hold the
// rgba integers, read back with the same 0 to 255 alpha that css writes.
QColor fromCss(const QRegularExpressionMatch& m) {
    if (!m.captured(1).isEmpty()) return QColor::fromString(m.captured(1));
    return QColor(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(), m.captured(5).toInt());
}

}  // namespace

class TestAppPalette : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row names a role, the group to read it from (Active unless given) and the token it must
    // equal. The last two rows cover the Inactive and Disabled groups.
    void qpaletteRolesAreTokens_data() {
        QTest::addColumn<bool>("highContrast");
        QTest::addColumn<QPalette::ColorGroup>("group");
        QTest::addColumn<QPalette::ColorRole>("role");
        QTest::addColumn<QColor>("token");
        for (const bool highContrast : {false, true}) {
            const AppPalette& p = paletteFor(highContrast);
            const char* const theme = highContrast ? "high contrast" : "light";
            const auto row = [&](const char* name, QPalette::ColorRole role, const QColor& token,
                                 QPalette::ColorGroup group = QPalette::Active) {
                QTest::addRow("%s %s", theme, name) << highContrast << group << role << token;
            };
            row("window", QPalette::Window, p.background);
            row("window text", QPalette::WindowText, p.textPrimary);
            row("base", QPalette::Base, p.surface);
            row("button", QPalette::Button, p.card);
            row("bright text", QPalette::BrightText, p.brightText);
            row("highlight", QPalette::Highlight, p.primary);
            row("highlighted text", QPalette::HighlightedText, p.onPrimary);
            row("visited link", QPalette::LinkVisited, p.primaryDark);
            row("light", QPalette::Light, p.bevelLight);
            row("shadow", QPalette::Shadow, p.bevelShadow);
            row("inactive window", QPalette::Window, p.background, QPalette::Inactive);
            row("disabled text", QPalette::Text, p.textHint, QPalette::Disabled);
        }
    }
    void qpaletteRolesAreTokens() {
        QFETCH(bool, highContrast);
        QFETCH(QPalette::ColorGroup, group);
        QFETCH(QPalette::ColorRole, role);
        QFETCH(QColor, token);
        QCOMPARE(AppTheme::palette(highContrast).color(group, role), token);
    }

    // The rules that carry each colour: a token put in the wrong place shows here.
    void styleSheetRulesUseTheirTokens_data() {
        QTest::addColumn<bool>("highContrast");
        QTest::addColumn<QString>("rule");
        for (const bool highContrast : {false, true}) {
            const AppPalette& p = paletteFor(highContrast);
            const char* const theme = highContrast ? "high contrast" : "light";
            const auto row = [&](const char* name, const QString& rule) {
                QTest::addRow("%s %s", theme, name) << highContrast << rule;
            };
            // Rules are matched as plain substrings of the sheet, so spacing, property order and
            // line breaks such as the newline and four spaces below must match the sheet text
            // exactly.
            row("filled button",
                QStringLiteral("background-color: %1; color: %2; border: none;").arg(css(p.primary), css(p.onPrimary)));
            row("pressed button",
                QStringLiteral("QPushButton:pressed { background-color: %1; }").arg(css(p.primaryPressed)));
            row("disabled button", QStringLiteral("QPushButton:disabled { background-color: %1; color: %2; }")
                                       .arg(css(p.disabledFill), css(p.disabledText)));
            row("outlined button", QStringLiteral("color: %1; border: 2px solid %1;").arg(css(p.outlinedButton)));
            row("secondary label",
                QStringLiteral("QLabel[tone=\"secondary\"] { color: %1; }").arg(css(p.textSecondary)));
            row("hint label", QStringLiteral("QLabel[tone=\"hint\"] { color: %1; }").arg(css(p.textHint)));
            row("error label", QStringLiteral("QLabel[tone=\"error\"] { color: %1; }").arg(css(p.error)));
            row("card", QStringLiteral("QFrame[role=\"card\"] { background-color: %1;").arg(css(p.card)));
            row("divider",
                QStringLiteral("QFrame[role=\"divider\"] {\n    background-color: %1;").arg(css(p.dividerRule)));
            row("dialog", QStringLiteral("QDialog { background-color: %1; }").arg(css(p.card)));
            row("input", QStringLiteral("background-color: %1; font-size: 20px;").arg(css(p.surface)));
            row("progress track", QStringLiteral("QProgressBar {\n    background-color: %1; color: %2;")
                                      .arg(css(p.progressTrack), css(p.textPrimary)));
            row("menu selection", QStringLiteral("QMenu::item:selected { background-color: %1; color: %2; }")
                                      .arg(css(p.menuSelected), css(p.onMenuSelected)));
        }
        // These two rules exist only in the high-contrast sheet, so they are added once, outside
        // the loop over both themes.
        QTest::addRow("high contrast bottom sheet")
            << true
            << QStringLiteral("background-color: %1; border: 2px solid %2;")
                   .arg(css(AppPalette::highContrast().card), css(AppPalette::highContrast().border));
        QTest::addRow("high contrast snack bar action")
            << true
            << QStringLiteral("QFrame[role=\"snackBar\"] QPushButton { background-color: transparent; color: %1; }")
                   .arg(css(AppPalette::highContrast().primary));
    }
    void styleSheetRulesUseTheirTokens() {
        QFETCH(bool, highContrast);
        QFETCH(QString, rule);
        const QString sheet = AppTheme::styleSheet(highContrast);
        QVERIFY2(sheet.contains(rule), qPrintable(rule));
    }

    // A colour written into the sheet by hand would not follow the palette.
    void styleSheetHasNoColourBesideTheTokens_data() {
        QTest::addColumn<bool>("highContrast");
        QTest::newRow("light") << false;
        QTest::newRow("high contrast") << true;
    }
    void styleSheetHasNoColourBesideTheTokens() {
        QFETCH(bool, highContrast);
        const AppPalette& p = paletteFor(highContrast);
        QSet<QRgb> tokens;
        // Each entry is a pointer to a QColor member, applied to the chosen palette to collect
        // every token's ARGB value into the allowed set.
        for (const Token token : allTokens) tokens.insert((p.*token).rgba());
        // The chosen-option wash of the settings is a theme colour of its own, shared by the choice segments.
        tokens.insert(settings_section_colors::selectedOptionFill);
        // Matches a hex literal of 3 to 8 digits ending at a word boundary, or an rgba with four
        // integer parts, the two forms css produces.
        static const QRegularExpression colour(
            QStringLiteral(R"((#[0-9A-Fa-f]{3,8})\b|rgba\((\d+),\s*(\d+),\s*(\d+),\s*(\d+)\))"));
        const QString sheet = AppTheme::styleSheet(highContrast);
        int found = 0;
        // found is incremented in the loop header, once per match, so the check after the loop
        // sees the total number of colour literals.
        for (auto it = colour.globalMatch(sheet); it.hasNext(); ++found) {
            const QRegularExpressionMatch m = it.next();
            QVERIFY2(tokens.contains(fromCss(m).rgba()), qPrintable(m.captured(0)));
        }
        // The sheet does carry colours: the pattern above is not blind to them.
        QVERIFY(found > 20);
    }
};

QTEST_MAIN(TestAppPalette)
#include "test_app_palette.moc"
