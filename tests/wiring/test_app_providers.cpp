#include <QtTest>

#include "domain/services/dictation_failure.h"
#include "domain/services/prompt_dictation_service.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "support/fake_speech_recognizer.h"
#include "wiring/app_providers.h"

namespace tovaka {

using test::AppHarness;
using test::awaitTask;

namespace {

std::optional<DictationFailure> startFailure(PromptDictationService& dictation) {
    try {
        awaitTask(dictation.start(QStringLiteral("he"), {}, {}, {}));
    } catch (const DictationException& e) {
        return e.failure();
    }
    return std::nullopt;
}

}  // namespace

class TestAppProviders : public QObject {
    Q_OBJECT

private slots:
    // One dictation service for the program, over the platform's recogniser, stopped when the program goes.
    void theSharedDictationListensThroughThePlatformsRecognizer() {
        FakeSpeechRecognizer recognizer;
        AppHarness h;
        AppProviders& p = h.build([&recognizer](AppEnvironment& env) { env.speechRecognizer = &recognizer; });
        QCOMPARE(startFailure(p.promptDictation()), std::nullopt);
        QCOMPARE(recognizer.startedLocales, QStringList{QStringLiteral("he-IL")});
        h.teardown();
        QCOMPARE(recognizer.cancelCount, 1);
    }

    void withoutRecognitionDictationIsUnsupported() {
        FakeSpeechRecognizer recognizer;
        recognizer.supported = false;
        AppHarness h;
        AppProviders& p = h.build([&recognizer](AppEnvironment& env) { env.speechRecognizer = &recognizer; });
        QCOMPARE(startFailure(p.promptDictation()), std::optional<DictationFailure>(DictationFailure::unsupported));
        QVERIFY(recognizer.startedLocales.isEmpty());
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestAppProviders)
#include "test_app_providers.moc"
