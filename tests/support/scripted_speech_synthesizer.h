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
// nothing. activeUtterances/maxActiveUtterances tell whether two utterances were ever under way together. After
// hang() no call answers until wake(). With setUpFails the engine refuses its pitch (so it never gets set up); with
// utterancesFail an utterance that is not held ends unfinished; switchedOff stands for speech switched off on purpose.
class ScriptedSpeechSynthesizer : public QObject, public SpeechSynthesizer {
    Q_OBJECT
public:
    using QObject::QObject;

    ~ScriptedSpeechSynthesizer() override { releaseAll(false); }

    QCoro::Task<QStringList> languages() override {
        auto turn = answerTurn();
        co_await turn;
        ++languageListQueries;
        if (languageListFails) throw std::runtime_error("no language list");
        co_return QStringList(engineLanguages);  // a copy: GCC 12 moves from a member named in co_return
    }
    QCoro::Task<bool> isLanguageAvailable(QString languageTag) override {
        auto turn = answerTurn();
        co_await turn;
        ++availabilityQueries;
        if (availabilityFails) throw std::runtime_error("availability question failed");
        co_return engineLanguages.contains(languageTag);
    }
    QCoro::Task<bool> setLocale(QString languageTag) override {
        auto turn = answerTurn();
        co_await turn;
        calls.append(QStringLiteral("locale:") + languageTag);
        if (!engineLanguages.contains(languageTag)) co_return false;
        locale = languageTag;
        co_return true;
    }
    QCoro::Task<> setRate(double value) override {
        auto turn = answerTurn();
        co_await turn;
        calls.append(QStringLiteral("rate:%1").arg(value));
        rate = value;
    }
    QCoro::Task<> setPitch(double value) override {
        auto turn = answerTurn();
        co_await turn;
        calls.append(QStringLiteral("pitch:%1").arg(value));
        if (setUpFails) throw std::runtime_error("no pitch");
        pitch = value;
    }
    QCoro::Task<> setVolume(double value) override {
        auto turn = answerTurn();
        co_await turn;
        calls.append(QStringLiteral("volume:%1").arg(value));
        volume = value;
    }

    QCoro::Task<bool> speak(QString text) override {
        auto turn = answerTurn();
        co_await turn;
        calls.append(QStringLiteral("speak:") + text);
        spoken.append(Utterance{text, locale, rate, volume});
        if (throwOnSpeak) throw std::runtime_error("speech failed");
        if (!holdUtterances) co_return !utterancesFail;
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

    QCoro::Task<> stop() override {
        auto turn = answerTurn();
        co_await turn;
        calls.append(QStringLiteral("stop"));
        if (ignoreStop) co_return;
        if (releaseOnStopAtOnce) {
            releaseAll(false);
            co_return;
        }
        std::deque<std::shared_ptr<Held>> stopped;
        stopped.swap(pending_);
        QTimer::singleShot(0, [stopped] {
            for (const auto& held : stopped) held->end(false);
        });
    }

    bool switchedOff() const override { return off; }

    // A hung engine (a speech service that does not answer): every call waits, in order, until wake().
    void hang() {
        if (!hung_ || hung_->isOpen()) hung_ = std::make_shared<AsyncLatch>();
    }
    void wake() {
        if (hung_) hung_->open();
    }
    bool isHung() const { return hung_ && !hung_->isOpen(); }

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
    bool setUpFails = false;
    bool utterancesFail = false;
    bool off = false;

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
    // Completes at once unless the engine hangs; the latch is held by the waiting call.
    AsyncLatch::Awaiter answerTurn() {
        if (!hung_) hung_ = AsyncLatch::opened();
        waitingOn_ = hung_;
        return waitingOn_->wait();
    }

    std::shared_ptr<AsyncLatch> hung_;
    std::shared_ptr<AsyncLatch> waitingOn_;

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
