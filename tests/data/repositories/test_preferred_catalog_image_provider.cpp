/*
 * Tests PreferredCatalogImageProvider, which wraps another AacImageProvider and, when the
 * resolver's pack is "tovaka", swaps the suggestions it returns for the artwork of the same
 * concept that suits the user, or reorders choice lists. FakeProvider is the inner provider: it
 * returns whatever is in results and records its last call with the arguments. init builds, in
 * order, an id map from ARASAAC ids to own ids, a resolver over a one-concept catalog and the
 * wrapper. The resolver reaches the wrapper through a coroutine factory that reads resolver_, so a
 * test can switch resolvers by calling useResolver alone.
 */
#include <QtTest>

#include "data/repositories/catalog_image_resolver.h"
#include "data/repositories/concept_catalog.h"
#include "data/repositories/preferred_catalog_image_provider.h"
#include "data/repositories/tovaka_id_map.h"
#include "support/await_task.h"
#include "support/memory_asset_bundle.h"

using namespace tovaka;
using test::awaitTask;

using Ids = QList<std::optional<int>>;
using ResolverPtr = std::shared_ptr<const CatalogImageResolver>;

namespace {

// A realistic boy (100), a realistic girl (104) and a stick figure (101) of one concept.
const QByteArray kConcepts = R"({"schema_version": 1, "concepts": [{"id": "dog", "images": [
    {"tovaka_id": 100, "style": "realistic", "depiction": "male"},
    {"tovaka_id": 101, "style": "stick", "depiction": "ungendered"},
    {"tovaka_id": 104, "style": "realistic", "depiction": "female"}]}]})";

// Builds a noun suggestion from the given fields, so expected lists can be written in one line
// each.
ImageSuggestion suggestion(const QString& word, std::optional<int> tovakaId, std::optional<int> arasaacId,
                           const QString& path) {
    return ImageSuggestion{.word = word,
                           .imagePath = path,
                           .tovakaId = tovakaId,
                           .arasaacId = arasaacId,
                           .wordCategory = QStringLiteral("noun")};
}

// Gives fixed lists and records what it was asked.
class FakeProvider : public AacImageProvider {
public:
    // The list each lookup returns; every call hands out a copy.
    QList<ImageSuggestion> results;
    // Describes the last call with its arguments, so tests can check that the wrapper forwards
    // them unchanged.
    QString lastCall;

    QCoro::Task<QString> getImagePath(QString word, QString category, QString language) override {
        lastCall = "path " + word + " " + category + " " + language;
        co_return QStringLiteral("p.png");
    }
    QCoro::Task<QList<ImageSuggestion>> searchImages(QString query) override {
        lastCall = "search " + query;
        co_return QList<ImageSuggestion>(results);
    }
    QCoro::Task<QList<ImageSuggestion>> searchImageChoices(QString query, std::optional<QSet<int>> allowed) override {
        // The allowed set is recorded only by its size; {1, 2} gives "choices q allowed 2".
        lastCall = "choices " + query + (allowed ? QStringLiteral(" allowed %1").arg(allowed->size()) : QString());
        co_return QList<ImageSuggestion>(results);
    }
    QCoro::Task<QList<ImageSuggestion>> wordsForTovakaId(int tovakaId, QString language) override {
        lastCall = QStringLiteral("words %1 ").arg(tovakaId) + language;
        co_return QList<ImageSuggestion>(results);
    }
};

// Wraps an already built resolver in a task.
QCoro::Task<ResolverPtr> giveResolver(ResolverPtr resolver) { co_return resolver; }
// The throw happens inside the coroutine, so the error comes out when the task is awaited; this
// drives the "resolver fails" row.
QCoro::Task<ResolverPtr> failToGiveResolver() {
    throw std::runtime_error("no settings");
    co_return ResolverPtr();
}

}  // namespace

class TestPreferredCatalogImageProvider : public QObject {
    Q_OBJECT
    MemoryAssetBundle assets_;
    // Held by pointer so a test can rebuild it with another mapping. The resolver and the provider
    // are given a reference to it, so they are rebuilt afterwards.
    std::unique_ptr<TovakaIdMap> idMap_;
    FakeProvider inner_;
    ResolverPtr resolver_;
    std::unique_ptr<PreferredCatalogImageProvider> provider_;

    // The resolver offers own ids 100, 101 and 104, uses the kConcepts catalog and the given
    // gender, and its path function maps every id to /packs/x/<id>.png.
    void useResolver(UserGender gender, const QString& pack = "tovaka") {
        resolver_ = std::make_shared<const CatalogImageResolver>(
            pack, QSet<int>{100, 101, 104},
            std::make_shared<const ConceptCatalog>(
                ConceptCatalog::fromJson(nlohmann::ordered_json::parse(kConcepts.toStdString()))),
            ImagePreferences{.gender = gender},
            [](const QString&, int id) { return std::optional<QString>(QStringLiteral("/packs/x/%1.png").arg(id)); },
            assets_, *idMap_);
    }

private Q_SLOTS:
    void init() {
        // ARASAAC 1100, 1101, 1104 and 1105 map to own ids 100, 101, 104 and 105. Id 105 has no
        // entry in kConcepts.
        assets_.insert(TovakaIdMap::assetKey(), R"({"1100": 100, "1101": 101, "1104": 104, "1105": 105})");
        idMap_ = std::make_unique<TovakaIdMap>(assets_);
        // Resets the results and the last call so nothing carries over from the previous test.
        inner_ = FakeProvider();
        useResolver(UserGender::female);
        // The lambda reads resolver_ when it is called, so a later useResolver takes effect
        // without building a new provider.
        provider_ = std::make_unique<PreferredCatalogImageProvider>(
            inner_, [this] { return giveResolver(resolver_); }, *idMap_);
    }

    void lookupsPassThrough() {
        QCOMPARE(awaitTask(provider_->getImagePath("w", "noun", "en")), QStringLiteral("p.png"));
        QCOMPARE(inner_.lastCall, QStringLiteral("path w noun en"));
        inner_.results = {suggestion("w", 100, 1100, "assets/images/arasaac/1100.png")};
        QCOMPARE(awaitTask(provider_->wordsForTovakaId(100, "he")), inner_.results);
        QCOMPARE(inner_.lastCall, QStringLiteral("words 100 he"));
    }

    void searchShowsTheArtworkThatSuitsTheUser() {
        inner_.results = {
            suggestion("boy", 100, 1100, "assets/images/arasaac/1100.png"),
            suggestion("photo", std::nullopt, std::nullopt, "media/images/p.png"),
            suggestion("stick", 101, 1101, "assets/images/arasaac/1101.png"),
            suggestion("no artwork", 105, 1105, "assets/images/arasaac/1105.png"),
            suggestion("by ARASAAC id", std::nullopt, 1100, "x.png"),
        };
        const QList<ImageSuggestion> results = awaitTask(provider_->searchImages("q"));
        QCOMPARE(inner_.lastCall, QStringLiteral("search q"));
        // For a female user the boy (100) and the stick figure (101) of "dog" both become the
        // realistic girl 104, with ARASAAC id 1104 taken from the map. The photo without ids and
        // 105, which has no concept, stay as they were. The entry with only ARASAAC 1100 is first
        // mapped to 100 and then replaced.
        const QList<ImageSuggestion> expected{
            suggestion("boy", 104, 1104, "assets/images/tovaka/104.png"),           inner_.results[1],
            suggestion("stick", 104, 1104, "assets/images/tovaka/104.png"),         inner_.results[3],
            suggestion("by ARASAAC id", 104, 1104, "assets/images/tovaka/104.png"),
        };
        QCOMPARE(results, expected);
    }

    void artworkWithoutAnArasaacIdGetsNone() {
        // With only 1100 -> 100 mapped, 104 has no ARASAAC id, so the replacement carries none
        // rather than keeping 1100.
        assets_.insert(TovakaIdMap::assetKey(), R"({"1100": 100})");
        idMap_ = std::make_unique<TovakaIdMap>(assets_);
        useResolver(UserGender::female);
        provider_ = std::make_unique<PreferredCatalogImageProvider>(
            inner_, [this] { return giveResolver(resolver_); }, *idMap_);
        inner_.results = {suggestion("boy", std::nullopt, 1100, "")};
        QCOMPARE(awaitTask(provider_->searchImages("q")),
                 QList<ImageSuggestion>{suggestion("boy", 104, std::nullopt, "assets/images/tovaka/104.png")});
    }

    void suggestionsStayUnchanged_data() {
        QTest::addColumn<QString>("pack");
        QTest::addColumn<bool>("resolverFails");
        // With a pack other than "tovaka", and when getting the resolver throws, searches return
        // the inner lists as they are and do not fail.
        QTest::newRow("another pack gives pack files") << "mulberry" << false;
        QTest::newRow("resolver fails") << "tovaka" << true;
    }
    void suggestionsStayUnchanged() {
        QFETCH(QString, pack);
        QFETCH(bool, resolverFails);
        useResolver(UserGender::female, pack);
        if (resolverFails)
            provider_ = std::make_unique<PreferredCatalogImageProvider>(inner_, &failToGiveResolver, *idMap_);
        inner_.results = {suggestion("boy", 100, 1100, "assets/images/arasaac/1100.png"),
                          suggestion("girl", 104, 1104, "assets/images/arasaac/1104.png")};
        QCOMPARE(awaitTask(provider_->searchImages("q")), inner_.results);
        const QList<ImageSuggestion> reversed{inner_.results[1], inner_.results[0]};
        inner_.results = reversed;
        // Called without an allowed set.
        QCOMPARE(awaitTask(provider_->searchImageChoices("q")), reversed);
    }

    void choicesMoveThePreferredElementToTheFront_data() {
        QTest::addColumn<UserGender>("gender");
        QTest::addColumn<Ids>("given");
        QTest::addColumn<Ids>("expected");
        // For a female user the first 104 moves from index 2 to the front and the others keep
        // their order. The second 104 stays where it is.
        QTest::newRow("moved to the front") << UserGender::female << Ids{100, 7, 104, 104} << Ids{104, 100, 7, 104};
        QTest::newRow("already first") << UserGender::male << Ids{100, 104} << Ids{100, 104};
        QTest::newRow("preferred id not among them") << UserGender::female << Ids{100, 7} << Ids{100, 7};
        // The first element has no own id, so nothing is moved, not even toward another element
        // without one.
        QTest::newRow("first without own id: first other without one")
            << UserGender::female << Ids{std::nullopt, 7, std::nullopt} << Ids{std::nullopt, 7, std::nullopt};
        QTest::newRow("empty") << UserGender::female << Ids{} << Ids{};
    }
    void choicesMoveThePreferredElementToTheFront() {
        QFETCH(UserGender, gender);
        QFETCH(Ids, given);
        QFETCH(Ids, expected);
        useResolver(gender);
        inner_.results.clear();
        for (const std::optional<int>& id : given)
            inner_.results.append(
                suggestion(id ? QString::number(*id) : "none", id, id ? std::optional<int>(*id + 1000) : std::nullopt,
                           id ? QStringLiteral("assets/images/arasaac/%1.png").arg(*id + 1000) : "m.png"));
        const QList<ImageSuggestion> result = awaitTask(provider_->searchImageChoices("q", QSet<int>{1, 2}));
        QCOMPARE(inner_.lastCall, QStringLiteral("choices q allowed 2"));
        Ids ids;
        for (const ImageSuggestion& s : result) {
            ids << s.tovakaId;
            // Elements come back as the inner lookup gave them.
            QVERIFY(inner_.results.contains(s));
        }
        QCOMPARE(ids, expected);
    }
};

QTEST_GUILESS_MAIN(TestPreferredCatalogImageProvider)
#include "test_preferred_catalog_image_provider.moc"
