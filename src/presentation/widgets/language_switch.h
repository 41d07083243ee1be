#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <chrono>

#include "domain/entities/enums.h"

namespace tovaka {

class DebugLogService;
class UserSettingsRepository;
class UserSettingsState;

// Changes the UI language behind a cover: raise the cover, wait until it is opaque, store the language, let
// the screens redraw, lower the cover. While raised the root view's cover takes all input.
class LanguageSwitch : public QObject {
    Q_OBJECT
public:
    struct Timing {
        std::chrono::milliseconds beforeStore{240};
        std::chrono::milliseconds afterStore{120};
    };

    LanguageSwitch(UserSettingsState& state, UserSettingsRepository& repository, DebugLogService* log,
                   QObject* parent = nullptr);
    LanguageSwitch(UserSettingsState& state, UserSettingsRepository& repository, DebugLogService* log, Timing timing,
                   QObject* parent = nullptr);

    bool isFadeRaised() const { return fadeRaised_; }

    // True when the language was stored (or already set). When storing fails the cover is lowered all the same
    // and failed() is emitted, so the program never stays frozen under it.
    QCoro::Task<bool> switchAppLanguage(AppLanguage language);

signals:
    void fadeChanged(bool raised);
    void failed();

private:
    static QCoro::Task<bool> run(QPointer<LanguageSwitch> self, AppLanguage language);
    void setFade(bool raised);

    UserSettingsState& state_;
    UserSettingsRepository& repository_;
    DebugLogService* log_;
    Timing timing_;
    bool fadeRaised_ = false;
};

}  // namespace tovaka
