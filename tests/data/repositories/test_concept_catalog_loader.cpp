/*
 * Tests that ConceptCatalogLoader reads the catalog asset once and hands every later load() the
 * same parsed catalog, and that a missing or unusable asset gives an empty catalog instead of an
 * error. Each test fills an in-memory asset bundle, builds a loader over it and blocks on load()
 * with QCoro::waitFor. readCount on the bundle shows how many times the asset was actually read.
 */
#include <QCoro/QCoroTask>
#include <QtTest>

#include "data/repositories/concept_catalog_loader.h"
#include "support/memory_asset_bundle.h"

using namespace tovaka;

namespace {

// The smallest valid catalog: schema version 1, where own id 10 belongs to concept "eat".
const QByteArray kValid = R"({"schema_version": 1, "concepts": [
    {"id": "eat", "images": [{"tovaka_id": 10, "style": "realistic", "depiction": "male"}]}]})";

}  // namespace

class TestConceptCatalogLoader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadsTheCatalogOnce() {
        MemoryAssetBundle assets;
        assets.insert(ConceptCatalog::assetKey(), kValid);
        ConceptCatalogLoader loader(assets);

        const std::shared_ptr<const ConceptCatalog> first = QCoro::waitFor(loader.load());
        QVERIFY(first);
        QCOMPARE(first->conceptFor(10), std::optional<QString>("eat"));
        // The second load must return the identical shared pointer, not an equal copy, and the
        // bundle must have been read only once.
        QCOMPARE(QCoro::waitFor(loader.load()), first);
        QCOMPARE(assets.readCount(ConceptCatalog::assetKey()), 1);
    }

    void anUnusableAssetGivesTheEmptyCatalog_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("missing") << false << QByteArray();
        QTest::newRow("malformed") << true << QByteArray(R"({"schema_version": 1, "concepts": [)");
        // The 0xff byte makes an otherwise well-formed object invalid UTF-8.
        QTest::newRow("not UTF-8") << true << QByteArray("{\"schema_version\": 1, \"concepts\": [], \"\xff\": 1}");
        QTest::newRow("schema 2") << true << QByteArray(R"({"schema_version": 2, "concepts": []})");
        // Own id 10 is listed under both "a" and "b", so the catalog is rejected as a whole.
        QTest::newRow("own id in two concepts") << true << QByteArray(R"({"schema_version": 1, "concepts": [
            {"id": "a", "images": [{"tovaka_id": 10, "style": "stick", "depiction": "male"}]},
            {"id": "b", "images": [{"tovaka_id": 10, "style": "stick", "depiction": "male"}]}]})");
    }
    void anUnusableAssetGivesTheEmptyCatalog() {
        QFETCH(bool, present);
        QFETCH(QByteArray, bytes);
        MemoryAssetBundle assets;
        if (present) assets.insert(ConceptCatalog::assetKey(), bytes);
        ConceptCatalogLoader loader(assets);

        const std::shared_ptr<const ConceptCatalog> catalog = QCoro::waitFor(loader.load());
        QVERIFY(catalog);
        QVERIFY(catalog->isEmpty());
        // A valid part before the fault is not kept either.
        QCOMPARE(catalog->conceptFor(10), std::nullopt);
        // Even an empty catalog gives candidates: for id 10 the list is just {10}.
        QCOMPARE(catalog->candidates(false, 10, std::nullopt, UserGender::male, "realistic"), QList<int>{10});
    }

    void theFirstResultStaysEvenWhenEmpty() {
        MemoryAssetBundle assets;
        ConceptCatalogLoader loader(assets);
        const std::shared_ptr<const ConceptCatalog> first = QCoro::waitFor(loader.load());
        QVERIFY(first->isEmpty());

        // The asset only appears after the first load, so the cached empty catalog stays and
        // nothing is read again.
        assets.insert(ConceptCatalog::assetKey(), kValid);
        QCOMPARE(QCoro::waitFor(loader.load()), first);
        QVERIFY(first->isEmpty());
        QCOMPARE(assets.readCount(ConceptCatalog::assetKey()), 1);
    }
};

QTEST_GUILESS_MAIN(TestConceptCatalogLoader)
#include "test_concept_catalog_loader.moc"
