/*
 * Tests PlatformRegistry, which takes platform services one at a time in the fixed sequence given
 * by serviceOrder() and asks its factory to create each service as it is accepted. A
 * FakePlatformFactory records each service it makes in `created`, and any name in
 * `failingServices` makes creation fail. A refused name (unknown, wrong case, repeated or out of
 * turn) must create nothing and leave nextService() unchanged. A full run must create every
 * service once and in order. Accessors stay null until their service's turn has passed, and a
 * failed creation can be retried under the same name.
 */
#include <QtTest>

#include "platform/platform_registry.h"
#include "support/fake_audio_player.h"
#include "support/fake_platform_factory.h"
#include "support/fake_url_launcher.h"

using namespace tovaka;

namespace {

const QStringList& order() { return PlatformRegistry::serviceOrder(); }

}  // namespace

class TestPlatformRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void serviceOrderIsTheHostsOrder() {
        // The test pins the exact order of all eleven names, so any reordering in PlatformRegistry
        // has to be made here too.
        QCOMPARE(order(), (QStringList{"audio_playback", "connectivity", "file_selection", "secure_storage",
                                       "speech_synthesis", "printing", "audio_recording", "sharing",
                                       "speech_recognition", "sqlite", "url_launching"}));
    }

    void refuses_data() {
        QTest::addColumn<int>("registeredBefore");  // the first n names of the order
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("unknown name") << 0 << "bluetooth"
                                      << "unknown platform service \"bluetooth\"";
        // With two services already in, an empty name is still refused as unknown, not as out of
        // order.
        QTest::newRow("empty name") << 2 << ""
                                    << "unknown platform service";
        QTest::newRow("names are exact") << 0 << "Audio_Playback"
                                         << "unknown platform service";
        QTest::newRow("duplicate") << 3 << "connectivity"
                                   << "\"connectivity\" is already registered";
        // With all eleven registered, the registry is complete, so refuses() skips its follow-up
        // registration because 11 equals order().size().
        QTest::newRow("duplicate of the last") << 11 << "url_launching"
                                               << "already registered";
        // The out-of-order error names the service that is due next, here the first in the order.
        QTest::newRow("out of order at start") << 0 << "sqlite"
                                               << "out of order: \"audio_playback\" comes first";
        // After two services the next one due is file_selection, so secure_storage (index 3) is
        // refused and the error names file_selection.
        QTest::newRow("one skipped") << 2 << "secure_storage"
                                     << "out of order: \"file_selection\" comes first";
    }
    void refuses() {
        QFETCH(int, registeredBefore);
        QFETCH(QString, name);
        QFETCH(QString, errorPart);
        FakePlatformFactory factory;
        PlatformRegistry registry(factory);
        // A null error pointer is accepted when the caller does not want the message.
        for (int i = 0; i < registeredBefore; ++i) QVERIFY(registry.registerService(order().at(i), nullptr));
        // This snapshot lets the check below prove that the refusal added nothing to the factory's
        // list.
        const QStringList createdBefore = factory.created;

        QString error;
        QVERIFY(!registry.registerService(name, &error));
        QVERIFY2(error.contains(errorPart), qPrintable(error));
        // A refusal creates nothing and leaves the next turn where it was.
        QCOMPARE(factory.created, createdBefore);
        // The name due before the refusal must still be accepted, for example file_selection right
        // after secure_storage was turned down.
        if (registeredBefore < order().size()) {
            QVERIFY(!registry.isComplete());
            QVERIFY(registry.registerService(order().at(registeredBefore), &error));
        }
    }

    void completeSequenceBuildsEveryServiceOnce() {
        FakePlatformFactory factory;
        PlatformRegistry registry(factory);
        // Before anything is registered, the accessors return null rather than creating the
        // service on demand.
        QVERIFY(registry.audioPlayer() == nullptr);
        QVERIFY(registry.urlLauncher() == nullptr);
        for (const QString& name : order()) {
            QVERIFY(!registry.isComplete());
            QCOMPARE(registry.nextService(), name);
            QString error;
            QVERIFY2(registry.registerService(name, &error), qPrintable(error));
            QVERIFY(registry.isRegistered(name));
        }
        QVERIFY(registry.isComplete());
        // Once every service is in, nextService() returns an empty string.
        QVERIFY(registry.nextService().isEmpty());
        // Equality with the whole order shows each service was created exactly once, in turn.
        QCOMPARE(factory.created, order());

        // The pointers match the objects the factory made, so the registry hands out what it was
        // given; the other accessors are only checked for non-null.
        QCOMPARE(registry.audioPlayer(), factory.audioPlayer);
        QVERIFY(registry.connectivity() != nullptr);
        QVERIFY(registry.fileSelector() != nullptr);
        QVERIFY(registry.secureStore() != nullptr);
        QVERIFY(registry.speechSynthesizer() != nullptr);
        QVERIFY(registry.printer() != nullptr);
        QVERIFY(registry.audioRecorder() != nullptr);
        QVERIFY(registry.shareService() != nullptr);
        QVERIFY(registry.speechRecognizer() != nullptr);
        QVERIFY(registry.sqliteLibrary() != nullptr);
        QCOMPARE(registry.urlLauncher(), factory.urlLauncher);
    }

    void servicesAppearOnlyWhenTheirTurnComes() {
        FakePlatformFactory factory;
        PlatformRegistry registry(factory);
        QVERIFY(registry.registerService("audio_playback", nullptr));
        QVERIFY(registry.audioPlayer() != nullptr);
        QVERIFY(registry.connectivity() == nullptr);
        QVERIFY(!registry.isRegistered("connectivity"));
    }

    void failedCreationIsReportedAndCanBeRetried() {
        FakePlatformFactory factory;
        factory.failingServices = {"audio_playback"};
        PlatformRegistry registry(factory);
        QString error;
        QVERIFY(!registry.registerService("audio_playback", &error));
        QVERIFY2(error.contains("\"audio_playback\" could not be created"), qPrintable(error));
        QVERIFY(!registry.isRegistered("audio_playback"));
        // A failed creation does not advance the turn, so the same name is still due.
        QCOMPARE(registry.nextService(), QString("audio_playback"));

        factory.failingServices.clear();
        QVERIFY(registry.registerService("audio_playback", &error));
    }
};

QTEST_MAIN(TestPlatformRegistry)
#include "test_platform_registry.moc"
