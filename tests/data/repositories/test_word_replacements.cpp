/*
 * Tests WordReplacements, which builds a map from own id to replacement entry. It takes the
 * word_replacements list from the cached configuration, or else from the bundled asset. init sets
 * up in-memory preferences and assets, with an id map from 2652 to 100 and an asset list holding
 * one entry for id 5. load awaits byTovakaId, whose result is kept until invalidate, and
 * invalidate also raises changeCounter.
 */
#include <QtTest>

#include "data/repositories/tovaka_id_map.h"
#include "data/repositories/word_replacements.h"
#include "support/await_task.h"
#include "support/memory_asset_bundle.h"
#include "support/memory_preferences.h"

using namespace tovaka;
using test::awaitTask;

using Replacements = QHash<int, WordReplacementEntry>;

class TestWordReplacements : public QObject {
    Q_OBJECT
    MemoryPreferences prefs_;
    MemoryAssetBundle assets_;
    std::unique_ptr<TovakaIdMap> idMap_;
    std::unique_ptr<WordReplacements> replacements_;

    Replacements load() { return awaitTask(replacements_->byTovakaId()); }

private Q_SLOTS:
    void init() {
        prefs_ = MemoryPreferences();
        assets_ = MemoryAssetBundle();
        assets_.insert(TovakaIdMap::assetKey(), R"({"2652": 100})");
        assets_.insert(WordReplacements::assetKey(), R"([{"tovaka_id": 5, "display_word": "מהאסט"}])");
        idMap_ = std::make_unique<TovakaIdMap>(assets_);
        replacements_ = std::make_unique<WordReplacements>(prefs_, assets_, *idMap_);
    }

    // Only entries with a usable own id and a non-blank display word are kept. Words and aliases
    // are trimmed, blank or non-string aliases are dropped, and aliases that are not a list are
    // ignored. ARASAAC ids go through the id map and are dropped when unknown, string ids and
    // non-objects are skipped, and a later entry for the same id replaces an earlier one.
    void parsesEntries() {
        prefs_.setString("tovaka_app_config", QStringLiteral(R"({"word_replacements": [
            {"tovaka_id": 1, "display_word": "  ראשון ", "aliases": [" א ", "", "  ", 7, null, "ב"]},
            {"tovakaId": 2, "displayWord": "שני", "aliases": "not a list"},
            {"arasaac_id": 2652, "display_word": "ממופה"},
            {"arasaacId": 999, "display_word": "לא במפה"},
            {"tovaka_id": 3, "display_word": "   "},
            {"tovaka_id": 4},
            {"tovaka_id": "6", "display_word": "מזהה טקסט"},
            "not an object",
            {"tovaka_id": 2, "display_word": "שני אחרון"}
        ]})"));
        const Replacements expected{
            {1, WordReplacementEntry{1, "ראשון", {"א", "ב"}}},
            {2, WordReplacementEntry{2, "שני אחרון", {}}},
            {100, WordReplacementEntry{100, "ממופה", {}}},
        };
        QCOMPARE(load(), expected);
    }

    void sourceOfTheList_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("withAsset");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("config list") << R"({"word_replacements": [{"tovaka_id": 9, "display_word": "x"}]})" << true
                                     << QList<int>{9};
        QTest::newRow("empty config list") << R"({"word_replacements": []})" << true << QList<int>{};
        QTest::newRow("config without member") << "{}" << true << QList<int>{5};
        QTest::newRow("config not JSON") << "][" << true << QList<int>{5};
        // An empty string leaves the preference unset, and the asset is replaced by an object that
        // is not a list, so neither source gives entries.
        QTest::newRow("no asset either") << "" << false << QList<int>{};
    }
    void sourceOfTheList() {
        QFETCH(QString, config);
        QFETCH(bool, withAsset);
        QFETCH(QList<int>, ids);
        if (!config.isEmpty()) prefs_.setString("tovaka_app_config", config);
        if (!withAsset) assets_.insert(WordReplacements::assetKey(), R"({"not": "a list"})");
        QList<int> keys = load().keys();
        std::sort(keys.begin(), keys.end());
        QCOMPARE(keys, ids);
    }

    // Changing the configuration alone still leaves id 5 in the kept map; invalidate raises the
    // counter from 0 to 1, and the next load reads id 8.
    void invalidateDropsTheMapAndCountsAChange() {
        QCOMPARE(replacements_->changeCounter(), 0);
        QCOMPARE(load().keys(), QList<int>{5});
        prefs_.setString("tovaka_app_config", R"({"word_replacements": [{"tovaka_id": 8, "display_word": "x"}]})");
        QCOMPARE(load().keys(), QList<int>{5});
        replacements_->invalidate();
        QCOMPARE(replacements_->changeCounter(), 1);
        QCOMPARE(load().keys(), QList<int>{8});
    }
};

QTEST_GUILESS_MAIN(TestWordReplacements)
#include "test_word_replacements.moc"
