/*
 * Builds the application's fonts, QPalette and style sheet from the type scale, the AppPalette
 * tokens and per-theme sizes. The style sheet is a template whose @name@ markers are replaced from
 * a hash of token colours and pixel sizes. apply installs the Fusion-based AppStyle and a
 * KeyboardFocusFrame once, then sets the palette, font and sheet each time it is called.
 * KeyboardFocusFrame is an application-wide event filter that keeps one QFrame placed around the
 * widget that got focus by the keyboard.
 */
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <array>

#include "core/theme/app_palette.h"
#include "core/theme/app_style.h"
#include "core/theme/settings_section_colors.h"

namespace tovaka {

namespace {

// One line of the type scale. The role field is not read: rowFor finds a row by its position in
// the array.
struct TypeScaleRow {
    TextRole role;
    const char* name;
    int pixelSize;
    int weight;
};

// rowFor indexes this array by the enum's numeric value, so the row at index i must be the role
// whose value is i.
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

// std::array::at throws std::out_of_range for any value of 8 or more.
const TypeScaleRow& rowFor(TextRole role) { return typeScale.at(static_cast<std::size_t>(role)); }

// Component sizes of the two themes; their colours are AppPalette tokens. Components that the light theme leaves to
// the toolkit's defaults get tokens of their own, since Qt's own defaults do not follow the colour scheme.
struct ThemeSizes {
    // Border width of outlined buttons in px; it is also subtracted in outlinedButtonMinHeight.
    int outlinedWidth;
    // Height of divider frames and of menu separators.
    int dividerThickness;
    int inputBorderWidth;
    // Must not be smaller than inputBorderWidth: the difference is taken from the input padding
    // while the field has focus.
    int inputFocusWidth;
};

// Used whenever highContrast is false, both in styleSheet and in outlinedButtonMinHeight.
constexpr ThemeSizes lightSizes{
    // The design's 1.5 wide outline; style sheet borders are whole pixels.
    .outlinedWidth = 2,
    .dividerThickness = 1,
    .inputBorderWidth = 1,
    .inputFocusWidth = 2,
};

constexpr ThemeSizes highContrastSizes{
    .outlinedWidth = 2,
    // The design's 1.5 thick divider, in whole pixels.
    .dividerThickness = 2,
    .inputBorderWidth = 2,
    .inputFocusWidth = 3,
};

// The outer height of every button kind. contentHeight turns it into min-height: filled 56 - 28 =
// 28, outlined 56 - 28 - 4 = 24, text 56 - 16 = 40.
constexpr int buttonMinHeight = 56;
constexpr int buttonPaddingX = 24;
constexpr int buttonPaddingY = 14;
constexpr int textButtonPaddingX = 12;
constexpr int textButtonPaddingY = 8;
constexpr int inputPaddingX = 12;
constexpr int inputPaddingY = 10;
// The frame's line width. Together with a pixel of air it makes up AppStyle::focusFrameMargin (3).
constexpr int focusFrameWidth = 2;

// Writes a colour in style sheet syntax. Opaque colours become lowercase "#rrggbb", for example
// 0xFF7CB67C gives "#7cb67c". Translucent colours give rgba with alpha as 0–255, for example
// 0x1F2D3436 gives "rgba(45, 52, 54, 31)".
QString css(const QColor& token) {
    const QRgb color = token.rgba();
    // Masking drops the alpha byte, and the six-wide zero padding keeps leading zeros, so black
    // gives "#000000" rather than "#0".
    if (qAlpha(color) == 255) return QStringLiteral("#%1").arg(color & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(qRed(color))
        .arg(qGreen(color))
        .arg(qBlue(color))
        .arg(qAlpha(color));
}

// Style sheet min-height counts the content only; the design's heights include padding and border.
int contentHeight(int outerHeight, int paddingY, int borderWidth) {
    // For example, 56 outer, 14 padding and a 2 px border give 56 - 28 - 4 = 24. The result can go
    // negative if the padding and borders exceed the outer height.
    return outerHeight - 2 * paddingY - 2 * borderWidth;
}

// Replaces every @key@ with its value. A marker with no key in the hash stays in the text as it
// is. QHash order is unspecified, so no value may contain another @key@ marker.
QString fill(QString text, const QHash<QString, QString>& values) {
    for (auto it = values.begin(); it != values.end(); ++it) text.replace(u'@' + it.key() + u'@', it.value());
    return text;
}

// Rules are keyed on dynamic properties (variant, role, tone, textRole, error). A widget that
// changes such a property after it is polished keeps its old look until it is polished again.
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

QToolButton[variant="segment"] {
    background-color: @card@; color: @onScreen@; border: 1px solid @inputBorder@; border-radius: 12px;
    padding: 8px 16px; margin: 0px 4px; min-height: 24px; font-size: 18px; font-weight: 500;
}
QToolButton[variant="segment"]:checked {
    background-color: @selectedOption@; color: @primary@; border: 2px solid @primary@; padding: 7px 15px;
    font-weight: 700;
}
QToolButton[variant="segment"]:disabled { color: @disabledText@; border-color: @disabledFill@; }
/* A chosen segment of a disabled selector still reads as chosen: its frame and wash stay, its word quiets. */
QToolButton[variant="segment"]:checked:disabled {
    background-color: @selectedOption@; color: @disabledText@; border: 2px solid @primary@;
}

QFrame[role="focusFrame"] {
    background-color: transparent; border: @focusWidth@px solid @primary@; border-radius: 14px;
}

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
QMenu::item:disabled { color: @disabledText@; }
QMenu::separator { height: @dividerThickness@px; background-color: @divider@; }

QToolTip { background-color: @card@; color: @onScreen@; border: 1px solid @inputBorder@; }
)";

// Only the high-contrast theme styles these; the light theme leaves them to their owners.
const char* const highContrastSheet = R"(
QMenu { border-radius: 12px; font-size: 20px; }
QFrame[role="bottomSheet"] {
    background-color: @card@; border: 2px solid @border@;
    border-top-left-radius: 24px; border-top-right-radius: 24px;
    border-bottom-left-radius: 0px; border-bottom-right-radius: 0px;
}
QFrame[role="snackBar"] { background-color: @card@; border-radius: 12px; }
QFrame[role="snackBar"] QLabel { color: @onScreen@; font-size: 20px; }
QFrame[role="snackBar"] QPushButton { background-color: transparent; color: @primary@; }
)";

// One frame around the control that has the keyboard focus, drawn outside the control so that its own look stays
// as it is: a QFrame with the role "focusFrame", which the sheet draws (primary, 2 px). It follows focus that moves
// by the keyboard (Tab, Shift+Tab, a shortcut) and goes when the focus moves by a click or leaves. Text fields show
// their focus in their own outline, switches in their own ring; areas that scroll show it in their rows. The frame
// lies in the page that holds the control (the content of the scroll area around it, else the window), not in the
// control's own parent, whose edge would cut it where the control stands against it.
class KeyboardFocusFrame : public QObject {
public:
    // The object name lets apply find an existing instance and skip creating a second one. Because
    // the filter is on qApp, it sees the events of every object in the application.
    explicit KeyboardFocusFrame(QObject* parent) : QObject(parent) {
        setObjectName(QStringLiteral("keyboardFocusFrame"));
        qApp->installEventFilter(this);
    }

protected:
    // Handles three cases. Focus moving in moves or hides the frame, the target losing focus hides
    // it, and geometry or visibility changes of the target or any ancestor re-place it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::FocusIn && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Any other reason, such as a mouse click or window activation, makes follow(nullptr)
            // hide the frame.
            const bool byKeyboard =
                reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
            // A FocusIn can reach a widget that is not the application's focus widget. Only the
            // widget that actually holds focus moves the frame.
            if (widget == QApplication::focusWidget())
                follow(byKeyboard && AppStyle::takesFocusFrame(widget) ? widget : nullptr);
        } else if (type == QEvent::FocusOut && watched == target_) {
            // Only the current target's FocusOut matters; FocusOut events of other widgets pass
            // through untouched.
            follow(nullptr);
        } else if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide ||
                    type == QEvent::ParentChange) &&
                   target_ && watched->isWidgetType() &&
                   (watched == target_ || static_cast<QWidget*>(watched)->isAncestorOf(target_))) {
            // Posted: the target's own geometry is final once its move has been handled.
            QMetaObject::invokeMethod(this, &KeyboardFocusFrame::place, Qt::QueuedConnection);
        }
        // The filter only watches: it always returns the base result and never swallows an event.
        return QObject::eventFilter(watched, event);
    }

private:
    // The page the frame lies in: the content of the nearest scroll area around the widget, else its window.
    static QWidget* pageOf(QWidget* widget) {
        // With no scroll area around the widget, the page is the top-level window.
        QWidget* page = widget->window();
        // The walk starts at the parent and tests each ancestor's parent. A widget placed directly
        // in a viewport therefore gets a page further out, not the viewport itself.
        for (QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
            if (w->parentWidget() && w->parentWidget()->objectName() == QLatin1String("qt_scrollarea_viewport")) {
                page = w;
                break;
            }
        return page;
    }

    // The target is stored before anything else, so a null target also makes place() and later
    // events treat the frame as unused.
    void follow(QWidget* widget) {
        target_ = widget;
        if (!widget) {
            // The frame is only hidden, not deleted, so the next keyboard focus in the same page
            // reuses it.
            if (frame_) frame_->hide();
            return;
        }
        QWidget* page = pageOf(widget);
        // A child widget only draws inside its parent, so a target in another page needs a new
        // frame. The old frame is deleted, and delete of a null pointer does nothing.
        if (!frame_ || frame_->parentWidget() != page) {
            delete frame_.data();
            frame_ = new QFrame(page);
            frame_->setObjectName(QStringLiteral("keyboard-focus-frame"));
            frame_->setProperty("role", QStringLiteral("focusFrame"));
            // Clicks pass through the frame to the control and its neighbours. NoFocus keeps the
            // frame from taking focus, which would send it its own FocusIn.
            frame_->setAttribute(Qt::WA_TransparentForMouseEvents);
            frame_->setFocusPolicy(Qt::NoFocus);
        }
        place();
    }

    // Runs directly from follow and also queued from the event filter. By the time a queued call
    // runs, the target may have been deleted, hidden or reparented.
    void place() {
        if (!frame_) return;
        if (!target_ || !target_->isVisible() ||
            (frame_->parentWidget() != target_->window() && !frame_->parentWidget()->isAncestorOf(target_))) {
            frame_->hide();
            return;
        }
        const int m = AppStyle::focusFrameMargin;
        // The target's origin mapped into the page's coordinates, so the frame stays correct
        // through any depth of nesting.
        const QRect at(target_->mapTo(frame_->parentWidget(), QPoint(0, 0)), target_->size());
        // Grows by 3 px on each side: a 100×40 control at (10, 20) gives a frame at (7, 17),
        // 106×46.
        frame_->setGeometry(at.adjusted(-m, -m, m, m));
        // Raised so that siblings created after the frame, or later raised, do not cover it.
        frame_->raise();
        frame_->show();
    }

    // QPointer becomes null when its object is destroyed, so a deleted target or frame reads as
    // null and is never touched.
    QPointer<QWidget> target_;
    QPointer<QFrame> frame_;
};

// One rule per row, for example QLabel[textRole="bodyMedium"] { font-size: 18px; font-weight: 400;
// }. The result is put in at the @typeScale@ marker.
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

// The second family is used for characters the first one lacks. Size and weight come from the same
// row the style sheet uses, so widgets that set this font match labels styled through textRole.
QFont AppTheme::font(TextRole role) {
    QFont font;
    font.setFamilies({QStringLiteral("Heebo"), QStringLiteral("NotoSansArabic")});
    font.setPixelSize(pixelSize(role));
    font.setWeight(weight(role));
    return font;
}

int AppTheme::pixelSize(TextRole role) { return rowFor(role).pixelSize; }

// The table's weights are on Qt 6's 100–900 QFont::Weight scale, so 700 casts to QFont::Bold and
// 400 to QFont::Normal.
QFont::Weight AppTheme::weight(TextRole role) { return static_cast<QFont::Weight>(rowFor(role).weight); }

QString AppTheme::roleName(TextRole role) { return QLatin1String(rowFor(role).name); }

// Every role is set for all colour groups alike. Afterwards the Disabled group's text roles are
// changed to textHint.
QPalette AppTheme::palette(bool highContrast) {
    const AppPalette& p = highContrast ? AppPalette::highContrast() : AppPalette::light();
    QPalette palette;
    const auto both = [&palette](QPalette::ColorRole role, const QColor& color) {
        palette.setColor(QPalette::All, role, color);
    };
    // Must be the background token: AppPaletteContext picks the palette from this role's
    // lightness, 247 for light and 0 for black.
    both(QPalette::Window, p.background);
    both(QPalette::WindowText, p.textPrimary);
    both(QPalette::Base, p.surface);
    // In high contrast the divider is 757575. The card 1A1A1A gives alternate rows a darker shade
    // on the black base.
    both(QPalette::AlternateBase, highContrast ? p.card : p.divider);
    both(QPalette::Text, p.textPrimary);
    both(QPalette::Button, p.card);
    both(QPalette::ButtonText, p.textPrimary);
    both(QPalette::BrightText, p.brightText);
    both(QPalette::Highlight, p.primary);
    both(QPalette::HighlightedText, p.onPrimary);
    both(QPalette::Link, p.primary);
    both(QPalette::LinkVisited, p.primaryDark);
    both(QPalette::PlaceholderText, highContrast ? p.textSecondary : p.textHint);
    both(QPalette::ToolTipBase, p.card);
    both(QPalette::ToolTipText, p.textPrimary);
    both(QPalette::Light, p.bevelLight);
    both(QPalette::Midlight, p.divider);
    both(QPalette::Mid, highContrast ? p.divider : p.border);
    both(QPalette::Dark, p.textSecondary);
    both(QPalette::Shadow, p.bevelShadow);
    // Runs after the All-group calls, which would otherwise overwrite these Disabled colours.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, p.textHint);
    return palette;
}

// The same palette and sizes feed every marker, and both sheets are filled in one pass.
QString AppTheme::styleSheet(bool highContrast) {
    const AppPalette& p = highContrast ? AppPalette::highContrast() : AppPalette::light();
    const ThemeSizes& s = highContrast ? highContrastSizes : lightSizes;
    // The focus padding keeps border plus padding constant. Light goes from 1 + 12 to 2 + 11, and
    // high contrast from 2 + 12 to 3 + 11.
    const QHash<QString, QString> values{
        {QStringLiteral("primary"), css(p.primary)},
        {QStringLiteral("onPrimary"), css(p.onPrimary)},
        {QStringLiteral("primaryPressed"), css(p.primaryPressed)},
        {QStringLiteral("padX"), QString::number(buttonPaddingX)},
        {QStringLiteral("padY"), QString::number(buttonPaddingY)},
        {QStringLiteral("filledMin"), QString::number(contentHeight(buttonMinHeight, buttonPaddingY, 0))},
        {QStringLiteral("outlined"), css(p.outlinedButton)},
        {QStringLiteral("outlinedWidth"), QString::number(s.outlinedWidth)},
        {QStringLiteral("outlinedMin"),
         QString::number(contentHeight(buttonMinHeight, buttonPaddingY, s.outlinedWidth))},
        {QStringLiteral("textButton"), css(p.primary)},
        {QStringLiteral("textPadX"), QString::number(textButtonPaddingX)},
        {QStringLiteral("textPadY"), QString::number(textButtonPaddingY)},
        {QStringLiteral("textMin"), QString::number(contentHeight(buttonMinHeight, textButtonPaddingY, 0))},
        {QStringLiteral("disabledFill"), css(p.disabledFill)},
        {QStringLiteral("disabledText"), css(p.disabledText)},
        {QStringLiteral("secondaryText"), css(p.textSecondary)},
        {QStringLiteral("hintText"), css(p.textHint)},
        {QStringLiteral("error"), css(p.error)},
        {QStringLiteral("typeScale"), typeScaleSheet()},
        {QStringLiteral("appBarBackground"), css(p.surface)},
        {QStringLiteral("appBarForeground"), css(p.textPrimary)},
        {QStringLiteral("card"), css(p.card)},
        {QStringLiteral("divider"), css(p.dividerRule)},
        {QStringLiteral("dividerThickness"), QString::number(s.dividerThickness)},
        {QStringLiteral("dialogBackground"), css(p.card)},
        {QStringLiteral("listPadX"), QString::number(24)},
        {QStringLiteral("listPadY"), QString::number(14)},
        {QStringLiteral("surface"), css(p.surface)},
        {QStringLiteral("onScreen"), css(p.textPrimary)},
        {QStringLiteral("inputBorder"), css(p.border)},
        {QStringLiteral("inputBorderWidth"), QString::number(s.inputBorderWidth)},
        {QStringLiteral("inputFocus"), css(p.primary)},
        {QStringLiteral("inputFocusWidth"), QString::number(s.inputFocusWidth)},
        // Thicker focus borders eat into the padding so the text does not move.
        {QStringLiteral("inputPadX"), QString::number(inputPaddingX)},
        {QStringLiteral("inputPadY"), QString::number(inputPaddingY)},
        {QStringLiteral("inputFocusPadX"), QString::number(inputPaddingX - (s.inputFocusWidth - s.inputBorderWidth))},
        {QStringLiteral("inputFocusPadY"), QString::number(inputPaddingY - (s.inputFocusWidth - s.inputBorderWidth))},
        {QStringLiteral("progressTrack"), css(p.progressTrack)},
        {QStringLiteral("menuBackground"), css(p.card)},
        {QStringLiteral("menuSelected"), css(p.menuSelected)},
        {QStringLiteral("onMenuSelected"), css(p.onMenuSelected)},
        {QStringLiteral("border"), css(p.border)},
        {QStringLiteral("selectedOption"), css(QColor::fromRgba(settings_section_colors::selectedOptionFill))},
        {QStringLiteral("focusWidth"), QString::number(focusFrameWidth)},
    };
    QString sheet = QString::fromLatin1(commonSheet);
    // Appended after the common rules, so a high-contrast rule of equal specificity, such as
    // QMenu, adds to or overrides the common one.
    if (highContrast) sheet += QString::fromLatin1(highContrastSheet);
    sheet = fill(sheet, values);
    return sheet;
}

// For a 56 px outline in high contrast: 56 - 28 - 4 = 24.
int AppTheme::outlinedButtonMinHeight(int outerHeight, bool highContrast) {
    return contentHeight(outerHeight, buttonPaddingY, (highContrast ? highContrastSizes : lightSizes).outlinedWidth);
}

void AppTheme::apply(QApplication& app, bool highContrast) {
    // Installed once: replacing the style re-polishes every widget a second time.
    if (!app.property("tovakaAppStyle").toBool()) {
        // QApplication takes ownership of the style, so nothing here deletes it.
        QApplication::setStyle(new AppStyle);
        app.setProperty("tovakaAppStyle", true);
    }
    // Looks only at direct children of the application. A second apply, for example on a theme
    // switch, finds the existing filter instead of adding another.
    if (!app.findChild<QObject*>(QStringLiteral("keyboardFocusFrame"), Qt::FindDirectChildrenOnly))
        new KeyboardFocusFrame(&app);
    // The palette goes in before the style sheet. Code that picks colours through
    // AppPaletteContext while the sheet repolishes widgets then already sees the new Window
    // colour.
    QApplication::setPalette(palette(highContrast));
    QApplication::setFont(font(TextRole::bodyMedium));
    app.setStyleSheet(styleSheet(highContrast));
}

}  // namespace tovaka
