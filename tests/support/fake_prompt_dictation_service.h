#pragma once

#include <QCoro/QCoroSignal>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "domain/services/prompt_dictation_service.h"
#include "support/manual_waits.h"

namespace tovaka::test {

// A dictation service under the test's control: it keeps the callbacks of the last start (also after a cancel, so
// that a test can deliver late results of an abandoned run), and can hold a start or a stop until released.
class FakePromptDictationService : public PromptDictationService {
public:
    QCoro::Task<void> start(QString languageCode, DoneCallback onDoneCallback, ErrorCallback onErrorCallback,
                            TextCallback onTextCallback) override {
        ++starts;
        lastLanguage = languageCode;
        onDone = std::move(onDoneCallback);
        onError = std::move(onErrorCallback);
        onText = std::move(onTextCallback);
        if (startFailure) throw DictationException(*startFailure);
        if (holdStart) {
            auto gate = std::make_shared<WaitGate>();
            startGate_ = gate;
            co_await qCoro(gate.get(), &WaitGate::opened);
        }
    }

    QCoro::Task<void> stop() override {
        ++stops;
        if (holdStop) {
            auto gate = std::make_shared<WaitGate>();
            stopGate_ = gate;
            co_await qCoro(gate.get(), &WaitGate::opened);
        }
        if (stopFails) throw std::runtime_error("engine stop failed");
    }

    QCoro::Task<void> cancel() override {
        ++cancels;
        co_return;
    }

    void releaseStart() {
        if (auto gate = std::exchange(startGate_, nullptr)) emit gate->opened();
    }
    void releaseStop() {
        if (auto gate = std::exchange(stopGate_, nullptr)) emit gate->opened();
    }
    // The engine recognised `text` (everything so far).
    void say(const QString& text) {
        if (onText) onText(text);
    }

    std::optional<DictationFailure> startFailure;
    bool holdStart = false;
    bool holdStop = false;
    bool stopFails = false;
    int starts = 0;
    int stops = 0;
    int cancels = 0;
    QString lastLanguage;
    DoneCallback onDone;
    ErrorCallback onError;
    TextCallback onText;

private:
    std::shared_ptr<WaitGate> startGate_;
    std::shared_ptr<WaitGate> stopGate_;
};

}  // namespace tovaka::test
