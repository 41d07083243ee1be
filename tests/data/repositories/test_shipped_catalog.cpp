/*
 * Checks that the assets the program ships give an existing picture for each of a fixed list of
 * everyday words in Hebrew, Arabic and English. Files are read from the directory in
 * TOVAKA_SOURCE_DIR. The members are built in declaration order, each from those above it: the id
 * map from the assets, the pictogram set from the assets and the map, and overrides and
 * replacements from in-memory preferences. The provider is built once in initTestCase and reads
 * the UI language through a lambda, so each data row sets uiLanguage_ before its lookup.
 */
#include <QtTest>

#include "data/repositories/bundled_catalog_image_provider.h"
#include "data/repositories/tovaka_id_map.h"
#include "data/repositories/word_overrides.h"
#include "data/repositories/word_replacements.h"
#include "data/services/tovaka_pictogram_set.h"
#include "platform/file_asset_bundle.h"
#include "support/await_task.h"
#include "support/memory_preferences.h"

using namespace tovaka;
using test::awaitTask;

namespace {

// Common core words in Hebrew, Arabic and English, as a speaker types them.
struct CoreWord {
    // UTF-8 spellings of one word; each entry becomes three data rows, one per language.
    const char* hebrew;
    const char* arabic;
    const char* english;
};

// The words cover pronouns, verbs, feelings, colours, family, food, objects and more, so a loss in
// any part of the catalog shows up.
const CoreWord kCoreWords[] = {
    {"אני", "أنا", "I"},
    {"הם", "هم", "they"},
    {"בסדר", "حسنا", "OK"},
    {"מעולה", "رائع", "great"},
    {"מי", "من", "who"},
    {"אוהב", "أحب", "like"},
    {"לשתות", "أشرب", "drink"},
    {"לקרוא", "أقرأ", "read"},
    {"לקפוץ", "أقفز", "jump"},
    {"לסגור", "أغلق", "close"},
    {"לדעת", "أعرف", "know"},
    {"לנשק", "أقبّل", "kiss"},
    {"לסיים", "أنهي", "finish"},
    {"לתפוס", "ألتقط", "catch"},
    {"לטפס", "أتسلق", "climb"},
    {"לגעת", "ألمس", "touch"},
    {"לחלוק", "أشارك", "share"},
    {"רע", "سيئ", "bad"},
    {"עצוב", "حزين", "sad"},
    {"צמא", "عطشان", "thirsty"},
    {"נבוך", "محرج", "embarrassed"},
    {"רטוב", "مبلل", "wet"},
    {"פתוח", "مفتوح", "open"},
    {"שונה", "مختلف", "different"},
    {"קצר", "قصير", "short"},
    {"מתחת", "أسفل", "under"},
    {"וגם", "و", "and"},
    {"קצת", "بعض", "some"},
    {"שש", "ستة", "six"},
    {"כתום", "برتقالي", "orange"},
    {"שחור", "أسود", "black"},
    {"מחר", "غدا", "tomorrow"},
    {"אמא", "ماما", "mom"},
    {"סבא", "جد", "grandpa"},
    {"משפחה", "عائلة", "family"},
    {"רגל", "ساق", "leg"},
    {"בטן", "بطن", "tummy"},
    {"מיץ", "عصير", "juice"},
    {"תפוח", "تفاحة", "apple"},
    {"ירקות", "خضار", "vegetables"},
    {"עוף", "دجاج", "chicken"},
    {"עוגייה", "بسكويت", "cookie"},
    {"כוס", "كوب", "cup"},
    {"מטבח", "مطبخ", "kitchen"},
    {"אוטובוס", "حافلة", "bus"},
    {"טלוויזיה", "تلفاز", "TV"},
    {"פאזל", "أحجية", "puzzle"},
    {"מעיל", "معطف", "coat"},
    {"דלת", "باب", "door"},
    {"סבון", "صابون", "soap"},
};

}  // namespace

// Runs against the catalog the program ships, so a generator change that loses everyday words is caught.
class TestShippedCatalog : public QObject {
    Q_OBJECT
    FileAssetBundle assets_{qEnvironmentVariable("TOVAKA_SOURCE_DIR")};
    // Preferences live in memory, so no saved setting can change the lookups.
    MemoryPreferences preferences_;
    TovakaIdMap idMap_{assets_};
    // Declared after assets_ and idMap_ because it is built from both, and members are initialized
    // in declaration order.
    TovakaPictogramSet pictograms_{assets_, idMap_};
    WordOverrides overrides_{preferences_, assets_, idMap_};
    WordReplacements replacements_{preferences_, assets_, idMap_};
    QString uiLanguage_ = QStringLiteral("he");
    std::unique_ptr<BundledCatalogImageProvider> provider_;

private Q_SLOTS:
    void initTestCase() {
        // Stops the whole run early when the directory does not hold the shipped word list,
        // instead of failing every row.
        QVERIFY(assets_.exists(QStringLiteral("assets/data/words.json")));
        provider_ = std::make_unique<BundledCatalogImageProvider>(
            assets_, [this] { return uiLanguage_; }, [this] { return pictograms_.load(); }, overrides_, replacements_);
    }

    void everyCoreWordHasAPicture_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("language");
        for (const CoreWord& w : kCoreWords) {
            // Each row name starts with its language code, so the same spelling in two languages
            // still gives two distinct rows.
            QTest::newRow(qPrintable(QStringLiteral("he ") + QString::fromUtf8(w.hebrew)))
                << QString::fromUtf8(w.hebrew) << "he";
            QTest::newRow(qPrintable(QStringLiteral("ar ") + QString::fromUtf8(w.arabic)))
                << QString::fromUtf8(w.arabic) << "ar";
            QTest::newRow(qPrintable(QStringLiteral("en ") + QString::fromUtf8(w.english)))
                << QString::fromUtf8(w.english) << "en";
        }
    }
    void everyCoreWordHasAPicture() {
        QFETCH(QString, word);
        QFETCH(QString, language);
        // Must be set before the lookup, since the provider reads the UI language through the
        // lambda.
        uiLanguage_ = language;
        // Looked up with an empty category, as a typed word arrives.
        auto lookup = provider_->getImagePath(word, QString(), language);
        const QString path = awaitTask(std::move(lookup));
        QVERIFY2(!path.isEmpty(), qPrintable(word));
        // A non-empty path is not enough; it must name a file in the shipped assets.
        QVERIFY2(assets_.exists(path), qPrintable(path));
    }
};

QTEST_GUILESS_MAIN(TestShippedCatalog)
#include "test_shipped_catalog.moc"
