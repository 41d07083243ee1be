/*
 * Checks how the pictogram set reads its list of ids from a bundled JSON asset, and how a bundled
 * image path is swapped for in-house artwork. Each test builds a Fixture in which one in-memory
 * asset bundle feeds both the id map and the set. The load tests await the set's asynchronous
 * load. The path tests call resolveBundledImagePath directly with a table of paths, ids, available
 * artwork and the fallback flag.
 */
#include <QTest>

#include "data/repositories/tovaka_id_map.h"
#include "data/services/bundled_image_path.h"
#include "data/services/tovaka_pictogram_set.h"
#include "support/await_task.h"
#include "support/memory_asset_bundle.h"

using namespace tovaka;
using tovaka::test::awaitTask;

// Lets the QTest table columns and QFETCH carry the optional id and the optional expected path.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Key under which the set reads its JSON list; rows with an empty asset leave it absent.
const QString kAsset = QStringLiteral("assets/data/tovaka_pictograms.json");

struct Fixture {
    MemoryAssetBundle assets;
    TovakaIdMap idMap{assets};
    TovakaPictogramSet set{assets, idMap};

    // The id map always has its asset, so even a failed pictogram load leaves the map loaded, as
    // load() checks.
    Fixture() { assets.insert(TovakaIdMap::assetKey(), R"({"2517": 100})"); }
};

}  // namespace

class TestTovakaPictogramSet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void load_data() {
        QTest::addColumn<QByteArray>("asset");  // empty: no asset
        QTest::addColumn<QList<int>>("ids");
        // Fractions are cut toward zero (2.9 to 2, -3.5 to -3), and the repeated 3 collapses in
        // the set.
        QTest::newRow("numbers, fractions dropped") << QByteArray("[1, 2.9, -3.5, 3, 3]") << QList<int>{1, 2, -3, 3};
        QTest::newRow("empty list") << QByteArray("[]") << QList<int>{};
        QTest::newRow("missing") << QByteArray() << QList<int>{};
        QTest::newRow("not JSON") << QByteArray("[1,") << QList<int>{};
        QTest::newRow("not a list") << QByteArray(R"({"ids":[1]})") << QList<int>{};
        // One bad element empties the whole result rather than being skipped.
        QTest::newRow("a text element") << QByteArray(R"([1, "2"])") << QList<int>{};
        QTest::newRow("a null element") << QByteArray("[1, null]") << QList<int>{};
        // 1e20 is outside the int range, which also empties the result.
        QTest::newRow("beyond any id") << QByteArray("[1, 1e20]") << QList<int>{};
    }
    void load() {
        QFETCH(QByteArray, asset);
        QFETCH(QList<int>, ids);
        Fixture f;
        if (!asset.isEmpty()) f.assets.insert(kAsset, asset);
        // The expected list becomes a set, so its order and duplicates do not matter.
        QCOMPARE(awaitTask(f.set.load()), QSet<int>(ids.begin(), ids.end()));
        QVERIFY(f.idMap.isLoaded());
    }

    void failedLoadIsTriedAgainAndSuccessIsKept() {
        Fixture f;
        QVERIFY(awaitTask(f.set.load()).isEmpty());
        f.assets.insert(kAsset, "[5]");
        QCOMPARE(awaitTask(f.set.load()), QSet<int>{5});
        f.assets.insert(kAsset, "[6]");
        QCOMPARE(awaitTask(f.set.load()), QSet<int>{5});
        QCOMPARE(awaitTask(f.set.load()), QSet<int>{5});  // the kept set is not emptied by handing it out
        // Two reads: the failed first load and the successful second; later loads reuse the kept
        // set without reading the asset again.
        QCOMPARE(f.assets.readCount(kAsset), 2);
    }

    void resolveBundledImagePath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<std::optional<int>>("tovakaId");
        QTest::addColumn<QList<int>>("available");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<std::optional<QString>>("expected");
        using I = std::optional<int>;
        using P = std::optional<QString>;
        const QString arasaac = "assets/images/arasaac/2517.png";
        // 23, 13372 and 12847 are one alias group.
        QTest::newRow("own id has artwork")
            << arasaac << I(23) << QList<int>{23, 13372} << false << P("assets/images/tovaka/23.png");
        // With 23 lacking artwork, 13372 is chosen over 12847 although both have artwork, so the
        // group is searched with 13372 ahead of 12847.
        QTest::newRow("first alias with artwork")
            << arasaac << I(23) << QList<int>{12847, 13372} << false << P("assets/images/tovaka/13372.png");
        QTest::newRow("anything before the pattern")
            << "/x/y/assets/images/arasaac/1.png" << I(5) << QList<int>{5} << false << P("assets/images/tovaka/5.png");
        QTest::newRow("no artwork, fallback on") << arasaac << I(7) << QList<int>{} << true << P(arasaac);
        QTest::newRow("no artwork, fallback off") << arasaac << I(7) << QList<int>{8} << false << P();
        QTest::newRow("no own id, fallback off") << arasaac << I() << QList<int>{5} << false << P();
        QTest::newRow("capital path unchanged") << "ASSETS/IMAGES/ARASAAC/2517.png" << I(5) << QList<int>{5} << false
                                                << P("ASSETS/IMAGES/ARASAAC/2517.png");
        QTest::newRow("capital ending unchanged") << "assets/images/arasaac/2517.PNG" << I(5) << QList<int>{5} << false
                                                  << P("assets/images/arasaac/2517.PNG");
        // Paths outside the pattern come back unchanged even with fallback off.
        QTest::newRow("photo unchanged") << "media/photos/a.jpg" << I(5) << QList<int>{} << false
                                         << P("media/photos/a.jpg");
        QTest::newRow("no digits unchanged")
            << "assets/images/arasaac/.png" << I(5) << QList<int>{5} << false << P("assets/images/arasaac/.png");
        QTest::newRow("not at the end unchanged") << "assets/images/arasaac/1.png?v=1" << I(5) << QList<int>{5} << false
                                                  << P("assets/images/arasaac/1.png?v=1");
    }
    void resolveBundledImagePath() {
        QFETCH(QString, path);
        QFETCH(std::optional<int>, tovakaId);
        QFETCH(QList<int>, available);
        QFETCH(bool, fallback);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(
            tovaka::resolveBundledImagePath(path, tovakaId, QSet<int>(available.begin(), available.end()), fallback),
            expected);
    }
};

QTEST_GUILESS_MAIN(TestTovakaPictogramSet)
#include "test_tovaka_pictogram_set.moc"
