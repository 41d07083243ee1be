/*
 * Tests a dictation controller that puts speech results from a fake service into the prompt text.
 * A Fixture owns that text, a write counter, the fake service and the controller. The controller
 * reads and replaces the text only through the PromptTextAccess closures, so the tests check the
 * string and the write count rather than a widget. Most tests start with the static toggle and
 * then drive the fake with say, onDone, onError and its hold and release switches to reach the
 * starting, listening and stopping states. They read the outcome back through failure() and
 * isUnsupported().
 */
#include <QSignalSpy>
#include <QtTest>

#include "presentation/board_creation/prompt_dictation_controller.h"
#include "support/fake_prompt_dictation_service.h"

using namespace tovaka;
using tovaka::test::FakePromptDictationService;

namespace {

// Members are initialised in declaration order, so text, writes and service exist before the
// controller's initialiser calls access() and takes the service.
struct Fixture {
    explicit Fixture(QString initial = {}) : text(std::move(initial)) {}

    // Both closures capture this, so the fixture must outlive the controller. Every replace is
    // counted, which lets the dispose test prove that nothing was written.
    PromptTextAccess access() {
        return PromptTextAccess{.text = [this] { return text; },
                                .replace =
                                    [this](const QString& t) {
                                        text = t;
                                        ++writes;
                                    }};
    }

    void toggle(const QString& language = QStringLiteral("he")) {
        // The returned task is kept for the fixture's lifetime, and a later toggle replaces it.
        running = PromptDictationController::toggle(controller, language);
    }

    QString text;
    int writes = 0;
    FakePromptDictationService service;
    QPointer<PromptDictationController> controller = new PromptDictationController(access(), service);
    QCoro::Task<void> running;

    // The controller has no parent, so it is deleted here. The destructor body runs before the
    // members are destroyed, so the service and text still exist while it goes.
    ~Fixture() { delete controller.data(); }
};

}  // namespace

class TestPromptDictationController : public QObject {
    Q_OBJECT

private slots:
    void resultsAppendToTheTextThatWasThere_data() {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<QString>("expected");
        // Each result replaces the previous result of the same run, so "hello" then "hello world"
        // gives "hello world", not both.
        QTest::newRow("empty prompt") << "" << QStringList{"hello", "hello world"} << "hello world";
        // The kept text "board about  " loses its trailing spaces, " food " is trimmed, and the
        // two are joined by one space.
        QTest::newRow("trailing spaces dropped") << "board about  " << QStringList{" food "} << "board about food";
        QTest::newRow("blank results ignored") << "keep" << QStringList{"  ", ""} << "keep";
        // The base "A" stays fixed while each longer result replaces the last one, which ends as
        // "A" + " " + "b c d".
        QTest::newRow("longer result replaces shorter") << "A" << QStringList{"b", "b c", "b c d"} << "A b c d";
    }
    void resultsAppendToTheTextThatWasThere() {
        QFETCH(QString, initial);
        QFETCH(QStringList, results);
        QFETCH(QString, expected);
        Fixture f(initial);
        f.toggle(QStringLiteral("ar"));
        QTRY_VERIFY(f.controller->isListening());
        QCOMPARE(f.service.lastLanguage, QStringLiteral("ar"));
        // say delivers at once, so the text can be compared without waiting.
        for (const QString& r : results) f.service.say(r);
        QCOMPARE(f.text, expected);
    }

    void aSecondDictationAppendsToTheFirst() {
        Fixture f(QStringLiteral("one"));
        f.toggle();
        QTRY_VERIFY(f.controller->isListening());
        f.service.say(QStringLiteral("two"));
        // This run ends without a stop, so the next toggle must start a new run whose base is "one
        // two".
        f.service.onDone();  // the engine ended by itself
        QVERIFY(!f.controller->isBusy());
        f.toggle();
        QTRY_VERIFY(f.controller->isListening());
        f.service.say(QStringLiteral("three"));
        QCOMPARE(f.text, QStringLiteral("one two three"));
    }

    void stopWaitsForTheLastWordsAndIgnoresDoneMeanwhile() {
        Fixture f;
        f.toggle();
        QTRY_VERIFY(f.controller->isListening());
        // The stop is held open so the stopping state can be seen and callbacks can arrive during
        // it.
        f.service.holdStop = true;
        f.toggle();  // listening: stops
        QVERIFY(f.controller->isStopping());
        f.service.say(QStringLiteral("late words"));
        f.service.onDone();  // ignored while stopping
        QVERIFY(f.controller->isStopping());
        f.service.releaseStop();
        QTRY_VERIFY(!f.controller->isBusy());
        // Words said while stopping still count, and a done during the stop does not end it early.
        QCOMPARE(f.text, QStringLiteral("late words"));
        QVERIFY(!f.controller->failure());
        // Once ended, nothing more of that run reaches the prompt.
        f.service.say(QStringLiteral("stale"));
        QCOMPARE(f.text, QStringLiteral("late words"));
    }

    void toggleWhileStartingOrStoppingDoesNothing() {
        Fixture f;
        f.service.holdStart = true;
        f.toggle();
        QVERIFY(f.controller->isStarting());
        // The extra task is kept in a variable, and the start count staying at 1 shows it never
        // reached the service.
        auto again = PromptDictationController::toggle(f.controller, QStringLiteral("he"));
        QCOMPARE(f.service.starts, 1);
        f.service.releaseStart();
        QTRY_VERIFY(f.controller->isListening());
    }

    void failuresAreRecordedAndUnsupportedLatches_data() {
        QTest::addColumn<int>("failure");
        QTest::addColumn<bool>("fromCallback");
        QTest::addColumn<bool>("latched");
        // Only unsupported latches: after it, a later toggle does not call the service, so starts
        // stays at 1.
        QTest::newRow("unsupported on start") << int(DictationFailure::unsupported) << false << true;
        QTest::newRow("permission on start") << int(DictationFailure::permission) << false << false;
        QTest::newRow("no speech while listening") << int(DictationFailure::noSpeech) << true << false;
        QTest::newRow("language while listening") << int(DictationFailure::language) << true << false;
    }
    void failuresAreRecordedAndUnsupportedLatches() {
        QFETCH(int, failure);
        QFETCH(bool, fromCallback);
        QFETCH(bool, latched);
        Fixture f(QStringLiteral("typed"));
        if (!fromCallback) f.service.startFailure = DictationFailure(failure);
        f.toggle();
        if (fromCallback) {
            QTRY_VERIFY(f.controller->isListening());
            f.service.say(QStringLiteral("half"));
            f.service.onError(DictationFailure(failure));
        }
        QTRY_VERIFY(!f.controller->isBusy());
        QCOMPARE(int(*f.controller->failure()), failure);
        QCOMPARE(f.controller->isUnsupported(), latched);
        // A result said before the error stays in the text, giving "typed half".
        QCOMPARE(f.text, fromCallback ? QStringLiteral("typed half") : QStringLiteral("typed"));
        // The start failure is cleared so a second toggle succeeds unless unsupported has latched.
        f.service.startFailure.reset();
        f.toggle();
        QCOMPARE(f.service.starts, latched ? 1 : 2);
    }

    void aFailureDuringTheStartEndsItAndTheLateStartChangesNothing() {
        Fixture f;
        f.service.holdStart = true;
        f.toggle();
        // The error arrives while the start is still held, which ends the attempt at once.
        f.service.onError(DictationFailure::unavailable);
        QVERIFY(!f.controller->isBusy());
        f.service.releaseStart();
        // This gives the late start's continuation time to run before its effects are checked.
        QTest::qWait(10);
        QVERIFY(!f.controller->isListening());
        QCOMPARE(*f.controller->failure(), DictationFailure::unavailable);
    }

    void cancelWhenIdleDoesNotNotify() {
        Fixture f;
        QSignalSpy changed(f.controller.data(), &PromptDictationController::changed);
        f.controller->cancel();
        QCOMPARE(changed.count(), 0);
        // Cancelling while idle neither signals nor calls the service.
        QCOMPARE(f.service.cancels, 0);
    }

    void afterDisposeNothingIsWrittenOrSignalled() {
        Fixture f;
        f.service.holdStart = true;
        f.toggle();
        QSignalSpy changed(f.controller.data(), &PromptDictationController::changed);
        // The start is still held when dispose runs, so the late start, result and done all arrive
        // afterwards.
        f.controller->dispose();
        f.service.releaseStart();
        f.service.say(QStringLiteral("ghost"));
        f.service.onDone();
        QTest::qWait(10);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(f.writes, 0);
    }
};

QTEST_MAIN(TestPromptDictationController)
#include "test_prompt_dictation_controller.moc"
