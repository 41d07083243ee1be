/*
 * Three slider settings built on SettingsSliderControl. DebouncedSettingSlider keeps the shown
 * value in current_ and a waiting write in pendingStored_. changeTo fills both and restarts a
 * single-shot timer, flush hands the stored form to onChanged, and setStoredValue adopts the
 * owner's value only while nothing waits. Subclasses supply the conversions and showCurrent, and
 * must call setSliderWidget before the first redraw. TileSpacingSetting works differently: it
 * previews each dragged value, saves on release through an awaited callback, and rolls the display
 * back if that save throws.
 */
#include "presentation/app_settings/settings_sliders.h"

#include <QEvent>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/localization/app_localizations.h"
#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "presentation/widgets/app_toast.h"
#include "presentation/widgets/log_scale_slider.h"

namespace tovaka {

namespace {

// Within 0.01 of 1.0 counts as the default and hides the reset: 0.995 shows none, 0.99 offers one.
bool awayFromDefault(double value) { return std::abs(value - 1.0) >= 0.01; }

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// DebouncedSettingSlider

DebouncedSettingSlider::DebouncedSettingSlider(const AppIcons* icons, std::function<void(double)> onChanged,
                                               QWidget* parent)
    : QWidget(parent), icons_(icons), onChanged_(std::move(onChanged)) {
    timer_.setSingleShot(true);
    timer_.setInterval(kSaveDelayMs);
    connect(&timer_, &QTimer::timeout, this, &DebouncedSettingSlider::flush);
}

// A change still waiting is handed to onChanged before the widget goes.
DebouncedSettingSlider::~DebouncedSettingSlider() { flush(); }

void DebouncedSettingSlider::setSliderWidget(QWidget* slider) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // control_ exists only after this call; redraw dereferences it, so subclasses call this before
    // setStoredValue.
    control_ = new SettingsSliderControl(slider, icons_, this);
    column->addWidget(control_);
}

void DebouncedSettingSlider::setStoredValue(double stored) {
    // While a write waits, the screen's older value would pull the slider back, so it is ignored.
    if (pendingStored_) return;
    const double value = fromStored(stored);
    // hasStored_ makes the first call always redraw, even when the value equals the initial 1.0.
    if (hasStored_ && value == current_) return;
    hasStored_ = true;
    current_ = value;
    redraw();
}

void DebouncedSettingSlider::changeTo(double value) {
    current_ = value;
    pendingStored_ = toStored(value);
    redraw();
    // Each change restarts the 300 ms wait: moves at 0, 100 and 200 ms give one write, of the last
    // value, at 500 ms.
    timer_.start();
}

void DebouncedSettingSlider::flush() {
    timer_.stop();
    if (!pendingStored_) return;
    // Cleared before the call, so a setStoredValue that onChanged sets off is adopted rather than
    // ignored.
    const double stored = *std::exchange(pendingStored_, std::nullopt);
    if (onChanged_) onChanged_(stored);
}

void DebouncedSettingSlider::redraw() {
    showCurrent();
    control_->setValueText(percentText(current_));
    if (awayFromDefault(current_))
        control_->setOnReset([this] { changeTo(1.0); });
    else
        control_->setOnReset({});
}

// ---------------------------------------------------------------------------------------------------------------
// SpeechRateSlider

SpeechRateSlider::SpeechRateSlider(const AppIcons* icons, std::function<void(double rate)> onChanged, QWidget* parent)
    : DebouncedSettingSlider(icons, std::move(onChanged), parent), slider_(new QSlider(Qt::Horizontal)) {
    setObjectName(QStringLiteral("speech-rate-slider"));
    slider_->setObjectName(QStringLiteral("speech-rate-track"));
    // Positions 0.5 to 3.0 at 1000 steps per unit give the integer range 500 to 3000.
    slider_->setRange(static_cast<int>(kMin * kStepsPerUnit), static_cast<int>(kMax * kStepsPerUnit));
    connect(slider_, &QSlider::valueChanged, this,
            [this](int step) { changeTo(static_cast<double>(step) / kStepsPerUnit); });
    setSliderWidget(slider_);
    // 0.4 is the stored form of position 1.0, so the slider starts at 100%.
    setStoredValue(kStoredPerPosition);
    const AppLocalizations& l10n = AppLocalizations::of(this);
    control()->setCaptions(l10n.text(MessageId::stSlow), l10n.text(MessageId::stFast));
}

// A stored 2.0 gives position 5.0, clamped to 3.0; a stored 0.1 gives 0.25, clamped to 0.5.
double SpeechRateSlider::fromStored(double stored) const { return std::clamp(stored / kStoredPerPosition, kMin, kMax); }

void SpeechRateSlider::showCurrent() {
    // Signals are blocked, so moving the slider here does not call changeTo and start a write.
    const QSignalBlocker quiet(slider_);
    // Rounded to the nearest step: position 1.25 shows at step 1250.
    slider_->setValue(static_cast<int>(std::lround(current() * kStepsPerUnit)));
}

void SpeechRateSlider::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The captions come from the localizations, so a language change asks for them again.
    if (event->type() == QEvent::LocaleChange) {
        const AppLocalizations& l10n = AppLocalizations::of(this);
        control()->setCaptions(l10n.text(MessageId::stSlow), l10n.text(MessageId::stFast));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// ButtonScaleSlider

ButtonScaleSlider::ButtonScaleSlider(const AppIcons* icons, std::function<void(double scale)> onChanged,
                                     QWidget* parent)
    : DebouncedSettingSlider(icons, std::move(onChanged), parent),
      slider_(new LogScaleSlider(1.0, kMin, kMax, [this](double value) { changeTo(value); })) {
    setObjectName(QStringLiteral("button-scale-slider"));
    setSliderWidget(slider_);
    setStoredValue(1.0);
    // The captions are the range ends as percentages, 50% and 200%.
    control()->setCaptions(percentText(kMin), percentText(kMax));
}

void ButtonScaleSlider::showCurrent() { slider_->setValue(current()); }

// ---------------------------------------------------------------------------------------------------------------
// TileSpacingSetting

TileSpacingSetting::TileSpacingSetting(const SettingsControlServices& services, std::function<void(double)> onChanged,
                                       std::function<QCoro::Task<>(double)> onSave, QWidget* parent)
    : QWidget(parent),
      onChanged_(std::move(onChanged)),
      onSave_(std::move(onSave)),
      heading_(new SettingsHeading(
          services,
          [](const AppLocalizations& l10n) {
              return HeadingTexts{.title = l10n.text(MessageId::stTileSpacing),
                                  .help = l10n.text(MessageId::stTileSpacingHelp, {QStringLiteral("%")}),
                                  .subtitle = l10n.text(MessageId::stTileSpacingHint)};
          },
          TextRole::titleMedium, this)),
      slider_(new QSlider(Qt::Horizontal)) {
    setObjectName(QStringLiteral("tile-spacing-setting"));
    slider_->setObjectName(QStringLiteral("tile-spacing-slider"));
    // Positions 0 to 24, each kMax / kDivisions = 0.25 apart, so position 4 is 1.0 (100%). A page
    // step of 1 makes the page keys move one position.
    slider_->setRange(0, kDivisions);
    slider_->setPageStep(1);
    control_ = new SettingsSliderControl(slider_, services.icons, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(heading_);
    column->addWidget(control_);

    const double step = kMax / kDivisions;
    connect(slider_, &QSlider::valueChanged, this, [this, step](int position) {
        const double value = position * step;
        // While the thumb is dragged, the value is shown and previewed at once and saved only on
        // release below.
        if (slider_->isSliderDown()) {
            pending_ = value;
            redraw();
            if (onChanged_) onChanged_(value);
        } else {
            // A key or a click on the track: nothing to wait for.
            save(value);
        }
    });
    // Release saves the final position; position 6 saves 1.5.
    connect(slider_, &QSlider::sliderReleased, this, [this, step] { save(slider_->value() * step); });
    redraw();
}

// A value still being saved wins over the stored one; either is kept within 0 to 6.
double TileSpacingSetting::shownValue() const { return std::clamp(pending_.value_or(stored_), 0.0, kMax); }

QString TileSpacingSetting::valueText(double value, const AppLocalizations& l10n) {
    return value == 0.0 ? l10n.text(MessageId::stNoGap) : percentText(value);
}

void TileSpacingSetting::setStoredValue(double stored) {
    stored_ = stored;
    // A pending value is dropped only when the stored value reaches it: with 1.5 pending, a stored
    // 1.25 arriving late leaves 1.5 shown.
    if (pending_ && *pending_ == stored) pending_.reset();
    redraw();
}

void TileSpacingSetting::save(double value) {
    pending_ = value;
    redraw();
    if (onChanged_) onChanged_(value);
    // Without a save callback the value stays pending until setStoredValue brings the same value.
    if (!onSave_) return;
    // The widget is passed as a QPointer so runSave can tell whether it is gone when the save
    // finishes; save returns without awaiting the task.
    auto saving = runSave(QPointer<TileSpacingSetting>(this), onSave_, value);
    Q_UNUSED(saving);
}

QCoro::Task<> TileSpacingSetting::runSave(QPointer<TileSpacingSetting> self,
                                          std::function<QCoro::Task<>(double)> onSave, double value) {
    QString failure;
    try {
        auto saving = onSave(value);
        co_await saving;
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    // On success, or with the widget gone, there is nothing to put back.
    if (failure.isEmpty() || !self) co_return;
    qCWarning(lcSettings) << "The tile spacing was not saved:" << failure;
    // Only the failed value is dropped; a newer pending value stays shown.
    if (self->pending_ && *self->pending_ == value) self->pending_.reset();
    self->redraw();
    // The preview goes back to the stored value.
    if (self->onChanged_) self->onChanged_(self->stored_);
    AppToast::show(self, AppLocalizations::of(self).boardSettingsError(failure), ToastType::error);
}

void TileSpacingSetting::redraw() {
    const double value = shownValue();
    const double step = kMax / kDivisions;
    {
        const QSignalBlocker quiet(slider_);
        // A held thumb is not moved, and signals are blocked so this is not taken as a change. A
        // value of 1.3 is 5.2 steps, rounded to position 5.
        if (!slider_->isSliderDown()) slider_->setValue(static_cast<int>(std::lround(value / step)));
    }
    const AppLocalizations& l10n = AppLocalizations::of(this);
    control_->setValueText(valueText(value, l10n));
    slider_->setAccessibleDescription(valueText(value, l10n));
    slider_->setToolTip(valueText(value, l10n));
    // The captions and value text are set on every redraw, so a language change reaches them
    // through changeEvent.
    control_->setCaptions(l10n.text(MessageId::stNoGap), l10n.text(MessageId::stWideGap));
    // Exact comparison with 1.0; the reset saves at once, with no delay.
    if (value != 1.0)
        control_->setOnReset([this] { save(1.0); });
    else
        control_->setOnReset({});
}

void TileSpacingSetting::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) redraw();
}

}  // namespace tovaka
