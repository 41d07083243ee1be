/*
 * Checks the fake speech synthesizer that later tests depend on. With holdUtterances set, each
 * speak task stays unfinished and is counted in pendingUtterances until finishUtterance or stop
 * ends it. A refused locale leaves the current locale in place.
 */
#include <QtTest>

#include "support/fake_speech_synthesizer.h"

using namespace tovaka;

// Later tests rely on held utterances to check queueing; a double that never releases would hang them.
class TestFakeSpeechSynthesizer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void heldUtterancesEndWhenReleasedOrStopped() {
        FakeSpeechSynthesizer tts;
        tts.holdUtterances = true;

        auto first = tts.speak("אחת");
        QVERIFY(!first.isReady());
        QCOMPARE(tts.pendingUtterances, 1);
        tts.finishUtterance(true);
        QCOMPARE(QCoro::waitFor(first), true);

        auto second = tts.speak("two");
        // stop ends the held utterance with false and clears the pending count, yet spokenTexts
        // still records the stopped text.
        tts.stop();
        QCOMPARE(QCoro::waitFor(second), false);
        QCOMPARE(tts.pendingUtterances, 0);
        QCOMPARE(tts.spokenTexts, (QStringList{"אחת", "two"}));
    }

    void unknownLanguageKeepsTheCurrentOne() {
        FakeSpeechSynthesizer tts;
        // Per these checks the starting locale is "he-IL", and "fr-FR" is refused without changing
        // it.
        QVERIFY(!QCoro::waitFor(tts.setLocale("fr-FR")));
        QCOMPARE(tts.locale, QString("he-IL"));
        QVERIFY(QCoro::waitFor(tts.setLocale("en-US")));
        QCOMPARE(QCoro::waitFor(tts.speak("hi")), true);
        QCOMPARE(tts.spokenLocales, QStringList{"en-US"});
    }
};

QTEST_GUILESS_MAIN(TestFakeSpeechSynthesizer)
#include "test_fake_speech_synthesizer.moc"
