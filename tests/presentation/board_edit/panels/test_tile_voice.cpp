/*
 * Drives the tile voice section through its recording, speech, custom-text and recording-bank
 * paths inside a real window. Each test builds a Fixture whose media storage writes into a
 * temporary folder, records through a recorder double fed with sample lists, plays through a
 * player double that logs paths, and captures analytics event names with the tile id. The
 * fixture's host callback stores every change the section emits, folds it into its own copy of the
 * values and pushes them back with setValues, so later checks see the section as the tile editor
 * would leave it. Table-driven slots pin the pure helpers: dBFS to level, milliseconds to labels,
 * and levels to bar geometry.
 */
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <cmath>

#include "data/services/analytics_service.h"
#include "data/services/media_storage_service.h"
#include "data/services/recording_audio.h"
#include "presentation/board_edit/panels/tile_voice.h"
#include "presentation/board_edit/panels/tile_voice_bank_sheet.h"
#include "support/fake_audio_player.h"
#include "support/fake_audio_recorder.h"
#include "support/fake_uuid_generator.h"
#include "support/manual_waits.h"
#include "support/release_witness.h"
#include "support/window_input.h"

using namespace tovaka;

// QTest data columns and QCOMPARE on these types need them registered as metatypes; the optional
// string covers sound paths and pointings that may be absent.
Q_DECLARE_METATYPE(tovaka::VoiceMode)
Q_DECLARE_METATYPE(tovaka::TileVoiceChange)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QString kTile = QStringLiteral("tile-3");
// A word and its pointed form.
const QString kWord = QStringLiteral("\u05D0\u05DE\u05D0");                                   // אמא
const QString kPointedWord = QStringLiteral("\u05D0\u05B4\u05DE\u05BC\u05B8\u05D0");          // אִמָּא
const QString kCustom = QStringLiteral("\u05E9\u05DC\u05D5\u05DD");                           // שלום
const QString kPointedCustom = QStringLiteral("\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD");  // שָׁלוֹם

// Keeps only the event name joined to the tileId property by a colon, with an empty id when the
// property is missing, so a test can compare the whole sequence as one string list; the other
// hooks accept and drop their input.
class RecordingAnalyticsClient : public AnalyticsClient {
public:
    bool setup(const AnalyticsConfig&) override { return true; }
    void capture(const QString& event, const AnalyticsProperties& properties) override {
        events.append(event + ':' + QString::fromStdString(properties.value("tileId", std::string())));
    }
    void identify(const QString&, const AnalyticsProperties&) override {}
    void reset() override {}
    void registerSuperProperties(const AnalyticsProperties&) override {}
    QStringList events;
};

// Builds a 440 Hz sine sampled at 44100 Hz, scaled by amplitude as a fraction of full scale:
// amplitude 0.5 peaks near 16383. Placed between lists of zeros it gives audio with a known loud
// stretch for the trimming check.
QList<qint16> tone(int samples, double amplitude) {
    QList<qint16> out;
    for (int i = 0; i < samples; ++i) out.append(qint16(amplitude * 32767 * std::sin(2 * M_PI * 440.0 * i / 44100.0)));
    return out;
}

// Wraps a fixed list in a coroutine that returns it without waiting, matching the shape the
// section's recordingBank service takes.
QCoro::Task<std::vector<RecordedSoundItem>> bankOf(std::vector<RecordedSoundItem> items) { co_return items; }

// A start that goes through only once the gate opens, as one behind a microphone prompt would.
QCoro::Task<bool> startOnceOpened(test::WaitGate* gate, MediaStorageService* media) {
    // The awaitable is made before suspending, so an opened signal emitted later by the test
    // resumes this coroutine; the media start runs only after that.
    auto opening = qCoro(gate, &test::WaitGate::opened);
    co_await opening;
    auto starting = media->startRecording();
    const bool started = co_await starting;
    co_return started;
}

struct Fixture {
    // The media service gets the temporary folder as its root before any section is built, and the
    // analytics flag is marked ready up front, since the event checks in these tests expect
    // captures to land.
    Fixture() {
        media.initialize(dir.path());
        ready.markReady();
    }

    // The section inside a window, with a host that applies each change as the tile editor's sink does and
    // passes the values back.
    TileVoiceSection& open(TileVoiceValues start, std::vector<RecordedSoundItem> bank = {}) {
        values = start;
        window = std::make_unique<QWidget>();
        // A fixed English locale and window size keep button texts and layout checks the same on
        // every machine.
        window->setLocale(QLocale(QLocale::English));
        window->resize(480, 640);
        TileVoiceSection::Services services{.media = media, .player = player, .analytics = analytics};
        // The bank service is left unset for an empty list, which is what hides the bank button in
        // anEmptyBankOffersNoButton.
        if (!bank.empty()) services.recordingBank = [bank] { return bankOf(bank); };
        // Copied at open time, so a test must assign startRecording before calling open for its
        // own start to be used.
        services.startRecording = startRecording;
        section = new TileVoiceSection(services, kTile, start,
                                       {.onChanged =
                                            [this](const TileVoiceChange& change) {
                                                changes.append(change);
                                                if (change.soundPath) {
                                                    // An empty path in a change means the sound was
                                                    // removed, so the host stores no path rather than an
                                                    // empty one.
                                                    values.soundPath =
                                                        change.soundPath->isEmpty() ? std::nullopt : change.soundPath;
                                                }
                                                if (change.soundSource) values.soundSource = *change.soundSource;
                                                // nikudText is an optional of an optional: an absent
                                                // outer value leaves the pointing alone, while an
                                                // engaged outer value with an empty inner one clears
                                                // it.
                                                if (change.nikudText) values.nikudText = *change.nikudText;
                                                // Feeding the merged values back keeps the section
                                                // in step with the host, as the tile editor's sink
                                                // would.
                                                section->setValues(values);
                                            },
                                        .onEffectiveModeChanged = [this](VoiceMode mode) { modes.append(mode); }},
                                       window.get());
        section->setGeometry(0, 0, 480, 400);
        window->show();
        return *section;
    }

    // Defaults to QAbstractButton so click and visibility checks can look buttons up by object
    // name; a null result means no child has that name.
    template <typename T = QAbstractButton>
    T* find(const char* name) const {
        return section->findChild<T*>(QLatin1String(name));
    }
    void click(const char* name) {
        // On a missing name the failure is reported with that name and click returns before the
        // null button is clicked.
        QVERIFY2(find(name), name);
        QTest::mouseClick(find(name), Qt::LeftButton);
    }
    // Maps a media-relative path onto the temporary root, the form the player double logs.
    QString absolute(const QString& relative) const { return dir.path() + '/' + relative; }

    QTemporaryDir dir;
    QNetworkAccessManager network;
    FakeUuidGenerator uuids;
    FakeAudioRecorder recorder;
    // Built from the recorder, uuid source and network declared above it; members initialise in
    // declaration order, so those must come first.
    MediaStorageService media{nullptr, &recorder, &uuids, &network, QUrl("http://127.0.0.1:9/api")};
    FakeAudioPlayer player;
    RecordingAnalyticsClient analyticsClient;
    AnalyticsReadyFlag ready;
    // Declared after the client and ready flag it is built from, for the same declaration-order
    // reason.
    AnalyticsService analytics{analyticsClient, ready};

    // Empty unless a test assigns it; open copies it into the section's services.
    std::function<QCoro::Task<bool>()> startRecording;
    TileVoiceValues values;
    QList<TileVoiceChange> changes;
    QList<VoiceMode> modes;
    std::unique_ptr<QWidget> window;
    // Owned by window through Qt's parent, so resetting window deletes the section and this
    // pointer then dangles.
    TileVoiceSection* section = nullptr;
};

// A tile whose word is spoken by speech, with no sound path or pointing yet.
TileVoiceValues ttsTile() { return {.word = kWord, .soundSource = SoundSource::tts}; }

}  // namespace

class TestTileVoice : public QObject {
    Q_OBJECT

private slots:
    // Two seconds through the recording double: half a second of silence on each side of a tone. The tile gets
    // the trimmed file under media/audio.
    void recordsTwoSecondsIntoATrimmedWav() {
        Fixture f;
        // 0.5 s of zeros (22050 samples), one second of tone at half scale (44100) and another 0.5
        // s of zeros: 88200 samples, two seconds at 44100 Hz.
        f.recorder.samples = QList<qint16>(22050, 0) + tone(44100, 0.5) + QList<qint16>(22050, 0);
        TileVoiceSection& section = f.open(ttsTile());
        f.click("voice-mode-recording");
        QVERIFY(f.changes.isEmpty());  // choosing the mode alone changes nothing
        QCOMPARE(f.modes, QList<VoiceMode>{VoiceMode::recording});
        QCOMPARE(f.find<QPushButton>("voice-record")->text(), QStringLiteral("Recording"));

        f.click("voice-record");
        QTRY_VERIFY(section.isRecording());
        QCOMPARE(f.find<QPushButton>("voice-record")->text(), QStringLiteral("Stop"));
        QVERIFY(section.findChild<VoiceLevelDisplay*>()->isVisible());
        // -30 dBFS maps to level 0.5, halfway between the -60 floor and full scale, as the
        // levelFromDbfs table also pins.
        emit f.media.amplitudeReading(-30.0);
        QCOMPARE(section.levels(), QList<double>{0.5});

        f.click("voice-record");
        QTRY_COMPARE(f.changes.size(), 1);
        // The file is named after the first uuid the generator hands out.
        const QString path = QStringLiteral("media/audio/") + FakeUuidGenerator::nth(1) + QStringLiteral(".wav");
        QCOMPARE(f.changes.first(), (TileVoiceChange{.soundPath = path, .soundSource = SoundSource::recorded}));
        QVERIFY(!section.isRecording());
        QVERIFY(section.levels().isEmpty());

        const std::optional<WavFirstChannel> wav = readWavFirstChannel(f.absolute(path));
        QVERIFY(wav.has_value());
        QCOMPARE(wav->sampleRate, 44100);
        // The tone with one 20 ms window kept on each side.
        QVERIFY2(std::abs(int(wav->samples.size()) - (44100 + 2 * 882)) <= 882,
                 qPrintable(QString::number(wav->samples.size())));
        QCOMPARE(section.lastDurationMs().has_value(), true);
        // The trimmed length near 44100 + 1764 = 45864 samples is about 1040 ms at 44100 Hz,
        // inside this window, and formatDuration shows it as 0:01.
        QVERIFY(*section.lastDurationMs() >= 1000 && *section.lastDurationMs() < 1100);
        QCOMPARE(f.find<QLabel>("voice-duration")->text(), QStringLiteral("0:01"));
        QVERIFY(f.find<QWidget>("voice-recording-row")->isVisible());
        // Exactly one event, tagged with the tile id, for the finished recording; entering the
        // mode and starting capture add none.
        QCOMPARE(f.analyticsClient.events, QStringList{QStringLiteral("audio_recorded:tile-3")});

        f.click("voice-play");
        // Playback is handed the absolute file under the temporary root.
        QCOMPARE(f.player.playedPaths, QStringList{f.absolute(path)});
    }

    void levelsFillFromTheRightAndKeepTheNewestHundred() {
        Fixture f;
        TileVoiceSection& section = f.open(ttsTile());
        section.selectMode(VoiceMode::recording);
        section.toggleRecording();
        QTRY_VERIFY(section.isRecording());
        // A 0 dBFS reading gives level 1.0; the next kMaxLevels readings at -60 give 0.0 and push
        // it out, so the list is capped at 100 and keeps the newest.
        emit f.media.amplitudeReading(0.0);
        for (int i = 0; i < TileVoiceSection::kMaxLevels; ++i) emit f.media.amplitudeReading(-60.0);
        QCOMPARE(section.levels().size(), 100);
        QCOMPARE(section.levels().first(), 0.0);  // the first (full) reading was pushed out

        // bars takes levels oldest first and returns the newest first: the 0.0 level is drawn at
        // the right edge as a 2 px stub, and the 1.0 level sits one 5 px step to its left, centred
        // vertically.
        const QList<QLineF> bars = VoiceLevelDisplay::bars({1.0, 0.0}, QSizeF(100, 40));
        QCOMPARE(bars.size(), 2);
        QCOMPARE(bars[0].x1(), 98.5);  // newest at the right edge
        QCOMPARE(bars[0].length(), 2.0);
        QCOMPARE(bars[1].x1(), 93.5);
        QCOMPARE(bars[1].length(), 32.0);  // full level: 80 % of the height
        QCOMPARE(bars[1].center().y(), 20.0);
        // At a 5 px pitch a 100 px width holds 20 bars, so 30 levels yield 20 bars; no levels
        // yield none.
        QCOMPARE(VoiceLevelDisplay::bars(QList<double>(30, 0.5), QSizeF(100, 40)).size(), 20);
        QVERIFY(VoiceLevelDisplay::bars({}, QSizeF(100, 40)).isEmpty());
    }

    // Readings at or below -60 dBFS give 0, full scale and above are held at 1, and -30 lands at
    // 0.5.
    void levelFromDbfs_data() {
        QTest::addColumn<double>("dbfs");
        QTest::addColumn<double>("level");
        QTest::newRow("silence") << -160.0 << 0.0;
        QTest::newRow("-60") << -60.0 << 0.0;
        QTest::newRow("-30") << -30.0 << 0.5;
        QTest::newRow("full scale") << 0.0 << 1.0;
        QTest::newRow("above") << 3.0 << 1.0;
    }
    void levelFromDbfs() {
        QFETCH(double, dbfs);
        QFETCH(double, level);
        QCOMPARE(TileVoiceSection::levelFromDbfs(dbfs), level);
    }

    // Anything under a second shows as 0:01, so a 400 ms recording reads 0:01 rather than 0:00,
    // while longer times drop the partial second: 59999 ms shows 0:59, not 1:00. Minutes are not
    // zero-padded.
    void durationLabels_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("label");
        QTest::newRow("below a second") << qint64(400) << "0:01";
        QTest::newRow("one second") << qint64(1000) << "0:01";
        QTest::newRow("59.9 s") << qint64(59999) << "0:59";
        QTest::newRow("75 s") << qint64(75000) << "1:15";
        QTest::newRow("ten minutes") << qint64(600000) << "10:00";
    }
    void durationLabels() {
        QFETCH(qint64, ms);
        QFETCH(QString, label);
        QCOMPARE(TileVoiceSection::formatDuration(ms), label);
    }

    void leavingRecordingWhileItRunsDiscardsTheFile() {
        Fixture f;
        TileVoiceSection& section = f.open(ttsTile());
        section.selectMode(VoiceMode::recording);
        section.toggleRecording();
        QTRY_VERIFY(section.isRecording());
        // The path the recorder was started on, kept to check that leaving the mode deletes it.
        const QString file = f.recorder.startedPaths.last();

        // Switching to speech stops capture, deletes the partial file and emits one change back to
        // tts.
        f.click("voice-mode-tts");
        QVERIFY(!section.isRecording());
        QTRY_VERIFY(!f.recorder.isRecording());
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(f.changes.size(), 1);
        QCOMPARE(f.changes.first().soundSource, std::optional<SoundSource>(SoundSource::tts));
        // A late reading after the switch must not refill the level display.
        emit f.media.amplitudeReading(0.0);
        QVERIFY(section.levels().isEmpty());
    }

    // A start that completes only after the user left the recording mode is stopped at once: no microphone stays
    // open behind another mode, and its file goes.
    void aRecordingThatStartsAfterItsModeWasLeftStopsAtOnce() {
        Fixture f;
        test::WaitGate prompt;
        // The start waits on prompt, so clicking record leaves the section idle, with no file
        // started, until the gate opens.
        f.startRecording = [&f, &prompt] { return startOnceOpened(&prompt, &f.media); };
        TileVoiceSection& section = f.open(ttsTile());
        f.click("voice-mode-recording");
        f.click("voice-record");
        QVERIFY(!section.isRecording());
        QVERIFY(f.recorder.startedPaths.isEmpty());
        f.click("voice-mode-tts");
        // The start completes only now, after speech was chosen; the section must stop the
        // recorder it just opened and delete the file.
        emit prompt.opened();
        QTRY_COMPARE(f.recorder.startedPaths.size(), 1);
        QTRY_VERIFY(!f.recorder.isRecording());
        QVERIFY(!section.isRecording());
        QVERIFY(!QFileInfo::exists(f.recorder.startedPaths.first()));
        emit f.media.amplitudeReading(0.0);
        QVERIFY(section.levels().isEmpty());
    }

    void closingWhileRecordingDiscardsTheFile() {
        Fixture f;
        TileVoiceSection& section = f.open(ttsTile());
        section.selectMode(VoiceMode::recording);
        section.toggleRecording();
        QTRY_VERIFY(section.isRecording());
        const QString file = f.recorder.startedPaths.last();
        // Destroying the window deletes the section with it; the open recording is stopped and its
        // file removed without any change reaching the host.
        f.window.reset();
        QTRY_VERIFY(!f.recorder.isRecording());
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(f.changes.isEmpty());
    }

    void choosingAMode_data() {
        QTest::addColumn<SoundSource>("source");
        QTest::addColumn<std::optional<QString>>("soundPath");
        QTest::addColumn<std::optional<QString>>("nikud");
        QTest::addColumn<VoiceMode>("mode");
        QTest::addColumn<TileVoiceChange>("change");
        // The last column is the single change expected from selectMode. std::in_place makes an
        // engaged outer nikudText holding an empty inner one, the form that clears the pointing,
        // while a plain pointing value keeps or sets it.
        QTest::newRow("custom with an empty field: the word is spoken")
            << SoundSource::tts << std::optional<QString>() << std::optional<QString>(kPointedWord)
            << VoiceMode::customTts
            << TileVoiceChange{.soundPath = QString(),
                               .soundSource = SoundSource::custom,
                               .nikudText = std::optional<std::optional<QString>>(std::in_place)};
        // From custom to custom: the stored text and its pointing are sent again unchanged.
        QTest::newRow("custom keeps a pointing of its text")
            << SoundSource::custom << std::optional<QString>(kCustom) << std::optional<QString>(kPointedCustom)
            << VoiceMode::customTts
            << TileVoiceChange{.soundPath = kCustom,
                               .soundSource = SoundSource::custom,
                               .nikudText = std::optional<std::optional<QString>>(kPointedCustom)};
        QTest::newRow("speech keeps a pointing of the word")
            << SoundSource::tts << std::optional<QString>() << std::optional<QString>(kPointedWord) << VoiceMode::tts
            << TileVoiceChange{.soundPath = QString(),
                               .soundSource = SoundSource::tts,
                               .nikudText = std::optional<std::optional<QString>>(kPointedWord)};
        // From custom to speech: the custom text goes with an empty path and the pointing is
        // cleared, since it belonged to that text.
        QTest::newRow("speech drops the custom text's pointing")
            << SoundSource::custom << std::optional<QString>(kCustom) << std::optional<QString>(kPointedCustom)
            << VoiceMode::tts
            << TileVoiceChange{.soundPath = QString(),
                               .soundSource = SoundSource::tts,
                               .nikudText = std::optional<std::optional<QString>>(std::in_place)};
    }
    void choosingAMode() {
        QFETCH(SoundSource, source);
        QFETCH(std::optional<QString>, soundPath);
        QFETCH(std::optional<QString>, nikud);
        QFETCH(VoiceMode, mode);
        QFETCH(TileVoiceChange, change);
        Fixture f;
        TileVoiceSection& section = f.open(
            {.word = QStringLiteral(" ") + kWord, .soundSource = source, .soundPath = soundPath, .nikudText = nikud});
        section.selectMode(mode);
        // Choosing a mode sends exactly one change, and effectiveMode follows the choice at once.
        QCOMPARE(f.changes.size(), 1);
        QCOMPARE(f.changes.first(), change);
        QCOMPARE(section.effectiveMode(), mode);
    }

    void typingACustomTextSinksItTrimmed() {
        Fixture f;
        TileVoiceSection& section = f.open(ttsTile());
        f.click("voice-mode-custom");
        auto* field = f.find<QLineEdit>("voice-custom-text");
        QVERIFY(field->isVisible());
        QCOMPARE(field->placeholderText(), QStringLiteral("Type the text to be spoken..."));
        // Each typed key emits a change; the last one carries the text trimmed to hi with no
        // pointing field, while the line edit keeps the spaces.
        QTest::keyClicks(field, QStringLiteral(" hi "));
        QCOMPARE(f.changes.last(),
                 (TileVoiceChange{.soundPath = QStringLiteral("hi"), .soundSource = SoundSource::custom}));
        QCOMPARE(section.customText(), QStringLiteral(" hi "));
        QCOMPARE(f.values.soundPath, std::optional<QString>(QStringLiteral("hi")));
    }

    void refusedMicrophoneLeavesTheButtonIdle() {
        Fixture f;
        // With inputDevice off the start fails, and the section must stay idle with its button
        // still reading Recording and send no change.
        f.recorder.inputDevice = false;
        TileVoiceSection& section = f.open(ttsTile());
        section.selectMode(VoiceMode::recording);
        f.click("voice-record");
        // Lets the asynchronous start settle before checking that it left no trace.
        QCoreApplication::processEvents();
        QVERIFY(!section.isRecording());
        QCOMPARE(f.find<QPushButton>("voice-record")->text(), QStringLiteral("Recording"));
        QVERIFY(f.changes.isEmpty());
    }

    // Whether the recording mode came from the tile's stored source or was chosen by the user
    // decides where removal leaves the section: back to speech in the first case, still in
    // recording in the second.
    void removingARecordingFollowsTheModeOrigin_data() {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<VoiceMode>("after");
        QTest::newRow("mode from the tile") << false << VoiceMode::tts;
        QTest::newRow("mode chosen") << true << VoiceMode::recording;
    }
    void removingARecordingFollowsTheModeOrigin() {
        QFETCH(bool, chosen);
        QFETCH(VoiceMode, after);
        Fixture f;
        TileVoiceSection& section = f.open(
            {.word = kWord, .soundSource = SoundSource::recorded, .soundPath = QStringLiteral("media/audio/a.wav")});
        if (chosen) section.selectMode(VoiceMode::recording);
        QVERIFY(f.find<QWidget>("voice-recording-row")->isVisible());
        QVERIFY(!f.find<QLabel>("voice-duration")->isVisible());  // unknown for a stored recording
        f.click("voice-remove");
        // Both rows emit the same change, clearing the path and returning the source to tts; only
        // the shown mode differs.
        QCOMPARE(f.changes.last(), (TileVoiceChange{.soundPath = QString(), .soundSource = SoundSource::tts}));
        QCOMPARE(section.effectiveMode(), after);
        QCOMPARE(f.find<QToolButton>("voice-mode-tts")->isChecked(), after == VoiceMode::tts);
    }

    void theBankPlaysWithoutClosingAndChoosesARow() {
        Fixture f;
        // The second item has no words, which gives its row the plain accessible name Recording.
        const std::vector<RecordedSoundItem> bank{{QStringLiteral("media/audio/b.wav"), QStringLiteral("ball, bat")},
                                                  {QStringLiteral("media/audio/a.wav"), QString()}};
        TileVoiceSection& section = f.open(
            {.word = kWord, .soundSource = SoundSource::recorded, .soundPath = QStringLiteral("media/audio/a.wav")},
            bank);
        // The bank loads through a coroutine, so the button appears only after the event loop
        // turns.
        QTRY_VERIFY(f.find<QPushButton>("voice-bank")->isVisible());
        QCOMPARE(f.find<QPushButton>("voice-bank")->text(), QStringLiteral("Previous recordings"));

        f.click("voice-bank");
        auto* sheet = f.window->findChild<RecordingBankSheet*>();
        QVERIFY(sheet && sheet->isVisible());
        auto* second = sheet->findChild<QAbstractButton*>("recording-bank-row-1");
        QCOMPARE(second->accessibleName(), QStringLiteral("Recording"));  // a recording without words
        // Playing from the sheet uses the item's absolute path and neither closes the sheet nor
        // changes the tile.
        QTest::mouseClick(sheet->findChild<QAbstractButton*>("recording-bank-play-1"), Qt::LeftButton);
        QCOMPARE(f.player.playedPaths, QStringList{f.absolute("media/audio/a.wav")});
        QVERIFY(sheet->isVisible());
        QVERIFY(f.changes.isEmpty());

        // QPointer turns null once the sheet is deleted, which is how the test sees it close after
        // a row is chosen.
        QPointer<RecordingBankSheet> watched(sheet);
        QTest::mouseClick(sheet->findChild<QAbstractButton*>("recording-bank-row-0"), Qt::LeftButton);
        QCOMPARE(f.changes.last(), (TileVoiceChange{.soundPath = QStringLiteral("media/audio/b.wav"),
                                                    .soundSource = SoundSource::recorded}));
        QTRY_VERIFY(watched.isNull());
        // The section's own values carry the chosen path through the host's setValues round trip.
        QCOMPARE(section.values().soundPath, std::optional<QString>(QStringLiteral("media/audio/b.wav")));
    }

    // A tap beside the bank closes it choosing nothing, and the whole tap is the sheet's: the section beneath it
    // never sees the release.
    void aTapBesideTheBankClosesItAndReachesNothingBeneath() {
        Fixture f;
        f.open({.word = kWord, .soundSource = SoundSource::recorded, .soundPath = QStringLiteral("media/audio/a.wav")},
               {{QStringLiteral("media/audio/b.wav"), QStringLiteral("ball")}});
        QTRY_VERIFY(f.find<QPushButton>("voice-bank")->isVisible());
        f.click("voice-bank");
        QPointer<RecordingBankSheet> sheet = f.window->findChild<RecordingBankSheet*>();
        QVERIFY(sheet && sheet->isVisible());
        // (5, 5) lies outside the sheet's panel, so the tap lands on the part of the sheet beside
        // it, above the section.
        const QPoint beside(5, 5);
        QVERIFY(!sheet->panel()->geometry().contains(beside));
        test::ReleaseWitness witness;
        test::Finger finger(*f.window);
        finger.press(beside);
        test::fingerRests();
        finger.release(beside);
        QTRY_VERIFY(sheet.isNull());
        QVERIFY(f.changes.isEmpty());
        // The witness lists every object that received the release; only the sheet's name may
        // appear.
        QCOMPARE(witness.receivers, QStringList{QStringLiteral("recording-bank-sheet")});
    }

    void anEmptyBankOffersNoButton() {
        Fixture f;
        f.open(ttsTile());
        f.section->selectMode(VoiceMode::recording);
        // Lets pending layout run before checking that the button stays hidden.
        QCoreApplication::processEvents();
        QVERIFY(!f.find<QPushButton>("voice-bank")->isVisible());
        // With no bank service, openRecordingBank builds no sheet at all.
        QCOMPARE(f.section->openRecordingBank(), nullptr);
    }

    void aStoredPathOutsideTheMediaFolderIsNotPlayed() {
        Fixture f;
        TileVoiceSection& section = f.open(
            {.word = kWord, .soundSource = SoundSource::recorded, .soundPath = QStringLiteral("../../etc/x.wav")});
        section.playRecording();
        QVERIFY(f.player.playedPaths.isEmpty());
    }

    // The play button opens a file of the media folders only. The stored path may come from another account: the
    // database beside the media, a web address or a word that starts like one ("http/../.." climbs out of the
    // working folder, which the player would open it from) is never handed to the player, even where such a
    // file exists.
    void thePlayButtonOpensOnlyFilesOfTheMediaFolders_data() {
        QTest::addColumn<QString>("soundPath");
        QTest::addColumn<QString>("played");  // relative to the media root; empty: nothing is played
        QTest::newRow("recording") << "media/audio/a.wav"
                                   << "media/audio/a.wav";
        QTest::newRow("downloaded recording") << "media/audio/remote-b.wav"
                                              << "media/audio/remote-b.wav";
        QTest::newRow("database") << "tovaka.sqlite"
                                  << "";
        QTest::newRow("stored session") << "secure_storage/secure_storage.json"
                                        << "";
        QTest::newRow("climbing back out of the media") << "media/../tovaka.sqlite"
                                                        << "";
        QTest::newRow("absolute") << "<root>/tovaka.sqlite"
                                  << "";
        QTest::newRow("word that starts like a web address") << "http/../../outside/secret.wav"
                                                             << "";
        QTest::newRow("web address") << "http://127.0.0.1:9/a.wav"
                                     << "";
        QTest::newRow("blob") << "blob:a.wav"
                              << "";
        QTest::newRow("remote media") << "remote-media://abc"
                                      << "";
    }
    void thePlayButtonOpensOnlyFilesOfTheMediaFolders() {
        QFETCH(QString, soundPath);
        QFETCH(QString, played);
        Fixture f;
        // Creates every file the rows point at, so a refusal cannot come from a missing file.
        for (const char* name :
             {"tovaka.sqlite", "secure_storage/secure_storage.json", "media/audio/a.wav", "media/audio/remote-b.wav"}) {
            const QString path = f.absolute(QString::fromLatin1(name));
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // <root> becomes the temporary folder's path, giving an absolute path into the same root.
        soundPath.replace("<root>", f.dir.path());
        f.open({.word = kWord, .soundSource = SoundSource::recorded, .soundPath = soundPath});
        QVERIFY(f.find("voice-play") && f.find("voice-play")->isVisible());
        f.click("voice-play");
        // Allowed rows must play the file resolved against the temporary root; refused rows play
        // nothing.
        QCOMPARE(f.player.playedPaths, played.isEmpty() ? QStringList() : QStringList{f.absolute(played)});
    }
};

// Creates the application object the widgets need and runs each private slot as a test.
QTEST_MAIN(TestTileVoice)
#include "test_tile_voice.moc"
