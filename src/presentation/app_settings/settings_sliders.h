#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "presentation/app_settings/settings_controls.h"

class QSlider;

namespace tovaka {

class LogScaleSlider;

// A slider whose value is stored a short while after the last movement, so that a drag writes once. A change
// still waiting when the control goes away (the user left the screen) is written at once, never dropped.
class DebouncedSettingSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSaveDelayMs = 300;

    ~DebouncedSettingSlider() override;

    // The stored value as the screen last read it. Adopted only while no change waits to be written.
    void setStoredValue(double stored);
    // The slider's own value (for the speech rate the position, not the stored rate).
    double current() const { return current_; }
    // A change to `value` as if the user moved the slider there.
    void changeTo(double value);
    bool hasPendingWrite() const { return pendingStored_.has_value(); }
    // Writes a waiting change now.
    void flush();

    SettingsSliderControl* control() const { return control_; }
    QTimer& saveTimer() { return timer_; }

protected:
    // onChanged gets the value in stored form.
    DebouncedSettingSlider(const AppIcons* icons, std::function<void(double)> onChanged, QWidget* parent);

    void setSliderWidget(QWidget* slider);
    virtual double toStored(double value) const = 0;
    virtual double fromStored(double stored) const = 0;
    // Shows current() on the slider without reporting a change.
    virtual void showCurrent() = 0;
    void redraw();

private:
    const AppIcons* icons_;
    std::function<void(double)> onChanged_;
    SettingsSliderControl* control_ = nullptr;
    double current_ = 1.0;
    bool hasStored_ = false;
    std::optional<double> pendingStored_;
    QTimer timer_;
};

// The speech rate: positions 0.5 to 3.0 shown as 50% to 300%, stored as position × 0.4.
class SpeechRateSlider : public DebouncedSettingSlider {
    Q_OBJECT
public:
    static constexpr double kStoredPerPosition = 0.4;
    static constexpr double kMin = 0.5;
    static constexpr double kMax = 3.0;
    // Slider steps per unit of position: fine enough to feel continuous.
    static constexpr int kStepsPerUnit = 1000;

    SpeechRateSlider(const AppIcons* icons, std::function<void(double rate)> onChanged, QWidget* parent = nullptr);

    QSlider* slider() const { return slider_; }

protected:
    double toStored(double value) const override { return value * kStoredPerPosition; }
    double fromStored(double stored) const override;
    void showCurrent() override;
    void changeEvent(QEvent* event) override;

private:
    QSlider* slider_;
};

// The reading line's button size: 0.5 to 2.0 on a logarithmic track in steps of 0.1, stored as it is.
class ButtonScaleSlider : public DebouncedSettingSlider {
    Q_OBJECT
public:
    static constexpr double kMin = 0.5;
    static constexpr double kMax = 2.0;

    ButtonScaleSlider(const AppIcons* icons, std::function<void(double scale)> onChanged, QWidget* parent = nullptr);

    LogScaleSlider* slider() const { return slider_; }

protected:
    double toStored(double value) const override { return value; }
    double fromStored(double stored) const override { return stored; }
    void showCurrent() override;

private:
    LogScaleSlider* slider_;
};

// The gap between tiles with its own heading: 0 to 6 in 24 steps. A drag reports every value through onChanged
// (for the live preview) and saves once, on release; a failed save puts the slider and the preview back on the
// stored value and says why.
class TileSpacingSetting : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMax = 6.0;
    static constexpr int kDivisions = 24;

    TileSpacingSetting(const SettingsControlServices& services, std::function<void(double)> onChanged,
                       std::function<QCoro::Task<>(double)> onSave, QWidget* parent = nullptr);

    void setStoredValue(double stored);
    double shownValue() const;
    const std::optional<double>& pendingValue() const { return pending_; }
    // Stores `value` now, as a release of the slider there does.
    void save(double value);

    QSlider* slider() const { return slider_; }
    SettingsSliderControl* control() const { return control_; }
    SettingsHeading* heading() const { return heading_; }

    // "No gap" at exactly 0, else the percentage.
    static QString valueText(double value, const AppLocalizations& l10n);

protected:
    void changeEvent(QEvent* event) override;

private:
    void redraw();
    static QCoro::Task<> runSave(QPointer<TileSpacingSetting> self, std::function<QCoro::Task<>(double)> onSave,
                                 double value);

    std::function<void(double)> onChanged_;
    std::function<QCoro::Task<>(double)> onSave_;
    SettingsHeading* heading_;
    QSlider* slider_;
    SettingsSliderControl* control_;
    double stored_ = 1.0;
    std::optional<double> pending_;
};

}  // namespace tovaka
