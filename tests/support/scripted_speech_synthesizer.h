#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <memory>
#include <stdexcept>

#include "core/utils/async_latch.h"
#include "platform/speech_synthesizer.h"

namespace tovaka {

// A speech engine whose utterances the test ends one by one, recording every call in order. Utterances are held
// until finishNext() (which resumes the waiting speaker at once), or until stop() (like real engines, on the next
// turn of the event loop, unless releaseOnStopAtOnce). With ignoreStop the engine is stuck: stop() releases
// nothing. activeUtterances/maxActiveUtterances tell whether two utterances were ever under way together.
class ScriptedSpeechSynthesizer : public QObject, public SpeechSynthesizer {
    Q_OBJECT
public:
    using QObject::QObject;

    ~ScriptedSpeechSynthesizer() override { releaseAll(false); }

    QStringList languages() const override {
        ++languageListQueries;
        if (languageListFails) throw std::runtime_error("no language list");
        return engineLanguages;
    }
    bool isLanguageAvailable(const QString& languageTag) const override {
        ++availabilityQueries;
        if (availabilityFails) throw std::runtime_error("availability question failed");
        return engineLanguages.contains(languageTag);
    }
    bool setLocale(const QString& languageTag) override {
        calls.append(QStringLiteral("locale:") + languageTag);
        if (!engineLanguages.contains(languageTag)) return false;
        locale = languageTag;
        return true;
    }
    void setRate(double value) override {
        calls.append(QStringLiteral("rate:%1").arg(value));
        rate = value;
    }
    void setPitch(double value) override {
        calls.append(QStringLiteral("pitch:%1").arg(value));
        pitch = value;
    }
    void setVolume(double value) override {
        calls.append(QStringLiteral("volume:%1").arg(value));
        volume = value;
    }

    QCoro::Task<bool> speak(QString text) override {
        calls.append(QStringLiteral("speak:") + text);
        spoken.append(Utterance{text, locale, rate, volume});
        if (throwOnSpeak) throw std::runtime_error("speech failed");
        if (!holdUtterances) co_return true;
        auto held = std::make_shared<Held>();
        pending_.push_back(held);
        ++activeUtterances;
        maxActiveUtterances = std::max(maxActiveUtterances, activeUtterances);
        QPointer<ScriptedSpeechSynthesizer> guard(this);
        auto wait = held->ended->wait();
        co_await wait;
        if (guard) --activeUtterances;
        co_return held->finished;
    }

    void stop() override {
        calls.append(QStringLiteral("stop"));
        if (ignoreStop) return;
        if (releaseOnStopAtOnce) {
            releaseAll(false);
            return;
        }
        std::deque<std::shared_ptr<Held>> stopped;
        stopped.swap(pending_);
        QTimer::singleShot(0, [stopped] {
            for (const auto& held : stopped) held->end(false);
        });
    }

    // Ends the oldest held utterance; false when none is held.
    bool finishNext(bool finished = true) {
        if (pending_.empty()) return false;
        auto held = pending_.front();
        pending_.pop_front();
        held->end(finished);
        return true;
    }
    void releaseAll(bool finished) {
        std::deque<std::shared_ptr<Held>> all;
        all.swap(pending_);
        for (const auto& held : all) held->end(finished);
    }
    int heldCount() const { return static_cast<int>(pending_.size()); }

    QStringList spokenTexts() const {
        QStringList texts;
        for (const Utterance& utterance : spoken) texts.append(utterance.text);
        return texts;
    }

    struct Utterance {
        QString text;
        QString locale;
        double rate;
        double volume;
    };

    QStringList engineLanguages{QStringLiteral("he-IL"), QStringLiteral("en-US"), QStringLiteral("ar-SA")};
    bool availabilityFails = false;
    bool languageListFails = false;
    bool holdUtterances = true;
    bool ignoreStop = false;
    bool releaseOnStopAtOnce = false;
    bool throwOnSpeak = false;

    QString locale = QStringLiteral("en-US");  // what the engine starts in
    double rate = kNormalRate;
    double pitch = kNormalPitch;
    double volume = 1.0;

    QStringList calls;
    QList<Utterance> spoken;
    mutable int availabilityQueries = 0;
    mutable int languageListQueries = 0;
    int activeUtterances = 0;
    int maxActiveUtterances = 0;

private:
    struct Held {
        std::shared_ptr<AsyncLatch> ended = std::make_shared<AsyncLatch>();
        bool finished = false;
        void end(bool result) {
            if (ended->isOpen()) return;
            finished = result;
            ended->open();
        }
    };

    std::deque<std::shared_ptr<Held>> pending_;
};

}  // namespace tovaka
