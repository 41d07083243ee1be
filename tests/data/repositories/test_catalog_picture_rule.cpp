/*
 * Checks hasRenderableCatalogPicture, which decides from an id map, a key and a
 * CatalogPictureFacts snapshot whether a catalog tile gets a picture. ownPack builds own-pack
 * facts with the map marked ready, the given artwork ids, a one-concept catalog and realistic
 * style; the rows then vary the key, pinning and the ARASAAC fallback flag. init awaits
 * ensureLoaded so the map's contents are present before any check, while the facts' idMapReady
 * flag is cleared separately in nothingWhileLoading. Another pack is judged only through its
 * packImagePath callback.
 */
#include <QtTest>

#include "data/repositories/catalog_picture_rule.h"
#include "data/repositories/concept_catalog.h"
#include "data/repositories/tovaka_id_map.h"
#include "support/await_task.h"
#include "support/memory_asset_bundle.h"

using namespace tovaka;
using test::awaitTask;

using OptionalInt = std::optional<int>;

namespace {

// Concept "dog": 100 (realistic, male) and 101 (stick figure). ARASAAC id = own id + 5000; 23, 13372 and 12847
// form an alias group; 300 is known to the map and has no drawing anywhere.
const QByteArray kConcepts = R"({"schema_version": 1, "concepts": [{"id": "dog", "images": [
    {"tovaka_id": 100, "style": "realistic", "depiction": "male"},
    {"tovaka_id": 101, "style": "stick", "depiction": "ungendered"}]}]})";
// 300 is mapped, so it passes the map check, letting rows show that a known id alone does not give
// a picture.
const QByteArray kIdMap = R"({"5100": 100, "5101": 101, "5300": 300, "5023": 23, "5372": 13372, "5847": 12847})";

}  // namespace

class TestCatalogPictureRule : public QObject {
    Q_OBJECT
    MemoryAssetBundle assets_;
    std::unique_ptr<TovakaIdMap> idMap_;

    // Sets every input the rule waits for, so a test can reset one field and watch the answer turn
    // to no picture.
    CatalogPictureFacts ownPack(QSet<int> artwork) const {
        CatalogPictureFacts facts;
        facts.idMapReady = true;
        facts.artworkIds = std::move(artwork);
        facts.concepts = std::make_shared<const ConceptCatalog>(
            ConceptCatalog::fromJson(nlohmann::ordered_json::parse(kConcepts.toStdString())));
        facts.preferences = ImagePreferences{.style = QStringLiteral("realistic")};
        return facts;
    }

private Q_SLOTS:
    void init() {
        assets_ = MemoryAssetBundle();
        assets_.insert(TovakaIdMap::assetKey(), kIdMap);
        idMap_ = std::make_unique<TovakaIdMap>(assets_);
        awaitTask(idMap_->ensureLoaded());
    }

    void ownPack_data() {
        QTest::addColumn<OptionalInt>("tovakaId");
        QTest::addColumn<QString>("imagePath");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<QList<int>>("artwork");
        QTest::addColumn<bool>("fallbackToArasaac");
        QTest::addColumn<bool>("expected");
        const QString arasaac300 = QStringLiteral("assets/images/arasaac/5300.png");
        const QList<int> only100{100};
        QTest::newRow("own drawing") << OptionalInt(101) << "" << false << QList<int>{101} << false << true;
        QTest::newRow("another drawing of the concept") << OptionalInt(101) << "" << false << only100 << false << true;
        // Pinning limits the check to the id and its aliases, so 100 no longer stands in for 101.
        QTest::newRow("pinned: no other drawing stands in")
            << OptionalInt(101) << "" << true << only100 << false << false;
        // Falling back to ARASAAC needs a path; with none, 300 still has no picture.
        QTest::newRow("no drawing, no path") << OptionalInt(300) << "" << false << only100 << true << false;
        QTest::newRow("no drawing, an ARASAAC path")
            << OptionalInt(300) << arasaac300 << false << only100 << false << false;
        QTest::newRow("no drawing, an ARASAAC path to fall back to")
            << OptionalInt(300) << arasaac300 << false << only100 << true << true;
        // Even when pinned, the artwork of alias 12847 counts for 23.
        QTest::newRow("an alias has the drawing") << OptionalInt(23) << QStringLiteral("assets/images/arasaac/5023.png")
                                                  << true << QList<int>{12847} << false << true;
        QTest::newRow("an id the map does not know") << OptionalInt(999) << "" << false << only100 << false << false;
        // Without any id the answer is no, even with fallback allowed.
        QTest::newRow("no id at all") << OptionalInt() << "" << false << only100 << true << false;
    }
    void ownPack() {
        QFETCH(OptionalInt, tovakaId);
        QFETCH(QString, imagePath);
        QFETCH(bool, pinned);
        QFETCH(QList<int>, artwork);
        QFETCH(bool, fallbackToArasaac);
        QFETCH(bool, expected);
        // The QList column is turned into the QSet the facts hold.
        CatalogPictureFacts facts = ownPack(QSet<int>(artwork.begin(), artwork.end()));
        facts.fallbackToArasaac = fallbackToArasaac;
        // An empty path column stands for no path, not an empty string.
        const CatalogImageKey key{
            .tovakaId = tovakaId,
            .imagePath = imagePath.isEmpty() ? std::nullopt : std::optional<QString>(imagePath),
            .imagePinned = pinned,
        };
        QCOMPARE(hasRenderableCatalogPicture(*idMap_, key, facts), expected);
    }

    // Until what decides it is in, a catalog tile has no picture (and shows its word).
    void nothingWhileLoading() {
        // Each reset below removes one input, and the same key must lose its picture.
        const CatalogImageKey key{.tovakaId = 100};
        CatalogPictureFacts facts = ownPack({100});
        QVERIFY(hasRenderableCatalogPicture(*idMap_, key, facts));
        facts.artworkIds.reset();
        QVERIFY(!hasRenderableCatalogPicture(*idMap_, key, facts));
        facts = ownPack({100});
        facts.idMapReady = false;
        QVERIFY(!hasRenderableCatalogPicture(*idMap_, key, facts));
        // Without the concept catalog only the id itself counts.
        facts = ownPack({100});
        facts.concepts.reset();
        QVERIFY(!hasRenderableCatalogPicture(*idMap_, CatalogImageKey{.tovakaId = 101}, facts));
    }

    void anotherPackAsksThatPack() {
        CatalogPictureFacts facts = ownPack({100, 101});
        facts.packId = QStringLiteral("mulberry");
        QList<int> asked;
        facts.packImagePath = [&asked](int id) -> std::optional<QString> {
            asked.append(id);
            if (id == 23) return QStringLiteral("/packs/mulberry/23.png");
            return std::nullopt;
        };
        QVERIFY(hasRenderableCatalogPicture(*idMap_, CatalogImageKey{.arasaacId = 5023}, facts));
        // Own artwork plays no part for another pack.
        QVERIFY(!hasRenderableCatalogPicture(*idMap_, CatalogImageKey{.tovakaId = 100}, facts));
        // One request per key: 23 hits at once and 100 has no aliases, so no other id is asked.
        QCOMPARE(asked, (QList<int>{23, 100}));
        // Without a lookup callback another pack never has a picture.
        facts.packImagePath = nullptr;
        QVERIFY(!hasRenderableCatalogPicture(*idMap_, CatalogImageKey{.arasaacId = 5023}, facts));
    }
};

QTEST_GUILESS_MAIN(TestCatalogPictureRule)
#include "test_catalog_picture_rule.moc"
