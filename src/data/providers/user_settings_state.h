#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "data/repositories/catalog_image_resolver.h"
#include "domain/entities/user_settings.h"

namespace tovaka {

class UserSettingsRepository;
class WatchSubscription;

// The watched settings record and the values screens derive from it. Until the first record arrives every
// getter gives the loading value: Hebrew, no high contrast, no adult mode, the own tile style, no opening board,
// no colour overrides.
class UserSettingsState : public QObject {
    Q_OBJECT
public:
    explicit UserSettingsState(UserSettingsRepository& repository, QObject* parent = nullptr);
    ~UserSettingsState() override;

    // Starts watching; the record is created with defaults when missing.
    void start();

    const std::optional<UserSettings>& current() const { return current_; }
    bool isLoaded() const { return current_.has_value(); }

    AppLanguage appLanguage() const;
    bool highContrastMode() const;
    bool adultMode() const;
    TileStyle tileStyle() const;
    bool tovakaFallbackToArasaac() const;
    std::optional<QString> defaultBoardId() const;
    // The device's local-only flag; false while loading.
    bool localOnlyDevice() const { return current_ && current_->localOnlyDevice; }
    CategoryColorOverrides categoryColorOverrides() const;

    // Accessible flag, gender and style: "adult" while adult mode is on, else the preferred style.
    ImagePreferences imagePreferences() const;

signals:
    // Every new record, also when only fields that no getter reads changed.
    void changed();
    void languageChanged(tovaka::AppLanguage language);
    void highContrastChanged(bool on);
    void failed(QString message);

private:
    void apply(const UserSettings& settings);

    UserSettingsRepository& repository_;
    std::unique_ptr<WatchSubscription> subscription_;
    std::optional<UserSettings> current_;
};

}  // namespace tovaka
