/*
 * Shared building blocks for settings pages: a heading with a title, an optional subtitle and a
 * help button, a toggle row built on that heading, and a slider with value text, a reset button
 * and captions at its two ends. Texts come from a callback or from setters. They are redone in
 * retranslate after locale, palette and layout-direction changes, so a page does not rebuild these
 * controls when the language switches. percentText turns a factor into a whole percentage.
 */
#include "presentation/app_settings/settings_controls.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/localization/app_localizations.h"
#include "core/theme/app_palette_context.h"
#include "core/theme/app_theme.h"
#include "presentation/board/help_bubble.h"
#include "presentation/board_settings/board_setting_controls.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/wheel_scrolls_page.h"

namespace tovaka {

namespace {

// The changes after which texts, icon colors or caption alignments must be redone.
bool isRestyleEvent(const QEvent* event) {
    return event->type() == QEvent::LocaleChange || event->type() == QEvent::PaletteChange ||
           event->type() == QEvent::LayoutDirectionChange;
}

// A small, secondary-toned, wrapping label, used for heading subtitles and slider captions.
QLabel* makeSecondaryLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setProperty("textRole", AppTheme::roleName(TextRole::bodySmall));
    label->setProperty("tone", QStringLiteral("secondary"));
    label->setWordWrap(true);
    return label;
}

// A wrapped title that asks for the width of its text on one line: QLabel's own wish for a wrapped text is a
// fraction of eighty characters, which broke a three-word heading into three lines beside empty room. Given less,
// it wraps at the width it gets.
class HeadingTitleLabel : public QLabel {
public:
    using QLabel::QLabel;

    // Example: a bounding width of 181 and an advance of 180.3 (ceil 181) give 182. With no
    // margins that is the hint's width unless minimumSizeHint is wider, and the height is
    // heightForWidth at that width, which is one line.
    QSize sizeHint() const override {
        const QMargins frame = contentsMargins();
        // As wide as wrapping measures the line (bearings and shaping included, rounded up): a pixel short breaks
        // the last word off.
        const QRect unbroken =
            fontMetrics().boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), Qt::TextWordWrap, text());
        const int textWidth =
            std::max(unbroken.width(), static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())))) +
            1;
        // margin() counts on both sides, on top of the contents margins.
        const int oneLine = textWidth + 2 * margin() + frame.left() + frame.right();
        // The wrapped minimum stays a floor for very short texts.
        const int width = std::max(oneLine, minimumSizeHint().width());
        return {width, heightForWidth(width)};
    }
};

}  // namespace

// Rounds to the nearest whole number: 1.25 gives "125%", 0.333 gives "33%".
QString percentText(double factor) {
    return QStringLiteral("%1%").arg(static_cast<long long>(std::round(factor * 100.0)));
}

// ---------------------------------------------------------------------------------------------------------------
// SettingsHeading

SettingsHeading::SettingsHeading(const SettingsControlServices& services, HeadingTextsFor texts, TextRole titleRole,
                                 QWidget* parent)
    : QWidget(parent),
      services_(services),
      textsFor_(std::move(texts)),
      title_(new HeadingTitleLabel(this)),
      help_(new QToolButton(this)),
      subtitle_(makeSecondaryLabel(this)) {
    setObjectName(QStringLiteral("settings-heading"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSubtitleGap);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kBubbleGap);
    title_->setObjectName(QStringLiteral("settings-heading-title"));
    title_->setProperty("textRole", AppTheme::roleName(titleRole));
    title_->setWordWrap(true);
    help_->setObjectName(QStringLiteral("settings-heading-help"));
    help_->setAutoRaise(true);
    help_->setIconSize(QSize(20, 20));
    help_->setCursor(Qt::PointingHandCursor);
    connect(help_, &QToolButton::clicked, this, &SettingsHeading::toggleHelp);
    // The title gives up width before the bubble does, so a long title wraps and the bubble stays in view.
    row->addWidget(title_, 0);
    row->addWidget(help_, 0, Qt::AlignTop);
    // The stretch takes the rest of the row, so the title is not widened past its hint and the
    // help button sits right after the text.
    row->addStretch(1);
    column->addLayout(row);
    subtitle_->setObjectName(QStringLiteral("settings-heading-subtitle"));
    column->addWidget(subtitle_);
    // Fills the texts and the icon; until then texts_ is empty.
    retranslate();
}

// dismissHelp_ marks a bubble as possibly open: the next press dismisses it instead of opening
// another.
void SettingsHeading::toggleHelp() {
    if (dismissHelp_) {
        // Also after the bubble went away by itself: dismissing twice is harmless.
        std::exchange(dismissHelp_, {})();
        return;
    }
    // The bubble shows the help text from the last retranslate.
    dismissHelp_ = services_.helpBubble.show(help_, texts_.help);
}

void SettingsHeading::retranslate() {
    const AppLocalizations& l10n = AppLocalizations::of(this);
    // Without a texts callback every text is empty, which hides the subtitle.
    texts_ = textsFor_ ? textsFor_(l10n) : HeadingTexts{};
    title_->setText(texts_.title);
    subtitle_->setText(texts_.subtitle);
    subtitle_->setVisible(!texts_.subtitle.isEmpty());
    // The help button's accessible name and tooltip embed the title, so they are redone here too.
    help_->setAccessibleName(l10n.text(MessageId::stAboutTitle, {texts_.title}));
    help_->setToolTip(help_->accessibleName());
    const AppPalette& palette = AppPaletteContext::colors(this);
    if (services_.icons)
        help_->setIcon(services_.icons->icon(QStringLiteral("help"), palette.info));
    else
        help_->setText(QStringLiteral("?"));
}

void SettingsHeading::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (isRestyleEvent(event)) retranslate();
}

// ---------------------------------------------------------------------------------------------------------------
// SettingsToggle

SettingsToggle::SettingsToggle(const SettingsControlServices& services, HeadingTextsFor texts,
                               std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("settings-toggle"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(12);
    heading_ = new SettingsHeading(services, std::move(texts), TextRole::titleMedium, this);
    switch_ = makeSettingsSwitch(std::move(onChanged), this);
    switch_->setObjectName(QStringLiteral("settings-toggle-switch"));
    switch_->setAccessibleName(heading_->texts().title);
    row->addWidget(heading_, 1);
    row->addWidget(switch_, 0, Qt::AlignVCenter);
}

void SettingsToggle::setValue(bool on) {
    // Blocks the switch's signals, so setting the value from outside does not call onChanged back.
    const QSignalBlocker quiet(switch_);
    switch_->setChecked(on);
}

bool SettingsToggle::value() const { return switch_->isChecked(); }

void SettingsToggle::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The heading retranslates itself first (children get the event before their parent).
    if (event->type() == QEvent::LocaleChange) switch_->setAccessibleName(heading_->texts().title);
}

// ---------------------------------------------------------------------------------------------------------------
// SettingsSliderControl

SettingsSliderControl::SettingsSliderControl(QWidget* slider, const AppIcons* icons, QWidget* parent)
    : QWidget(parent),
      icons_(icons),
      slider_(slider),
      value_(new QLabel(this)),
      reset_(new QPushButton(this)),
      start_(makeSecondaryLabel(this)),
      end_(makeSecondaryLabel(this)) {
    setObjectName(QStringLiteral("settings-slider-control"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    value_->setObjectName(QStringLiteral("settings-slider-value"));
    value_->setProperty("textRole", AppTheme::roleName(TextRole::titleMedium));
    value_->setStyleSheet(QStringLiteral("font-weight: 700;"));
    reset_->setObjectName(QStringLiteral("settings-slider-reset"));
    reset_->setProperty("variant", QStringLiteral("text"));
    // Reset stays disabled until setOnReset gives it a callback.
    reset_->setEnabled(false);
    connect(reset_, &QPushButton::clicked, this, [this] {
        if (onReset_) onReset_();
    });
    top->addWidget(value_, 1);
    top->addWidget(reset_, 0);
    column->addLayout(top);
    // The control takes over the slider as its child.
    slider_->setParent(this);
    // The settings page scrolls: a wheel passing over the slider must not change the setting.
    scrollPageOnWheel(slider_);
    column->addWidget(slider_);
    auto* captions = new QHBoxLayout;
    captions->setContentsMargins(0, 0, 0, 0);
    start_->setObjectName(QStringLiteral("settings-slider-start"));
    end_->setObjectName(QStringLiteral("settings-slider-end"));

    start_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    end_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    captions->addWidget(start_, 1);
    captions->addWidget(end_, 1);
    column->addLayout(captions);
    retranslate();
}

void SettingsSliderControl::setValueText(const QString& text) { value_->setText(text); }

void SettingsSliderControl::setCaptions(const QString& start, const QString& end) {
    start_->setText(start);
    end_->setText(end);
}

void SettingsSliderControl::setOnReset(std::function<void()> onReset) {
    onReset_ = std::move(onReset);
    // An empty callback disables the button again.
    reset_->setEnabled(static_cast<bool>(onReset_));
}

void SettingsSliderControl::retranslate() {
    // Absolute sides: a caption such as "50%" would otherwise lean the way its own text runs.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // Example: in a right-to-left layout the start caption sits at the right edge and the end
    // caption at the left.
    start_->setAlignment((rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    end_->setAlignment((rightToLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute | Qt::AlignVCenter);
    reset_->setText(AppLocalizations::of(this).text(MessageId::bsResetToDefault));
    // Without an icon set the reset button shows its text only.
    if (icons_) reset_->setIcon(icons_->icon(QStringLiteral("refresh"), AppPaletteContext::colors(this).primary));
}

void SettingsSliderControl::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (isRestyleEvent(event)) retranslate();
}

}  // namespace tovaka
