/*
 * Tests DevicePromptDictationService, which runs one speech recognizer session for a prompt. It
 * picks a locale from the engine's list, forwards partial and final text, classifies engine errors
 * and ends each run with done. FakeSpeechRecognizer plays the engine: tests emit its signals to
 * simulate engine events and set its hooks to cancel at a chosen step inside start. RunLog records
 * one run's callbacks in order, so tests can show that a run that was replaced, cancelled or
 * stopped delivers nothing afterwards. start either completes or throws a DictationException with
 * a failure kind.
 */
#include <QtTest>

#include "data/services/device_prompt_dictation_service.h"
#include "platform/unavailable_speech_recognizer.h"
#include "support/await_task.h"
#include "support/fake_speech_recognizer.h"

using namespace tovaka;
using namespace std::chrono_literals;

// Lets DictationFailure travel in QVariant, as QTest data columns need.
Q_DECLARE_METATYPE(tovaka::DictationFailure)

namespace {

// Everything one run's callbacks received, in order.
struct RunLog {
    // Entries look like "text:<words>", "error:<failure number>" or "done".
    QStringList events;

    PromptDictationService::DoneCallback done() {
        // The callbacks capture this, so a RunLog must outlive the run; each test keeps it on the
        // stack for its whole body.
        return [this] { events.append("done"); };
    }
    PromptDictationService::ErrorCallback error() {
        return [this](DictationFailure failure) { events.append("error:" + QString::number(int(failure))); };
    }
    PromptDictationService::TextCallback text() {
        return [this](const QString& text) { events.append("text:" + text); };
    }
};

// Returns start's task without awaiting it, so callers pick how to await; the language defaults to
// "he".
QCoro::Task<void> startRun(PromptDictationService& service, RunLog& log, QString language = "he") {
    return service.start(std::move(language), log.done(), log.error(), log.text());
}

// Gives the failure kind when start throws DictationException and nullopt when it completes. Any
// other exception propagates.
std::optional<DictationFailure> startFailure(QCoro::Task<void>&& task) {
    try {
        test::awaitTask(std::move(task));
    } catch (const DictationException& e) {
        return e.failure();
    }
    return std::nullopt;
}

}  // namespace

class TestDevicePromptDictationService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choosesTheLocale_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("locales");
        QTest::addColumn<QString>("expected");
        // "he" matches iw-IL: iw is taken as he.
        QTest::newRow("he listed only as iw") << "he" << QStringList{"en-US", "iw-IL"} << "iw-IL";
        // Among fitting locales, the first in the engine's order wins, even iw before he.
        QTest::newRow("first fitting in engine order") << "he" << QStringList{"iw_IL", "he-IL"} << "iw_IL";
        // An underscore separator counts as well; en_GB comes before en-US, so it is chosen.
        QTest::newRow("underscore") << "en" << QStringList{"he-IL", "en_GB", "en-US"} << "en_GB";
        // With no fitting locale, the bare language tag is passed to the engine.
        QTest::newRow("no Arabic locale") << "ar" << QStringList{"he-IL", "en-US"} << "ar";
        // The language must equal the locale's whole first part; "eng" does not fit "en".
        QTest::newRow("tag must match whole") << "en" << QStringList{"eng-US"} << "en";
        QTest::newRow("iw only stands for he") << "ar" << QStringList{"iw-IL"} << "ar";
        QTest::newRow("no locales") << "en" << QStringList{} << "en";
    }
    void choosesTheLocale() {
        QFETCH(QString, language);
        QFETCH(QStringList, locales);
        QFETCH(QString, expected);
        FakeSpeechRecognizer recognizer;
        recognizer.availableLocales = locales;
        DevicePromptDictationService service(&recognizer);
        RunLog log;

        test::awaitTask(startRun(service, log, language));
        // Exactly one listen was started, with the chosen locale.
        QCOMPARE(recognizer.startedLocales, QStringList{expected});
    }

    void resultsReachTheCallerUntilTheEngineIsDone() {
        FakeSpeechRecognizer recognizer;
        DevicePromptDictationService service(&recognizer);
        RunLog log;
        test::awaitTask(startRun(service, log));

        emit recognizer.partialResult("שלום");
        emit recognizer.partialResult("שלום לכולם");
        emit recognizer.finalResult("שלום לכולם!");
        // notListening does not end the run; only done produces the done callback.
        emit recognizer.statusChanged("notListening");
        emit recognizer.statusChanged("done");
        QCOMPARE(log.events, (QStringList{"text:שלום", "text:שלום לכולם", "text:שלום לכולם!", "done"}));
    }

    void anEngineErrorIsClassifiedThenEndsTheRun() {
        FakeSpeechRecognizer recognizer;
        DevicePromptDictationService service(&recognizer);
        RunLog log;
        test::awaitTask(startRun(service, log));

        emit recognizer.errorOccurred("no-speech");
        // An engine error gives the classified failure first and then done, with no done status
        // from the engine.
        QCOMPARE(log.events, (QStringList{"error:" + QString::number(int(DictationFailure::noSpeech)), "done"}));
    }

    // A cancel while start waits for the engine wins: start returns without listening (or stops the engine it
    // just started), and nothing of that run reaches the caller afterwards.
    void cancelDuringStartWins_data() {
        QTest::addColumn<QString>("step");
        QTest::newRow("initialising") << "availability";
        QTest::newRow("asking the locales") << "locales";
        QTest::newRow("starting to listen") << "listen";
    }
    void cancelDuringStartWins() {
        QFETCH(QString, step);
        FakeSpeechRecognizer recognizer;
        DevicePromptDictationService service(&recognizer);
        // The cancel is awaited to completion inside the hook, while start is still waiting on
        // that step.
        const auto cancel = [&service] { test::awaitTask(service.cancel()); };
        if (step == "availability") {
            recognizer.onAvailabilityAsked = cancel;
            recognizer.available = false;  // a replaced run does not report the engine's state either
        }
        if (step == "locales") recognizer.onLocalesAsked = cancel;
        if (step == "listen") recognizer.onStartListening = cancel;
        RunLog log;

        // A cancelled start returns normally rather than throwing.
        QCOMPARE(startFailure(startRun(service, log)), std::nullopt);
        // Listening began only when the cancel came at the listen step; the service then has to
        // stop it, as the next check shows.
        QCOMPARE(recognizer.startedLocales.isEmpty(), step != "listen");
        QVERIFY(!recognizer.listening);
        emit recognizer.partialResult("late");
        emit recognizer.errorOccurred("no-speech");
        emit recognizer.statusChanged("done");
        // Events after the cancel reach no callback.
        QCOMPARE(log.events, QStringList{});
    }

    void aNewerStartSupersedesTheRunningOne() {
        FakeSpeechRecognizer recognizer;
        DevicePromptDictationService service(&recognizer);
        RunLog first;
        RunLog second;
        test::awaitTask(startRun(service, first));
        emit recognizer.partialResult("one");
        // The second start replaces the first run, which keeps only the text it got before that
        // and never gets done.
        test::awaitTask(startRun(service, second));
        emit recognizer.partialResult("two");
        emit recognizer.statusChanged("done");

        QCOMPARE(first.events, QStringList{"text:one"});
        QCOMPARE(second.events, (QStringList{"text:two", "done"}));
    }

    void stopLetsTheFinalTextArriveThenCancels() {
        FakeSpeechRecognizer recognizer;
        DevicePromptDictationService service(&recognizer);
        // A real engine answers a stop later, from its own thread.
        recognizer.onStop = [&recognizer] {
            QMetaObject::invokeMethod(
                &recognizer,
                [&recognizer] {
                    emit recognizer.finalResult("ספר לי סיפור");
                    emit recognizer.statusChanged("done");
                },
                Qt::QueuedConnection);
        };
        RunLog log;
        test::awaitTask(startRun(service, log));

        test::awaitTask(service.stop());
        // stop delivered the final text and done, then cancelled the engine once.
        QCOMPARE(log.events, (QStringList{"text:ספר לי סיפור", "done"}));
        QCOMPARE(recognizer.cancelCount, 1);
        emit recognizer.partialResult("late");
        emit recognizer.statusChanged("done");
        // Late events after the stop are dropped; the log still holds two entries.
        QCOMPARE(log.events.size(), 2);
    }

    void stopGivesUpOnAnEngineThatNeverFinishes() {
        FakeSpeechRecognizer recognizer;
        // The fake never answers a stop, so the service gives up after 20 ms.
        DevicePromptDictationService service(&recognizer, {}, {.stopGrace = 20ms});
        RunLog log;
        test::awaitTask(startRun(service, log));

        test::awaitTask(service.stop());
        QCOMPARE(recognizer.stopCount, 1);
        // One stop request, then one cancel once the grace period runs out.
        QCOMPARE(recognizer.cancelCount, 1);
        emit recognizer.finalResult("too late");
        emit recognizer.statusChanged("done");
        // After giving up, even the done callback is withheld and later engine events are dropped.
        QCOMPARE(log.events, QStringList{});
    }

    // The engine cannot be given the listening limits, so the service asks it to stop when one is reached.
    void aListeningLimitStopsTheEngine_data() {
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<int>("totalMs");
        // "silence": a 10 ms pause limit with a one-hour total, so only the pause limit can fire;
        // the "total" row swaps them.
        QTest::newRow("silence") << 10 << 3600000;
        QTest::newRow("total") << 3600000 << 10;
    }
    void aListeningLimitStopsTheEngine() {
        QFETCH(int, pauseMs);
        QFETCH(int, totalMs);
        FakeSpeechRecognizer recognizer;
        DevicePromptDictationService service(
            &recognizer, {},
            {.pauseFor = std::chrono::milliseconds(pauseMs), .listenFor = std::chrono::milliseconds(totalMs)});
        RunLog log;
        test::awaitTask(startRun(service, log));

        // QTRY_COMPARE keeps the event loop running until the limit's timer fires and stop is
        // requested.
        QTRY_COMPARE(recognizer.stopCount, 1);
        emit recognizer.statusChanged("done");
        // Reaching a limit only asks the engine to stop; the run ends on the engine's done.
        QCOMPARE(log.events, QStringList{"done"});
    }

    void startFailsWhenDictationCannotBegin_data() {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("microphonePermitted");
        QTest::addColumn<DictationFailure>("expected");
        // "none" gives the service a null recognizer.
        QTest::newRow("no engine at all") << "none" << true << DictationFailure::unsupported;
        // Unavailable but permitted reads as unavailable; without microphone permission it reads
        // as permission instead.
        QTest::newRow("not available, permitted") << "fake" << true << DictationFailure::unavailable;
        QTest::newRow("not available, no permission") << "fake" << false << DictationFailure::permission;
        // A platform without recognition: no invitation to try again, whatever the permission.
        QTest::newRow("a platform without recognition") << "unsupported" << false << DictationFailure::unsupported;
        // UnavailableSpeechRecognizer reports unsupported, whatever the permission.
        QTest::newRow("this system's engine") << "system" << true << DictationFailure::unsupported;
    }
    void startFailsWhenDictationCannotBegin() {
        QFETCH(QString, engine);
        QFETCH(bool, microphonePermitted);
        QFETCH(DictationFailure, expected);
        FakeSpeechRecognizer fake;
        fake.available = false;
        // Only the "unsupported" row makes the fake report no support.
        fake.supported = engine != "unsupported";
        UnavailableSpeechRecognizer system;
        SpeechRecognizer* recognizer = engine == "fake" || engine == "unsupported"
                                           ? static_cast<SpeechRecognizer*>(&fake)
                                       : engine == "system" ? static_cast<SpeechRecognizer*>(&system)
                                                            : nullptr;
        // The permission check always answers with the row's fixed value.
        DevicePromptDictationService service(recognizer, [microphonePermitted] { return microphonePermitted; });
        RunLog log;

        QCOMPARE(startFailure(startRun(service, log)), std::optional<DictationFailure>(expected));
        // A failed start never begins listening and calls no callback.
        QVERIFY(fake.startedLocales.isEmpty());
        QCOMPARE(log.events, QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestDevicePromptDictationService)
#include "test_device_prompt_dictation_service.moc"
