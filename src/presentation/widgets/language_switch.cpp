/*
 * Runs a language change as a coroutine: raise the cover, wait, read the settings, write the new
 * language, wait again, lower the cover. run takes a QPointer and checks it after every await,
 * returning false without touching the object once it has been destroyed. Any exception in the
 * sequence is logged, the cover still comes down, and failed() is emitted unless the write had
 * already succeeded.
 */
#include "presentation/widgets/language_switch.h"

#include <QCoroTimer>
#include <QTimer>
#include <exception>

#include "core/util/describe_error.h"
#include "data/providers/user_settings_state.h"
#include "data/services/debug_log_service.h"
#include "domain/repositories/user_settings_repository.h"

namespace tovaka {

namespace {

// The timer lives in the coroutine frame until its timeout has been awaited.
QCoro::Task<void> sleepFor(std::chrono::milliseconds duration) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await qCoro(timer).waitForTimeout();
}

}  // namespace

LanguageSwitch::LanguageSwitch(UserSettingsState& state, UserSettingsRepository& repository, DebugLogService* log,
                               QObject* parent)
    : LanguageSwitch(state, repository, log, Timing{}, parent) {}

LanguageSwitch::LanguageSwitch(UserSettingsState& state, UserSettingsRepository& repository, DebugLogService* log,
                               Timing timing, QObject* parent)
    : QObject(parent), state_(state), repository_(repository), log_(log), timing_(timing) {}

void LanguageSwitch::setFade(bool raised) {
    // Emits only on a real change.
    if (fadeRaised_ == raised) return;
    fadeRaised_ = raised;
    emit fadeChanged(raised);
}

QCoro::Task<bool> LanguageSwitch::switchAppLanguage(AppLanguage language) {
    // The coroutine can outlive this object, so it gets a guarded pointer instead of this.
    return run(QPointer<LanguageSwitch>(this), language);
}

QCoro::Task<bool> LanguageSwitch::run(QPointer<LanguageSwitch> self, AppLanguage language) {
    if (!self) co_return false;
    std::optional<UserSettings> current = self->state_.current();
    // A language that is already set returns true without raising the cover.
    if (current && current->appLanguage == language) co_return true;
    self->setFade(true);
    bool stored = false;
    try {
        auto wait = sleepFor(self->timing_.beforeStore);
        co_await wait;
        if (!self) co_return false;
        UserSettings settings;
        // The state's snapshot is used when present; only without it are the settings read from
        // the repository.
        if (current) {
            settings = *current;
        } else {
            auto read = self->repository_.getSettings();
            settings = co_await read;
            if (!self) co_return false;
        }
        UserSettings::Changes changes;
        changes.appLanguage = language;
        auto write = self->repository_.updateSettings(settings.copyWith(changes));
        co_await write;
        if (!self) co_return false;
        // Set once the write has finished, so a failure during the later wait still counts as
        // stored.
        stored = true;
        auto settle = sleepFor(self->timing_.afterStore);
        co_await settle;
        if (!self) co_return false;
    } catch (...) {
        // Whatever failed, the cover must come down: under it the program takes no input.
        const std::exception_ptr error = std::current_exception();
        // A destroyed object has no cover left to lower.
        if (!self) co_return false;
        if (self->log_) {
            DebugLogOptions options;
            options.level = QString::fromUtf8("error");
            self->log_->log(QString::fromUtf8("[Language] switch failed: ") + describeError(error), options);
        }
    }
    self->setFade(false);
    // failed() fires only when the language was not stored.
    if (!stored) emit self->failed();
    co_return stored;
}

}  // namespace tovaka
