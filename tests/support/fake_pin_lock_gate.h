#pragma once

#include <QCoro/QCoroSignal>
#include <QObject>
#include <QString>
#include <optional>

#include "presentation/board/pin_lock_gate.h"

namespace tovaka {

// A lock code held in memory. The dialog answers at once with whether `nextEntry` is the code (a dismissal
// when `dismissDialog` is set), or, with `holdDialog` set, waits for answerDialog().
class FakePinLockGate : public QObject, public PinLockGate {
    Q_OBJECT
public:
    bool hasCode() const override { return code.has_value(); }

    QCoro::Task<std::optional<QString>> ensureLoaded() override {
        ++ensureLoadedCount;
        std::optional<QString> stored = code;  // co_return of a member would move it out
        co_return stored;
    }

    QCoro::Task<bool> showUnlockDialog(QWidget* parent) override {
        ++dialogCount;
        lastParent = parent;
        if (holdDialog) {
            const bool answer = co_await qCoro(this, &FakePinLockGate::answered);
            co_return answer;
        }
        co_return !dismissDialog && code.has_value() && nextEntry == *code;
    }

    void answerDialog(bool rightCode) { emit answered(rightCode); }

    std::optional<QString> code;
    QString nextEntry;
    bool dismissDialog = false;
    bool holdDialog = false;
    int dialogCount = 0;
    int ensureLoadedCount = 0;
    QWidget* lastParent = nullptr;

signals:
    void answered(bool rightCode);
};

}  // namespace tovaka
