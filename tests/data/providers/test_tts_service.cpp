/*
 * Tests TtsService against a ScriptedSpeechSynthesizer that records the calls made to it and,
 * unless told otherwise, holds each utterance open until the test ends it. Each test drives speak,
 * stop, warmUp, dispose or destruction step by step, then checks the recorded calls, spoken texts,
 * locales, rates and volumes. A Rig builds the neutral language, the scripted engine and the
 * service wired to them. settle drains queued work between phases without letting time pass, while
 * QTRY_ macros and awaitTask wait out the millisecond limits. The last cases check
 * TtsLanguageState's locale helpers directly, with no service involved.
 */
#include <QSignalSpy>
#include <QtTest>
#include <chrono>

#include "core/utils/neutral_text_language.h"
#include "core/utils/spoken_text.h"
#include "data/providers/tts_service.h"
#include "support/await_task.h"
#include "support/scripted_speech_synthesizer.h"

using namespace tovaka;
using namespace std::chrono_literals;

namespace {

// Makes the UTF-8 decoding explicit for the Hebrew and Arabic literals used throughout.
QString he(const char* utf8) { return QString::fromUtf8(utf8); }

// Runs what the event loop has queued (zero-delay timers, queued signals), no timers that need time to pass.
void settle() {
    // Several passes are needed because handling one event can post another, such as a queued
    // signal resuming a coroutine that then queues the next step. Five is a fixed bound, so a
    // longer chain still needs a QTRY_ wait.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Keeps the recorded order. For example, {"locale:he-IL", "rate:0.4", "locale:en-US"} with the
// prefix "locale:" gives {"locale:he-IL", "locale:en-US"}.
QStringList callsStartingWith(const QStringList& calls, const QString& prefix) {
    QStringList result;
    for (const QString& call : calls) {
        if (call.startsWith(prefix)) result.append(call);
    }
    return result;
}

struct Rig {
    // The member order matters: neutral and engine are declared before tts, so both exist when tts
    // receives their addresses. They are destroyed after tts, so the service never outlives the
    // engine it points to. An empty Limits leaves TtsService's own defaults.
    explicit Rig(TtsService::Limits limits = {}) : tts(&engine, neutral, limits) {}

    NeutralTextLanguage neutral;
    ScriptedSpeechSynthesizer engine;
    TtsService tts;
};

}  // namespace

class TestTtsService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The engine sees the next word only after finishNext ends the one before. maxActiveUtterances
    // staying at 1 shows that no two utterances were ever active together.
    void utterancesRunStrictlyOneAfterAnother() {
        Rig rig;
        auto first = rig.tts.speak(he("אני"));
        auto second = rig.tts.speak(he("רוצה"));
        auto third = rig.tts.speak(he("מים"));

        QCOMPARE(rig.engine.spokenTexts(), QStringList{he("אני")});
        QVERIFY(!first.isReady());

        QVERIFY(rig.engine.finishNext());
        QVERIFY(first.isReady());
        QVERIFY(!second.isReady());
        QCOMPARE(rig.engine.spokenTexts(), (QStringList{he("אני"), he("רוצה")}));

        QVERIFY(rig.engine.finishNext());
        QVERIFY(rig.engine.finishNext());
        QVERIFY(second.isReady());
        QVERIFY(third.isReady());
        QCOMPARE(rig.engine.spokenTexts(), (QStringList{he("אני"), he("רוצה"), he("מים")}));
        QCOMPARE(rig.engine.maxActiveUtterances, 1);
    }

    // Covers three ways an engine can answer stop: it ends the cut utterance on a later turn, it
    // ends it synchronously inside stop, or it never ends it. In the last case only the utterance
    // limit frees the queue.
    void stopDropsQueuedWordsAndNeverOverlaps_data() {
        QTest::addColumn<bool>("releaseAtOnce");
        QTest::addColumn<bool>("stuckEngine");
        QTest::newRow("engine ends the utterance on the next turn") << false << false;
        QTest::newRow("engine ends the utterance inside stop") << true << false;
        QTest::newRow("engine ignores stop") << false << true;
    }
    void stopDropsQueuedWordsAndNeverOverlaps() {
        QFETCH(bool, releaseAtOnce);
        QFETCH(bool, stuckEngine);
        // A stuck engine gets a 20ms utterance limit so the QTRY_ wait below ends quickly. The
        // other rows use 30 s, which the test never reaches.
        Rig rig(TtsService::Limits{.utterance = stuckEngine ? 20ms : 30000ms, .warmUp = 5000ms});
        rig.engine.releaseOnStopAtOnce = releaseAtOnce;
        rig.engine.ignoreStop = stuckEngine;

        auto current = rig.tts.speak(he("אחת"));
        auto queuedA = rig.tts.speak(he("שתיים"));
        auto queuedB = rig.tts.speak(he("שלוש"));
        rig.tts.stop();
        auto next = rig.tts.speak(he("ארבע"));

        if (!releaseAtOnce) {
            // The new word waits until the word that was cut off has ended.
            QCOMPARE(rig.engine.spokenTexts(), QStringList{he("אחת")});
        }
        // The two words queued before stop are dropped and never reach the engine. Only the word
        // asked for after stop follows the cut one.
        QTRY_COMPARE(rig.engine.spokenTexts(), (QStringList{he("אחת"), he("ארבע")}));
        QVERIFY(current.isReady());
        QVERIFY(queuedA.isReady());
        QVERIFY(queuedB.isReady());
        // stop reaches the engine before the next speak, so the new word is never sent while the
        // cut word may still be playing.
        QVERIFY(rig.engine.calls.indexOf(QStringLiteral("stop")) < rig.engine.calls.indexOf("speak:" + he("ארבע")));
        // A stuck engine never ends the cut utterance, so the limit lets the next one start while
        // it is still active. The overlap count therefore means nothing in that row.
        if (!stuckEngine) QCOMPARE(rig.engine.maxActiveUtterances, 1);

        // Ends every remaining utterance as finished. Settling afterwards shows that no dropped
        // word surfaces late.
        rig.engine.releaseAll(true);
        QVERIFY(next.isReady());
        settle();
        QCOMPARE(rig.engine.spokenTexts(), (QStringList{he("אחת"), he("ארבע")}));
    }

    // stop on an idle service must leave no pending cut behind that would hold back the next
    // speak.
    void stopWithNothingQueuedLetsTheNextWordSpeak() {
        Rig rig;
        rig.engine.holdUtterances = false;
        rig.tts.stop();
        test::awaitTask(rig.tts.speak(he("שלום")));
        QCOMPARE(rig.engine.spokenTexts(), QStringList{he("שלום")});
    }

    // A text that is a single Hebrew letter, once surrounding blanks are trimmed, is replaced by
    // its spoken form. Words, including two-letter ones, and Latin letters reach the engine
    // unchanged.
    void aLoneHebrewLetterIsSpokenByItsName_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("engineText");
        QTest::newRow("letter bet") << he("ב") << QString::fromUtf16(u"\u05D1\u05B6\u05BC");
        QTest::newRow("final mem with blanks") << he(" ם ") << QString::fromUtf16(u"\u05DE\u05B6");
        QTest::newRow("a word") << he("בית") << he("בית");
        QTest::newRow("a word built from letters") << he("של") << he("של");
        QTest::newRow("a Latin letter") << QStringLiteral("b") << QStringLiteral("b");
    }
    void aLoneHebrewLetterIsSpokenByItsName() {
        QFETCH(QString, text);
        QFETCH(QString, engineText);
        Rig rig;
        rig.engine.holdUtterances = false;
        test::awaitTask(rig.tts.speak(text));
        QCOMPARE(rig.engine.spokenTexts(), QStringList{engineText});
        // Ties the service to speechFormOf, so the text the engine receives is exactly that
        // function's output.
        QCOMPARE(engineText, speechFormOf(text));
    }

    void engineLanguageFollowsTheScript_data() {
        QTest::addColumn<QStringList>("engineLanguages");
        QTest::addColumn<bool>("availabilityFails");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spokenIn");

        // The default engine list offers one locale each for Hebrew, English and Arabic.
        const QStringList all{"he-IL", "en-US", "ar-SA"};
        QTest::newRow("Hebrew") << all << false << he("שלום") << "he-IL";
        QTest::newRow("English") << all << false << "hello"
                                 << "en-US";
        QTest::newRow("Arabic") << all << false << he("مرحبا") << "ar-SA";
        // Digits are expected in he-IL, the locale the engine starts in.
        QTest::newRow("digits take the neutral script") << all << false << "123"
                                                        << "he-IL";
        // With no en-US offered, the first listed entry whose prefix is "en" wins, in the engine's
        // own spelling. Here en_GB comes before en-AU.
        QTest::newRow("English by prefix, engine's spelling")
            << QStringList{"he-IL", "fr-FR", "en_GB", "en-AU"} << false << "hello"
            << "en_GB";
        // With no "ar" entry in the list, the utterance stays in the language already in use.
        QTest::newRow("Arabic unavailable: current language")
            << QStringList{"he-IL", "en-US"} << false << he("مرحبا") << "he-IL";
        // When the availability question fails, the language list is consulted and ar_EG matches
        // by its prefix.
        QTest::newRow("availability question fails, list has ar_EG")
            << QStringList{"he-IL", "ar_EG"} << true << he("مرحبا") << "ar_EG";
    }
    void engineLanguageFollowsTheScript() {
        QFETCH(QStringList, engineLanguages);
        QFETCH(bool, availabilityFails);
        QFETCH(QString, text);
        QFETCH(QString, spokenIn);
        Rig rig;
        rig.engine.holdUtterances = false;
        rig.engine.engineLanguages = engineLanguages;
        rig.engine.availabilityFails = availabilityFails;

        test::awaitTask(rig.tts.speak(text));

        QCOMPARE(rig.engine.spoken.size(), 1);
        QCOMPARE(rig.engine.spoken.front().locale, spokenIn);
        QCOMPARE(rig.tts.languageState().engineLanguage(), spokenIn);
    }

    // Trace: "hello" queries en-US and switches to it, and "again" reuses that answer. The first
    // Arabic word queries ar-SA, finds no voice, checks the list and caches "none", so both Arabic
    // words stay in en-US. The Hebrew word queries he-IL, and "bye" reuses the cached en-US. That
    // is three availability queries, one list query, and the set-up locale plus three switches.
    void eachLocaleIsResolvedOnce() {
        Rig rig;
        rig.engine.holdUtterances = false;
        rig.engine.engineLanguages = {"he-IL", "en-US"};
        const QStringList texts{"hello", "again", he("مرحبا"), he("شكرا"), he("שלום"), "bye"};
        for (const QString& text : texts) test::awaitTask(rig.tts.speak(text));

        QStringList locales;
        for (const auto& utterance : rig.engine.spoken) locales.append(utterance.locale);
        QCOMPARE(locales, (QStringList{"en-US", "en-US", "en-US", "en-US", "he-IL", "en-US"}));
        // en-US, ar-SA and he-IL once each; the list only for Arabic, whose "none" is remembered.
        QCOMPARE(rig.engine.availabilityQueries, 3);
        QCOMPARE(rig.engine.languageListQueries, 1);
        QCOMPARE(callsStartingWith(rig.engine.calls, "locale:"),
                 (QStringList{"locale:he-IL", "locale:en-US", "locale:he-IL", "locale:en-US"}));
        // cached returns a nested optional: the outer value present means the locale was already
        // resolved, and the inner value empty means no engine voice fits it.
        const auto arabic = rig.tts.languageState().cached("ar-SA");
        QVERIFY(arabic.has_value());
        QVERIFY(!arabic->has_value());
    }

    // Locale, rate, volume and pitch are sent once, at set-up. Rate and volume are then sent again
    // before every speak, which is why a changed setting reaches the next utterance. The rate
    // starts at 0.4 here.
    void initialisesOnceThenSetsRateAndVolumeBeforeEachUtterance() {
        Rig rig;
        rig.engine.holdUtterances = false;
        test::awaitTask(rig.tts.speak(he("שלום")));
        test::awaitTask(rig.tts.speak(he("עוד")));
        QCOMPARE(rig.engine.calls, (QStringList{"locale:he-IL", "rate:0.4", "volume:1", "pitch:1",  // set-up
                                                "rate:0.4", "volume:1", "speak:" + he("שלום"),      //
                                                "rate:0.4", "volume:1", "speak:" + he("עוד")}));
        QVERIFY(rig.tts.isInitialized());
    }

    // setSpeed while the first word is held leaves that utterance at 0.4. Only the word spoken
    // after the change uses 0.8.
    void aNewRateAppliesFromTheNextUtterance() {
        Rig rig;
        auto first = rig.tts.speak(he("אחת"));
        rig.tts.setSpeed(0.8);
        auto second = rig.tts.speak(he("שתיים"));
        rig.engine.finishNext();
        rig.engine.finishNext();
        QVERIFY(second.isReady());
        QCOMPARE(rig.engine.spoken.size(), 2);
        QCOMPARE(rig.engine.spoken.at(0).rate, 0.4);
        QCOMPARE(rig.engine.spoken.at(1).rate, 0.8);
        QCOMPARE(rig.tts.speechRate(), 0.8);
    }

    // Covers the three ways a warm-up can end: the engine finishes it, speak throws, or the
    // warm-up limit runs out.
    void warmUpIsSilentAndLeavesFullVolume_data() {
        QTest::addColumn<QString>("outcome");
        QTest::newRow("ends") << "ends";
        QTest::newRow("engine fails") << "fails";
        QTest::newRow("times out") << "times out";
    }
    void warmUpIsSilentAndLeavesFullVolume() {
        QFETCH(QString, outcome);
        // A 20ms warm-up limit lets the "times out" row end quickly inside awaitTask.
        Rig rig(TtsService::Limits{.utterance = 30000ms, .warmUp = 20ms});
        rig.engine.throwOnSpeak = outcome == "fails";

        auto warmUp = rig.tts.warmUp();
        if (outcome == "ends") rig.engine.finishNext();
        test::awaitTask(std::move(warmUp));

        // In every row the warm-up speaks a single blank at kWarmUpVolume and leaves the engine
        // volume at 1.0. It never sends stop, even when it times out.
        QCOMPARE(rig.engine.spoken.size(), 1);
        QCOMPARE(rig.engine.spoken.front().text, QStringLiteral(" "));
        QCOMPARE(rig.engine.spoken.front().volume, TtsService::kWarmUpVolume);
        QCOMPARE(rig.engine.volume, 1.0);
        QVERIFY(rig.tts.isInitialized());
        QVERIFY(!rig.engine.calls.contains("stop"));

        rig.engine.throwOnSpeak = false;
        // The next word reaches the engine at once and at full volume, so a timed-out warm-up does
        // not hold up the queue.
        auto word = rig.tts.speak(he("שלום"));
        QCOMPARE(rig.engine.spoken.size(), 2);
        QCOMPARE(rig.engine.spoken.back().volume, 1.0);
        rig.engine.releaseAll(true);
        QVERIFY(word.isReady());
    }

    void anUtteranceThatNeverEndsIsAbandonedAfterTheLimit() {
        // After 20ms the held first word is abandoned without any stop call, and the second word
        // is sent while the first is still active.
        Rig rig(TtsService::Limits{.utterance = 20ms, .warmUp = 5000ms});
        auto stuck = rig.tts.speak(he("אחת"));
        auto next = rig.tts.speak(he("שתיים"));
        test::awaitTask(std::move(stuck));
        QCOMPARE(rig.engine.spokenTexts(), (QStringList{he("אחת"), he("שתיים")}));
        QVERIFY(!rig.engine.calls.contains("stop"));
        rig.engine.releaseAll(true);
        QVERIFY(next.isReady());
    }

    // A speech service that stops answering costs one set-up limit; after that every step is skipped at once, and
    // nothing asked while it hung is spoken when it answers again.
    void aHungEngineHoldsNothingUp() {
        // A 20ms set-up limit bounds how long the hung engine can delay the first step. hang makes
        // the engine stop answering.
        Rig rig(TtsService::Limits{.utterance = 30000ms, .warmUp = 5000ms, .setUp = 20ms});
        rig.engine.holdUtterances = false;
        rig.engine.hang();

        auto warmUp = rig.tts.warmUp();
        auto first = rig.tts.speak(he("אחת"));
        auto second = rig.tts.speak(he("שתיים"));
        // The warm-up waits out the set-up limit. After that, the two words queued behind it are
        // skipped without any further time passing, which is why settle alone makes them ready.
        QVERIFY(!warmUp.isReady());
        QTRY_VERIFY(warmUp.isReady());
        settle();
        QVERIFY(first.isReady());
        QVERIFY(second.isReady());
        QVERIFY(!rig.tts.isInitialized());

        // Once woken, the next speak runs set-up again and is the only word the engine ever
        // speaks.
        rig.engine.wake();
        settle();
        test::awaitTask(rig.tts.speak(he("שלוש")));
        QCOMPARE(rig.engine.spokenTexts(), QStringList{he("שלוש")});
        QVERIFY(rig.tts.isInitialized());
        QCOMPARE(rig.engine.volume, 1.0);
    }

    // The set-up is bounded as a whole; a step that met a slow set-up is skipped, and the next one sets up again.
    void aSetUpThatRunsOutIsTriedAgainByTheNextStep() {
        Rig rig(TtsService::Limits{.utterance = 30000ms, .warmUp = 5000ms, .setUp = 20ms});
        rig.engine.holdUtterances = false;
        rig.engine.hang();
        auto skipped = rig.tts.speak(he("אחת"));
        QTRY_VERIFY(skipped.isReady());
        // The engine wakes 5ms later, after the skipped step has already given up on its set-up.
        QTimer::singleShot(5, [&rig] { rig.engine.wake(); });
        QTRY_VERIFY(!rig.engine.isHung());
        settle();
        test::awaitTask(rig.tts.speak(he("שתיים")));
        QCOMPARE(rig.engine.spokenTexts(), QStringList{he("שתיים")});
        // Pitch is sent only during set-up, so a single pitch call shows that exactly one set-up
        // completed.
        QCOMPARE(callsStartingWith(rig.engine.calls, "pitch:").size(), 1);
    }

    // Covers three failure kinds: speak throws, the engine reports an unfinished utterance, or the
    // language lookup fails.
    void failuresNeverReachTheCaller_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("speak throws") << "throws";
        QTest::newRow("engine reports failure") << "reports";
        QTest::newRow("language list fails") << "list";
    }
    void failuresNeverReachTheCaller() {
        QFETCH(QString, failure);
        Rig rig;
        rig.engine.holdUtterances = failure == "reports";
        rig.engine.throwOnSpeak = failure == "throws";
        rig.engine.availabilityFails = failure == "list";
        // With both the availability question and the list failing, the lookup for "hello" gets no
        // answer at all.
        rig.engine.languageListFails = failure == "list";
        auto failing = rig.tts.speak("hello");
        if (failure == "reports") rig.engine.finishNext(false);
        // awaitTask would rethrow an exception stored in the task, so reaching the next line shows
        // the failure was absorbed. The speak after it shows the queue still works.
        test::awaitTask(std::move(failing));  // would rethrow

        rig.engine.throwOnSpeak = false;
        auto next = rig.tts.speak(he("שלום"));
        QCOMPARE(rig.engine.spokenTexts().last(), he("שלום"));
        rig.engine.releaseAll(true);
        QVERIFY(next.isReady());
    }

    // Speech that cannot be heard is told once per spell: the first failure tells, the skipped utterances after it
    // do not, and only an utterance the engine finished arms the notice again.
    void speechUnavailableIsToldOncePerFailingSpell_data() {
        // Each row names the first failure and the failure used for the second spell.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("laterFailure");  // once the engine has spoken (and is set up)
        QTest::newRow("set-up fails") << "set-up"
                                      << "unfinished";
        QTest::newRow("engine stops answering") << "hangs"
                                                << "hangs";
        QTest::newRow("speaking throws") << "throws"
                                         << "throws";
        QTest::newRow("utterances end unfinished") << "unfinished"
                                                   << "unfinished";
    }
    void speechUnavailableIsToldOncePerFailingSpell() {
        QFETCH(QString, failure);
        QFETCH(QString, laterFailure);
        Rig rig(TtsService::Limits{.utterance = 30000ms, .warmUp = 5000ms, .setUp = 20ms});
        rig.engine.holdUtterances = false;
        QSignalSpy notices(&rig.tts, &TtsService::speechUnavailable);
        // Each name selects exactly one failure mode: "hangs" only calls hang, and mendEngine
        // clears all four modes.
        const auto breakEngine = [&rig](const QString& how) {
            rig.engine.setUpFails = how == "set-up";
            if (how == "hangs") rig.engine.hang();
            rig.engine.throwOnSpeak = how == "throws";
            rig.engine.utterancesFail = how == "unfinished";
        };
        const auto mendEngine = [&rig] {
            rig.engine.setUpFails = false;
            rig.engine.wake();
            rig.engine.throwOnSpeak = false;
            rig.engine.utterancesFail = false;
        };
        // Whatever is queued, in order, up to the end of the last step.
        const auto speakAll = [&rig](const QStringList& words) {
            // The warm-up is queued first and the words queue behind it. Each is awaited in order,
            // then settle lets trailing signals and state updates land.
            auto warmUp = rig.tts.warmUp();
            std::vector<QCoro::Task<>> steps;
            for (const QString& word : words) steps.push_back(rig.tts.speak(word));
            QTRY_VERIFY(warmUp.isReady());
            for (auto& step : steps) QTRY_VERIFY(step.isReady());
            settle();
        };
        // Health stays unknown until the engine has either finished or failed something.
        QCOMPARE(rig.tts.health(), TtsService::Health::unknown);

        breakEngine(failure);
        speakAll({he("אחת"), he("שתיים"), he("שלוש")});
        // Three failing steps produce only one notice, and health becomes failing.
        QCOMPARE(notices.size(), 1);
        QCOMPARE(rig.tts.health(), TtsService::Health::failing);
        speakAll({he("ארבע"), he("חמש")});
        // While health is still failing, further failures give no new notice.
        QCOMPARE(notices.size(), 1);

        mendEngine();
        settle();
        speakAll({he("שש")});
        QCOMPARE(rig.engine.spokenTexts().last(), he("שש"));
        // A finished utterance sets health to working without emitting anything, which re-arms the
        // notice.
        QCOMPARE(rig.tts.health(), TtsService::Health::working);
        QCOMPARE(notices.size(), 1);

        // In the set-up row, set-up has already succeeded once, so the second spell uses
        // unfinished utterances instead.
        breakEngine(laterFailure);
        speakAll({he("שבע"), he("שמונה")});
        QCOMPARE(notices.size(), 2);
        QCOMPARE(rig.tts.health(), TtsService::Health::failing);
        mendEngine();
    }

    // Silence that is no fault tells nothing: a word cut off by stop(), speech switched off on purpose, no engine.
    void silenceThatIsNoFaultTellsNothing_data() {
        QTest::addColumn<QString>("silence");
        QTest::newRow("stopped while speaking") << "stopped";
        QTest::newRow("switched off") << "off";
    }
    void silenceThatIsNoFaultTellsNothing() {
        QFETCH(QString, silence);
        Rig rig;
        QSignalSpy notices(&rig.tts, &TtsService::speechUnavailable);
        if (silence == "stopped") {
            auto cut = rig.tts.speak(he("אחת"));
            rig.tts.stop();
            QTRY_VERIFY(cut.isReady());
            QCOMPARE(rig.engine.spokenTexts(), QStringList{he("אחת")});
        } else {
            // With speech switched off, utterances ending unfinished count as silence, not as a
            // fault.
            rig.engine.off = true;
            rig.engine.holdUtterances = false;
            rig.engine.utterancesFail = true;
            test::awaitTask(rig.tts.warmUp());
            test::awaitTask(rig.tts.speak(he("אחת")));
        }
        settle();
        QCOMPARE(notices.size(), 0);
        // Health may be unknown or working here, but not failing.
        QVERIFY(rig.tts.health() != TtsService::Health::failing);

        NeutralTextLanguage neutral;
        // A service with no engine completes speak without ever emitting speechUnavailable.
        TtsService none(nullptr, neutral);
        QSignalSpy noEngine(&none, &TtsService::speechUnavailable);
        test::awaitTask(none.speak(he("שלום")));
        QCOMPARE(noEngine.size(), 0);
    }

    // With a null engine, warmUp, speak and stop all complete, and the service never counts as
    // initialized.
    void withoutAnEngineEverythingCompletes() {
        NeutralTextLanguage neutral;
        TtsService tts(nullptr, neutral);
        test::awaitTask(tts.warmUp());
        test::awaitTask(tts.speak(he("שלום")));
        tts.stop();
        test::awaitTask(tts.speak(he("עוד")));
        QVERIFY(!tts.isInitialized());
    }

    // dispose sends stop and completes the current, queued and later tasks alike. Only the word
    // that was already active ever reaches the engine.
    void disposeSilencesForGood() {
        Rig rig;
        auto current = rig.tts.speak(he("אחת"));
        auto queued = rig.tts.speak(he("שתיים"));
        rig.tts.dispose();
        QVERIFY(rig.engine.calls.contains("stop"));
        auto later = rig.tts.speak(he("שלוש"));
        QTRY_VERIFY(current.isReady());
        QVERIFY(queued.isReady());
        QVERIFY(later.isReady());
        QCOMPARE(rig.engine.spokenTexts(), QStringList{he("אחת")});
    }

    // engine is declared before tts, so the service is destroyed first while the engine still
    // exists. Every pending caller's task still completes, and the queued word is never spoken.
    void destroyingTheServiceReleasesEveryCaller() {
        NeutralTextLanguage neutral;
        ScriptedSpeechSynthesizer engine;
        auto tts = std::make_unique<TtsService>(&engine, neutral);
        auto current = tts->speak(he("אחת"));
        auto queued = tts->speak(he("שתיים"));
        tts.reset();
        QTRY_VERIFY(current.isReady());
        QVERIFY(queued.isReady());
        QCOMPARE(engine.spokenTexts(), QStringList{he("אחת")});
    }

    // prefixOf lower-cases the part before the first dash or underscore; an empty tag gives an
    // empty prefix.
    void prefixOf_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("dash") << "he-IL"
                              << "he";
        QTest::newRow("underscore") << "ar_EG"
                                    << "ar";
        QTest::newRow("upper case") << "EN-us"
                                    << "en";
        QTest::newRow("bare") << "en"
                              << "en";
        QTest::newRow("several parts") << "zh-Hant_TW"
                                       << "zh";
        QTest::newRow("empty") << ""
                               << "";
    }
    void prefixOf() {
        QFETCH(QString, tag);
        QFETCH(QString, prefix);
        QCOMPARE(TtsLanguageState::prefixOf(tag), prefix);
    }

    // resolveAvailable returns the first listed language whose prefix matches, case-blind, in the
    // engine's own spelling, or nullopt when none fits. value_or turns nullopt into the empty
    // expected value.
    void resolveAvailable_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("resolved");  // empty: none
        QTest::newRow("first match in engine order") << "en-US" << QStringList{"he-IL", "en_GB", "en-US"} << "en_GB";
        QTest::newRow("prefix compared case-blind") << "ar-SA" << QStringList{"AR_eg"} << "AR_eg";
        QTest::newRow("nothing fits") << "ar-SA" << QStringList{"he-IL", "en-US"} << "";
        QTest::newRow("empty list") << "he-IL" << QStringList{} << "";
    }
    void resolveAvailable() {
        QFETCH(QString, locale);
        QFETCH(QStringList, languages);
        QFETCH(QString, resolved);
        QCOMPARE(TtsLanguageState::resolveAvailable(locale, languages).value_or(QString()), resolved);
    }

    // A fresh state starts at he-IL. engineTargetFor gives no target for an absent locale or for
    // the language already in use, and the locale itself otherwise. cache returns the stored
    // answer, which cached then reports wrapped in an outer optional.
    void engineTargetFor() {
        TtsLanguageState state;
        QCOMPARE(state.engineLanguage(), QStringLiteral("he-IL"));
        QVERIFY(!state.engineTargetFor(std::nullopt));
        QVERIFY(!state.engineTargetFor(QStringLiteral("he-IL")));
        QCOMPARE(state.engineTargetFor(QStringLiteral("en-US")), std::optional<QString>(QStringLiteral("en-US")));
        QVERIFY(!state.cached("en-US"));
        QCOMPARE(state.cache("en-US", QStringLiteral("en_GB")), std::optional<QString>(QStringLiteral("en_GB")));
        QCOMPARE(state.cached("en-US"), std::optional<std::optional<QString>>(QStringLiteral("en_GB")));
    }
};

// Runs under a QCoreApplication, giving the event loop and timers these tests rely on without any
// GUI.
QTEST_GUILESS_MAIN(TestTtsService)
#include "test_tts_service.moc"
