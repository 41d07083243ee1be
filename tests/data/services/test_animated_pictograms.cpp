/*
 * Unit tests for AnimatedPictogramSet, the animation asset path helpers, AnimatedTileMatcher and
 * animatedWordsFor, using an in-memory asset bundle and a fake image catalog. The loading tests
 * check list order, caching after the first good read, and that a malformed list loads empty and
 * is read again on the next load. The clipFor rows trace the matcher's lookup order: a picture's
 * own mapped id, then its concept's clips, then the normalized word. animatedWordsFor runs against
 * FakeCatalog, whose words are keyed by id and language and whose failing ids throw.
 */
#include <QtTest>
#include <stdexcept>

#include "data/repositories/tovaka_id_map.h"
#include "data/services/animated_pictogram_set.h"
#include "data/services/animated_tile_matcher.h"
#include "domain/repositories/aac_image_provider.h"
#include "support/await_task.h"
#include "support/memory_asset_bundle.h"

using namespace tovaka;

namespace {

// Optional fields appear set, null or absent; the fractional id 21.9 is expected to load as 21.
const QByteArray kList = R"([
    {"id": 10, "word": "שלום", "hasAlpha": true, "bgColor": "#ffffff", "durationMs": 1200},
    {"id": 21.9, "word": "כדור", "hasAlpha": null, "bgColor": null, "durationMs": null},
    {"id": 11, "word": "נפנוף"}
])";

// Catalog words per (own id, language); ids in `failing` make the lookup throw.
class FakeCatalog : public AacImageProvider {
public:
    // Only wordsForTovakaId is used by these tests; the other lookups return nothing.
    QCoro::Task<QString> getImagePath(QString, QString, QString) override { co_return QString(); }
    QCoro::Task<QList<ImageSuggestion>> searchImages(QString) override { co_return {}; }
    QCoro::Task<QList<ImageSuggestion>> searchImageChoices(QString, std::optional<QSet<int>>) override { co_return {}; }
    // Ids in failing throw instead of answering, so the word test can check that one failed lookup
    // does not sink the whole result.
    QCoro::Task<QList<ImageSuggestion>> wordsForTovakaId(int tovakaId, QString language) override {
        if (failing.contains(tovakaId)) throw std::runtime_error("catalog unreadable");
        QList<ImageSuggestion> suggestions;
        // An unknown id and language pair yields an empty list, so that id contributes no catalog
        // words.
        for (const QString& word : words.value({tovakaId, language})) {
            ImageSuggestion suggestion;
            suggestion.word = word;
            suggestions.append(suggestion);
        }
        co_return suggestions;
    }

    QHash<QPair<int, QString>, QStringList> words;
    QSet<int> failing;
};

}  // namespace

class TestAnimatedPictograms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first load reads the asset; after the asset is removed, a second load still returns the
    // same list and the read count stays at 1, so a good result is cached.
    void loadsTheListInOrderAndKeepsIt() {
        MemoryAssetBundle assets;
        assets.insert(AnimatedPictogramSet::assetKey(), kList);
        AnimatedPictogramSet set(assets);

        // Only id and word are given, and the second entry expects 21 from the listed 21.9.
        const QList<AnimatedPictogram> expected{{10, "שלום"}, {21, "כדור"}, {11, "נפנוף"}};
        QCOMPARE(test::awaitTask(set.load()), expected);
        assets.remove(AnimatedPictogramSet::assetKey());
        QCOMPARE(test::awaitTask(set.load()), expected);
        QCOMPARE(assets.readCount(AnimatedPictogramSet::assetKey()), 1);
    }

    void assetPaths() {
        QCOMPARE(animationAssetPath(4127), QStringLiteral("assets/animations/4127.webp"));
        QCOMPARE(animationPosterPath(4127), QStringLiteral("assets/animations/posters/4127.png"));
    }

    // Each row breaks one rule; one bad element rejects the whole list, for example "id missing"
    // still has a valid first element. 1e12 is beyond the int range.
    void aBrokenListLoadsEmptyAndIsReadAgain_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("missing") << false << QByteArray();
        QTest::newRow("not JSON") << true << QByteArray(R"([{"id": 1, "word": "א"})");
        QTest::newRow("not an array") << true << QByteArray(R"({"id": 1, "word": "א"})");
        QTest::newRow("element not an object") << true << QByteArray(R"([{"id": 1, "word": "א"}, 2])");
        QTest::newRow("id missing") << true << QByteArray(R"([{"id": 1, "word": "א"}, {"word": "ב"}])");
        QTest::newRow("id as text") << true << QByteArray(R"([{"id": "1", "word": "א"}])");
        QTest::newRow("id too large") << true << QByteArray(R"([{"id": 1e12, "word": "א"}])");
        QTest::newRow("word missing") << true << QByteArray(R"([{"id": 1}])");
        QTest::newRow("word not text") << true << QByteArray(R"([{"id": 1, "word": 5}])");
        QTest::newRow("durationMs as text") << true << QByteArray(R"([{"id": 1, "word": "א", "durationMs": "800"}])");
        QTest::newRow("hasAlpha as text") << true << QByteArray(R"([{"id": 1, "word": "א", "hasAlpha": "yes"}])");
        QTest::newRow("bgColor as number") << true << QByteArray(R"([{"id": 1, "word": "א", "bgColor": 16777215}])");
    }
    // The failed load must not be cached: after a good list is inserted, the next load reads
    // again, giving a read count of 2 and three entries.
    void aBrokenListLoadsEmptyAndIsReadAgain() {
        QFETCH(bool, present);
        QFETCH(QByteArray, bytes);
        MemoryAssetBundle assets;
        if (present) assets.insert(AnimatedPictogramSet::assetKey(), bytes);
        AnimatedPictogramSet set(assets);

        QVERIFY(test::awaitTask(set.load()).isEmpty());
        assets.insert(AnimatedPictogramSet::assetKey(), kList);
        QCOMPARE(test::awaitTask(set.load()).size(), 3);
        QCOMPARE(assets.readCount(AnimatedPictogramSet::assetKey()), 2);
    }

    void clipFor_data() {
        QTest::addColumn<QString>("imagePath");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("expectedId");  // 0: no clip

        QTest::newRow("own id with a clip") << "assets/images/arasaac/1001.png"
                                            << "כדור" << 10;
        QTest::newRow("own clip before its concept's first") << "assets/images/arasaac/1004.png"
                                                             << "" << 11;
        QTest::newRow("no clip of its own, its concept's") << "assets/images/arasaac/1002.png"
                                                           << "שלום" << 21;
        QTest::newRow("first clip of the concept") << "assets/images/arasaac/1005.png"
                                                   << "" << 10;
        QTest::newRow("id without clip or concept: by word") << "assets/images/arasaac/1003.png"
                                                             << "כדור" << 21;
        QTest::newRow("unmapped picture: by word") << "assets/images/arasaac/9999.png"
                                                   << "שלום" << 10;
        QTest::newRow("custom photo: by word") << "media/images/photo.jpg"
                                               << "שלום" << 10;
        QTest::newRow("points and blanks removed") << ""
                                                   << "  גֶּשֶׁם   יוֹרֵד " << 40;
        QTest::newRow("first of two equal words") << ""
                                                  << "קופץ" << 50;
        QTest::newRow("case is kept") << ""
                                      << "hello" << 0;
        QTest::newRow("same case") << ""
                                   << "Hello" << 60;
        QTest::newRow("unknown word") << ""
                                      << "חתול" << 0;
        QTest::newRow("id without clip, unknown word") << "assets/images/arasaac/1003.png"
                                                       << "חתול" << 0;
    }
    // Picture numbers map to own ids 1001 to 10, 1002 to 20, 1003 to 30, 1004 to 11 and 1005 to
    // 12; concept wave holds ids 10, 11 and 12, and ball holds 20 and 21. Traces: 1004 has its own
    // clip 11, so it wins over wave's first, 10. 1002 maps to 20, which has no clip, so ball's
    // first clip, 21, is used. 1003 maps to 30, which has neither a clip nor a concept, so the
    // word decides.
    void clipFor() {
        QFETCH(QString, imagePath);
        QFETCH(QString, word);
        QFETCH(int, expectedId);

        MemoryAssetBundle assets;
        assets.insert(TovakaIdMap::assetKey(), R"({"1001": 10, "1002": 20, "1003": 30, "1004": 11, "1005": 12})");
        TovakaIdMap idMap(assets);
        test::awaitTask(idMap.ensureLoaded());
        const ConceptCatalog catalog = ConceptCatalog::fromJson(nlohmann::ordered_json::parse(R"({
            "schema_version": 1, "concepts": [
                {"id": "wave", "images": [{"tovaka_id": 10, "style": "stick", "depiction": "male"},
                                          {"tovaka_id": 11, "style": "realistic", "depiction": "male"},
                                          {"tovaka_id": 12, "style": "adult", "depiction": "male"}]},
                {"id": "ball", "images": [{"tovaka_id": 20, "style": "stick", "depiction": "unknown"},
                                          {"tovaka_id": 21, "style": "realistic", "depiction": "unknown"}]}]})"));
        // Words are matched after dropping vowel points and trimming and collapsing blanks, so 50
        // and 51 normalize to the same word and the earlier entry, 50, wins; case is kept, so only
        // "Hello" finds 60.
        const QList<AnimatedPictogram> pictograms{
            {10, "שלום"}, {21, "כדור"}, {11, "נפנוף"}, {40, "גשם יורד"}, {50, "קוֹפֵץ"}, {51, "קופץ "}, {60, "Hello"},
        };
        const AnimatedTileMatcher matcher(pictograms, catalog, idMap);

        // In the first row the word alone would give 21, but the expected 10 shows that a mapped
        // id's own clip is tried before the word.
        const std::optional<AnimatedPictogram> clip = matcher.clipFor(imagePath, word);
        QCOMPARE(clip ? clip->id : 0, expectedId);
        // A returned clip must be one of the given list entries.
        if (clip) QVERIFY(pictograms.contains(*clip));
    }

    void animatedWordsFor_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("expected");
        // Hebrew: the list's own words come first for each animation, duplicates and blanks dropped.
        QTest::newRow("he") << "he" << QStringList{"שלום", "היי", "כדור", "גשם"};
        // Only catalog words; an id without words in the language adds nothing.
        QTest::newRow("en") << "en" << QStringList{"hello", "hi", "ball"};
        QTest::newRow("ar") << "ar" << QStringList{"مرحبا"};
    }
    void animatedWordsFor() {
        QFETCH(QString, language);
        QFETCH(QStringList, expected);
        FakeCatalog catalog;
        catalog.words = {
            {{10, "he"}, {"שלום", "היי "}},  {{21, "he"}, {"  "}},
            {{40, "he"}, {"כדור"}},          {{10, "en"}, {"hello", " hi "}},
            {{40, "en"}, {"ball", "hello"}}, {{10, "ar"}, {"مرحبا"}},
        };
        // Id 30 throws in every language, yet the Hebrew result still holds its list word, so a
        // failed lookup drops only that id's catalog words.
        catalog.failing = {30};
        const QList<AnimatedPictogram> pictograms{{10, " שלום "}, {21, "כדור"}, {30, "גשם"}, {40, ""}};

        // Hebrew trace: 10 gives its trimmed own word, its catalog duplicate is dropped, then its
        // trimmed second word; 21 gives its own word while its blank catalog word is dropped; 30
        // gives its own word; 40 has a blank own word and only a duplicate catalog word, so it
        // adds nothing.
        QCOMPARE(test::awaitTask(tovaka::animatedWordsFor(pictograms, catalog, language)), expected);
    }
};

QTEST_GUILESS_MAIN(TestAnimatedPictograms)
#include "test_animated_pictograms.moc"
