/*
 * Runs BundledCatalogImageProvider against small Hebrew, English and Arabic word catalogs held in
 * an in-memory asset bundle, with preferences also kept in memory. Before every test slot, init
 * rebuilds the bundle, the id map, the overrides, the replacements and the provider, so a test can
 * swap a catalog asset before its first lookup and still have it read. Helper methods wrap the
 * provider's coroutine calls in awaitTask, so each assertion runs on a finished result. The slots
 * cover exact lookup rules, search ranking, choice lists, catalog read failures and caching, and
 * word replacements that only take effect after invalidate.
 */
#include <QtTest>

#include "data/repositories/bundled_catalog_image_provider.h"
#include "data/repositories/tovaka_id_map.h"
#include "data/repositories/word_overrides.h"
#include "data/repositories/word_replacements.h"
#include "support/await_task.h"
#include "support/memory_asset_bundle.h"
#include "support/memory_preferences.h"

using namespace tovaka;
using test::awaitTask;

using Ids = QList<std::optional<int>>;

namespace {

// Asset keys the provider reads each catalog from; the English and Arabic keys add a language
// suffix to the Hebrew one.
const QString kHebrewKey = QStringLiteral("assets/data/words.json");
const QString kArabicKey = QStringLiteral("assets/data/words.ar.json");
const QString kEnglishKey = QStringLiteral("assets/data/words.en.json");

// Lookup fixture. Own ids with artwork: 11, 12, 21, 101.
const QByteArray kHebrewLookup = R"([
    {"word_hebrew": "תפוח", "word_category": "noun", "arasaac_id": 10, "tovaka_id": 10},
    {"word_hebrew": "תפוח", "word_category": "verb", "arasaac_id": 11, "tovaka_id": 11},
    {"word_hebrew": "תפוח", "word_category": "noun", "arasaac_id": 12, "tovaka_id": 12},
    {"word_hebrew": "בית", "word_category": "noun", "arasaac_id": 20, "tovaka_id": 20},
    {"word_hebrew": "בית", "word_category": "verb", "arasaac_id": 21, "tovaka_id": 21},
    {"word_hebrew": "כדור", "word_category": "verb", "arasaac_id": 30},
    {"word_hebrew": "כדור", "word_category": "noun", "image_path": "assets/images/own/ball.png"},
    {"word_hebrew": "ללכת", "word_category": "verb", "arasaac_id": 40},
    {"word_hebrew": "לגמור", "word_category": "verb", "arasaac_id": 41},
    {"word_hebrew": "ארוחת בוקר", "arasaac_id": 50},
    {"word_hebrew": "חתול", "arasaac_id": 60},
    {"word_hebrew": "אב", "arasaac_id": 70},
    {"word": "ספר", "word_hebrew": "לא זה", "arasaac_id": 80},
    {"word_hebrew": "כלום"},
    {"word_hebrew": "כלב", "arasaac_id": 100, "tovaka_id": 100},
    {"word_hebrew": "כלב", "word_category": "noun", "arasaac_id": 101, "tovaka_id": 101}
])";

// English fixture with plurals, repeated words split by category, multi-word phrases and Hebrew
// tags; the tags let Hebrew queries reach these entries under an English UI.
const QByteArray kEnglish = R"([
    {"word": "Child", "word_category": "person", "plural": "Children", "arasaac_id": 201},
    {"word": "berry", "arasaac_id": 202},
    {"word": "box", "arasaac_id": 203},
    {"word": "car", "word_category": "noun", "arasaac_id": 204},
    {"word": "car", "word_category": "verb", "arasaac_id": 205},
    {"word": "ice  cream", "arasaac_id": 206},
    {"word": "cream cheese", "arasaac_id": 207},
    {"word": "creamy soup", "arasaac_id": 208},
    {"word": "go home", "arasaac_id": 209},
    {"word": "dog", "tovaka_id": 100, "arasaac_id": 100, "tags": ["כלב"]},
    {"word": "puppy", "tovaka_id": 109, "arasaac_id": 109, "tags": ["כלבלב"], "categories": ["animals"]},
    {"word": "cat", "arasaac_id": 210, "tags": ["חתלתול"]}
])";

// Arabic fixture for plural, alef-maqsura and diacritic handling; none of its entries has a tovaka
// id.
const QByteArray kArabic = R"([
    {"word": "اسد", "arasaac_id": 301},
    {"word": "كتاب", "plural": "كتب", "arasaac_id": 302},
    {"word": "على", "arasaac_id": 303}
])";

// Wraps a set in a coroutine that has already finished, so the provider's artwork callback can
// return a task. The set is copied in when the call is made, so the caller's value at that moment
// is what gets returned.
QCoro::Task<QSet<int>> giveIds(QSet<int> ids) { co_return ids; }

// Projects the suggestions to their words in result order, so whole rankings can be compared with
// one QCOMPARE.
QStringList wordsOf(const QList<ImageSuggestion>& suggestions) {
    QStringList words;
    for (const ImageSuggestion& s : suggestions) words << s.word;
    return words;
}

// Same projection for the own ids; entries without a tovaka_id show up as nullopt, which keeps
// their position visible.
Ids idsOf(const QList<ImageSuggestion>& suggestions) {
    Ids ids;
    for (const ImageSuggestion& s : suggestions) ids << s.tovakaId;
    return ids;
}

// Same projection for image paths, which is the only field that tells apart suggestions that have
// no own id.
QStringList pathsOf(const QList<ImageSuggestion>& suggestions) {
    QStringList paths;
    for (const ImageSuggestion& s : suggestions) paths << s.imagePath;
    return paths;
}

// Expected path for an arasaac id, for example 12 gives "assets/images/arasaac/12.png".
QString arasaac(int id) { return QStringLiteral("assets/images/arasaac/%1.png").arg(id); }

}  // namespace

// Test fixture that owns every collaborator of the provider and rebuilds them all before each
// slot.
class TestBundledCatalogImageProvider : public QObject {
    Q_OBJECT
    MemoryPreferences prefs_;
    // Shared by the id map, overrides, replacements and provider. Tests insert or remove keys, and
    // readCount shows how often a catalog was actually read.
    MemoryAssetBundle assets_;
    // Returned by the provider's language callback. Tests set it to "en" so that search runs
    // against the English catalog.
    QString uiLanguage_;
    // Own ids that count as having artwork, handed to the provider through giveIds.
    QSet<int> artwork_;
    // The collaborators are built in dependency order. Because provider_ is declared last it is
    // destroyed first, so it never outlives the overrides and replacements it refers to.
    std::unique_ptr<TovakaIdMap> idMap_;
    std::unique_ptr<WordOverrides> overrides_;
    std::unique_ptr<WordReplacements> replacements_;
    std::unique_ptr<BundledCatalogImageProvider> provider_;

    // Defaults to Hebrew with no category, which is the case most rows use.
    QString lookup(const QString& word, const QString& category = {}, const QString& language = "he") {
        return awaitTask(provider_->getImagePath(word, category, language));
    }
    QList<ImageSuggestion> search(const QString& query) { return awaitTask(provider_->searchImages(query)); }
    // nullopt places no limit on ids; a set leaves out exact matches whose own id is not in it.
    QList<ImageSuggestion> choices(const QString& query, std::optional<QSet<int>> allowed = std::nullopt) {
        return awaitTask(provider_->searchImageChoices(query, allowed));
    }
    // Stores the list as the word_replacements member of the app config preference, so "[...]"
    // becomes {"word_replacements": [...]}. The replacements object only sees the new value on its
    // first read or after invalidate.
    void setReplacements(const QByteArray& list) {
        prefs_.setString("tovaka_app_config", QString::fromUtf8(R"({"word_replacements": )" + list + "}"));
    }

private Q_SLOTS:
    // Assigning fresh objects drops assets, preferences and cached catalogs left by the previous
    // slot.
    void init() {
        prefs_ = MemoryPreferences();
        assets_ = MemoryAssetBundle();
        assets_.insert(kHebrewKey, kHebrewLookup);
        assets_.insert(kEnglishKey, kEnglish);
        assets_.insert(kArabicKey, kArabic);
        // The id map lists 10, 11, 12, 100 and 101, each mapped to itself; 20 and 21 are absent.
        assets_.insert(TovakaIdMap::assetKey(), R"({"10": 10, "11": 11, "12": 12, "100": 100, "101": 101})");
        // The single override gives חתול its own cat image, which a Hebrew lookup returns in place
        // of catalog id 60.
        assets_.insert(WordOverrides::assetKey(),
                       R"([{"word_hebrew": "חתול", "imagePath": "assets/images/own/cat.png"}])");
        uiLanguage_ = "he";
        artwork_ = {11, 12, 21, 101};
        idMap_ = std::make_unique<TovakaIdMap>(assets_);
        overrides_ = std::make_unique<WordOverrides>(prefs_, assets_, *idMap_);
        replacements_ = std::make_unique<WordReplacements>(prefs_, assets_, *idMap_);
        // The lambdas capture this rather than copies, so changes a test makes to uiLanguage_ or
        // artwork_ after init are still seen by the provider.
        provider_ = std::make_unique<BundledCatalogImageProvider>(
            assets_, [this] { return uiLanguage_; }, [this] { return giveIds(artwork_); }, *overrides_, *replacements_);
    }

    // Each row is a Hebrew word and category with the path the lookup must return; an empty
    // expected value means no image.
    void hebrewLookup_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("expected");
        // Of the three תפוח rows, id 12 is both a noun and in artwork_, so it is picked.
        QTest::newRow("artwork in category wins at once") << "תפוח"
                                                          << "noun" << arasaac(12);
        // No row is an adjective, so the first row with artwork is taken: 11, a verb, ahead of 12.
        QTest::newRow("first with artwork in any category") << "תפוח"
                                                            << "adjective" << arasaac(11);
        // The only noun, 20, has no artwork, so 21, a verb with artwork, is preferred over it.
        QTest::newRow("artwork beats the only category match") << "בית"
                                                               << "noun" << arasaac(21);
        // No כדור row has artwork, so the category decides and the noun's own image_path is used.
        QTest::newRow("category match without artwork") << "כדור"
                                                        << "noun"
                                                        << "assets/images/own/ball.png";
        // With no category the first כדור row, id 30, is used.
        QTest::newRow("first match") << "כדור"
                                     << "" << arasaac(30);
        // Niqqud and the blanks at both ends are removed, which leaves the same key as the first
        // row.
        QTest::newRow("vowel points and blanks") << " תַּפּוּחַ "
                                                 << "noun" << arasaac(12);
        QTest::newRow("override path as it is") << "חתול"
                                                << ""
                                                << "assets/images/own/cat.png";
        // Present-tense הולך reaches the infinitive ללכת; there is no noun row, so the category
        // gives way.
        QTest::newRow("present form table") << "הולך"
                                            << "noun" << arasaac(40);
        QTest::newRow("verb candidates") << "גומרת"
                                         << "" << arasaac(41);
        // Whole-word substring step: בוקר is a separate word inside "ארוחת בוקר".
        QTest::newRow("substring: whole word inside") << "בוקר"
                                                      << "" << arasaac(50);
        // "וק" occurs inside בוקר, but a two-letter query does not reach the substring step, so
        // nothing matches.
        QTest::newRow("two letters: no substring step") << "וק"
                                                        << ""
                                                        << "";
        // The entry's word member, not word_hebrew, is the word it is matched on.
        QTest::newRow("word member before word_hebrew") << "ספר"
                                                        << "" << arasaac(80);
        QTest::newRow("word_hebrew unused when word is given") << "לא זה"
                                                               << ""
                                                               << "";
        // An entry with neither an arasaac_id nor an image_path matches but gives no path.
        QTest::newRow("entry without a picture") << "כלום"
                                                 << ""
                                                 << "";
        QTest::newRow("nothing fits") << "מטוס"
                                      << ""
                                      << "";
        QTest::newRow("blank") << "  "
                               << ""
                               << "";
        // Same row as the first one, but the lookup below passes "fr", which must fall back to the
        // Hebrew catalog.
        QTest::newRow("unknown language code is Hebrew") << "תפוח"
                                                         << "noun" << arasaac(12);
    }
    void hebrewLookup() {
        QFETCH(QString, word);
        QFETCH(QString, category);
        QFETCH(QString, expected);
        // The table has no language column, so this one tag is turned into a language here.
        const QString language = QTest::currentDataTag() == QByteArray("unknown language code is Hebrew") ? "fr" : "he";
        QCOMPARE(lookup(word, category, language), expected);
    }

    void foreignLookup_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("expected");
        // Matching ignores letter case and blanks at both ends.
        QTest::newRow("en exact, case and blanks") << "en"
                                                   << "  CHILD "
                                                   << "" << arasaac(201);
        QTest::newRow("en category") << "en"
                                     << "car"
                                     << "verb" << arasaac(205);
        QTest::newRow("en first without category") << "en"
                                                   << "car"
                                                   << "" << arasaac(204);
        // A category that matches no row falls back to the first row, as if no category had been
        // given.
        QTest::newRow("en first when category fits none") << "en"
                                                          << "car"
                                                          << "emotion" << arasaac(204);
        // The plural member is matched as well as word.
        QTest::newRow("en plural member") << "en"
                                          << "children"
                                          << "" << arasaac(201);
        // "berries" becomes "berry" by the ies-to-y rule.
        QTest::newRow("en ies to y") << "en"
                                     << "berries"
                                     << "" << arasaac(202);
        QTest::newRow("en es") << "en"
                               << "boxes"
                               << "" << arasaac(203);
        // "cars" loses its s and the noun category picks 204.
        QTest::newRow("en s") << "en"
                              << "cars"
                              << "noun" << arasaac(204);
        // The catalog spells "ice  cream" with two blanks; inner blank runs collapse to one, so
        // this is an exact match.
        QTest::newRow("en inner blanks collapse") << "en"
                                                  << "ice cream"
                                                  << "" << arasaac(206);
        // "cream" is a whole word in both "ice cream" and "cream cheese"; the shorter text, 206,
        // wins.
        QTest::newRow("en substring rank 1, shorter wins") << "en"
                                                           << "cream"
                                                           << "" << arasaac(206);
        QTest::newRow("en substring starts with") << "en"
                                                  << "cream ch"
                                                  << "" << arasaac(207);
        // Here the entry is a prefix of the query: "go home now" starts with "go home".
        QTest::newRow("en substring query starts with entry") << "en"
                                                              << "go home now"
                                                              << "" << arasaac(209);
        // Lowest substring rank: "reamy" only occurs inside "creamy soup".
        QTest::newRow("en substring contains") << "en"
                                               << "reamy"
                                               << "" << arasaac(208);
        QTest::newRow("en no match") << "en"
                                     << "plane"
                                     << ""
                                     << "";
        // After diacritics and the tatweel are removed, the hamza-bearing alef must also match the
        // plain alef in "اسد".
        QTest::newRow("ar diacritics and tatweel") << "ar"
                                                   << "أَسَـد"
                                                   << "" << arasaac(301);
        QTest::newRow("ar plural") << "ar"
                                   << "كتب"
                                   << "" << arasaac(302);
        // Yeh and alef maqsura are treated as the same letter, so "علي" finds "على".
        QTest::newRow("ar alef maqsura") << "ar"
                                         << "علي"
                                         << "" << arasaac(303);
        // The Hebrew override for חתול is not used for Arabic lookups.
        QTest::newRow("ar no overrides") << "ar"
                                         << "חתול"
                                         << ""
                                         << "";
    }
    void foreignLookup() {
        QFETCH(QString, language);
        QFETCH(QString, word);
        QFETCH(QString, category);
        QFETCH(QString, expected);
        QCOMPARE(lookup(word, category, language), expected);
    }

    void englishSingularsAreTriedInOrderBeforeSubstrings() {
        // "ies" to "y" first, then without "es", then without "s".
        assets_.insert(kEnglishKey, R"([
            {"word": "partier", "arasaac_id": 1},
            {"word": "parti", "arasaac_id": 2},
            {"word": "partie", "arasaac_id": 3}])");
        // "parties" has no "party" entry, so the next form, without "es", gives "parti" (2) before
        // "partie" (3) is tried.
        QCOMPARE(lookup("parties", "", "en"), arasaac(2));
        assets_.insert(kEnglishKey, R"([{"word": "partie", "arasaac_id": 3}, {"word": "party", "arasaac_id": 4}])");
        // The provider caches a catalog after its first read, so a new provider is needed before
        // it will see the replaced English asset.
        provider_ = std::make_unique<BundledCatalogImageProvider>(
            assets_, [] { return QStringLiteral("he"); }, [] { return giveIds({}); }, *overrides_, *replacements_);
        // With "party" present, the ies-to-y form is tried first and wins over "partie".
        QCOMPARE(lookup("parties", "", "en"), arasaac(4));
    }

    void substringRanking_data() {
        QTest::addColumn<QByteArray>("catalog");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        // "cat" is a whole word in "big cat" but only a prefix of "cats"; the whole word ranks
        // higher.
        QTest::newRow("whole word beats prefix")
            << QByteArray(R"([{"word": "cats", "arasaac_id": 1}, {"word": "big cat", "arasaac_id": 2}])") << "cat"
            << arasaac(2);
        // "xcatx" only contains "cat", while "a cat b" holds it as a separate word.
        QTest::newRow("word inside a phrase")
            << QByteArray(R"([{"word": "xcatx", "arasaac_id": 1}, {"word": "a cat b", "arasaac_id": 2}])") << "cat"
            << arasaac(2);
        // "big cats" starts with the query and ranks above "big", which the query starts with.
        QTest::newRow("prefix beats query-starts-with")
            << QByteArray(R"([{"word": "big", "arasaac_id": 1}, {"word": "big cats", "arasaac_id": 2}])") << "big cat"
            << arasaac(2);
        // All three entries start with "cat"; the shorter "cattle" beats "catalog", and of the two
        // cattle rows the earlier one, 2, wins.
        QTest::newRow("equal rank: shorter, then earlier")
            << QByteArray(R"([{"word": "catalog", "arasaac_id": 1}, {"word": "cattle", "arasaac_id": 2},
                             {"word": "cattle", "arasaac_id": 3}])")
            << "cat" << arasaac(2);
        // "c" is a prefix of the query but has only one letter, so it is skipped; "xyz" fits no
        // rule, and the result is empty.
        QTest::newRow("entries shorter than two skipped")
            << QByteArray(R"([{"word": "c", "arasaac_id": 1}, {"word": "xyz", "arasaac_id": 2}])") << "c x y"
            << "";
    }
    void substringRanking() {
        QFETCH(QByteArray, catalog);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        // No lookup has run since init, so the fresh provider reads this catalog on first use.
        assets_.insert(kEnglishKey, catalog);
        QCOMPARE(lookup(query, "", "en"), expected);
    }

    // Each row names the catalog to spoil, the content to put there and the language whose lookup
    // reads it; a null content means the key is removed.
    void unreadableCatalogFailsTheLookupUntilItCanBeRead_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("language");
        QTest::newRow("missing") << kHebrewKey << QByteArray() << "he";
        QTest::newRow("not JSON") << kHebrewKey << QByteArray("[{") << "he";
        QTest::newRow("not an array") << kHebrewKey << QByteArray(R"({"word": "x"})") << "he";
        QTest::newRow("element not an object") << kHebrewKey << QByteArray(R"([{"word": "x"}, 3])") << "he";
        QTest::newRow("id not an integer")
            << kEnglishKey << QByteArray(R"([{"word": "x", "arasaac_id": "5"}])") << "en";
        QTest::newRow("tag not a text") << kArabicKey << QByteArray(R"([{"word": "x", "tags": ["a", 1]}])") << "ar";
    }
    void unreadableCatalogFailsTheLookupUntilItCanBeRead() {
        QFETCH(QString, key);
        QFETCH(QByteArray, content);
        QFETCH(QString, language);
        // The valid fixture for the spoiled key, put back after the failure.
        const QByteArray good = key == kHebrewKey ? kHebrewLookup : key == kEnglishKey ? kEnglish : kArabic;
        if (content.isNull())
            assets_.remove(key);
        else
            assets_.insert(key, content);
        // Any malformed catalog, down to a single bad element or field type, makes the lookup
        // throw CatalogReadException rather than return an empty path.
        QVERIFY_THROWS_EXCEPTION(CatalogReadException, lookup("word", "", language));
        assets_.insert(key, good);
        // After the asset is restored the next lookup succeeds, so the failed read is not kept in
        // the cache.
        QVERIFY(!lookup(language == "he" ? "בית" : language == "en" ? "box" : "اسد", "", language).isEmpty());
    }

    void missingOverridesAndReplacementsDoNotFailTheLookup() {
        assets_.remove(WordOverrides::assetKey());
        assets_.remove(WordReplacements::assetKey());
        assets_.remove(TovakaIdMap::assetKey());
        // With the side assets gone, the lookup falls back to the catalog row (60) instead of the
        // override image, and nothing throws.
        QCOMPARE(lookup("חתול"), arasaac(60));
    }

    void catalogIsReadOnce() {
        lookup("בית");
        lookup("תפוח");
        search("כלב");
        // Two lookups and a search all share the Hebrew catalog read on first use.
        QCOMPARE(assets_.readCount(kHebrewKey), 1);
    }

    // Search.

    void searchRanksByTiers() {
        // Fixture built so that each entry reaches the query כלב in a different way: exact word,
        // word prefix, a word in a phrase, tags and categories.
        assets_.insert(kHebrewKey, R"([
            {"word_hebrew": "מחמד", "categories": ["כלבים ביתיים"], "tovaka_id": 7},
            {"word_hebrew": "בעל חיים", "tags": ["כלבים"], "tovaka_id": 6},
            {"word_hebrew": "חיה", "tags": ["כלב"], "tovaka_id": 5},
            {"word_hebrew": "אוכל כלבים", "tovaka_id": 4},
            {"word_hebrew": "כלבלב", "tovaka_id": 2},
            {"word_hebrew": " כלב ", "word_category": "noun", "tovaka_id": 1},
            {"word_hebrew": "כלב", "word_category": "noun", "tovaka_id": 3},
            {"word_hebrew": "חתול", "tags": ["כ"], "tovaka_id": 8},
            {"word_hebrew": "סוס", "tovaka_id": 9}
        ])");
        // Only id 3 has artwork, so of the two entries that reduce to the key כלב it is the one
        // kept.
        artwork_ = {3};
        // The niqqud in the query is removed before it is compared.
        const QList<ImageSuggestion> results = search(QStringLiteral("כְּלב"));
        // The two "כלב" nouns share their key; the one with artwork sorts first and stays.
        QCOMPARE(wordsOf(results), QStringList({"כלב", "כלבלב", "אוכל כלבים", "חיה", "חתול", "בעל חיים", "מחמד"}));
        // סוס does not appear, and חתול gets in only through its one-letter tag.
        QCOMPARE(idsOf(results), Ids({3, 2, 4, 5, 8, 6, 7}));
        // The suggestion that is kept carries its catalog word_category.
        QCOMPARE(results.first().wordCategory, std::optional<QString>("noun"));
        // A query that starts with a catalog word and a blank.
        QCOMPARE(idsOf(search("סוס לבן")), Ids({9}));
    }

    void searchTieBreakers() {
        // Two exact "and" entries, followed by prefix matches with different categories and
        // lengths.
        assets_.insert(kEnglishKey, R"([
            {"word": "andromeda", "word_category": "noun", "arasaac_id": 1},
            {"word": "and", "word_category": "noun", "arasaac_id": 2},
            {"word": "andalusia", "word_category": "social", "arasaac_id": 3},
            {"word": "anderson", "word_category": "functionWord", "arasaac_id": 4},
            {"word": "andy", "arasaac_id": 5},
            {"word": "andes", "word_category": "question", "arasaac_id": 6},
            {"word": "and", "arasaac_id": 7}
        ])");
        // Only an English UI makes a Latin query search the English catalog.
        uiLanguage_ = "en";
        // Exact matches come first in catalog order. Then the question, functionWord and social
        // entries come before andy and andromeda although andy is shorter, and each group goes
        // shortest first.
        QCOMPARE(pathsOf(search("and")),
                 QStringList({arasaac(2), arasaac(7), arasaac(6), arasaac(4), arasaac(3), arasaac(5), arasaac(1)}));
    }

    // The comparison is not a strict weak order: the "cart" with artwork goes before the other "cart", that one
    // (a social word) before the longer "carton" (a function word), and "carton" before the first "cart" (not a
    // priority word). The results keep catalog order except where the comparison itself puts a later suggestion
    // first, so the "cart" with artwork is never passed by the one without.
    void searchOrderHoldsWhereTheComparisonGoesInACircle() {
        assets_.insert(kEnglishKey, R"([
            {"word": "cart", "word_category": "noun", "arasaac_id": 1, "tovaka_id": 1},
            {"word": "carton", "word_category": "functionWord", "arasaac_id": 2},
            {"word": "cart", "word_category": "social", "arasaac_id": 3},
            {"word": "carton", "word_category": "question", "arasaac_id": 4}
        ])");
        uiLanguage_ = "en";
        // Only the first cart has an own id with artwork; the others have no tovaka_id.
        artwork_ = {1};
        QCOMPARE(pathsOf(search("car")), QStringList({arasaac(2), arasaac(1), arasaac(3), arasaac(4)}));
    }

    void emptyQueryGivesTheWholeCatalogUnsorted() {
        // Blank query: entries come back in catalog order, with blanks and duplicates untouched.
        assets_.insert(kHebrewKey, R"([{"word_hebrew": " ב "}, {"word_hebrew": "א"}, {"word_hebrew": "א"}])");
        QCOMPARE(wordsOf(search("   ")), QStringList({" ב ", "א", "א"}));
        uiLanguage_ = "en";
        // Under an English UI the empty query returns all 12 English fixture entries.
        QCOMPARE(search("").size(), 12);
    }

    void searchFindsPresentAndVerbForms() {
        // The present-tense query itself is the first result and shows the infinitive's picture.
        QList<ImageSuggestion> results = search("הולך");
        QVERIFY(!results.isEmpty());
        QCOMPARE(results.first().word, QStringLiteral("הולך"));
        QCOMPARE(results.first().imagePath, arasaac(40));
        results = search("גומר");
        QVERIFY(!results.isEmpty());
        QCOMPARE(results.first().word, QStringLiteral("גומר"));
        QCOMPARE(results.first().imagePath, arasaac(41));
    }

    void hebrewQueryUnderEnglishUiAlsoScoresEnglishTags() {
        uiLanguage_ = "en";
        // Hebrew query under an English UI: the Hebrew catalog is matched and, in addition, the
        // English tags are scored.
        const QList<ImageSuggestion> results = search("כלב");
        // "dog" carries the tag too, but its own id came from the Hebrew catalog already.
        QCOMPARE(wordsOf(results), QStringList({"כלב", "כלב", "puppy"}));
        // Of the two Hebrew כלב rows, 101 (the one in artwork_) comes first; puppy gets in through
        // its tag כלבלב.
        QCOMPARE(idsOf(results), Ids({101, 100, 109}));
    }

    void latinQueryUnderHebrewUiSearchesHebrewOnly() {
        // The Hebrew entry has a Latin tag, and the English catalog is removed.
        assets_.insert(kHebrewKey, R"([{"word_hebrew": "כלב", "tags": ["dog"], "arasaac_id": 1}])");
        assets_.remove(kEnglishKey);
        QCOMPARE(pathsOf(search("dog")), QStringList{arasaac(1)});
        // A Latin query under a Hebrew UI never reads the English catalog, so its absence does not
        // throw.
        QCOMPARE(assets_.readCount(kEnglishKey), 0);
    }

    // Arabic-script input searches the Arabic catalog even under a Hebrew UI, and the
    // hamza-bearing alef matches "اسد".
    void arabicQuerySearchesArabic() { QCOMPARE(pathsOf(search("أسد")), QStringList{arasaac(301)}); }

    // Choices.

    void choicesListEachOwnIdOnceBeforeTheSearchTail() {
        // Own id 1 occurs twice and the same own image path occurs twice, so the fixture checks
        // that choices remove duplicates.
        assets_.insert(kHebrewKey, R"([
            {"word_hebrew": "כלב", "word_category": "noun", "arasaac_id": 1, "tovaka_id": 1},
            {"word_hebrew": "כלבלב", "arasaac_id": 2, "tovaka_id": 2},
            {"word_hebrew": "כלב", "word_category": "verb", "arasaac_id": 1, "tovaka_id": 1},
            {"word_hebrew": "כלב", "word_category": "verb", "arasaac_id": 3, "tovaka_id": 3},
            {"word_hebrew": "כלב", "image_path": "assets/images/own/dog.png"},
            {"word_hebrew": "כלב", "image_path": "assets/images/own/dog.png", "word_category": "adjective"}
        ])");
        QList<ImageSuggestion> result = choices("כלב");
        // Exact matches come first (1 and 3, then the own image with no id), and then the search
        // tail adds כלבלב (2).
        QCOMPARE(idsOf(result), Ids({1, 3, std::nullopt, 2}));
        QCOMPARE(pathsOf(result).at(2), QStringLiteral("assets/images/own/dog.png"));

        // Exact matches outside the allowed ids are left out and do not come back through the tail.
        result = choices("כלב", QSet<int>{3, 2});
        // Only 3 is allowed among the exact matches, and the tail still gives 2.
        QCOMPARE(idsOf(result), Ids({3, 2}));
    }

    void choicesAppendAtMostThirtySearchResults() {
        // One exact "דג" entry with id 1000, followed by 40 entries "דג 0" to "דג 39" with ids 0
        // to 39.
        QByteArray catalog = R"([{"word_hebrew": "דג", "tovaka_id": 1000})";
        for (int i = 0; i < 40; ++i)
            catalog += QStringLiteral(R"(, {"word_hebrew": "דג %1", "tovaka_id": %1})").arg(i).toUtf8();
        assets_.insert(kHebrewKey, catalog + "]");
        const QList<ImageSuggestion> result = choices("דג");
        // The exact match plus a tail cut to 30 search results, while a plain search returns all
        // 41.
        QCOMPARE(result.size(), 31);
        QCOMPARE(result.first().tovakaId, std::optional<int>(1000));
        QCOMPARE(search("דג").size(), 41);
    }

    // A blank query has no exact matches, so choices are just the whole-catalog search result.
    void choicesOfABlankQueryAreTheSearchResults() { QCOMPARE(choices("  ").size(), search("").size()); }

    // Own ids and replacements.

    void wordsForTovakaId() {
        QCOMPARE(wordsOf(awaitTask(provider_->wordsForTovakaId(12, "he"))), QStringList{"תפוח"});
        QCOMPARE(wordsOf(awaitTask(provider_->wordsForTovakaId(100, "en"))), QStringList{"dog"});
        // 109 exists only in the English catalog, so the Arabic catalog yields nothing for it.
        QCOMPARE(wordsOf(awaitTask(provider_->wordsForTovakaId(109, "ar"))), QStringList{});
        // An unknown id gives an empty list, not an exception.
        QCOMPARE(wordsOf(awaitTask(provider_->wordsForTovakaId(4242, "he"))), QStringList{});
    }

    void replacementTurnsOneEntryIntoItsWords() {
        // The blank alias is dropped, so one entry becomes exactly two words.
        setReplacements(R"([{"tovaka_id": 12, "display_word": "עץ תפוח", "aliases": ["פרי", " "]}])");
        const QList<ImageSuggestion> words = awaitTask(provider_->wordsForTovakaId(12, "he"));
        QCOMPARE(wordsOf(words), QStringList({"עץ תפוח", "פרי"}));
        // Both words keep the picture of entry 12.
        QCOMPARE(pathsOf(words), QStringList({arasaac(12), arasaac(12)}));
        QCOMPARE(lookup("פרי"), arasaac(12));
        QCOMPARE(pathsOf(search("פרי")).value(0), arasaac(12));
        // The old word no longer names this picture.
        QCOMPARE(lookup("תפוח", "noun"), arasaac(11));
        // Foreign catalogs carry no replacements.
        setReplacements(R"([{"tovaka_id": 100, "display_word": "hound"}])");
        // Forces the new preference to be read, so the unchanged English result below shows that
        // the English catalog ignores it.
        replacements_->invalidate();
        QCOMPARE(wordsOf(awaitTask(provider_->wordsForTovakaId(100, "en"))), QStringList{"dog"});
    }

    void replacementsChangeAfterInvalidate() {
        setReplacements(R"([{"tovaka_id": 12, "display_word": "ישן"}])");
        // The first lookup loads the replacements from the current preference.
        QCOMPARE(lookup("ישן"), arasaac(12));
        setReplacements(R"([{"tovaka_id": 12, "display_word": "חדש"}])");
        // The changed preference is not seen yet, because the loaded replacements are still in
        // use.
        QCOMPARE(lookup("חדש"), QString());
        replacements_->invalidate();
        QCOMPARE(lookup("חדש"), arasaac(12));
        QCOMPARE(lookup("ישן"), QString());
        // Invalidating the replacements does not cause the Hebrew catalog to be read again.
        QCOMPARE(assets_.readCount(kHebrewKey), 1);
    }
};

// Tests run under a non-GUI application object, since the provider needs no widgets.
QTEST_GUILESS_MAIN(TestBundledCatalogImageProvider)
#include "test_bundled_catalog_image_provider.moc"
