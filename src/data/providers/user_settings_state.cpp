/*
 * Holds the latest settings record from the repository's watch stream and turns each record into
 * Qt signals. start() subscribes, and each record then goes through apply(), which stores it,
 * always emits changed(), and emits the language and contrast signals only when those derived
 * values differ. Stream errors become failed() with a described message. Every getter reads the
 * stored record, or gives its loading value until the first record arrives.
 */
#include "data/providers/user_settings_state.h"

#include <exception>

#include "core/util/describe_error.h"
#include "data/database/watched_query.h"
#include "domain/repositories/user_settings_repository.h"

namespace tovaka {

UserSettingsState::UserSettingsState(UserSettingsRepository& repository, QObject* parent)
    : QObject(parent), repository_(repository) {}

UserSettingsState::~UserSettingsState() = default;

void UserSettingsState::start() {
    // A second call keeps the existing subscription instead of opening another stream.
    if (subscription_) return;
    subscription_ =
        repository_.watchSettings().subscribe([this](const UserSettings& settings) { apply(settings); },
                                              [this](std::exception_ptr error) { emit failed(describeError(error)); });
}

void UserSettingsState::apply(const UserSettings& settings) {
    // The old values are read through the getters before the record is replaced, so the first
    // record is compared against the loading values. A first record in Hebrew emits no
    // languageChanged; a first record in English emits it.
    const AppLanguage oldLanguage = appLanguage();
    const bool oldContrast = highContrastMode();
    current_ = settings;
    emit changed();
    if (appLanguage() != oldLanguage) emit languageChanged(appLanguage());
    if (highContrastMode() != oldContrast) emit highContrastChanged(highContrastMode());
}

AppLanguage UserSettingsState::appLanguage() const { return current_ ? current_->appLanguage : AppLanguage::he; }

bool UserSettingsState::highContrastMode() const { return current_ && current_->highContrastMode; }

bool UserSettingsState::adultMode() const { return current_ && current_->adultMode; }

TileStyle UserSettingsState::tileStyle() const { return current_ ? current_->tileStyle : TileStyle::tovaka; }

bool UserSettingsState::tovakaFallbackToArasaac() const { return current_ && current_->tovakaFallbackToArasaac; }

std::optional<QString> UserSettingsState::defaultBoardId() const {
    return current_ ? current_->defaultBoardId : std::nullopt;
}

CategoryColorOverrides UserSettingsState::categoryColorOverrides() const {
    return current_ ? current_->categoryColors : CategoryColorOverrides{};
}

ImagePreferences UserSettingsState::imagePreferences() const {
    // While loading this passes null, so fromSettings gives its default preferences.
    return ImagePreferences::fromSettings(current_ ? &*current_ : nullptr);
}

}  // namespace tovaka
