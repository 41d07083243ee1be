/*
 * Tests QtSpeechSynthesizer: the static mappings from the app's rate and pitch onto the engine's
 * -1 to 1 scale, and how calls behave when there is no working engine. Setting
 * TOVAKA_SPEECH_ENGINE to "none" makes every call ready at once. A constructor that takes an
 * engine factory lets the test block that factory and check that calls stay pending but never hold
 * the caller. Once the factory returns no engine, each pending call finishes with an empty or
 * false result.
 */
#include <QSemaphore>
#include <QTextToSpeech>
#include <QtTest>

#include "platform/qt_speech_synthesizer.h"

using namespace tovaka;

class TestQtSpeechSynthesizer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Normal rate 0.4 maps to engine 0, and each doubling or halving moves one full step, so 0.8
    // gives 1 and 0.2 gives -1. Results outside the range are clamped, as 1.2 and 0 show.
    void ratesMapOntoTheEngineScale_data() {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("engine");
        QTest::newRow("normal") << 0.4 << 0.0;
        QTest::newRow("twice as fast") << 0.8 << 1.0;
        QTest::newRow("half speed") << 0.2 << -1.0;
        QTest::newRow("fastest setting is clamped") << 1.2 << 1.0;
        QTest::newRow("zero is slowest") << 0.0 << -1.0;
    }
    void ratesMapOntoTheEngineScale() {
        QFETCH(double, rate);
        QFETCH(double, engine);
        QCOMPARE(QtSpeechSynthesizer::engineRate(rate), engine);
    }

    // Pitch follows the same pattern around 1.0: 2.0 is one step up and 0.5 is one step down.
    void pitchMapsOntoTheEngineScale() {
        QCOMPARE(QtSpeechSynthesizer::enginePitch(1.0), 0.0);
        QCOMPARE(QtSpeechSynthesizer::enginePitch(2.0), 1.0);
        QCOMPARE(QtSpeechSynthesizer::enginePitch(0.5), -1.0);
    }

    void switchedOffEverythingAnswersAtOnce() {
        // The variable is set only around construction and removed right after, so it is read when
        // the object is built and cannot leak into later tests.
        qputenv("TOVAKA_SPEECH_ENGINE", "none");
        QtSpeechSynthesizer synthesizer;
        qunsetenv("TOVAKA_SPEECH_ENGINE");
        auto languages = synthesizer.languages();
        auto speak = synthesizer.speak(QStringLiteral("hello"));
        // Both tasks are ready before any event loop has run.
        QVERIFY(languages.isReady());
        QVERIFY(speak.isReady());
        QVERIFY(QCoro::waitFor(std::move(languages)).isEmpty());
        QCOMPARE(QCoro::waitFor(std::move(speak)), false);
    }

    // A speech daemon that never answers blocks the engine's constructor; that must delay no caller.
    void anEngineThatCannotOpenDelaysNoCaller() {
        // The factory blocks on this semaphore, yet the constructor returns and the calls below
        // are made, so the factory runs apart from the test's thread.
        QSemaphore opened;
        QtSpeechSynthesizer synthesizer([&opened]() -> QTextToSpeech* {
            opened.acquire();
            return nullptr;  // the engine then turns out to be missing
        });
        auto languages = synthesizer.languages();
        auto available = synthesizer.isLanguageAvailable(QStringLiteral("he-IL"));
        auto locale = synthesizer.setLocale(QStringLiteral("he-IL"));
        auto rate = synthesizer.setRate(0.4);
        auto speak = synthesizer.speak(QStringLiteral("hello"));
        auto stop = synthesizer.stop();
        // After 50 ms the calls are still pending: they wait for the engine instead of failing
        // early.
        QTest::qWait(50);
        QVERIFY(!languages.isReady());
        QVERIFY(!speak.isReady());

        opened.release();
        QTRY_VERIFY(stop.isReady());
        QVERIFY(QCoro::waitFor(std::move(languages)).isEmpty());
        QCOMPARE(QCoro::waitFor(std::move(available)), false);
        QCOMPARE(QCoro::waitFor(std::move(locale)), false);
        // Only readiness is checked for setRate, because its task carries no result to compare.
        QVERIFY(rate.isReady());
        QCOMPARE(QCoro::waitFor(std::move(speak)), false);
    }
};

QTEST_GUILESS_MAIN(TestQtSpeechSynthesizer)
#include "test_qt_speech_synthesizer.moc"
