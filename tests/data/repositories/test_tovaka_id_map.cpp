/*
 * Tests how TovakaIdMap loads a JSON object from the asset bundle and looks ids up in both
 * directions. Loading is lazy: the asset is read by ensureLoaded or arasaacToTovaka, and readCount
 * on MemoryAssetBundle counts the reads. A load that succeeds is kept. A load that fails is tried
 * again on the next call. Only members whose key is a plain decimal int and whose value is a JSON
 * integer within int range are kept. An asset that is not a valid UTF-8 JSON object leaves the map
 * unloaded, and every lookup then gives nothing.
 */
#include <QCoro/QCoroTask>
#include <QtTest>

#include "data/repositories/tovaka_id.h"
#include "data/repositories/tovaka_id_map.h"
#include "support/memory_asset_bundle.h"

using namespace tovaka;

using OptionalId = std::optional<int>;

class TestTovakaIdMap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsBothDirectionsAndSkipsMembersThatAreNotIds() {
        MemoryAssetBundle assets;
        // Rejected keys include a leading space, a leading '+', a fraction, an empty key and one
        // too big for int. Rejected values include a string, null, a bool, an object, a number too
        // big for int, and 2.0, even though 2.0 equals a whole number.
        assets.insert(TovakaIdMap::assetKey(), R"({
            "2652": 100,
            "7": 200, "8": 200,
            "x": 1, "12abc": 2, " 13": 3, "1.5": 4, "+14": 5, "": 6, "99999999999": 7,
            "20": "21", "22": 2.0, "23": null, "24": true, "25": {"id": 1}, "26": 99999999999
        })");
        TovakaIdMap map(assets);
        // Building the map does not read the asset.
        QVERIFY(!map.isLoaded());
        QCoro::waitFor(map.ensureLoaded());
        QVERIFY(map.isLoaded());

        const QHash<int, int> expected{{2652, 100}, {7, 200}, {8, 200}};
        QCOMPARE(QCoro::waitFor(map.arasaacToTovaka()), expected);
        QCOMPARE(map.tovakaForArasaac(2652), OptionalId(100));
        // 20's value is the string "21", so the member is dropped entirely; it appears in neither
        // direction, as the containsTovakaId(21) check confirms.
        QCOMPARE(map.tovakaForArasaac(20), OptionalId());
        QCOMPARE(map.arasaacForTovaka(100), OptionalId(2652));
        // Two ARASAAC ids share own id 200: the one read last wins.
        QCOMPARE(map.arasaacForTovaka(200), OptionalId(8));
        QVERIFY(map.containsTovakaId(200));
        // containsTovakaId looks at the map's values (own ids), not its keys.
        QVERIFY(!map.containsTovakaId(2652));
        QVERIFY(!map.containsTovakaId(21));
    }

    void negativeIdsAreIds() {
        MemoryAssetBundle assets;
        // A leading minus is accepted, unlike a leading plus.
        assets.insert(TovakaIdMap::assetKey(), R"({"-3": -4})");
        TovakaIdMap map(assets);
        QCoro::waitFor(map.ensureLoaded());
        QCOMPARE(map.tovakaForArasaac(-3), OptionalId(-4));
    }

    void anUnusableAssetLeavesTheMapUnloaded_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("missing") << false << QByteArray();
        QTest::newRow("empty") << true << QByteArray();
        QTest::newRow("malformed") << true << QByteArray(R"({"2652": 100,)");
        QTest::newRow("array") << true << QByteArray(R"([{"2652": 100}])");
        QTest::newRow("number") << true << QByteArray("100");
        // One invalid byte inside one key rejects the whole asset, not just that member.
        QTest::newRow("not UTF-8") << true << QByteArray("{\"2652\": 100, \"\xff\": 1}");
    }
    void anUnusableAssetLeavesTheMapUnloaded() {
        QFETCH(bool, present);
        QFETCH(QByteArray, bytes);
        MemoryAssetBundle assets;
        if (present) assets.insert(TovakaIdMap::assetKey(), bytes);
        TovakaIdMap map(assets);

        QCoro::waitFor(map.ensureLoaded());
        QVERIFY(!map.isLoaded());
        QCOMPARE(map.tovakaForArasaac(2652), OptionalId());
        QCOMPARE(map.arasaacForTovaka(100), OptionalId());
        QVERIFY(!map.containsTovakaId(100));
        QVERIFY(QCoro::waitFor(map.arasaacToTovaka()).isEmpty());
        // Given own ids still pass; ARASAAC ids and legacy paths map to nothing.
        QCOMPARE(canonicalTovakaId(map, 2652, 100, "arasaac/2652.png"), OptionalId(100));
        QCOMPARE(canonicalTovakaId(map, 2652, std::nullopt, "arasaac/2652.png"), OptionalId());
    }

    void aFailedLoadIsTriedAgain() {
        MemoryAssetBundle assets;
        TovakaIdMap map(assets);
        QCoro::waitFor(map.ensureLoaded());
        QVERIFY(!map.isLoaded());

        assets.insert(TovakaIdMap::assetKey(), R"({"2652": 100})");
        QCoro::waitFor(map.ensureLoaded());
        QVERIFY(map.isLoaded());
        QCOMPARE(map.tovakaForArasaac(2652), OptionalId(100));
        // One read per ensureLoaded call, so the failed first load was not remembered.
        QCOMPARE(assets.readCount(TovakaIdMap::assetKey()), 2);
    }

    void aLoadedMapIsNotReadAgain() {
        MemoryAssetBundle assets;
        assets.insert(TovakaIdMap::assetKey(), R"({"2652": 100})");
        TovakaIdMap map(assets);
        // arasaacToTovaka loads by itself.
        QCOMPARE(QCoro::waitFor(map.arasaacToTovaka()), (QHash<int, int>{{2652, 100}}));

        // Replacing the asset after a successful load has no effect; the earlier value and a
        // single read remain.
        assets.insert(TovakaIdMap::assetKey(), R"({"2652": 555})");
        QCoro::waitFor(map.ensureLoaded());
        QCOMPARE(QCoro::waitFor(map.arasaacToTovaka()), (QHash<int, int>{{2652, 100}}));
        QCOMPARE(assets.readCount(TovakaIdMap::assetKey()), 1);
    }
};

QTEST_GUILESS_MAIN(TestTovakaIdMap)
#include "test_tovaka_id_map.moc"
