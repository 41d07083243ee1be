#include "core/theme/app_theme.h"

#include <QApplication>
#include <QHash>
#include <QStringList>
#include <array>

#include "core/theme/app_palette.h"
#include "core/theme/app_style.h"

namespace tovaka {

namespace {

struct TypeScaleRow {
    TextRole role;
    const char* name;
    int pixelSize;
    int weight;
};

constexpr std::array<TypeScaleRow, 8> typeScale{{
    {TextRole::displayLarge, "displayLarge", 36, 700},
    {TextRole::headlineMedium, "headlineMedium", 28, 600},
    {TextRole::titleLarge, "titleLarge", 24, 600},
    {TextRole::titleMedium, "titleMedium", 20, 500},
    {TextRole::bodyLarge, "bodyLarge", 20, 400},
    {TextRole::bodyMedium, "bodyMedium", 18, 400},
    {TextRole::bodySmall, "bodySmall", 16, 400},
    {TextRole::labelLarge, "labelLarge", 18, 500},
}};

const TypeScaleRow& rowFor(TextRole role) { return typeScale.at(static_cast<std::size_t>(role)); }

// Component colours and sizes of the two themes. Components that the light theme leaves to the toolkit's defaults
// get values derived from its colour scheme here, since Qt's own defaults do not follow it.
struct ThemeTokens {
    QRgb screenBackground;
    QRgb onScreen;
    QRgb surface;
    QRgb card;
    QRgb appBarBackground;
    QRgb appBarForeground;
    QRgb primary;
    QRgb onPrimary;
    QRgb primaryPressed;
    QRgb outlined;
    int outlinedWidth;
    QRgb textButton;
    QRgb disabledFill;
    QRgb disabledText;
    QRgb divider;
    int dividerThickness;
    QRgb secondaryText;
    QRgb hintText;
    QRgb error;
    QRgb inputBorder;
    int inputBorderWidth;
    QRgb inputFocus;
    int inputFocusWidth;
    QRgb progressTrack;
    QRgb menuBackground;
    QRgb menuSelected;
    QRgb onMenuSelected;
    QRgb dialogBackground;
};

constexpr ThemeTokens lightTokens{
    .screenBackground = 0xFFFAF8F5,
    .onScreen = 0xFF2D3436,
    .surface = 0xFFFFFFFF,
    .card = 0xFFFFFFFF,
    .appBarBackground = 0xFFFFFFFF,
    .appBarForeground = 0xFF2D3436,
    .primary = 0xFF7CB67C,
    .onPrimary = 0xFFFFFFFF,
    .primaryPressed = 0xFF5A9A5A,
    .outlined = 0xFF7CB67C,
    // The design's 1.5 wide outline; style sheet borders are whole pixels.
    .outlinedWidth = 2,
    .textButton = 0xFF7CB67C,
    .disabledFill = 0x1F2D3436,
    .disabledText = 0x612D3436,
    .divider = 0xFFF0F0F0,
    .dividerThickness = 1,
    .secondaryText = 0xFF636E72,
    .hintText = 0xFF95A5A6,
    .error = 0xFFEF5350,
    .inputBorder = 0xFFE0E0E0,
    .inputBorderWidth = 1,
    .inputFocus = 0xFF7CB67C,
    .inputFocusWidth = 2,
    .progressTrack = 0xFFF0F0F0,
    .menuBackground = 0xFFFFFFFF,
    .menuSelected = 0xFFF0F0F0,
    .onMenuSelected = 0xFF2D3436,
    .dialogBackground = 0xFFFFFFFF,
};

constexpr ThemeTokens highContrastTokens{
    .screenBackground = 0xFF000000,
    .onScreen = 0xFFFFFFFF,
    .surface = 0xFF000000,
    .card = 0xFF1A1A1A,
    .appBarBackground = 0xFF000000,
    .appBarForeground = 0xFFFFFFFF,
    .primary = 0xFFFFEB3B,
    .onPrimary = 0xFF000000,
    .primaryPressed = 0xFFFFF176,
    .outlined = 0xFFFFFFFF,
    .outlinedWidth = 2,
    .textButton = 0xFFFFEB3B,
    .disabledFill = 0x1FFFFFFF,
    .disabledText = 0x61FFFFFF,
    .divider = 0xFFFFFFFF,
    // The design's 1.5 thick divider, in whole pixels.
    .dividerThickness = 2,
    .secondaryText = 0xFFCFCFCF,
    .hintText = 0xFFA0A0A0,
    .error = 0xFFFF5252,
    .inputBorder = 0xFFFFFFFF,
    .inputBorderWidth = 2,
    .inputFocus = 0xFFFFEB3B,
    .inputFocusWidth = 3,
    .progressTrack = 0xFF1A1A1A,
    .menuBackground = 0xFF1A1A1A,
    .menuSelected = 0xFFFFEB3B,
    .onMenuSelected = 0xFF000000,
    .dialogBackground = 0xFF1A1A1A,
};

constexpr int buttonMinHeight = 56;
constexpr int buttonPaddingX = 24;
constexpr int buttonPaddingY = 14;
constexpr int textButtonPaddingX = 12;
constexpr int textButtonPaddingY = 8;
constexpr int inputPaddingX = 12;
constexpr int inputPaddingY = 10;

QString css(QRgb color) {
    if (qAlpha(color) == 255) return QStringLiteral("#%1").arg(color & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(qRed(color))
        .arg(qGreen(color))
        .arg(qBlue(color))
        .arg(qAlpha(color));
}

// Style sheet min-height counts the content only; the design's heights include padding and border.
int contentHeight(int outerHeight, int paddingY, int borderWidth) {
    return outerHeight - 2 * paddingY - 2 * borderWidth;
}

QString fill(QString text, const QHash<QString, QString>& values) {
    for (auto it = values.begin(); it != values.end(); ++it) text.replace(u'@' + it.key() + u'@', it.value());
    return text;
}

const char* const commonSheet = R"(
QPushButton {
    background-color: @primary@; color: @onPrimary@; border: none; border-radius: 12px;
    padding: @padY@px @padX@px; min-height: @filledMin@px; font-size: 18px; font-weight: 500;
}
QPushButton:pressed { background-color: @primaryPressed@; }
QPushButton:disabled { background-color: @disabledFill@; color: @disabledText@; }
QPushButton[variant="outlined"] {
    background-color: transparent; color: @outlined@; border: @outlinedWidth@px solid @outlined@;
    min-height: @outlinedMin@px;
}
QPushButton[variant="outlined"]:pressed { background-color: @disabledFill@; }
QPushButton[variant="outlined"]:disabled { color: @disabledText@; border-color: @disabledFill@; }
QPushButton[variant="text"] {
    background-color: transparent; color: @textButton@; border: none;
    padding: @textPadY@px @textPadX@px; min-height: @textMin@px;
}
QPushButton[variant="text"]:pressed { background-color: @disabledFill@; }
QPushButton[variant="text"]:disabled { background-color: transparent; color: @disabledText@; }

QLabel[tone="secondary"] { color: @secondaryText@; }
QLabel[tone="hint"] { color: @hintText@; }
QLabel[tone="error"] { color: @error@; }
QLabel[tone="primary"] { color: @primary@; }
@typeScale@
QFrame[role="appBar"] {
    background-color: @appBarBackground@; color: @appBarForeground@; border: none;
    min-height: 64px; max-height: 64px;
}
QLabel[role="appBarTitle"] { color: @appBarForeground@; font-size: 24px; font-weight: 600; }
QFrame[role="card"] { background-color: @card@; border: none; border-radius: 16px; }
QFrame[role="divider"] {
    background-color: @divider@; border: none; min-height: @dividerThickness@px; max-height: @dividerThickness@px;
}

QDialog { background-color: @dialogBackground@; }
QDialog QLabel { font-size: 20px; font-weight: 400; }
QLabel[role="dialogTitle"] { font-size: 24px; font-weight: 600; }

QListView { font-size: 20px; font-weight: 400; }
QListView::item { padding: @listPadY@px @listPadX@px; }

QLineEdit, QTextEdit, QPlainTextEdit {
    background-color: @surface@; font-size: 20px;
    border: @inputBorderWidth@px solid @inputBorder@; border-radius: 12px; padding: @inputPadY@px @inputPadX@px;
}
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus {
    border: @inputFocusWidth@px solid @inputFocus@; padding: @inputFocusPadY@px @inputFocusPadX@px;
}
QLineEdit[error="true"], QTextEdit[error="true"], QPlainTextEdit[error="true"] { border-color: @error@; }
QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled { color: @disabledText@; border-color: @disabledFill@; }

QProgressBar {
    background-color: @progressTrack@; color: @onScreen@; border: none; border-radius: 4px; text-align: center;
}
QProgressBar::chunk { background-color: @primary@; border-radius: 4px; }

QMenu { background-color: @menuBackground@; color: @onScreen@; border: 1px solid @inputBorder@; padding: 4px 0px; }
QMenu::item { padding: 10px 24px; }
QMenu::item:selected { background-color: @menuSelected@; color: @onMenuSelected@; }
QMenu::separator { height: @dividerThickness@px; background-color: @divider@; }

QToolTip { background-color: @card@; color: @onScreen@; border: 1px solid @inputBorder@; }
)";

// Only the high-contrast theme styles these; the light theme leaves them to their owners.
const char* const highContrastSheet = R"(
QMenu { border-radius: 12px; font-size: 20px; }
QFrame[role="bottomSheet"] {
    background-color: #1a1a1a; border: 2px solid #ffffff;
    border-top-left-radius: 24px; border-top-right-radius: 24px;
    border-bottom-left-radius: 0px; border-bottom-right-radius: 0px;
}
QFrame[role="snackBar"] { background-color: #1a1a1a; border-radius: 12px; }
QFrame[role="snackBar"] QLabel { color: #ffffff; font-size: 20px; }
QFrame[role="snackBar"] QPushButton { background-color: transparent; color: #ffeb3b; }
)";

QString typeScaleSheet() {
    QString sheet;
    for (const TypeScaleRow& row : typeScale)
        sheet += QStringLiteral("QLabel[textRole=\"%1\"] { font-size: %2px; font-weight: %3; }\n")
                     .arg(QLatin1String(row.name))
                     .arg(row.pixelSize)
                     .arg(row.weight);
    return sheet;
}

}  // namespace

QFont AppTheme::font(TextRole role) {
    QFont font;
    font.setFamilies({QStringLiteral("Heebo"), QStringLiteral("NotoSansArabic")});
    font.setPixelSize(pixelSize(role));
    font.setWeight(weight(role));
    return font;
}

int AppTheme::pixelSize(TextRole role) { return rowFor(role).pixelSize; }

QFont::Weight AppTheme::weight(TextRole role) { return static_cast<QFont::Weight>(rowFor(role).weight); }

QString AppTheme::roleName(TextRole role) { return QLatin1String(rowFor(role).name); }

QPalette AppTheme::palette(bool highContrast) {
    const AppPalette& p = highContrast ? AppPalette::highContrast() : AppPalette::light();
    QPalette palette;
    const auto both = [&palette](QPalette::ColorRole role, const QColor& color) {
        palette.setColor(QPalette::All, role, color);
    };
    both(QPalette::Window, p.background);
    both(QPalette::WindowText, p.textPrimary);
    both(QPalette::Base, p.surface);
    both(QPalette::AlternateBase, highContrast ? p.card : p.divider);
    both(QPalette::Text, p.textPrimary);
    both(QPalette::Button, p.card);
    both(QPalette::ButtonText, p.textPrimary);
    both(QPalette::BrightText, highContrast ? p.primary : QColor(Qt::white));
    both(QPalette::Highlight, p.primary);
    both(QPalette::HighlightedText, p.onPrimary);
    both(QPalette::Link, p.primary);
    both(QPalette::LinkVisited, p.primaryDark);
    both(QPalette::PlaceholderText, highContrast ? p.textSecondary : p.textHint);
    both(QPalette::ToolTipBase, p.card);
    both(QPalette::ToolTipText, p.textPrimary);
    both(QPalette::Light, highContrast ? p.divider : QColor(Qt::white));
    both(QPalette::Midlight, p.divider);
    both(QPalette::Mid, highContrast ? p.divider : p.border);
    both(QPalette::Dark, p.textSecondary);
    both(QPalette::Shadow, highContrast ? p.border : QColor(Qt::black));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, p.textHint);
    return palette;
}

QString AppTheme::styleSheet(bool highContrast) {
    const ThemeTokens& t = highContrast ? highContrastTokens : lightTokens;
    const QHash<QString, QString> values{
        {QStringLiteral("primary"), css(t.primary)},
        {QStringLiteral("onPrimary"), css(t.onPrimary)},
        {QStringLiteral("primaryPressed"), css(t.primaryPressed)},
        {QStringLiteral("padX"), QString::number(buttonPaddingX)},
        {QStringLiteral("padY"), QString::number(buttonPaddingY)},
        {QStringLiteral("filledMin"), QString::number(contentHeight(buttonMinHeight, buttonPaddingY, 0))},
        {QStringLiteral("outlined"), css(t.outlined)},
        {QStringLiteral("outlinedWidth"), QString::number(t.outlinedWidth)},
        {QStringLiteral("outlinedMin"),
         QString::number(contentHeight(buttonMinHeight, buttonPaddingY, t.outlinedWidth))},
        {QStringLiteral("textButton"), css(t.textButton)},
        {QStringLiteral("textPadX"), QString::number(textButtonPaddingX)},
        {QStringLiteral("textPadY"), QString::number(textButtonPaddingY)},
        {QStringLiteral("textMin"), QString::number(contentHeight(buttonMinHeight, textButtonPaddingY, 0))},
        {QStringLiteral("disabledFill"), css(t.disabledFill)},
        {QStringLiteral("disabledText"), css(t.disabledText)},
        {QStringLiteral("secondaryText"), css(t.secondaryText)},
        {QStringLiteral("hintText"), css(t.hintText)},
        {QStringLiteral("error"), css(t.error)},
        {QStringLiteral("typeScale"), typeScaleSheet()},
        {QStringLiteral("appBarBackground"), css(t.appBarBackground)},
        {QStringLiteral("appBarForeground"), css(t.appBarForeground)},
        {QStringLiteral("card"), css(t.card)},
        {QStringLiteral("divider"), css(t.divider)},
        {QStringLiteral("dividerThickness"), QString::number(t.dividerThickness)},
        {QStringLiteral("dialogBackground"), css(t.dialogBackground)},
        {QStringLiteral("listPadX"), QString::number(24)},
        {QStringLiteral("listPadY"), QString::number(14)},
        {QStringLiteral("surface"), css(t.surface)},
        {QStringLiteral("onScreen"), css(t.onScreen)},
        {QStringLiteral("inputBorder"), css(t.inputBorder)},
        {QStringLiteral("inputBorderWidth"), QString::number(t.inputBorderWidth)},
        {QStringLiteral("inputFocus"), css(t.inputFocus)},
        {QStringLiteral("inputFocusWidth"), QString::number(t.inputFocusWidth)},
        // Thicker focus borders eat into the padding so the text does not move.
        {QStringLiteral("inputPadX"), QString::number(inputPaddingX)},
        {QStringLiteral("inputPadY"), QString::number(inputPaddingY)},
        {QStringLiteral("inputFocusPadX"), QString::number(inputPaddingX - (t.inputFocusWidth - t.inputBorderWidth))},
        {QStringLiteral("inputFocusPadY"), QString::number(inputPaddingY - (t.inputFocusWidth - t.inputBorderWidth))},
        {QStringLiteral("progressTrack"), css(t.progressTrack)},
        {QStringLiteral("menuBackground"), css(t.menuBackground)},
        {QStringLiteral("menuSelected"), css(t.menuSelected)},
        {QStringLiteral("onMenuSelected"), css(t.onMenuSelected)},
    };
    QString sheet = fill(QString::fromLatin1(commonSheet), values);
    if (highContrast) sheet += QString::fromLatin1(highContrastSheet);
    return sheet;
}

void AppTheme::apply(QApplication& app, bool highContrast) {
    // Installed once: replacing the style re-polishes every widget a second time.
    if (!app.property("tovakaAppStyle").toBool()) {
        QApplication::setStyle(new AppStyle);
        app.setProperty("tovakaAppStyle", true);
    }
    QApplication::setPalette(palette(highContrast));
    QApplication::setFont(font(TextRole::bodyMedium));
    app.setStyleSheet(styleSheet(highContrast));
}

}  // namespace tovaka
