/*
 * Data-driven tests for the id helpers. arasaacIdFromLegacyPath reads a number out of an ARASAAC
 * image path. canonicalTovakaId and effectiveTovakaId choose one own id from an ARASAAC id, a
 * given own id and an image path, looking them up in a TovakaIdMap filled from an in-memory asset
 * bundle. tovakaImageAssetKey builds the path of an own artwork image. kMap maps ARASAAC ids 2652,
 * 17 and 31 to own ids 100, 117 and 200, and the tests read the map's values as the set of known
 * own ids.
 */
#include <QCoro/QCoroTask>
#include <QtTest>

#include "data/repositories/tovaka_id.h"
#include "data/repositories/tovaka_id_map.h"
#include "support/memory_asset_bundle.h"

using namespace tovaka;

using OptionalId = std::optional<int>;

namespace {

// ARASAAC 2652 and 17 have own ids; own id 200 has an ARASAAC id; own id 999 has none.
const QByteArray kMap = R"({"2652": 100, "17": 117, "31": 200})";

}  // namespace

class TestTovakaId : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Taken together, the rows require a folder named arasaac in any letter case, either at the
    // start or right after '/', then one segment of digits and ".png", and then the end of the
    // text or a '?' or '#'. Backslashes do not count as separators.
    void arasaacIdFromLegacyPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<OptionalId>("expected");
        QTest::newRow("capitals and a query") << "assets/images/ARASAAC/2652.png?v=2" << OptionalId(2652);
        QTest::newRow("at the start") << "arasaac/2652.png" << OptionalId(2652);
        QTest::newRow("url with a fragment") << "https://host/pics/Arasaac/17.png#top" << OptionalId(17);
        // Leading zeros are dropped, so 0017 gives 17, the same id as in the fragment row.
        QTest::newRow("leading zeros") << "arasaac/0017.png" << OptionalId(17);
        QTest::newRow("letters before the folder") << "assets/myarasaac/2652.png" << OptionalId();
        QTest::newRow("more after png") << "arasaac/2652.png.bak" << OptionalId();
        QTest::newRow("letters after png") << "arasaac/2652.pngx" << OptionalId();
        QTest::newRow("line break after png") << "arasaac/2652.png\n" << OptionalId();
        QTest::newRow("not only digits") << "arasaac/26a52.png" << OptionalId();
        QTest::newRow("no digits") << "arasaac/.png" << OptionalId();
        // The row name says it: digits other than ASCII 0 to 9 do not count.
        QTest::newRow("other digits") << QStringLiteral("arasaac/\u0663.png") << OptionalId();
        QTest::newRow("other extension") << "arasaac/2652.jpg" << OptionalId();
        QTest::newRow("deeper folder") << "arasaac/sub/2652.png" << OptionalId();
        QTest::newRow("backslashes") << "assets\\arasaac\\2652.png" << OptionalId();
        // Eleven digits are more than int can hold (its largest value is 2147483647), so the path
        // gives no id at all rather than a wrapped value.
        QTest::newRow("too long for an id") << "arasaac/99999999999.png" << OptionalId();
        QTest::newRow("empty") << "" << OptionalId();
        // A null QString is handled like an empty one.
        QTest::newRow("null") << QString() << OptionalId();
    }
    void arasaacIdFromLegacyPath() {
        QFETCH(QString, path);
        QFETCH(OptionalId, expected);
        QCOMPARE(tovaka::arasaacIdFromLegacyPath(path), expected);
    }

    // Precedence shown by these rows: a mapped ARASAAC id first, then a legacy path whose id is
    // mapped, then a given own id that is one of the map's values, then an own artwork path whose
    // id is in the map. A candidate that does not resolve falls through to the next one.
    void canonicalIdWithALoadedMap_data() {
        QTest::addColumn<OptionalId>("arasaacId");
        QTest::addColumn<OptionalId>("tovakaId");
        QTest::addColumn<QString>("imagePath");
        QTest::addColumn<OptionalId>("expected");
        QTest::newRow("known ARASAAC id wins over a given own id")
            << OptionalId(2652) << OptionalId(200) << "" << OptionalId(100);
        QTest::newRow("known ARASAAC id wins over the path")
            << OptionalId(2652) << OptionalId() << "arasaac/17.png" << OptionalId(100);
        QTest::newRow("unknown ARASAAC id, legacy path")
            << OptionalId(5) << OptionalId() << "media/arasaac/17.png" << OptionalId(117);
        // The path's 17 maps to 117, which beats the given 200 even though 200 is known.
        QTest::newRow("legacy path wins over a given own id")
            << OptionalId() << OptionalId(200) << "arasaac/17.png" << OptionalId(117);
        QTest::newRow("unknown legacy path, known own id")
            << OptionalId() << OptionalId(200) << "arasaac/5.png" << OptionalId(200);
        QTest::newRow("known own id") << OptionalId() << OptionalId(200) << "" << OptionalId(200);
        // 999 is not among the map's values, so the given own id is rejected once the map is
        // loaded.
        QTest::newRow("own id the map lacks") << OptionalId() << OptionalId(999) << "" << OptionalId();
        QTest::newRow("unknown ARASAAC id only") << OptionalId(5) << OptionalId() << "" << OptionalId();
        // 200 is only a value in kMap, not a key, so it is not recognised as an ARASAAC id.
        QTest::newRow("own id is not an ARASAAC id") << OptionalId(200) << OptionalId() << "" << OptionalId();
        QTest::newRow("nothing") << OptionalId() << OptionalId() << "" << OptionalId();
        QTest::newRow("own artwork path alone")
            << OptionalId() << OptionalId() << "assets/images/tovaka/200.png" << OptionalId(200);
        QTest::newRow("given own id wins over the artwork path")
            << OptionalId() << OptionalId(117) << "assets/images/tovaka/200.png" << OptionalId(117);
        QTest::newRow("artwork path of an id the map lacks")
            << OptionalId() << OptionalId() << "assets/images/tovaka/999.png" << OptionalId();
        // Artwork paths are anchored like legacy ones: nothing may follow ".png", and the folder
        // must not be the tail of a longer name.
        QTest::newRow("artwork path with more after png")
            << OptionalId() << OptionalId() << "assets/images/tovaka/200.png.bak" << OptionalId();
        QTest::newRow("artwork folder inside another name")
            << OptionalId() << OptionalId() << "myassets/images/tovaka/200.png" << OptionalId();
    }
    void canonicalIdWithALoadedMap() {
        QFETCH(OptionalId, arasaacId);
        QFETCH(OptionalId, tovakaId);
        QFETCH(QString, imagePath);
        QFETCH(OptionalId, expected);
        // Every row builds its own bundle and map, so no row sees another row's loading.
        MemoryAssetBundle assets;
        assets.insert(TovakaIdMap::assetKey(), kMap);
        TovakaIdMap map(assets);
        QCoro::waitFor(map.ensureLoaded());
        QVERIFY(map.isLoaded());

        QCOMPARE(canonicalTovakaId(map, arasaacId, tovakaId, imagePath), expected);
        // effectiveTovakaId takes the same three inputs as a designated-initializer struct and
        // must agree with canonicalTovakaId on every row.
        QCOMPARE(effectiveTovakaId(map, {.arasaacId = arasaacId, .tovakaId = tovakaId, .imagePath = imagePath}),
                 expected);
    }

    void beforeTheMapLoadsAGivenOwnIdPasses() {
        MemoryAssetBundle assets;
        assets.insert(TovakaIdMap::assetKey(), kMap);
        // This map is const and never loaded, so the lookups below must work without loading it;
        // the check at the end confirms the asset was never read.
        const TovakaIdMap map(assets);

        QCOMPARE(canonicalTovakaId(map, std::nullopt, 999, QString()), OptionalId(999));
        // Nothing maps ARASAAC ids yet, so the own id given with one is kept.
        QCOMPARE(canonicalTovakaId(map, 2652, 5, "arasaac/17.png"), OptionalId(5));
        // With no map, an ARASAAC id and a legacy path give nothing, and no own id was given to
        // fall back on.
        QCOMPARE(canonicalTovakaId(map, 2652, std::nullopt, "arasaac/17.png"), OptionalId());
        QCOMPARE(assets.readCount(TovakaIdMap::assetKey()), 0);
    }

    // Same "assets/images/tovaka/<id>.png" form that the artwork-path rows resolve.
    void ownArtworkAssetKey() { QCOMPARE(tovakaImageAssetKey(2652), QString("assets/images/tovaka/2652.png")); }
};

QTEST_GUILESS_MAIN(TestTovakaId)
#include "test_tovaka_id.moc"
