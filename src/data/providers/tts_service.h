#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

namespace tovaka {

class AsyncLatch;
class NeutralTextLanguage;
class SpeechSynthesizer;

// Which engine language is set and how locales were resolved against the engine. Lives as long as its service;
// the cache only grows, and a cached "none" means the engine has no suitable language for that locale.
class TtsLanguageState {
public:
    static constexpr const char* kInitialEngineLanguage = "he-IL";

    QString engineLanguage() const { return engineLanguage_; }
    void setEngineLanguage(const QString& language) { engineLanguage_ = language; }

    // Outer nothing: the locale was never resolved; inner nothing: it was, and nothing fits.
    std::optional<std::optional<QString>> cached(const QString& locale) const;
    // Stores the pair and gives the engine language back.
    std::optional<QString> cache(const QString& locale, const std::optional<QString>& engineLanguage);

    // Nothing when the candidate is nothing or already the engine language, else the candidate.
    std::optional<QString> engineTargetFor(const std::optional<QString>& candidate) const;

    // The first of the engine's languages, in its order and spelling, with the locale's prefix.
    static std::optional<QString> resolveAvailable(const QString& locale, const QStringList& languages);
    // The tag before its first "-" or "_", lower-cased: "he-IL" gives "he".
    static QString prefixOf(const QString& tag);

private:
    QString engineLanguage_ = QString::fromLatin1(kInitialEngineLanguage);
    QHash<QString, std::optional<QString>> resolutionCache_;
};

// The program's one voice. Every utterance goes through one queue, strictly one after another, each in the
// engine language that suits its script and at the user's rate. Nothing ever fails towards a caller: a text that
// cannot be spoken is dropped and the queue goes on.
//
// The engine is never waited for without a limit. A call that outlives its limit is abandoned, not cancelled;
// until it answers the engine counts as hung, and every step is skipped at once (with one log line) instead of
// waiting out another limit. The first step after the engine answers again tries afresh.
//
// stop() drops every step queued so far: each step remembers the generation it was queued in, stop() starts a new
// one, and a step of an older generation does nothing when its turn comes. Steps queued after stop() still wait
// for the utterance that stop() cut off to end, so two utterances never sound at once and no cancelled word is
// spoken afterwards.
class TtsService : public QObject {
    Q_OBJECT
public:
    static constexpr double kDefaultSpeechRate = 0.4;
    static constexpr double kWarmUpVolume = 0.01;

    // How long the queue waits for the engine before it moves on (the engine may go on speaking). setUp bounds the
    // engine's initialisation as a whole and each other call that should answer at once.
    struct Limits {
        std::chrono::milliseconds utterance{30000};
        std::chrono::milliseconds warmUp{5000};
        std::chrono::milliseconds setUp{10000};
    };

    // engine may be null (no speech on this machine): every step then does nothing. The engine and neutral must
    // outlive the service.
    TtsService(SpeechSynthesizer* engine, const NeutralTextLanguage& neutral, QObject* parent = nullptr);
    TtsService(SpeechSynthesizer* engine, const NeutralTextLanguage& neutral, Limits limits, QObject* parent = nullptr);
    ~TtsService() override;

    // Queues one utterance; completes when its step has finished (spoken, skipped, failed or timed out).
    // A text that is one Hebrew letter is spoken as the letter's name. Never throws.
    QCoro::Task<> speak(QString text);
    // Queues the practically silent warm-up (one blank at volume 0.01; the volume goes back to 1 in any case).
    QCoro::Task<> warmUp();
    // Drops every queued step and stops the engine.
    void stop();
    // Used from the next step on.
    void setSpeed(double rate);
    // Stops for good: later calls do nothing. Also run by the destructor.
    void dispose();

    double speechRate() const { return speechRate_; }
    bool isInitialized() const { return initialized_; }
    const TtsLanguageState& languageState() const { return languageState_; }

    // Whether speech is heard, as far as the service can tell.
    enum class Health {
        unknown,  // nothing spoken or failed yet
        working,  // the engine finished the last utterance it was given
        failing,  // since then the engine could not be set up, stopped answering or failed an utterance
    };
    Health health() const { return health_; }

signals:
    // Health went to failing from unknown or working: once per such change, however many utterances are skipped
    // meanwhile. Never while speech is switched off on purpose, or without an engine.
    void speechUnavailable();

private:
    enum class StepKind { utterance, warmUp };

    QCoro::Task<> enqueue(StepKind kind, QString text);
    static QCoro::Task<> runStep(QPointer<TtsService> self, quint64 generation, StepKind kind, QString text,
                                 std::shared_ptr<AsyncLatch> previous, std::shared_ptr<AsyncLatch> done);
    static QCoro::Task<> speakNow(QPointer<TtsService> self, quint64 generation, QString text);
    static QCoro::Task<> warmUpNow(QPointer<TtsService> self);
    // Speaks through the engine and waits for the end of the utterance or the limit; false on a failure.
    static QCoro::Task<bool> speakWithin(SpeechSynthesizer* engine, QString text, std::chrono::milliseconds limit);

    bool isCurrent(quint64 generation) const { return !disposed_ && generation == generation_; }
    // False, after one log line, when the engine is hung or cannot be initialised in time: the step then ends.
    static QCoro::Task<bool> prepareEngine(QPointer<TtsService> self, const char* step);
    static QCoro::Task<bool> ensureInitialized(QPointer<TtsService> self);
    static QCoro::Task<> applyLanguage(QPointer<TtsService> self, QString text);
    static QCoro::Task<std::optional<QString>> probeAvailability(QPointer<TtsService> self, QString locale);
    bool engineHung() const { return unanswered_->count > 0; }
    void noteFailure();
    void noteSpoken();

public:
    // Calls that outlived their limit and have not answered yet. Shared with those calls, which may answer after
    // the service is gone.
    struct Unanswered {
        int count = 0;
    };

private:
    SpeechSynthesizer* engine_;
    const NeutralTextLanguage& neutral_;
    Limits limits_;
    TtsLanguageState languageState_;
    bool initialized_ = false;
    bool disposed_ = false;
    double speechRate_ = kDefaultSpeechRate;
    Health health_ = Health::unknown;
    quint64 generation_ = 0;
    std::shared_ptr<AsyncLatch> queueTail_;  // opens when the last queued step has finished
    std::shared_ptr<Unanswered> unanswered_ = std::make_shared<Unanswered>();
};

}  // namespace tovaka
