/*
 * Drives CatalogImageResolver::resolveKey and loadResolvedBytes against an in-memory asset bundle,
 * a one-concept catalog and a fake pack lookup that records every request. Each test function gets
 * a fresh bundle, id map and catalog from init, then builds a resolver through the resolver helper
 * with its own preferences, artwork set and pack id. Keys reach canonical own ids through the id
 * map and aliases and are expanded into concept alternatives ranked by the preferences, and the
 * first one with artwork becomes an asset path. Another pack is instead asked only for the id and
 * its aliases. awaitTask blocks on each asynchronous result so it can be compared directly.
 */
#include <QtTest>

#include "data/repositories/catalog_image_resolver.h"
#include "data/repositories/concept_catalog.h"
#include "data/repositories/tovaka_id_map.h"
#include "domain/entities/user_settings.h"
#include "support/await_task.h"
#include "support/memory_asset_bundle.h"

using namespace tovaka;
using test::awaitTask;

using Resolved = std::optional<ResolvedCatalogImage>;
using OptionalInt = std::optional<int>;

namespace {

// Concept "dog": a realistic boy, a stick figure, an adult drawing, an accessible realistic girl and a realistic
// girl. Every id is in the id map; ARASAAC id = own id + 5000, and the alias group 23/13372/12847.
const QByteArray kConcepts = R"({"schema_version": 1, "concepts": [{"id": "dog", "images": [
    {"tovaka_id": 100, "style": "realistic", "depiction": "male"},
    {"tovaka_id": 101, "style": "stick", "depiction": "ungendered"},
    {"tovaka_id": 102, "style": "adult", "depiction": "unknown"},
    {"tovaka_id": 103, "style": "realistic", "depiction": "female", "accessible": true},
    {"tovaka_id": 104, "style": "realistic", "depiction": "female"}]}]})";
// Keys are ARASAAC ids as text and values are own ids; 200 is mapped but is in no concept and not
// in the default artwork, and 23, 13372 and 12847 are mapped so the alias group can be reached.
const QByteArray kIdMap =
    R"({"5100": 100, "5101": 101, "5102": 102, "5103": 103, "5104": 104, "5200": 200, "5023": 23, "5372": 13372,
        "5847": 12847})";

// Expected result for an own id whose drawing ships in the bundle, e.g. asset(100) is
// assets/images/tovaka/100.png with location asset.
Resolved asset(int id) {
    return ResolvedCatalogImage{QStringLiteral("assets/images/tovaka/%1.png").arg(id), CatalogImageLocation::asset};
}

}  // namespace

class TestCatalogImageResolver : public QObject {
    Q_OBJECT
    MemoryAssetBundle assets_;
    // Rebuilt in init over assets_, so each test function sees the bundle state set there.
    std::unique_ptr<TovakaIdMap> idMap_;
    std::shared_ptr<const ConceptCatalog> concepts_;
    // Every (pack id, own id) pair the fake lookup was asked for, in call order; cleared in init.
    QList<std::pair<QString, int>> packRequests_;

    // Artwork defaults to the five dog drawings and the pack to the own pack, so callers pass only
    // what a test varies.
    CatalogImageResolver resolver(ImagePreferences preferences, QSet<int> artwork = {100, 101, 102, 103, 104},
                                  QString pack = "tovaka") {
        return CatalogImageResolver(
            pack, artwork, concepts_, preferences,
            [this](const QString& packId, int id) -> std::optional<QString> {
                packRequests_.append({packId, id});
                if (packId == "mulberry" && (id == 13372 || id == 104))
                    return QStringLiteral("/packs/mulberry/%1.png").arg(id);
                return std::nullopt;
            },
            assets_, *idMap_);
    }

private Q_SLOTS:
    void init() {
        // Replacing the whole bundle undoes inserts and removals made by the previous test
        // function, such as those in loadsBytes and missingIdMapPassesOwnIdsThrough.
        assets_ = MemoryAssetBundle();
        assets_.insert(TovakaIdMap::assetKey(), kIdMap);
        // Only constructed here, never awaited; missingIdMapPassesOwnIdsThrough removes the map's
        // asset after this point and still gets no mapping, so the map cannot read the bundle at
        // construction.
        idMap_ = std::make_unique<TovakaIdMap>(assets_);
        concepts_ = std::make_shared<const ConceptCatalog>(
            ConceptCatalog::fromJson(nlohmann::ordered_json::parse(kConcepts.toStdString())));
        packRequests_.clear();
    }

    // Every row resolves key 101, the stick drawing, so the expected result is whichever dog
    // drawing the preferences rank first; all five have artwork.
    void ownPackFollowsThePreferences_data() {
        QTest::addColumn<bool>("accessible");
        QTest::addColumn<UserGender>("gender");
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<Resolved>("expected");
        QTest::newRow("realistic, not mentioned: male first")
            << false << UserGender::doNotMention << "realistic" << false << asset(100);
        // 104 beats 103 because, without the accessible preference, the accessible female drawing
        // ranks after the plain one.
        QTest::newRow("realistic, female: not accessible first")
            << false << UserGender::female << "realistic" << false << asset(104);
        QTest::newRow("realistic, female, accessible")
            << true << UserGender::female << "realistic" << false << asset(103);
        // Preferring accessible does not lift the female drawing 103 for a male user; the male
        // drawing 100 still leads.
        QTest::newRow("accessible, male: no accessible drawing suits")
            << true << UserGender::male << "realistic" << false << asset(100);
        QTest::newRow("stick") << false << UserGender::female << "stick" << false << asset(101);
        QTest::newRow("adult") << false << UserGender::male << "adult" << false << asset(102);
        // A pinned key returns its own drawing 101 even though adult style and accessible female
        // preferences would pick another.
        QTest::newRow("pinned keeps the drawing") << true << UserGender::female << "adult" << true << asset(101);
    }
    void ownPackFollowsThePreferences() {
        QFETCH(bool, accessible);
        QFETCH(UserGender, gender);
        QFETCH(QString, style);
        QFETCH(bool, pinned);
        QFETCH(Resolved, expected);
        const CatalogImageResolver r = resolver(ImagePreferences{accessible, gender, style});
        QCOMPARE(awaitTask(r.resolveKey({.tovakaId = 101, .imagePinned = pinned})), expected);
        // The own pack resolves from artwork and bundle paths only, so the pack lookup is never
        // called.
        QVERIFY(packRequests_.isEmpty());
    }

    // The artwork here also holds 13372 so the alias row has something to resolve.
    void keysResolveThroughCanonicalIds_data() {
        QTest::addColumn<OptionalInt>("arasaacId");
        QTest::addColumn<OptionalInt>("tovakaId");
        QTest::addColumn<QString>("imagePath");
        QTest::addColumn<std::optional<QString>>("conceptId");
        QTest::addColumn<Resolved>("expected");
        const std::optional<QString> noConcept;
        // 5102 maps to the adult drawing 102, but the concept's ordering under default preferences
        // puts 100 first.
        QTest::newRow("ARASAAC id") << OptionalInt(5102) << OptionalInt() << "" << noConcept << asset(100);
        // The ARASAAC id is taken from the legacy path's file name: 5103 maps to 103, and the
        // concept again yields 100.
        QTest::newRow("legacy path") << OptionalInt() << OptionalInt() << "media/ARASAAC/5103.png" << noConcept
                                     << asset(100);
        // When both ids are present the ARASAAC one decides: 5200 maps to 200, which has no
        // concept and no artwork, so own id 101 is never used.
        QTest::newRow("ARASAAC id wins over own id")
            << OptionalInt(5200) << OptionalInt(101) << "" << noConcept << Resolved();
        // An own id counts only if the map knows it; 777 is absent, so nothing resolves.
        QTest::newRow("own id unknown to the map")
            << OptionalInt() << OptionalInt(777) << "" << noConcept << Resolved();
        QTest::newRow("nothing") << OptionalInt() << OptionalInt() << "" << noConcept << Resolved();
        QTest::newRow("outside any concept, without artwork")
            << OptionalInt() << OptionalInt(200) << "" << noConcept << Resolved();
        // The fallback concept supplies the dog drawings for 200, which is in no concept, so 100
        // resolves.
        QTest::newRow("fallback concept of an id outside the catalog")
            << OptionalInt() << OptionalInt(200) << "" << std::optional<QString>("dog") << asset(100);
        // 23 has no artwork; its alias 13372 has and comes next in the candidate order.
        QTest::newRow("alias group") << OptionalInt() << OptionalInt(23) << "" << noConcept << asset(13372);
    }
    void keysResolveThroughCanonicalIds() {
        QFETCH(OptionalInt, arasaacId);
        QFETCH(OptionalInt, tovakaId);
        QFETCH(QString, imagePath);
        QFETCH(std::optional<QString>, conceptId);
        QFETCH(Resolved, expected);
        const CatalogImageResolver r = resolver({}, {100, 101, 102, 103, 104, 13372});
        QCOMPARE(awaitTask(r.resolveKey(
                     {.arasaacId = arasaacId, .conceptId = conceptId, .tovakaId = tovakaId, .imagePath = imagePath})),
                 expected);
    }

    // With artwork only for 100 and 101, female key 104 falls through the concept to 100; pinning
    // forbids that fallback, and with an empty artwork set even 100 gives nothing.
    void missingArtworkFallsToTheNextCandidate() {
        const CatalogImageResolver r = resolver({.gender = UserGender::female}, {100, 101});
        QCOMPARE(awaitTask(r.resolveKey({.tovakaId = 104})), asset(100));
        QCOMPARE(awaitTask(r.resolveKey({.tovakaId = 104, .imagePinned = true})), Resolved());
        QCOMPARE(awaitTask(resolver({}, {}).resolveKey({.tovakaId = 100})), Resolved());
    }

    // Without concepts only the id and its aliases are tried, in alias order: 100 has no artwork,
    // 101 has, and 13372 passes its own id and 23 to reach 12847.
    void emptyConceptCatalogGivesTheIdAndItsAliases() {
        concepts_ = std::make_shared<const ConceptCatalog>();
        const CatalogImageResolver r = resolver({}, {101, 12847});
        QCOMPARE(awaitTask(r.resolveKey({.tovakaId = 100})), Resolved());
        QCOMPARE(awaitTask(r.resolveKey({.tovakaId = 101})), asset(101));
        QCOMPARE(awaitTask(r.resolveKey({.tovakaId = 13372})), asset(12847));
    }

    // For key 23 the pack is asked for 23, then 13372, which it has, and 12847 is never asked; for
    // 100 only 100 is asked and the own artwork holding 100 is ignored.
    void otherPackAsksThePackForTheIdAndItsAliasesOnly() {
        const CatalogImageResolver r = resolver({.gender = UserGender::female}, {100, 104}, "mulberry");
        QCOMPARE(awaitTask(r.resolveKey({.tovakaId = 23})),
                 Resolved(ResolvedCatalogImage{"/packs/mulberry/13372.png", CatalogImageLocation::file}));
        QCOMPARE(packRequests_, (QList<std::pair<QString, int>>{{"mulberry", 23}, {"mulberry", 13372}}));
        // No concept alternatives, even though 104 suits the user and the pack has it.
        packRequests_.clear();
        QCOMPARE(awaitTask(r.resolveKey({.tovakaId = 100})), Resolved());
        QCOMPARE(packRequests_, (QList<std::pair<QString, int>>{{"mulberry", 100}}));
    }

    // With the map's asset gone, own ids pass unchecked: 777 has no concept or artwork, 104 goes
    // through the dog concept to 100, and ARASAAC id 5104 cannot be mapped at all.
    void missingIdMapPassesOwnIdsThrough() {
        assets_.remove(TovakaIdMap::assetKey());
        const CatalogImageResolver r = resolver({});
        QCOMPARE(awaitTask(r.resolveKey({.tovakaId = 777})), Resolved());
        QCOMPARE(awaitTask(r.resolveKey({.tovakaId = 104})), asset(100));
        QCOMPARE(awaitTask(r.resolveKey({.arasaacId = 5104})), Resolved());
    }

    // Asset locations read from the bundle and throw std::runtime_error for an absent key; file
    // locations read from disk and give an empty optional for a missing file or a directory.
    void loadsBytes() {
        assets_.insert("assets/images/tovaka/100.png", "png-bytes");
        const CatalogImageResolver r = resolver({});
        QCOMPARE(awaitTask(r.loadResolvedBytes(*asset(100))), std::optional<QByteArray>("png-bytes"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(r.loadResolvedBytes(*asset(101))));

        QTemporaryDir dir;
        const QString path = dir.filePath("7.png");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("pack-bytes");
        file.close();
        QCOMPARE(awaitTask(r.loadResolvedBytes({path, CatalogImageLocation::file})),
                 std::optional<QByteArray>("pack-bytes"));
        QCOMPARE(awaitTask(r.loadResolvedBytes({dir.filePath("missing.png"), CatalogImageLocation::file})),
                 std::optional<QByteArray>());
        QCOMPARE(awaitTask(r.loadResolvedBytes({dir.path(), CatalogImageLocation::file})), std::optional<QByteArray>());
    }

    // A null settings pointer gives the defaults, and adultMode overrides the stored style with
    // adult.
    void preferencesFromSettings() {
        QCOMPARE(ImagePreferences::fromSettings(nullptr),
                 (ImagePreferences{false, UserGender::doNotMention, "realistic"}));
        UserSettings settings{.id = "s",
                              .userGender = UserGender::female,
                              .preferredImageStyle = "stick",
                              .accessibleImages = true,
                              .createdAt = Timestamp(),
                              .updatedAt = Timestamp()};
        QCOMPARE(ImagePreferences::fromSettings(&settings), (ImagePreferences{true, UserGender::female, "stick"}));
        settings.adultMode = true;
        QCOMPARE(ImagePreferences::fromSettings(&settings).style, QStringLiteral("adult"));
    }

    void locationTextForm() {
        // The debug text joins the enum type name and the value with a dot.
        QCOMPARE(enumDebugText(CatalogImageLocation::file), QStringLiteral("CatalogImageLocation.file"));
    }
};

QTEST_GUILESS_MAIN(TestCatalogImageResolver)
#include "test_catalog_image_resolver.moc"
