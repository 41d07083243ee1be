#include <QTextToSpeech>
#include <QtTest>

#include "platform/qt_speech_synthesizer.h"

using namespace tovaka;

class TestQtSpeechSynthesizer : public QObject {
    Q_OBJECT
private Q_SLOTS:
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

    void pitchMapsOntoTheEngineScale() {
        QCOMPARE(QtSpeechSynthesizer::enginePitch(1.0), 0.0);
        QCOMPARE(QtSpeechSynthesizer::enginePitch(2.0), 1.0);
        QCOMPARE(QtSpeechSynthesizer::enginePitch(0.5), -1.0);
    }

    void withoutAnEngineSpeakingFailsAtOnce() {
        if (!QTextToSpeech::availableEngines().isEmpty()) QSKIP("a speech engine is installed here");
        QTest::ignoreMessage(QtInfoMsg, "[Speech] no speech synthesis engine is installed");
        QtSpeechSynthesizer synthesizer;
        QVERIFY(synthesizer.languages().isEmpty());
        QVERIFY(!synthesizer.isLanguageAvailable("he-IL"));
        QVERIFY(!synthesizer.setLocale("he-IL"));
        synthesizer.setRate(0.4);
        synthesizer.stop();
        auto task = synthesizer.speak("שלום");
        QVERIFY(task.isReady());
        QCOMPARE(QCoro::waitFor(task), false);
    }
};

QTEST_GUILESS_MAIN(TestQtSpeechSynthesizer)
#include "test_qt_speech_synthesizer.moc"
