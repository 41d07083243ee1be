// What typing costs in the picture lookup: one word-to-picture lookup (as for each new tile) and one search per
// keystroke of a typed word, over the shipped catalogs when they are found, else over a generated catalog of
// 2,500 entries per language. Goal: a search under 5 ms.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <memory>
#include <nlohmann/json.hpp>

#include "data/repositories/bundled_catalog_image_provider.h"
#include "data/repositories/catalog_image_resolver.h"
#include "data/repositories/concept_catalog_loader.h"
#include "data/repositories/preferred_catalog_image_provider.h"
#include "data/repositories/tovaka_id_map.h"
#include "data/repositories/word_overrides.h"
#include "data/repositories/word_replacements.h"
#include "data/services/tovaka_pictogram_set.h"
#include "platform/file_asset_bundle.h"
#include "platform/preferences.h"

using namespace tovaka;

namespace {

// Preferences with nothing stored: reads give an empty QVariant and writes are dropped. The
// overrides and replacements therefore start with no saved choices.
class NoPreferences : public Preferences {
public:
    bool contains(const QString&) const override { return false; }
    void remove(const QString&) override {}
    QStringList keys() const override { return {}; }

protected:
    QVariant readValue(const QString&) const override { return {}; }
    void writeValue(const QString&, const QVariant&) override {}
};

// An in-memory bundle keyed by asset path, used when no shipped catalogs are found. readBytes
// gives the stored bytes, or nullopt for an unknown key.
class GeneratedAssets : public AssetBundle {
public:
    void insert(const QString& key, const QByteArray& bytes) { assets_.insert(key, bytes); }
    std::optional<QByteArray> readBytes(const QString& key) const override {
        const auto found = assets_.constFind(key);
        if (found == assets_.cend()) return std::nullopt;
        return *found;
    }
    bool exists(const QString& key) const override { return assets_.contains(key); }

private:
    QHash<QString, QByteArray> assets_;
};

// The number of entries in each generated language catalog.
constexpr int kGeneratedEntries = 2500;

// Words of 2 to 9 letters from the alphabet, a fifth of them two-word phrases, three tags each.
QByteArray generatedCatalog(const QString& alphabet, const char* wordKey, quint32 seed, QStringList* sample) {
    // A fixed seed makes each catalog, and its sample, the same on every run, so results can be
    // compared between runs.
    QRandomGenerator random(seed);
    const auto randomWord = [&] {
        QString word;
        // 2 + bounded(8) gives a length of 2 to 9 letters.
        const int length = 2 + random.bounded(8);
        for (int i = 0; i < length; ++i) word += alphabet.at(random.bounded(alphabet.size()));
        return word;
    };
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (int i = 0; i < kGeneratedEntries; ++i) {
        QString word = randomWord();
        // Entries 0, 5, 10, … get a second word after a space.
        if (i % 5 == 0) word += QLatin1Char(' ') + randomWord();
        // Picks entries 7, 107, 207, …: 25 words out of 2,500. Entry 7 always exists, so the
        // sample is never empty.
        if (i % 100 == 7) sample->append(word);
        nlohmann::ordered_json tags = nlohmann::ordered_json::array();
        for (int t = 0; t < 3; ++t) tags.push_back(randomWord().toStdString());
        // The word goes under the language's key ("word_hebrew" or "word"). Every tenth entry is a
        // function word, and the id 100000 + i gives both tovaka_id and the image name. Each entry
        // also gets three random tags and one category.
        entries.push_back({{wordKey, word.toStdString()},
                           {"word_category", i % 10 == 0 ? "functionWord" : "noun"},
                           {"tovaka_id", 100000 + i},
                           {"image_path", QStringLiteral("assets/images/tovaka/%1.png").arg(100000 + i).toStdString()},
                           {"tags", tags},
                           {"categories", nlohmann::ordered_json::array({"category"})}});
    }
    // All entries are written as one JSON array.
    return QByteArray::fromStdString(entries.dump());
}

// The folder that holds "assets/data/words.json": the source tree, or the assets shipped beside the library.
std::optional<QString> shippedAssetsRoot() {
    // Candidates in order: the two environment variables when set, then three folders around the
    // executable. The first that holds the words file wins and is returned as an absolute path.
    QStringList roots;
    for (const char* variable : {"TOVAKA_ASSETS_ROOT", "TOVAKA_SOURCE_DIR"})
        if (qEnvironmentVariableIsSet(variable)) roots << qEnvironmentVariable(variable);
    const QString exeDir = QCoreApplication::applicationDirPath();
    roots << exeDir + "/../bin/data" << exeDir + "/.." << exeDir + "/../..";
    for (const QString& root : roots)
        if (QFileInfo::exists(root + "/assets/data/words.json")) return QDir(root).absolutePath();
    return std::nullopt;
}

// A coroutine that completes at once with the resolver it was given. The preferred provider takes
// a callback that returns a task.
QCoro::Task<std::shared_ptr<const CatalogImageResolver>> giveResolver(
    std::shared_ptr<const CatalogImageResolver> resolver) {
    co_return resolver;
}

// The lookup as the composition root wires it, with its catalogs loaded.
struct Catalog {
    std::unique_ptr<AssetBundle> assets;
    NoPreferences preferences;
    std::unique_ptr<TovakaIdMap> idMap;
    std::unique_ptr<TovakaPictogramSet> pictograms;
    std::unique_ptr<ConceptCatalogLoader> concepts;
    std::unique_ptr<WordOverrides> overrides;
    std::unique_ptr<WordReplacements> replacements;
    // The bundled provider reads this through a lambda capturing this, so searchPerKeystroke can
    // switch language without rebuilding anything.
    QString uiLanguage = "he";
    std::unique_ptr<BundledCatalogImageProvider> bundled;
    std::shared_ptr<const CatalogImageResolver> resolver;
    std::unique_ptr<PreferredCatalogImageProvider> preferred;
    // True when shipped catalogs were found.
    bool shipped = false;
    QStringList hebrewSample;  // lookups per tile
    QString hebrewTyped;       // typed one keystroke at a time
    QString englishTyped;

    // Picks the shipped or generated assets, then builds each part after the ones it takes
    // references to. The lambdas capture this and set, so they refer to this object's members.
    Catalog() {
        if (const std::optional<QString> root = shippedAssetsRoot()) {
            shipped = true;
            assets = std::make_unique<FileAssetBundle>(*root);
            // With shipped catalogs the typed words are fixed. With generated ones they are each
            // sample's first word, which always exists.
            hebrewTyped = "שוקולד";
            englishTyped = "watermelon";
        } else {
            auto generated = std::make_unique<GeneratedAssets>();
            QStringList english, arabic;
            generated->insert("assets/data/words.json",
                              generatedCatalog("אבגדהוזחטיכלמנסעפצקרשת", "word_hebrew", 1, &hebrewSample));
            generated->insert("assets/data/words.en.json",
                              generatedCatalog("abcdefghijklmnopqrstuvwxyz", "word", 2, &english));
            generated->insert("assets/data/words.ar.json",
                              generatedCatalog("ابتثجحخدذرزسشصضطظعغفقكلمنهوي", "word", 3, &arabic));
            assets = std::move(generated);
            hebrewTyped = hebrewSample.first();
            englishTyped = english.first();
        }
        idMap = std::make_unique<TovakaIdMap>(*assets);
        pictograms = std::make_unique<TovakaPictogramSet>(*assets, *idMap);
        concepts = std::make_unique<ConceptCatalogLoader>(*assets);
        overrides = std::make_unique<WordOverrides>(preferences, *assets, *idMap);
        replacements = std::make_unique<WordReplacements>(preferences, *assets, *idMap);
        // The pictogram set is declared before bundled, so it is destroyed after bundled and stays
        // valid for this lambda.
        TovakaPictogramSet* set = pictograms.get();
        bundled = std::make_unique<BundledCatalogImageProvider>(
            *assets, [this] { return uiLanguage; }, [set] { return set->load(); }, *overrides, *replacements);
        // The resolver is built from the pictogram set and concept catalog, both loaded
        // synchronously here.
        resolver = std::make_shared<const CatalogImageResolver>(
            "tovaka", QCoro::waitFor(pictograms->load()), QCoro::waitFor(concepts->load()), ImagePreferences{},
            CatalogImageResolver::PackFileLookup(), *assets, *idMap);
        preferred = std::make_unique<PreferredCatalogImageProvider>(
            *bundled, [this] { return giveResolver(resolver); }, *idMap);

        if (shipped) {
            // Every 25th catalog word, then forms that only the verb rules or the substring step find.
            const auto json = nlohmann::ordered_json::parse(assets->readText("assets/data/words.json")->toStdString());
            // Every 25th entry, so a 1,000-entry catalog gives 40 words. An entry without
            // word_hebrew adds an empty string.
            for (size_t i = 0; i < json.size(); i += 25)
                hebrewSample << QString::fromStdString(json[i].value("word_hebrew", std::string()));
            hebrewSample << "הולכת"
                         << "כותבים"
                         << "מתלבשת"
                         << "שוקולד מריר"
                         << "אבטיחים";
        }
        // Loads and indexes all three catalogs outside the measurements.
        QCoro::waitFor(bundled->getImagePath(hebrewTyped, {}));
        QCoro::waitFor(bundled->getImagePath(englishTyped, {}, "en"));
        QCoro::waitFor(bundled->getImagePath("x", {}, "ar"));
    }
};

// Loads the catalogs once per benchmark family, outside the measurements.
class CatalogFixture : public benchmark::Fixture {
public:
    // Makes the application object only when none exists. The catalog is built at the first SetUp
    // and reused by every later run.
    void SetUp(const benchmark::State&) override {
        if (!QCoreApplication::instance()) app_ = std::make_unique<QCoreApplication>(argc_, argv_);
        if (!catalog_) catalog_ = std::make_unique<Catalog>();
    }
    // The application goes before exit; the catalog holds no Qt objects and stays for the next run.
    void TearDown(const benchmark::State&) override { app_.reset(); }

protected:
    // One search for the first `keystrokes` letters of the typed word.
    void searchPerKeystroke(benchmark::State& state, bool english, bool preferred) {
        Catalog& c = *catalog_;
        c.uiLanguage = english ? "en" : "he";
        const QString& typed = english ? c.englishTyped : c.hebrewTyped;
        // The first range(0) letters of the word, e.g. 3 of "watermelon" gives "wat". A count past
        // the word's end gives the whole word.
        const QString query = typed.left(static_cast<qsizetype>(state.range(0)));
        // Either the preferred provider, which works through the resolver callback, or the bundled
        // one directly.
        AacImageProvider& provider = preferred ? static_cast<AacImageProvider&>(*c.preferred) : *c.bundled;
        qsizetype results = 0;
        for (auto _ : state) {
            const QList<ImageSuggestion> found = QCoro::waitFor(provider.searchImages(query));
            // Only the last iteration's count is kept; it becomes the "results" counter.
            results = found.size();
            benchmark::DoNotOptimize(found);
        }
        state.counters["results"] = static_cast<double>(results);
        // The label names the catalog source and the exact query.
        state.SetLabel((c.shipped ? "shipped, \"" : "generated, \"") + query.toStdString() + "\"");
    }

    int argc_ = 1;
    // Holds "bench" and its terminator; argv points into it and must outlive the application
    // object.
    char name_[8] = "bench";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> app_;
    std::unique_ptr<Catalog> catalog_;
};

// Cycles through the sample and wraps around: with 25 words, the 26th iteration uses the first
// again. Each lookup passes the category "noun".
BENCHMARK_DEFINE_F(CatalogFixture, Lookup)(benchmark::State& state) {
    Catalog& c = *catalog_;
    c.uiLanguage = "he";
    qsizetype next = 0;
    for (auto _ : state) {
        const QString& word = c.hebrewSample.at(next++ % c.hebrewSample.size());
        benchmark::DoNotOptimize(QCoro::waitFor(c.bundled->getImagePath(word, QStringLiteral("noun"))));
    }
    state.SetLabel(c.shipped ? "shipped catalog" : "generated catalog");
}
BENCHMARK_REGISTER_F(CatalogFixture, Lookup)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// Arguments 1 to 6, so each search family runs once per keystroke count for the first six letters.
void keystrokes(benchmark::internal::Benchmark* b) {
    b->DenseRange(1, 6)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);
}

// Hebrew search straight through the bundled provider.
BENCHMARK_DEFINE_F(CatalogFixture, SearchHebrew)(benchmark::State& state) { searchPerKeystroke(state, false, false); }
BENCHMARK_REGISTER_F(CatalogFixture, SearchHebrew)->Apply(keystrokes);

// What the picture search shows: each result moved to the artwork that suits the user.
BENCHMARK_DEFINE_F(CatalogFixture, SearchHebrewPreferredArtwork)(benchmark::State& state) {
    // Same Hebrew queries, through the preferred provider.
    searchPerKeystroke(state, false, true);
}
BENCHMARK_REGISTER_F(CatalogFixture, SearchHebrewPreferredArtwork)->Apply(keystrokes);

// English search through the bundled provider, with the interface language set to "en".
BENCHMARK_DEFINE_F(CatalogFixture, SearchEnglish)(benchmark::State& state) { searchPerKeystroke(state, true, false); }
BENCHMARK_REGISTER_F(CatalogFixture, SearchEnglish)->Apply(keystrokes);

}  // namespace

// BENCHMARK_MAIN supplies main; the fixture makes the application object itself.
BENCHMARK_MAIN();
