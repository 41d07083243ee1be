/*
 * Tests BoardExportService::exportToJson, which turns boards and their tiles into indented JSON
 * text with exportVersion, an exportedAt time from the injected FakeClock, and a boards array. The
 * main test compares the whole output byte for byte with a golden file. That output comes from
 * sampleItems, which covers Hebrew and Arabic text, every media kind, a deleted tile and an empty
 * folder. A table test shows how media stored only on the device is replaced, and that tile keys
 * keep their entity order once storage fields are removed. TZ is fixed before any test runs, so
 * local times format the same everywhere.
 */
#include <QFile>
#include <QTest>
#include <ctime>
#include <memory>

#include "domain/services/board_export_service.h"
#include "support/fake_clock.h"

using namespace tovaka;
using Json = nlohmann::ordered_json;

// Lets ImageSource and SoundSource be used as QTest data columns.
Q_DECLARE_METATYPE(tovaka::ImageSource)
Q_DECLARE_METATYPE(tovaka::SoundSource)

namespace {

Timestamp local(qint64 seconds) { return Timestamp::fromSecondsSinceEpoch(seconds); }

TileEntity tile(const QString& id, const QString& word) {
    // Every sample tile gets the food board's id, so all of them belong to the first board.
    return TileEntity{.id = id,
                      .boardId = "8d7a4c1e-2b3f-4a5d-9e6f-0a1b2c3d4e5f",
                      .wordHebrew = word,
                      .wordCategory = WordCategory::noun,
                      .createdAt = local(1700000000),
                      .updatedAt = local(1700000100)};
}

// A synced Hebrew board in a folder with a catalog tile, a photo with a recording, an animation with a typed
// spoken text, a deleted tile and an Arabic link tile; then an empty local-only folder.
std::vector<BoardExportItem> sampleItems() {
    BoardEntity food{.id = "8d7a4c1e-2b3f-4a5d-9e6f-0a1b2c3d4e5f",
                     .name = "אוכל ושתייה",
                     .description = "לוח \"ארוחת בוקר\"",
                     .createdAt = local(1690000000),
                     .updatedAt = local(1700000200)};
    food.gridColumns = 6;
    food.gridRows = 5;
    food.defaultImageScale = 1.25;
    food.corePackColumns = 1;
    food.isTemplate = true;
    food.sortOrder = 7;
    food.folderId = "f0f0f0f0-1111-4222-8333-444455556666";
    // Sync bookkeeping is set, so the golden file fixes whether and how these fields appear in an
    // export.
    food.lastSyncedAt = Timestamp::fromSecondsSinceEpoch(1700000300, true);
    food.accountUserId = "user-a";
    food.serverRevisionUs = 1700000300123456;

    TileEntity eat = tile("t-eat", "לאכול");
    eat.wordCategory = WordCategory::verb;
    eat.tovakaId = 100;
    eat.conceptId = "eat";
    eat.arasaacId = 2349;
    eat.source = "catalog";
    eat.borderWidth = 2.0;
    eat.textScale = 1.0;
    eat.imageScale = 0.7;
    eat.isCorePack = true;
    eat.sortOrder = 0;

    TileEntity photo = tile("t-photo", "אמא");
    photo.wordCategory = WordCategory::person;
    photo.imageSource = ImageSource::custom;
    photo.imagePath = "media/images/mom.jpg";
    photo.imagePinned = true;
    photo.soundSource = SoundSource::recorded;
    photo.soundPath = "media/audio/mom.m4a";
    photo.gridColumn = 1;
    photo.gridColumnSpan = 2;

    TileEntity dance = tile("t-dance", "לרקוד");
    dance.imageSource = ImageSource::animation;
    dance.imagePath = "assets/animations/dance.webp";
    dance.soundSource = SoundSource::custom;
    // With a custom sound source, soundPath holds the text to speak rather than a file path.
    dance.soundPath = "רוקדים!";
    dance.animationPlayMode = "loop";
    dance.animationShowBackground = false;
    dance.gridRow = 1;

    TileEntity gone = tile("t-gone", "נמחק");
    // The deleted tile is still passed in; the golden file fixes how it is treated.
    gone.deletedAt = local(1700000400);

    TileEntity link = tile("t-link", "مرحبا");
    link.tileAction = TileAction::openUrl;
    // The URL contains & and quotes, so escaping inside a link target is covered.
    link.actionTarget = "https://example.org/a?b=1&c=\"q\"";
    link.textColor = "#FF112233";
    link.tileShape = TileShape::circle;
    link.displayMode = TileDisplayMode::wordOnly;
    link.nikudText = "מַרְחַבָּא";
    link.gridColumn = 3;
    link.gridRow = 4;

    BoardEntity folder{.id = "f0f0f0f0-1111-4222-8333-444455556666",
                       .name = "Folder",
                       .createdAt = local(1690000000),
                       .updatedAt = local(1690000000)};
    folder.isFolder = true;
    folder.folderColor = "#1E88E5";
    folder.syncMode = BoardSyncMode::localOnly;

    TileList tiles;
    // Each tile is copied into a shared pointer, in the order the export receives them.
    for (const TileEntity& t : {eat, photo, dance, gone, link}) tiles.push_back(std::make_shared<TileEntity>(t));
    // The folder is passed with an empty tile list.
    return {{std::make_shared<BoardEntity>(food), tiles}, {std::make_shared<BoardEntity>(folder), {}}};
}

}  // namespace

class TestBoardExportService : public QObject {
    Q_OBJECT

    FakeClock clock_;

private slots:
    void initTestCase() {
        // A fixed zone at UTC+2 without daylight saving, so the local times are predictable.
        qputenv("TZ", "EET-2");
        // tzset makes the C library read the new TZ value; setting the variable alone does not.
        tzset();
    }

    void matchesTheGoldenExportByteForByte() {
        // From the source root that the test run names: a compiler cache may leave a relative __FILE__ behind.
        const QString root = qEnvironmentVariable("TOVAKA_SOURCE_DIR");
        // The test runner must set this variable; without it the test fails with a clear message
        // instead of a missing-file error.
        QVERIFY2(!root.isEmpty(), "TOVAKA_SOURCE_DIR is not set");
        const QString path = root + QStringLiteral("/tests/domain/services/golden/board_export.json");
        QFile golden(path);
        QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray expected = golden.readAll();
        const QByteArray actual = BoardExportService(clock_).exportToJson(sampleItems()).toUtf8();
        // Prints the whole actual text when it differs from the golden file.
        if (actual != expected) qWarning().noquote() << actual;
        QCOMPARE(actual, expected);
    }

    void noBoardsGiveAnEmptyArray() {
        // The text uses a two-space indent, and exportedAt comes from clock_ with milliseconds and
        // no zone suffix.
        QCOMPARE(BoardExportService(clock_).exportToJson({}),
                 QStringLiteral("{\n  \"exportVersion\": 1,\n  \"exportedAt\": \"2024-01-15T12:30:00.000\",\n"
                                "  \"boards\": []\n}"));
    }

    void localMediaDoesNotTravel_data() {
        QTest::addColumn<ImageSource>("imageSource");
        QTest::addColumn<SoundSource>("soundSource");
        QTest::addColumn<QString>("expectedImageSource");
        QTest::addColumn<QString>("expectedImagePath");
        QTest::addColumn<QString>("expectedSoundSource");
        QTest::addColumn<bool>("soundPathKept");
        // Catalog pictures and animations keep their source and path, and speech keeps its
        // soundPath.
        QTest::newRow("catalog picture, speech") << ImageSource::arasaac << SoundSource::tts << "arasaac"
                                                 << "pic"
                                                 << "tts" << true;
        QTest::newRow("animation keeps its file") << ImageSource::animation << SoundSource::tts << "animation"
                                                  << "pic"
                                                  << "tts" << true;
        // Photos, generated pictures and web pictures are exported as arasaac with an empty path.
        QTest::newRow("photo") << ImageSource::custom << SoundSource::tts << "arasaac"
                               << ""
                               << "tts" << true;
        QTest::newRow("generated picture") << ImageSource::aiGenerated << SoundSource::tts << "arasaac"
                                           << ""
                                           << "tts" << true;
        QTest::newRow("web picture") << ImageSource::pixabay << SoundSource::tts << "arasaac"
                                     << ""
                                     << "tts" << true;
        // Recordings and typed spoken text are exported as tts with a null soundPath.
        QTest::newRow("recording") << ImageSource::arasaac << SoundSource::recorded << "arasaac"
                                   << "pic"
                                   << "tts" << false;
        QTest::newRow("typed spoken text") << ImageSource::arasaac << SoundSource::custom << "arasaac"
                                           << "pic"
                                           << "tts" << false;
    }

    void localMediaDoesNotTravel() {
        QFETCH(ImageSource, imageSource);
        QFETCH(SoundSource, soundSource);
        QFETCH(QString, expectedImageSource);
        QFETCH(QString, expectedImagePath);
        QFETCH(QString, expectedSoundSource);
        QFETCH(bool, soundPathKept);
        TileEntity t = tile("t", "מילה");
        t.imageSource = imageSource;
        t.imagePath = "pic";
        t.soundSource = soundSource;
        t.soundPath = "sound";
        const BoardEntity b{.id = "b", .name = "B", .createdAt = local(1), .updatedAt = local(1)};

        const Json out =
            Json::parse(BoardExportService(clock_)
                            .exportToJson({{std::make_shared<BoardEntity>(b), {std::make_shared<TileEntity>(t)}}})
                            .toStdString());
        // The first tile of the first board, the only one passed in.
        const Json& tileJson = out["boards"][0]["tiles"][0];
        QCOMPARE(QString::fromStdString(tileJson["imageSource"]), expectedImageSource);
        QCOMPARE(QString::fromStdString(tileJson["imagePath"]), expectedImagePath);
        QCOMPARE(QString::fromStdString(tileJson["soundSource"]), expectedSoundSource);
        QCOMPARE(tileJson["soundPath"].is_null(), !soundPathKept);
        // The replaced keys keep their places: the tile's key order is its entity order minus the dropped keys.
        Json expectedOrder = t.toJson();
        for (const char* key : {"id", "boardId", "createdAt", "updatedAt", "deletedAt", "sortOrder"})
            expectedOrder.erase(key);
        std::vector<std::string> keys, expectedKeys;
        for (const auto& [key, value] : tileJson.items()) keys.push_back(key);
        for (const auto& [key, value] : expectedOrder.items()) expectedKeys.push_back(key);
        QVERIFY(keys == expectedKeys);
    }
};

QTEST_GUILESS_MAIN(TestBoardExportService)
#include "test_board_export_service.moc"
