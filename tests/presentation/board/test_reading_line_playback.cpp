/*
 * Tests how a reading line of tiles is split into sound groups and played in order through
 * ReadingLinePlayback. Each test builds a Rig that wires a scripted speech engine, a fake audio
 * player, a media store rooted in a temporary folder and a recording analytics client into one
 * playback object. The test then drives the fakes by finishing, stopping or failing a recording,
 * or by releasing held utterances, and awaits the task returned by play. The checks cover what is
 * spoken and played, the fallback to speech for recordings that cannot play, requests that are
 * ignored while a line is playing, the analytics event, and how cancel, stop and destruction each
 * end a line.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>

#include "core/utils/neutral_text_language.h"
#include "data/providers/tts_service.h"
#include "data/services/analytics_service.h"
#include "data/services/media_storage_service.h"
#include "presentation/board/reading_line_playback.h"
#include "support/await_task.h"
#include "support/fake_audio_player.h"
#include "support/scripted_speech_synthesizer.h"

using namespace tovaka;
using namespace std::chrono_literals;

namespace {

// Builds QStrings from UTF-8 source literals so Hebrew test words compare equal to the text the
// engine receives.
QString he(const char* utf8) { return QString::fromUtf8(utf8); }

// Drains posted events for a fixed number of rounds, so any continuation that a release or cancel
// queued has had its chance to run before the test checks that nothing more started.
void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Uses the word as both id and text. By default the tile is spoken by TTS and has no sound path.
// The fixed timestamps keep every entity built here identical apart from its word.
std::shared_ptr<const TileEntity> item(const QString& word, SoundSource source = SoundSource::tts,
                                       std::optional<QString> soundPath = std::nullopt) {
    const Timestamp created = Timestamp::fromSecondsSinceEpoch(1700000000);
    return std::make_shared<const TileEntity>(TileEntity{
        .id = word,
        .boardId = QStringLiteral("board-1"),
        .wordHebrew = word,
        .wordCategory = WordCategory::noun,
        .soundSource = source,
        .soundPath = std::move(soundPath),
        .createdAt = created,
        .updatedAt = created,
    });
}

std::shared_ptr<const TileEntity> recorded(const QString& word, const QString& path) {
    return item(word, SoundSource::recorded, path);
}

// Records every event name in order but keeps only the properties of the most recent capture, so
// property checks see the last event.
class RecordingAnalyticsClient : public AnalyticsClient {
public:
    bool setup(const AnalyticsConfig&) override { return true; }
    void capture(const QString& event, const AnalyticsProperties& properties) override {
        events.append(event);
        lastProperties = properties;
    }
    void identify(const QString&, const AnalyticsProperties&) override {}
    void reset() override {}
    void registerSuperProperties(const AnalyticsProperties&) override {}

    QStringList events;
    AnalyticsProperties lastProperties;
};

// Members are built in declaration order: tts needs engine and neutral, analytics needs
// analyticsClient and ready, and playback needs all of them, so it comes last. Tests may reset
// playback early to simulate leaving the board.
struct Rig {
    // The media service gets null collaborators and an empty URL, then is rooted in the temporary
    // folder, so resolved sound paths stay inside that folder. With holdUtterances off, each
    // utterance finishes without a manual release.
    Rig() : media(nullptr, nullptr, nullptr, nullptr, QUrl()) {
        ready.markReady();
        media.initialize(folder.path());
        engine.holdUtterances = false;
    }

    // The absolute path the player should receive, for example the media root joined with
    // "/media/audio/water.wav".
    QString fileOf(const QString& soundPath) const { return media.mediaRoot() + QLatin1Char('/') + soundPath; }

    QTemporaryDir folder;
    NeutralTextLanguage neutral;
    ScriptedSpeechSynthesizer engine;
    TtsService tts{&engine, neutral};
    FakeAudioPlayer player;
    MediaStorageService media;
    RecordingAnalyticsClient analyticsClient;
    AnalyticsReadyFlag ready;
    AnalyticsService analytics{analyticsClient, ready};
    std::unique_ptr<ReadingLinePlayback> playback =
        std::make_unique<ReadingLinePlayback>(tts, player, media, &analytics);
};

const QString kWater = QStringLiteral("media/audio/water.wav");

}  // namespace

class TestReadingLinePlayback : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Neighbouring TTS tiles merge into one group whose words are joined by spaces. A recorded
    // tile with a path stands alone with empty text, which is why "r:" appears. A custom tile with
    // a path stands alone and carries its path as text. A recorded or custom tile whose path is
    // empty or missing joins the speech run, giving "a b c d".
    void groupsSpeechRunsAndRecordings_data() {
        QTest::addColumn<TileList>("items");
        QTest::addColumn<QStringList>("groups");  // kind letter and spoken text

        QTest::newRow("speech run, recording, speech")
            << TileList{item(he("אני")), item(he("רוצה")), recorded(he("מים"), kWater), item(he("עכשיו"))}
            << QStringList{"t:" + he("אני רוצה"), "r:", "t:" + he("עכשיו")};
        QTest::newRow("custom texts stand alone")
            << TileList{item("a"), item("b", SoundSource::custom, QStringLiteral("bee")), item("c")}
            << QStringList{"t:a", "c:bee", "t:c"};
        QTest::newRow("empty sound paths are speech")
            << TileList{item("a"), item("b", SoundSource::recorded, QString()),
                        item("c", SoundSource::custom, QString()), item("d", SoundSource::recorded)}
            << QStringList{"t:a b c d"};
        QTest::newRow("recordings one by one")
            << TileList{recorded("a", "1.wav"), recorded("b", "2.wav")} << QStringList{"r:", "r:"};
        QTest::newRow("nothing") << TileList{} << QStringList{};
    }
    void groupsSpeechRunsAndRecordings() {
        QFETCH(TileList, items);
        QFETCH(QStringList, groups);
        QStringList actual;
        for (const ReadingLineGroup& group : groupReadingLine(items)) {
            // Every kind other than tts and recorded is reported as 'c'.
            const char kind = group.kind == ReadingLineSoundKind::tts        ? 't'
                              : group.kind == ReadingLineSoundKind::recorded ? 'r'
                                                                             : 'c';
            actual.append(QString(QLatin1Char(kind)) + QLatin1Char(':') + group.spokenText);
        }
        QCOMPARE(actual, groups);
    }

    // Because utterances are not held, play returns after the first speech run has been spoken and
    // while the recording is playing. The task stays pending until the player finishes, and then
    // the final word is spoken.
    void playsSpeechAndRecordingsInOrder() {
        Rig rig;
        QSignalSpy playing(rig.playback.get(), &ReadingLinePlayback::playingChanged);
        auto play = rig.playback->play(QStringLiteral("board-1"), {item(he("אני")), item(he("רוצה")),
                                                                   recorded(he("מים"), kWater), item(he("עכשיו"))});

        QCOMPARE(rig.engine.spokenTexts(), QStringList{he("אני רוצה")});
        QCOMPARE(rig.player.playedPaths, QStringList{rig.fileOf(kWater)});
        QVERIFY(rig.playback->isPlaying());
        QVERIFY(!play.isReady());

        rig.player.finishPlayback();
        test::awaitTask(std::move(play));
        QCOMPARE(rig.engine.spokenTexts(), (QStringList{he("אני רוצה"), he("עכשיו")}));
        QVERIFY(!rig.playback->isPlaying());
        // One playingChanged when the line starts and one when it ends.
        QCOMPARE(playing.count(), 2);
        QCOMPARE(rig.analyticsClient.events, QStringList{"reading_line_played"});
        // wordCount counts tiles (four), not groups (three).
        QCOMPARE(rig.analyticsClient.lastProperties["wordCount"].get<int>(), 4);
        QCOMPARE(rig.analyticsClient.lastProperties["boardId"].get<std::string>(), std::string("board-1"));
    }

    void aLoneLetterIsSpokenByItsName_data() {
        QTest::addColumn<TileList>("items");
        QTest::addColumn<QString>("engineText");
        // A tile holding one letter is sent to the engine as a different, fixed text. A two-letter
        // word is sent unchanged.
        QTest::newRow("one letter") << TileList{item(he("ב"))} << QString::fromUtf16(u"\u05D1\u05B6\u05BC");
        QTest::newRow("a word typed from letters") << TileList{item(he("של"))} << he("של");
    }
    void aLoneLetterIsSpokenByItsName() {
        QFETCH(TileList, items);
        QFETCH(QString, engineText);
        Rig rig;
        test::awaitTask(rig.playback->play(QStringLiteral("b"), items));
        QCOMPARE(rig.engine.spokenTexts(), QStringList{engineText});
    }

    // Each row gives how the recording ends, whether its path reached the player, and whether the
    // word was then spoken instead. Completion or an outside stop counts as played. An unplayable
    // file or a playback failure falls back to speech. A recording that never ends is given up
    // after the limit and is not spoken. Paths that leave the media root, are absolute, carry a
    // drive letter, or name a file beside the media folders never reach the player and are spoken.
    void aRecordingThatCannotPlayIsSpoken_data() {
        QTest::addColumn<QString>("soundPath");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("reachesPlayer");
        QTest::addColumn<bool>("spoken");

        QTest::newRow("plays to its end") << kWater << "completes" << true << false;
        QTest::newRow("stopped by someone else") << kWater << "stopped" << true << false;
        QTest::newRow("cannot start") << kWater << "unplayable" << true << true;
        QTest::newRow("breaks off") << kWater << "fails" << true << true;
        QTest::newRow("never ends: given up, not spoken") << kWater << "silent" << true << false;
        QTest::newRow("climbs out of the media root") << "../../secret.wav"
                                                      << "completes" << false << true;
        QTest::newRow("absolute path") << "/etc/passwd"
                                       << "completes" << false << true;
        QTest::newRow("drive letter") << "C:/x.wav"
                                      << "completes" << false << true;
        QTest::newRow("beside the media folders") << "tovaka.sqlite"
                                                  << "completes" << false << true;
    }
    void aRecordingThatCannotPlayIsSpoken() {
        QFETCH(QString, soundPath);
        QFETCH(QString, outcome);
        QFETCH(bool, reachesPlayer);
        QFETCH(bool, spoken);
        Rig rig;
        // A short limit keeps the "silent" row fast: nothing finishes that playback, so only the
        // limit ends it.
        rig.playback->setRecordingLimit(20ms);
        // The resolved file path is marked so the fake player refuses to start it.
        if (outcome == "unplayable") rig.player.unplayablePaths.insert(rig.fileOf(soundPath));

        auto play = rig.playback->play(QStringLiteral("b"), {recorded(he("מים"), soundPath), item(he("עכשיו"))});
        if (outcome == "completes") rig.player.finishPlayback();
        if (outcome == "stopped") rig.player.stop();
        if (outcome == "fails") rig.player.failPlayback(QStringLiteral("decoder error"));
        test::awaitTask(std::move(play));

        QCOMPARE(rig.player.playedPaths.size(), reachesPlayer ? 1 : 0);
        const QStringList expected = spoken ? QStringList{he("מים"), he("עכשיו")} : QStringList{he("עכשיו")};
        QCOMPARE(rig.engine.spokenTexts(), expected);
    }

    // While the first line waits on its recording, a second request and an empty request both
    // return tasks that are already ready and do nothing. That leaves one played path, no speech
    // and a single analytics event.
    void aSecondRequestWhilePlayingIsIgnored() {
        Rig rig;
        auto first = rig.playback->play(QStringLiteral("b"), {recorded(he("מים"), kWater)});
        auto second = rig.playback->play(QStringLiteral("b"), {item(he("אני"))});
        QVERIFY(second.isReady());
        auto empty = rig.playback->play(QStringLiteral("b"), {});
        QVERIFY(empty.isReady());
        rig.player.finishPlayback();
        test::awaitTask(std::move(first));
        QCOMPARE(rig.player.playedPaths.size(), 1);
        QVERIFY(rig.engine.spokenTexts().isEmpty());
        QCOMPARE(rig.analyticsClient.events.size(), 1);

        // Once it has ended, the line plays again.
        test::awaitTask(rig.playback->play(QStringLiteral("b"), {item(he("אני"))}));
        QCOMPARE(rig.engine.spokenTexts(), QStringList{he("אני")});
    }

    // An empty line neither toggles playing nor reports analytics.
    void anEmptyLineDoesNothing() {
        Rig rig;
        QSignalSpy playing(rig.playback.get(), &ReadingLinePlayback::playingChanged);
        test::awaitTask(rig.playback->play(QStringLiteral("b"), {}));
        QCOMPARE(playing.count(), 0);
        QVERIFY(rig.analyticsClient.events.isEmpty());
    }

    // Cancelling and deleting leave the current utterance held and never call the engine's stop.
    // Only stop silences it at once. In every case nothing after the first group starts.
    void endingThePlaybackStopsBeforeTheNextGroup_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("silencesNow");
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("leaving the board") << "delete" << false;
        QTest::newRow("stop") << "stop" << true;
    }
    void endingThePlaybackStopsBeforeTheNextGroup() {
        QFETCH(QString, how);
        QFETCH(bool, silencesNow);
        Rig rig;
        // Holding utterances keeps the first speech group pending, so the line is ended
        // mid-utterance.
        rig.engine.holdUtterances = true;
        auto play =
            rig.playback->play(QStringLiteral("b"), {item(he("אני")), recorded(he("מים"), kWater), item(he("עכשיו"))});
        QCOMPARE(rig.engine.spokenTexts(), QStringList{he("אני")});

        if (how == "cancel") rig.playback->cancel();
        if (how == "delete") rig.playback.reset();
        if (how == "stop") rig.playback->stop();
        test::awaitTask(std::move(play));
        // After "delete" the playback object no longer exists, so it can only be checked in the
        // other rows.
        if (rig.playback) QVERIFY(!rig.playback->isPlaying());

        // What was sounding goes on unless stopped; nothing after it starts.
        QCOMPARE(rig.engine.calls.contains("stop"), silencesNow);
        QCOMPARE(rig.engine.heldCount(), silencesNow ? 0 : 1);
        // Completing the held utterance and settling would start the recording or the next word if
        // a continuation were still waiting. The checks below show that none was.
        rig.engine.releaseAll(true);
        settle();
        QCOMPARE(rig.engine.spokenTexts(), QStringList{he("אני")});
        QVERIFY(rig.player.playedPaths.isEmpty());
    }

    void endingDuringARecordingStopsBeforeTheRest_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("leaving the board") << "delete";
        QTest::newRow("stop") << "stop";
    }
    // Ends the line while the recording plays. Only stop stops the player (stopCount 1); cancel
    // and delete let it run. In no case is the following word spoken.
    void endingDuringARecordingStopsBeforeTheRest() {
        QFETCH(QString, how);
        Rig rig;
        auto play = rig.playback->play(QStringLiteral("b"), {recorded(he("מים"), kWater), item(he("עכשיו"))});
        QCOMPARE(rig.player.state(), AudioPlayer::State::Playing);

        if (how == "cancel") rig.playback->cancel();
        if (how == "delete") rig.playback.reset();
        if (how == "stop") rig.playback->stop();
        test::awaitTask(std::move(play));

        QCOMPARE(rig.player.stopCount, how == "stop" ? 1 : 0);
        settle();
        QVERIFY(rig.engine.spokenTexts().isEmpty());
    }
};

// Runs with a core application and no widgets, since playback only needs the event loop.
QTEST_GUILESS_MAIN(TestReadingLinePlayback)
#include "test_reading_line_playback.moc"
