/*
 * Shows the reading line: round home/back, clear, backspace, speak and magnifier buttons, an edit
 * button over the bar's end, and a chip row of tiles. It turns button presses into signals and
 * places every child by hand. setConfig and setTiles push state into the chip row and buttons;
 * relayout fixes the bar height and places children either in one row or, on a phone in portrait,
 * as a button row and a chip row. Layout runs again on resizes of this widget and of its top-level
 * window, because the phone/tablet class follows the window. An accessibility factory, installed
 * once, exposes the painted children as buttons.
 */
#include "presentation/widgets/reading_line.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/localization/app_localizations.h"
#include "core/responsive/responsive.h"
#include "core/theme/app_palette.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_math.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/reading_line_chip.h"
#include "presentation/widgets/reading_line_chip_row.h"
#include "presentation/widgets/reading_line_circle_button.h"
#include "presentation/widgets/reading_line_edit_button.h"
#include "presentation/widgets/tile_image.h"
#include "presentation/widgets/tile_play_trigger.h"

namespace tovaka {

namespace {

// Layout distances shared by relayout and barHeightFor.
constexpr double sideMargin = 12;
constexpr double topMargin = 8;
constexpr double bottomMargin = 8;
constexpr double buttonGap = 8;
constexpr double chipsGapAfterBackspace = 12;
constexpr double rowGap = 4;
constexpr double twoRowEditSpace = 48;
constexpr double singleRowEditInset = 10;
constexpr double twoRowEditInset = 8;

// Mixes each channel linearly and rounds; t = 0 gives a and t = 1 gives b. For example, red 0
// toward 255 at 0.08 gives 20.
QColor lerpColor(const QColor& a, const QColor& b, double t) {
    const auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()), mix(a.alpha(), b.alpha()));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Accessibility: the painted buttons and chips are buttons; a chip tells whether it is selected.

namespace {

// Exposes chips, circle buttons and the edit button as accessible buttons with one press action.
class ReadingLineButtonAccessible : public QAccessibleWidget {
public:
    explicit ReadingLineButtonAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (auto* chip = qobject_cast<ReadingLineChip*>(widget())) {
            s.selectable = true;
            s.selected = chip->isSelected();
        }
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    // The press action calls the same callbacks as a tap; a chip without onActivate, or an edit
    // button without onTap, does nothing.
    void doAction(const QString& name) override {
        if (name != pressAction()) return;
        if (auto* chip = qobject_cast<ReadingLineChip*>(widget())) {
            if (chip->onActivate) chip->onActivate();
        } else if (auto* button = qobject_cast<ReadingLineCircleButton*>(widget())) {
            button->activate();
        } else if (auto* edit = qobject_cast<ReadingLineEditButton*>(widget())) {
            if (edit->onTap) edit->onTap();
        }
    }
};

// Matches exact class names, so subclasses are not matched. Null is returned for anything else,
// leaving it to other factories.
QAccessibleInterface* readingLineAccessible(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return nullptr;
    if (className == QLatin1String(ReadingLineCircleButton::staticMetaObject.className()) ||
        className == QLatin1String(ReadingLineEditButton::staticMetaObject.className()) ||
        className == QLatin1String(ReadingLineChip::staticMetaObject.className()))
        return new ReadingLineButtonAccessible(widget);
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// ReadingLine

ReadingLine::Metrics ReadingLine::Metrics::of(bool phone) {
    return phone ? Metrics{52, 44, 52, 64, 92, 60} : Metrics{78, 62, 65, 79, 120, 76};
}

// Captures the services by value; each call builds a new TileImage for the reading-line animation
// context, tied to the given replay trigger.
ReadingLine::PictureFactory ReadingLine::tileImagePictures(const TilePictureServices& services) {
    return [services](const TileEntity& tile, TilePlayTrigger& replay, QWidget* parent) -> QWidget* {
        return new TileImage(services, tile, TileAnimationContext::readingLine, &replay, parent);
    };
}

ReadingLine::ReadingLine(const AppIcons& icons, const NeutralTextLanguage& neutral, PictureFactory pictures,
                         QWidget* parent)
    : QWidget(parent),
      icons_(icons),
      neutral_(neutral),
      homeButton_(new ReadingLineCircleButton(ReadingLineCircleButton::Kind::filled, icons, this)),
      clearButton_(new ReadingLineCircleButton(ReadingLineCircleButton::Kind::plain, icons, this)),
      backspaceButton_(new ReadingLineCircleButton(ReadingLineCircleButton::Kind::plain, icons, this)),
      speakButton_(new ReadingLineCircleButton(ReadingLineCircleButton::Kind::speak, icons, this)),
      magnifierButton_(new ReadingLineCircleButton(ReadingLineCircleButton::Kind::emphasised, icons, this)),
      editButton_(new ReadingLineEditButton(icons, this)),
      chips_(new ReadingLineChipRow(neutral, std::move(pictures), this)) {
    // A function-local static runs once per process, so the factory is installed once however many
    // reading lines exist.
    [[maybe_unused]] static const bool accessibleRegistered = [] {
        QAccessible::installFactory(&readingLineAccessible);
        return true;
    }();
    setObjectName(QStringLiteral("readingLine"));
    homeButton_->setObjectName(QStringLiteral("readingLineHomeOrBackButton"));
    clearButton_->setObjectName(QStringLiteral("readingLineClearButton"));
    backspaceButton_->setObjectName(QStringLiteral("readingLineBackspaceButton"));
    speakButton_->setObjectName(QStringLiteral("readingLineSpeakButton"));
    magnifierButton_->setObjectName(QStringLiteral("readingLineMagnifierButton"));
    editButton_->setObjectName(QStringLiteral("readingLineEditButton"));

    homeButton_->setAction([this] { emit homeOrBackRequested(); });
    clearButton_->setAction([this] { emit clearRequested(); });
    backspaceButton_->setAction([this] { onBackspace(); });
    speakButton_->setAction([this] { emit speakRequested(); });
    magnifierButton_->setAction([this] { emit magnifierToggleRequested(); });
    editButton_->onPressStart = [this] { emit editPressStarted(); };
    editButton_->onTap = [this] { emit editTapped(); };
    editButton_->onPressCancel = [this] { emit editPressCancelled(); };
    chips_->onTap = [this](int index) { emit chipTapped(index); };

    // The edit button lies over the bar's end.
    editButton_->raise();
    // Applying the default config_ fills the chips, sets up the buttons and fixes the height.
    setConfig(config_);
}

ReadingLine::~ReadingLine() = default;

// Derived colours are compared, so a change that maps to the same colour does not repaint the bar;
// for example, any background change while high-contrast mode is on.
void ReadingLine::setConfig(const ReadingLineConfig& config) {
    // The bar itself is only its colour: chips and buttons repaint themselves when theirs change, so a new word
    // repaints its chip, not the whole strip.
    const bool barChanged = barColorFor(config.backgroundColor, config.highContrastMode) !=
                            barColorFor(config_.backgroundColor, config_.highContrastMode);
    config_ = config;
    chips_->setItems(config_.tiles, config_.selectedIndex,
                     ChipOptions{config_.displayMode, isPhone(), AppPaletteContext::isDark(palette())},
                     config_.isKeyboard && config_.showSpaceIndicator);
    updateButtons();
    relayout();
    if (barChanged) update();
}

void ReadingLine::setTiles(const TileList& tiles, std::optional<int> selectedIndex) {
    const bool wasEmpty = config_.tiles.empty();
    config_.tiles = tiles;
    config_.selectedIndex = selectedIndex;
    chips_->setItems(config_.tiles, config_.selectedIndex,
                     ChipOptions{config_.displayMode, isPhone(), AppPaletteContext::isDark(palette())},
                     config_.isKeyboard && config_.showSpaceIndicator);
    // Only the emptiness of the tiles affects the buttons (enabled states), so they are updated
    // only when it flips.
    if (wasEmpty != tiles.empty()) updateButtons();
    // Only tablets grow with their chips; elsewhere the row keeps its geometry.
    if (!isPhone()) relayout();
}

void ReadingLine::setLockProgress(double progress) {
    lockProgress_ = progress;
    editButton_->setProgress(progress, isPhone(), 0.75 * ResponsiveContext(this).windowSize().width());
}

void ReadingLine::setAnimationsEnabled(bool enabled) {
    animationsEnabled_ = enabled;
    for (auto* button : {homeButton_, clearButton_, backspaceButton_, speakButton_, magnifierButton_})
        button->setAnimationsEnabled(enabled);
    editButton_->setAnimationsEnabled(enabled);
    chips_->setAnimationsEnabled(enabled);
}

QWidget* ReadingLine::editButton() const { return editShown() ? editButton_ : nullptr; }

bool ReadingLine::isPhone() const { return ResponsiveContext(this).isPhone(); }

bool ReadingLine::isTwoRowLayout() const { return ResponsiveContext(this).isPhonePortrait(); }

Qt::LayoutDirection ReadingLine::sentenceDirection() const { return chips_->direction(); }

double ReadingLine::chipScrollOffset() const { return chips_->offset(); }

double ReadingLine::chipMaxScrollOffset() const { return chips_->maxOffset(); }

void ReadingLine::setChipScrollOffset(double offset) { chips_->setOffset(offset); }

// Dark themes also count as high contrast for the buttons.
bool ReadingLine::themeHighContrast() const {
    return AppPaletteContext::colors(this).isHighContrast || AppPaletteContext::isDark(palette());
}

bool ReadingLine::editShown() const { return config_.editable && config_.editTapOffered; }

double ReadingLine::bottomInset() const {
    // The bottom safe inset applies only on phones with the bar at the bottom, and a negative
    // value counts as 0.
    return isPhone() && !config_.atTop ? std::max(0.0, config_.bottomSafeInset) : 0.0;
}

// High-contrast mode overrides everything. An invalid colour gives the light surface; a dark
// background moves 8% toward white and a light one 5% toward black.
QColor ReadingLine::barColorFor(const QColor& background, bool highContrastMode) {
    if (highContrastMode) return AppPalette::highContrast().background;
    if (!background.isValid()) return AppPalette::light().surface;
    if (color_math::isDark(background, color_math::AtLimit::dark))
        return lerpColor(background, QColor::fromRgba(color_math::white), 0.08);
    return lerpColor(background, QColor::fromRgba(color_math::black), 0.05);
}

// Only phones are clamped; for example, a scaled size of 78 becomes 64 and 40 becomes 44.
double ReadingLine::actionSizeFor(bool phone, double buttonScale) {
    const double size = Metrics::of(phone).actionButton * buttonScale;
    return phone ? std::clamp(size, 44.0, 64.0) : size;
}

// The width argument is not used. Two rows stack margins, chips, gap, button and inset. A phone
// single row takes the larger of content and minimum, then adds the inset. A tablet also fits the
// chips' natural height and has no inset.
double ReadingLine::barHeightFor(double) const {
    const bool phone = isPhone();
    const Metrics metrics = Metrics::of(phone);
    const double button = actionSizeFor(phone, config_.buttonScale);
    const bool wordOnly = config_.displayMode == ReadingLineDisplayMode::wordOnly;
    const double inset = bottomInset();
    if (isTwoRowLayout())
        return topMargin + (wordOnly ? twoRowChipsHeightWordOnly : twoRowChipsHeight) + rowGap + button + bottomMargin +
               inset;
    const double minimum = wordOnly ? metrics.barHeightWordOnly : metrics.barHeight;
    if (phone) return std::max(topMargin + bottomMargin + button, minimum) + inset;
    return std::max(minimum, std::max(button, chips_->naturalHeight()) + topMargin + bottomMargin);
}

QSize ReadingLine::sizeHint() const { return {400, static_cast<int>(std::ceil(barHeightFor(width())))}; }

// Zero minimum width lets the bar be squeezed sideways; the height is the hint's.
QSize ReadingLine::minimumSizeHint() const { return {0, sizeHint().height()}; }

void ReadingLine::updateButtons() {
    const AppPalette& colors = AppPaletteContext::colors(this);
    const bool highContrast = themeHighContrast();
    const bool dark = AppPaletteContext::isDark(palette());
    const bool empty = config_.tiles.empty();
    const bool phone = isPhone();
    const AppLocalizations& texts = AppLocalizations::of(this);

    homeButton_->setHighContrast(config_.highContrastMode);
    homeButton_->setDarkTheme(dark);
    homeButton_->setIcon(config_.canGoBack ? QStringLiteral("arrow_back") : QStringLiteral("home"),
                         config_.canGoBack && isRightToLeft());
    homeButton_->setAccessibleName(config_.canGoBack ? texts.commonBack() : texts.screenHome());

    // Clear and backspace exist only while editing a board or using the keyboard.
    const bool editing = config_.editable || config_.isKeyboard;
    clearButton_->setVisible(editing);
    clearButton_->setIcon(QStringLiteral("close"), false);
    clearButton_->setColor(colors.error);
    clearButton_->setEnabled(!empty);
    clearButton_->setAccessibleName(texts.readingLineClear());

    backspaceButton_->setVisible(editing);
    backspaceButton_->setIcon(QStringLiteral("backspace"), true);
    backspaceButton_->setColor(colors.textPrimary);
    backspaceButton_->setEnabled(!empty);
    backspaceButton_->setAccessibleName(texts.readingLineDelete());

    speakButton_->setIcon(QStringLiteral("volume_up"), false);
    speakButton_->setEnabled(!empty);
    speakButton_->setAccessibleName(texts.readingLineSpeak());

    magnifierButton_->setVisible(phone);
    magnifierButton_->setGlyph(config_.magnifierOn ? ReadingLineCircleButton::Glyph::zoomOut
                                                   : ReadingLineCircleButton::Glyph::zoomIn);
    // When the magnifier is on, its colour comes from the light palette whatever the theme.
    magnifierButton_->setColor(config_.magnifierOn ? AppPalette::light().primaryDark : colors.textPrimary);
    magnifierButton_->setAccessibleName(texts.readingLineMagnifier());

    for (auto* button : {clearButton_, backspaceButton_, speakButton_, magnifierButton_})
        button->setHighContrast(highContrast);

    editButton_->setVisible(editShown());
    editButton_->setAccessibleName(texts.readingLineEditBoard());
    editButton_->setState(Metrics::of(phone).editButton, config_.editLocked, highContrast, colors);
}

// The keyboard deletes a letter. With a chip selected, backspace re-emits a tap on that chip;
// otherwise the last chip is deleted.
void ReadingLine::onBackspace() {
    if (config_.isKeyboard)
        emit backspaceLetterRequested();
    else if (config_.selectedIndex)
        emit chipTapped(*config_.selectedIndex);
    else
        emit deleteLastRequested();
}

void ReadingLine::relayout() {
    const bool phone = isPhone();
    // A change of screen class rebuilds chips and buttons with the new metrics before anything is
    // measured.
    if (phone != lastPhone_) {
        lastPhone_ = phone;
        // Metrics of chips and buttons follow the screen class.
        chips_->setItems(config_.tiles, config_.selectedIndex,
                         ChipOptions{config_.displayMode, phone, AppPaletteContext::isDark(palette())},
                         config_.isKeyboard && config_.showSpaceIndicator);
        updateButtons();
    }
    const int wanted = static_cast<int>(std::ceil(barHeightFor(width())));
    // The height is fixed only when it differs, so repeated relayouts do not keep requesting
    // geometry updates.
    if (minimumHeight() != wanted || maximumHeight() != wanted) {
        setFixedHeight(wanted);
        updateGeometry();
    }

    const Metrics metrics = Metrics::of(phone);
    const double button = actionSizeFor(phone, config_.buttonScale);
    const double W = width();
    const double H = height();
    const double inset = bottomInset();
    const bool rtl = isRightToLeft();
    const bool edit = editShown();
    const bool editing = config_.editable || config_.isKeyboard;

    for (auto* b : {homeButton_, clearButton_, backspaceButton_, speakButton_, magnifierButton_})
        b->setDiameter(button);

    // Logical x from the interface's start edge.
    const auto place = [&](QWidget* widget, double x, double y, double w, double h) {
        const double left = rtl ? W - x - w : x;
        widget->setGeometry(QRectF(left, y, w, h).toRect());
    };

    chips_->setScaleToFit(phone);
    if (isTwoRowLayout()) {
        const double chipsHeight =
            config_.displayMode == ReadingLineDisplayMode::wordOnly ? twoRowChipsHeightWordOnly : twoRowChipsHeight;
        const double buttonsY = config_.atTop ? topMargin : topMargin + chipsHeight + rowGap;
        const double chipsY = config_.atTop ? topMargin + button + rowGap : topMargin;
        double x = sideMargin;
        place(homeButton_, x, buttonsY, button, button);
        x += button + buttonGap;
        if (editing) {
            place(clearButton_, x, buttonsY, button, button);
            x += button + buttonGap;
            place(backspaceButton_, x, buttonsY, button, button);
        }
        // Reserves 48 px at the end for the edit button when it is shown. Magnifier and speak are
        // placed from the end, magnifier outermost.
        double end = W - sideMargin - (edit ? twoRowEditSpace : 0);
        place(magnifierButton_, end - button, buttonsY, button, button);
        end -= button + buttonGap;
        place(speakButton_, end - button, buttonsY, button, button);
        // In two rows the chips take the full width between the side margins.
        place(chips_, sideMargin, chipsY, std::max(0.0, W - 2 * sideMargin), chipsHeight);

        // The edit button sits 8 px from the top when the bar is at the top; otherwise it sits 8
        // px above the safe inset at the bottom.
        const double editY = config_.atTop ? twoRowEditInset : H - twoRowEditInset - inset - button;
        editButton_->setAnchor(QRectF(0, editY, W, button), rtl);
    } else {
        const double contentTop = topMargin;
        const double contentHeight = std::max(0.0, H - topMargin - bottomMargin - inset);
        const double buttonY = contentTop + (contentHeight - button) / 2;
        double x = sideMargin;
        place(homeButton_, x, buttonY, button, button);
        x += button + buttonGap;
        if (editing) {
            place(clearButton_, x, buttonY, button, button);
            x += button + buttonGap;
            place(backspaceButton_, x, buttonY, button, button);
            x += button + chipsGapAfterBackspace;
        }
        // A single row reserves the edit button's width plus 4 px; the magnifier is placed only on
        // phones.
        double end = W - sideMargin - (edit ? metrics.editButton + 4 : 0);
        if (phone) {
            place(magnifierButton_, end - button, buttonY, button, button);
            end -= button + buttonGap;
        }
        place(speakButton_, end - button, buttonY, button, button);
        end -= button + buttonGap;
        // The chips get the space between the last start-side button and the speak button, never
        // negative.
        place(chips_, x, contentTop, std::max(0.0, end - x), contentHeight);

        const double editTop = singleRowEditInset;
        // The edit anchor spans the bar's height less 10 px at top and bottom and the inset.
        const double editHeight = std::max(0.0, H - singleRowEditInset - singleRowEditInset - inset);
        editButton_->setAnchor(QRectF(0, editTop, W, editHeight), rtl);
    }
    // Progress is applied again because the window width or screen class may have changed; raising
    // again keeps the edit button on top.
    editButton_->setProgress(lockProgress_, phone, 0.75 * ResponsiveContext(this).windowSize().width());
    editButton_->raise();
}

void ReadingLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), barColorFor(config_.backgroundColor, config_.highContrastMode));
}

void ReadingLine::resizeEvent(QResizeEvent*) { relayout(); }

void ReadingLine::changeEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::PaletteChange:
            // A palette change runs setConfig again, because chip options, button colours and the
            // bar colour depend on the theme.
            setConfig(config_);
            break;
        case QEvent::LayoutDirectionChange:
        case QEvent::LocaleChange:
            updateButtons();
            relayout();
            break;
        default:
            break;
    }
    QWidget::changeEvent(event);
}

bool ReadingLine::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The screen class comes from the window: follow its resizes, also those that leave this width alone.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
        QWidget* top = window();
        if (top != watchedWindow_) {
            if (watchedWindow_) watchedWindow_->removeEventFilter(this);
            watchedWindow_ = top;
            if (top != this) top->installEventFilter(this);
        }
        relayout();
    }
    return handled;
}

bool ReadingLine::eventFilter(QObject* watched, QEvent* event) {
    // The base result is returned, so the window's events are never consumed here.
    if (watched == watchedWindow_ && event->type() == QEvent::Resize) relayout();
    return QWidget::eventFilter(watched, event);
}

}  // namespace tovaka
