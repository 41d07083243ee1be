/*
 * Tests WordOverrides, which looks up image paths, override images and vowel-pointed forms for a
 * word from an override list. init builds in-memory preferences and an asset bundle that hold an
 * id map and a one-entry override asset, then builds a TovakaIdMap and a WordOverrides over them.
 * Tests put configuration JSON into the tovaka_app_config preference before the first lookup, and
 * awaitTask runs each returned task to completion. The override list is read once and kept until
 * invalidate, while the pointing dictionary is read at most once even across invalidate.
 */
#include <QtTest>

#include "core/util/json_format_exception.h"
#include "data/repositories/tovaka_id_map.h"
#include "data/repositories/word_overrides.h"
#include "support/await_task.h"
#include "support/memory_asset_bundle.h"
#include "support/memory_preferences.h"

using namespace tovaka;
using test::awaitTask;

using OptionalText = std::optional<QString>;
using OptionalInt = std::optional<int>;

// Overrides, vowel points and override pictures, from the cached configuration, the built-in list or nothing.
class TestWordOverrides : public QObject {
    Q_OBJECT
    MemoryPreferences prefs_;
    // Counts reads per key; the broken-dictionary test uses this to check that the dictionary is
    // loaded only once.
    MemoryAssetBundle assets_;
    std::unique_ptr<TovakaIdMap> idMap_;
    std::unique_ptr<WordOverrides> overrides_;

    // Stores raw JSON as the configuration; it counts only on a first lookup or after invalidate.
    void setConfig(const QByteArray& json) { prefs_.setString("tovaka_app_config", QString::fromUtf8(json)); }
    // The category defaults to empty, and with it only an override without a category matches.
    OptionalText path(const QString& word, const QString& category = {}) {
        return awaitTask(overrides_->imagePathFor(word, category));
    }

private Q_SLOTS:
    // Reassigning prefs_ and assets_ drops whatever the previous test stored; the id map asset
    // maps 2652 to 100 and 300 to 30, which imageFromIds relies on.
    void init() {
        prefs_ = MemoryPreferences();
        assets_ = MemoryAssetBundle();
        assets_.insert(TovakaIdMap::assetKey(), R"({"2652": 100, "300": 30})");
        assets_.insert(WordOverrides::assetKey(),
                       R"([{"word_hebrew": "חתול", "imagePath": "assets/images/x/asset.png"}])");
        idMap_ = std::make_unique<TovakaIdMap>(assets_);
        overrides_ = std::make_unique<WordOverrides>(prefs_, assets_, *idMap_);
    }

    // Which list wins: a configuration member that is an array (even an empty one), else the asset, else nothing.
    void sourceOfTheList_data() {
        QTest::addColumn<OptionalText>("config");
        QTest::addColumn<bool>("withAsset");
        QTest::addColumn<OptionalText>("expected");
        const OptionalText none;
        const OptionalText fromConfig = QStringLiteral("assets/images/x/config.png");
        const OptionalText fromAsset = QStringLiteral("assets/images/x/asset.png");
        // Names the word with "word" rather than "word_hebrew"; both keys are accepted, as the
        // category test also shows.
        QTest::newRow("config list")
            << OptionalText(R"({"word_overrides": [{"word": "חתול", "imagePath": "assets/images/x/config.png"}]})")
            << true << fromConfig;
        QTest::newRow("empty config list disables the asset")
            << OptionalText(R"({"word_overrides": []})") << true << none;
        QTest::newRow("config without member") << OptionalText(R"({"other": 1})") << true << fromAsset;
        QTest::newRow("member not a list") << OptionalText(R"({"word_overrides": {}})") << true << fromAsset;
        // A configuration that cannot be parsed, or is not an object, counts as absent, so the
        // asset list applies.
        QTest::newRow("config not JSON") << OptionalText("{nope") << true << fromAsset;
        QTest::newRow("config not an object") << OptionalText("[1]") << true << fromAsset;
        QTest::newRow("no config") << none << true << fromAsset;
        QTest::newRow("nothing at all") << none << false << none;
    }
    void sourceOfTheList() {
        QFETCH(OptionalText, config);
        QFETCH(bool, withAsset);
        QFETCH(OptionalText, expected);
        // An empty optional leaves the preference unset.
        if (config) prefs_.setString("tovaka_app_config", *config);
        if (!withAsset) assets_.remove(WordOverrides::assetKey());
        QCOMPARE(path(QStringLiteral("חתול")), expected);
    }

    // The second lookup still gives the asset path after the configuration changed, because the
    // list was read on the first call; only after invalidate does the next lookup read the new
    // one.
    void invalidateReadsTheConfigurationAgain() {
        QCOMPARE(path("חתול"), OptionalText("assets/images/x/asset.png"));
        setConfig(R"({"word_overrides": [{"word_hebrew": "חתול", "imagePath": "assets/images/x/new.png"}]})");
        QCOMPARE(path("חתול"), OptionalText("assets/images/x/asset.png"));
        overrides_->invalidate();
        QCOMPARE(path("חתול"), OptionalText("assets/images/x/new.png"));
    }

    // With three overrides for one word, an exact category wins, and both an unlisted category and
    // no category fall to the entry without one; "word_category" and "category" both name the
    // category.
    void categorySpecificOverrideBeatsCategoryFree() {
        setConfig(R"({"word_overrides": [
            {"word_hebrew": "שיר", "imagePath": "any.png"},
            {"word_hebrew": "שיר", "word_category": "verb", "imagePath": "verb.png"},
            {"word": "שיר", "category": "noun", "imagePath": "noun.png"}]})");
        QCOMPARE(path("שיר", "verb"), OptionalText("verb.png"));
        QCOMPARE(path("שיר", "noun"), OptionalText("noun.png"));
        QCOMPARE(path("שיר", "adjective"), OptionalText("any.png"));
        QCOMPARE(path("שיר"), OptionalText("any.png"));
        // The override's word and the asked word are compared without points, blanks and case.
        QCOMPARE(path(QStringLiteral(" שִׁיר "), "verb"), OptionalText("verb.png"));
        // An empty word finds nothing, even though an override without a category exists.
        QCOMPARE(path(""), OptionalText());
    }

    // A word member that is present but not a string fails the whole lookup with
    // JsonFormatException, even though a later entry would match; a category that is not a string
    // does the same.
    void wordMemberOfTheWrongTypeFailsTheLookup() {
        setConfig(
            R"({"word_overrides": [{"word_hebrew": 7, "imagePath": "x.png"}, {"word": "כלב", "imagePath": "y.png"}]})");
        QVERIFY_THROWS_EXCEPTION(JsonFormatException, path("כלב"));
        setConfig(R"({"word_overrides": [{"word_hebrew": "כלב", "category": 3, "imagePath": "y.png"}]})");
        // invalidate makes the lookup read the second configuration instead of any list kept from
        // the first.
        overrides_->invalidate();
        QVERIFY_THROWS_EXCEPTION(JsonFormatException, path("כלב"));
    }

    void imageFromIds_data() {
        QTest::addColumn<QByteArray>("override");
        QTest::addColumn<std::optional<WordOverrideImage>>("expected");
        using Image = std::optional<WordOverrideImage>;
        // Expected values read as ARASAAC id, own id, path: an explicit path is used as given, and
        // the own id comes from the map (2652 to 100).
        QTest::newRow("explicit path with ids from the map")
            << QByteArray(R"({"word_hebrew": "ילד", "arasaac_id": 2652, "imagePath": "p.png"})")
            << Image(WordOverrideImage{2652, 100, "p.png"});
        QTest::newRow("ARASAAC id gives its asset")
            << QByteArray(R"({"word_hebrew": "ילד", "arasaacId": 300})")
            << Image(WordOverrideImage{300, 30, "assets/images/arasaac/300.png"});
        // An own id is mapped back (100 to 2652), and the path is built from that ARASAAC id.
        QTest::newRow("own id known to the map")
            << QByteArray(R"({"word_hebrew": "ילד", "tovaka_id": 100})")
            << Image(WordOverrideImage{2652, 100, "assets/images/arasaac/2652.png"});
        QTest::newRow("own id unknown to the map gives nothing")
            << QByteArray(R"({"word_hebrew": "ילד", "tovakaId": 555})") << Image();
        // A string id and the float 1.0 are both ignored, which leaves no id and so no image.
        QTest::newRow("ids that are not integers count as absent")
            << QByteArray(R"({"word_hebrew": "ילד", "arasaac_id": "2652", "tovaka_id": 1.0})") << Image();
        // An empty imagePath counts as absent, so the asset path built from id 300 is used.
        QTest::newRow("empty path falls back to the ARASAAC asset")
            << QByteArray(R"({"word_hebrew": "ילד", "arasaac_id": 300, "imagePath": ""})")
            << Image(WordOverrideImage{300, 30, "assets/images/arasaac/300.png"});
    }
    void imageFromIds() {
        QFETCH(QByteArray, override);
        QFETCH(std::optional<WordOverrideImage>, expected);
        setConfig(R"({"word_overrides": [)" + override + "]}");
        QCOMPARE(awaitTask(overrides_->imageFor("ילד", "noun")), expected);
    }

    void nikud_data() {
        QTest::addColumn<QByteArray>("override");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("category");
        QTest::addColumn<OptionalText>("expected");
        QTest::newRow("override before dictionary") << QByteArray(R"({"word_hebrew": "ספר", "nikud": "סֵפֶר"})") << "ספר"
                                                    << "verb" << OptionalText("סֵפֶר");
        // An override's pointed form is used only if it is the same word once the points are
        // removed; otherwise the dictionary's verb form answers.
        QTest::newRow("pointed form of another word falls to the dictionary")
            << QByteArray(R"({"word_hebrew": "ספר", "nikud": "כֶּלֶב"})") << "ספר"
            << "verb" << OptionalText("סִפֵּר");
        // An override value without points is rejected, and the dictionary has no adjective entry,
        // so there is no result.
        QTest::newRow("letters without points are not valid")
            << QByteArray(R"({"word_hebrew": "ספר", "nikud": "ספר"})") << "ספר"
            << "adjective" << OptionalText();
        QTest::newRow("dictionary value without points is not valid") << QByteArray("{}") << "גן"
                                                                      << "noun" << OptionalText();
        // The asked word may already carry points and still yields the pointed noun form.
        QTest::newRow("pointed word asked") << QByteArray("{}") << "סֵפֶר"
                                            << "noun" << OptionalText("סֵפֶר");
        QTest::newRow("category not in dictionary") << QByteArray("{}") << "ספר"
                                                    << "person" << OptionalText();
        // A blank word gives nothing, even with a matching override present.
        QTest::newRow("blank word") << QByteArray(R"({"word_hebrew": "ספר", "nikud": "סֵפֶר"})") << "  "
                                    << "noun" << OptionalText();
    }
    void nikud() {
        QFETCH(QByteArray, override);
        QFETCH(QString, word);
        QFETCH(QString, category);
        QFETCH(OptionalText, expected);
        // The dictionary maps each word to pointed forms by category; the entry "x": 5 is not an
        // object, and the other entries must still load alongside it.
        assets_.insert(WordOverrides::nikudDictionaryAssetKey(),
                       R"({"ספר": {"noun": "סֵפֶר", "verb": "סִפֵּר"}, "גן": {"noun": "גן"}, "x": 5})");
        setConfig(R"({"word_overrides": [)" + override + "]}");
        QCOMPARE(awaitTask(overrides_->nikudFor(word, category)), expected);
    }

    // An unparsable dictionary gives no verb form, while the noun override still answers; the read
    // count then shows the dictionary was not read again after invalidate.
    void brokenDictionaryGivesNoPointsButOverridesStillWork() {
        assets_.insert(WordOverrides::nikudDictionaryAssetKey(), "{broken");
        setConfig(R"({"word_overrides": [{"word_hebrew": "ספר", "word_category": "noun", "nikud": "סֵפֶר"}]})");
        QCOMPARE(awaitTask(overrides_->nikudFor("ספר", "verb")), OptionalText());
        QCOMPARE(awaitTask(overrides_->nikudFor("ספר", "noun")), OptionalText("סֵפֶר"));
        // Read once, even after invalidating the overrides.
        overrides_->invalidate();
        awaitTask(overrides_->nikudFor("ספר", "verb"));
        QCOMPARE(assets_.readCount(WordOverrides::nikudDictionaryAssetKey()), 1);
    }
};

QTEST_GUILESS_MAIN(TestWordOverrides)
#include "test_word_overrides.moc"
