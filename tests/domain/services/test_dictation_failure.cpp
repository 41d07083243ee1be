/*
 * Checks that classifyDictationError maps engine error texts to a DictationFailure: three exact
 * texts each for permission, unsupported, language and noSpeech, while other casing, padding,
 * unknown codes and the empty text all give unavailable.
 */
#include <QtTest>

#include "domain/services/dictation_failure.h"

using namespace tovaka;

// Lets the enum be stored in a test data column and fetched with QFETCH.
Q_DECLARE_METATYPE(tovaka::DictationFailure)

class TestDictationFailure : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void classifiesEngineErrors_data() {
        QTest::addColumn<QString>("error");
        QTest::addColumn<DictationFailure>("expected");
        for (const char* text : {"error_permission", "not-allowed", "service-not-allowed"})
            QTest::newRow(text) << text << DictationFailure::permission;
        for (const char* text : {"recognizerNotAvailable", "not supported", "speech_not_supported"})
            QTest::newRow(text) << text << DictationFailure::unsupported;
        for (const char* text :
             {"error_language_not_supported", "error_language_unavailable", "language-not-supported"})
            QTest::newRow(text) << text << DictationFailure::language;
        for (const char* text : {"error_no_match", "error_speech_timeout", "no-speech"})
            QTest::newRow(text) << text << DictationFailure::noSpeech;
        // Exact texts only.
        QTest::newRow("other case") << "No-Speech" << DictationFailure::unavailable;
        // A leading blank is enough to miss the noSpeech match.
        QTest::newRow("padded") << " no-speech" << DictationFailure::unavailable;
        QTest::newRow("network") << "error_network" << DictationFailure::unavailable;
        QTest::newRow("this system's engine") << "unavailable" << DictationFailure::unavailable;
        QTest::newRow("empty") << "" << DictationFailure::unavailable;
    }
    void classifiesEngineErrors() {
        QFETCH(QString, error);
        QFETCH(DictationFailure, expected);
        QCOMPARE(classifyDictationError(error), expected);
    }
};

QTEST_GUILESS_MAIN(TestDictationFailure)
#include "test_dictation_failure.moc"
