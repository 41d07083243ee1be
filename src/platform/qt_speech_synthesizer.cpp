#include "platform/qt_speech_synthesizer.h"

#include <QCoro/QCoroFuture>
#include <QElapsedTimer>
#include <QFuture>
#include <QPromise>
#include <QTextToSpeech>
#include <QThread>
#include <QtDebug>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/util/log_categories.h"

namespace tovaka {

namespace {

QString tagOf(const QLocale& locale) { return locale.name().replace(QLatin1Char('_'), QLatin1Char('-')); }

double clampedLog2(double value) {
    if (value <= 0) return -1.0;
    return std::clamp(std::log2(value), -1.0, 1.0);
}

// How long the program waits at exit for the speech thread; a thread still stuck in the engine is left behind.
constexpr unsigned long kShutdownWaitMs = 1000;

// One answer from the speech thread. Whatever happens to the request (answered, dropped with the thread), the
// waiting side gets exactly one value.
template <typename T>
class Reply {
public:
    explicit Reply(T fallback) : fallback_(std::move(fallback)) { promise_.start(); }
    ~Reply() { answer(fallback_); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;

    QFuture<T> future() { return promise_.future(); }
    void answer(T value) {
        if (answered_) return;
        answered_ = true;
        promise_.addResult(std::move(value));
        promise_.finish();
    }

private:
    QPromise<T> promise_;
    T fallback_;
    bool answered_ = false;
};

}  // namespace

namespace detail {

// Owns the engine on the speech thread. Everything here runs on that thread.
class SpeechEngineWorker : public QObject {
public:
    using Done = std::function<void(bool)>;

    void open(const QtSpeechSynthesizer::EngineFactory& factory) {
        engine_ = factory ? factory() : nullptr;
        if (!engine_) return;
        engine_->setParent(this);
        if (engine_->state() == QTextToSpeech::Error) {
            qCWarning(lcSpeech).noquote()
                << "[Speech] the speech synthesis engine failed to start:" << engine_->errorString();
        }
        connect(engine_, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
            // The engine is back to ready only when the utterance has ended.
            if (state == QTextToSpeech::Ready) finishUtterance(true);
            if (state == QTextToSpeech::Error) {
                qCWarning(lcSpeech).noquote() << "[Speech] speaking failed:" << engine_->errorString();
                finishUtterance(false);
            }
        });
    }

    ~SpeechEngineWorker() override { finishUtterance(false); }

    bool usable() const {
        return engine_ != nullptr && engine_->errorReason() != QTextToSpeech::ErrorReason::Initialization;
    }

    QStringList languages() const {
        QStringList tags;
        if (!usable()) return tags;
        for (const QLocale& locale : engine_->availableLocales()) tags.append(tagOf(locale));
        return tags;
    }

    std::optional<QLocale> findLocale(const QString& languageTag) const {
        if (!usable()) return std::nullopt;
        const QLocale wanted(languageTag);
        // A bare language ("en") takes the engine's first locale of that language.
        const bool anyTerritory = !languageTag.contains(QLatin1Char('-')) && !languageTag.contains(QLatin1Char('_'));
        for (const QLocale& locale : engine_->availableLocales()) {
            if (locale.language() != wanted.language()) continue;
            if (anyTerritory || locale.territory() == wanted.territory()) return locale;
        }
        return std::nullopt;
    }

    bool setLocale(const QString& languageTag) {
        const auto locale = findLocale(languageTag);
        if (!locale) return false;
        engine_->setLocale(*locale);
        return engine_->locale() == *locale;
    }

    QTextToSpeech* engine() const { return usable() ? engine_ : nullptr; }

    void speak(const QString& text, Done done) {
        finishUtterance(false);  // replaced
        if (!usable()) {
            done(false);
            return;
        }
        if (text.isEmpty()) {
            done(true);  // nothing to say
            return;
        }
        pending_ = std::move(done);
        engine_->say(text);
        if (engine_->state() == QTextToSpeech::Error) finishUtterance(false);
    }

    void stop() {
        finishUtterance(false);
        if (usable()) engine_->stop();
    }

private:
    void finishUtterance(bool finished) {
        if (!pending_) return;
        Done done = std::exchange(pending_, nullptr);
        done(finished);
    }

    QTextToSpeech* engine_ = nullptr;
    Done pending_;
};

}  // namespace detail

QtSpeechSynthesizer::QtSpeechSynthesizer(QObject* parent) : QObject(parent) {
    // "none" switches speech off (headless test runs, where a speech daemon may never answer).
    if (qEnvironmentVariable("TOVAKA_SPEECH_ENGINE") == QLatin1String("none")) {
        qCInfo(lcSpeech).noquote() << "[Speech] switched off by TOVAKA_SPEECH_ENGINE";
        switchedOff_ = true;
        return;
    }
    start(&QtSpeechSynthesizer::makeDefaultEngine);
}

QtSpeechSynthesizer::QtSpeechSynthesizer(EngineFactory factory, QObject* parent) : QObject(parent) {
    start(std::move(factory));
}

void QtSpeechSynthesizer::start(EngineFactory factory) {
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("speech"));
    worker_ = new detail::SpeechEngineWorker;
    worker_->moveToThread(thread_);
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
    detail::SpeechEngineWorker* worker = worker_;
    QMetaObject::invokeMethod(
        worker_, [worker, factory = std::move(factory)] { worker->open(factory); }, Qt::QueuedConnection);
}

QtSpeechSynthesizer::~QtSpeechSynthesizer() {
    if (!thread_) return;
    thread_->quit();
    if (thread_->wait(kShutdownWaitMs)) {
        delete thread_;
        return;
    }
    // Still inside the engine (a daemon that never answers): destroying a running thread would abort the
    // program, so it is left to end with the process.
    qCWarning(lcSpeech).noquote() << "[Speech] the speech thread did not end; left behind";
}

QTextToSpeech* QtSpeechSynthesizer::makeDefaultEngine() {
    // Another value than "none" names the engine to use.
    const QString chosen = qEnvironmentVariable("TOVAKA_SPEECH_ENGINE");
    const QStringList engines = QTextToSpeech::availableEngines();
    if (engines.isEmpty()) {
        qCInfo(lcSpeech).noquote() << "[Speech] no speech synthesis engine is installed";
        return nullptr;
    }
    return chosen.isEmpty() || !engines.contains(chosen) ? new QTextToSpeech : new QTextToSpeech(chosen);
}

namespace {

using detail::SpeechEngineWorker;

// Hands `work` the worker and the reply on the speech thread; the answer comes back on the caller's thread. Without
// a worker (speech switched off) the fallback answers at once.
template <typename T>
QCoro::Task<T> ask(SpeechEngineWorker* worker, T fallback,
                   std::function<void(SpeechEngineWorker&, const std::shared_ptr<Reply<T>>&)> work) {
    if (!worker) co_return fallback;
    auto reply = std::make_shared<Reply<T>>(fallback);
    QFuture<T> future = reply->future();
    QMetaObject::invokeMethod(
        worker, [worker, reply, work = std::move(work)] { work(*worker, reply); }, Qt::QueuedConnection);
    reply.reset();
    co_return co_await future;
}

// The same for work that answers as soon as it has run.
template <typename T>
QCoro::Task<T> askNow(SpeechEngineWorker* worker, T fallback, std::function<T(SpeechEngineWorker&)> work) {
    return ask<T>(worker, std::move(fallback),
                  [work = std::move(work)](SpeechEngineWorker& w, const std::shared_ptr<Reply<T>>& reply) {
                      reply->answer(work(w));
                  });
}

}  // namespace

QCoro::Task<QStringList> QtSpeechSynthesizer::languages() {
    return askNow<QStringList>(worker_, {}, [](SpeechEngineWorker& w) { return w.languages(); });
}

QCoro::Task<bool> QtSpeechSynthesizer::isLanguageAvailable(QString languageTag) {
    return askNow<bool>(worker_, false,
                        [languageTag](SpeechEngineWorker& w) { return w.findLocale(languageTag).has_value(); });
}

QCoro::Task<bool> QtSpeechSynthesizer::setLocale(QString languageTag) {
    return askNow<bool>(worker_, false, [languageTag](SpeechEngineWorker& w) { return w.setLocale(languageTag); });
}

double QtSpeechSynthesizer::engineRate(double rate) { return clampedLog2(rate / kNormalRate); }

double QtSpeechSynthesizer::enginePitch(double pitch) { return clampedLog2(pitch / kNormalPitch); }

QCoro::Task<> QtSpeechSynthesizer::setRate(double rate) {
    co_await askNow<bool>(worker_, false, [rate](SpeechEngineWorker& w) {
        if (QTextToSpeech* engine = w.engine()) engine->setRate(engineRate(rate));
        return true;
    });
}

QCoro::Task<> QtSpeechSynthesizer::setPitch(double pitch) {
    co_await askNow<bool>(worker_, false, [pitch](SpeechEngineWorker& w) {
        if (QTextToSpeech* engine = w.engine()) engine->setPitch(enginePitch(pitch));
        return true;
    });
}

QCoro::Task<> QtSpeechSynthesizer::setVolume(double volume) {
    co_await askNow<bool>(worker_, false, [volume](SpeechEngineWorker& w) {
        if (QTextToSpeech* engine = w.engine()) engine->setVolume(std::clamp(volume, 0.0, 1.0));
        return true;
    });
}

QCoro::Task<bool> QtSpeechSynthesizer::speak(QString text) {
    QElapsedTimer queued;
    queued.start();
    return ask<bool>(worker_, false, [text, queued](SpeechEngineWorker& w, const std::shared_ptr<Reply<bool>>& reply) {
        if (queued.hasExpired(kStaleUtterance.count())) {
            qCInfo(lcSpeech).noquote() << "[Speech] an utterance waited too long for the engine; dropped";
            reply->answer(false);
            return;
        }
        w.speak(text, [reply](bool finished) { reply->answer(finished); });
    });
}

QCoro::Task<> QtSpeechSynthesizer::stop() {
    co_await askNow<bool>(worker_, false, [](SpeechEngineWorker& w) {
        w.stop();
        return true;
    });
}

}  // namespace tovaka
