/*
 * Checks the services used where sharing and speech recognition are missing. Each reports itself
 * unavailable and logs an info message. Sharing resolves to false. Starting recognition emits one
 * "unavailable" error, with no partial or final results, and stop and cancel add nothing more.
 */
#include <QtTest>

#include "platform/unavailable_share_service.h"
#include "platform/unavailable_speech_recognizer.h"

using namespace tovaka;

class TestUnavailableServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sharingSaysItIsUnavailable() {
        UnavailableShareService sharing;
        QVERIFY(!sharing.isAvailable());
        // The expected message must be registered before the call that logs it, and the test fails
        // if that info message never appears.
        QTest::ignoreMessage(QtInfoMsg, "[Share] sharing is not available on this system");
        QVERIFY(!QCoro::waitFor(sharing.shareFiles({"/tmp/board.pdf"}, "My board")));
    }

    void speechRecognitionAnswersUnavailable() {
        UnavailableSpeechRecognizer recognizer;
        QVERIFY(!recognizer.isAvailable());
        QVERIFY(recognizer.locales().isEmpty());
        QSignalSpy errors(&recognizer, &SpeechRecognizer::errorOccurred);
        QSignalSpy partials(&recognizer, &SpeechRecognizer::partialResult);
        QSignalSpy finals(&recognizer, &SpeechRecognizer::finalResult);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^\\[SpeechRecognition\\] .*not available"));
        recognizer.startListening("he-IL");
        // The spy only counts signals that come during the wait, so this passes only if the error
        // is emitted later through the event loop, not inside startListening.
        QVERIFY(errors.wait(5000));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().first().toString(), QString("unavailable"));
        recognizer.stop();
        recognizer.cancel();
        // Lets any signal that stop or cancel queued arrive before the error count is checked a
        // second time.
        QCoreApplication::processEvents();
        QCOMPARE(errors.size(), 1);
        QVERIFY(partials.isEmpty());
        QVERIFY(finals.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUnavailableServices)
#include "test_unavailable_services.moc"
