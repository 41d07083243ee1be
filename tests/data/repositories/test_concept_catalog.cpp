/*
 * Covers ConceptCatalog: parsing schema-1 JSON into concepts and their artworks, rejecting
 * malformed or duplicated input with JsonFormatException, and ranking the candidate own ids for a
 * request. catalogFrom parses text with nlohmann ordered_json and hands it to fromJson;
 * catalogWithImages wraps one image list as concept c beside a concept other holding only 900, so
 * candidate rows can also probe an id that belongs elsewhere. The candidate rows fix how style,
 * gender, accessibility, priority and id combine in the order, and the last two test functions
 * cover the fallback concept and the empty catalog.
 */
#include <QtTest>

#include "core/util/json_format_exception.h"
#include "data/repositories/concept_catalog.h"

using namespace tovaka;

using OptionalText = std::optional<QString>;
using Ids = QList<int>;

namespace {

// A text that is not JSON throws from parse, not from fromJson; every row of invalidFilesFail is
// well-formed JSON, so only fromJson's checks are exercised there.
ConceptCatalog catalogFrom(const QByteArray& json) {
    return ConceptCatalog::fromJson(nlohmann::ordered_json::parse(json.toStdString()));
}

// One concept "c" with the given images, and a second concept "other" with own id 900.
ConceptCatalog catalogWithImages(const QByteArray& images) {
    return catalogFrom(
        R"({"schema_version": 1, "concepts": [{"id": "c", "images": )" + images +
        R"(}, {"id": "other", "images": [{"tovaka_id": 900, "style": "realistic", "depiction": "male"}]}]})");
}

}  // namespace

class TestConceptCatalog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Artworks keep file order (30, 10, 20), not sorted; a missing or null priority reads as 0 and
    // a missing or null accessible as false, and an empty or unknown concept gives an empty list.
    void readsConceptsInFileOrderWithDefaults() {
        const ConceptCatalog catalog = catalogFrom(R"({
            "schema_version": 1,
            "concepts": [
                {"id": "eat", "images": [
                    {"tovaka_id": 30, "style": "stick", "depiction": "male", "priority": 2, "accessible": true},
                    {"tovaka_id": 10, "style": "realistic", "depiction": "female", "priority": null, "accessible": null},
                    {"tovaka_id": 20, "style": "cartoon", "depiction": "unknown"}
                ]},
                {"id": "empty", "images": []},
                {"id": "drink", "images": [{"tovaka_id": 40, "style": "adult", "depiction": "mixed"}]}
            ]
        })");
        QVERIFY(!catalog.isEmpty());
        // conceptFor maps an own id to the concept holding it; 50 is in none.
        QCOMPARE(catalog.conceptFor(10), OptionalText("eat"));
        QCOMPARE(catalog.conceptFor(40), OptionalText("drink"));
        QCOMPARE(catalog.conceptFor(50), OptionalText());

        const QList<ConceptArtwork> eat = catalog.artworksOf("eat");
        QCOMPARE(eat.size(), 3);
        QCOMPARE(eat[0].tovakaId, 30);
        QCOMPARE(eat[0].style, QString("stick"));
        QCOMPARE(eat[0].depiction, QString("male"));
        QCOMPARE(eat[0].priority, 2);
        QCOMPARE(eat[0].accessible, true);
        QCOMPARE(eat[1].tovakaId, 10);
        QCOMPARE(eat[1].priority, 0);
        QCOMPARE(eat[1].accessible, false);
        QCOMPARE(eat[2].tovakaId, 20);
        QVERIFY(catalog.artworksOf("empty").isEmpty());
        QVERIFY(catalog.artworksOf("missing").isEmpty());
    }

    // Each row must make fromJson throw JsonFormatException; the message is compared exactly only
    // where the row gives one.
    void invalidFilesFail_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");  // empty: any message
        const QByteArray image = R"({"tovaka_id": 1, "style": "stick", "depiction": "male"})";
        // The schema check accepts only the integer 1 inside a top-level object: a missing value,
        // the text "1" or an array all fail with the same message.
        QTest::newRow("schema 2") << QByteArray(R"({"schema_version": 2, "concepts": []})") << "Concept schema";
        QTest::newRow("no schema") << QByteArray(R"({"concepts": []})") << "Concept schema";
        QTest::newRow("schema as text") << QByteArray(R"({"schema_version": "1", "concepts": []})") << "Concept schema";
        QTest::newRow("not an object") << QByteArray("[]") << "Concept schema";
        // Concept ids must be unique, and an own id may appear only once in the whole file,
        // whether across two concepts or twice in one.
        QTest::newRow("repeated concept")
            << QByteArray(
                   R"({"schema_version": 1, "concepts": [{"id": "a", "images": []}, {"id": "a", "images": []}]})")
            << "Duplicate concept";
        QTest::newRow("own id in two concepts")
            << QByteArray(R"({"schema_version": 1, "concepts": [{"id": "a", "images": [)" + image +
                          R"(]}, {"id": "b", "images": [)" + image + "]}]}")
            << "Duplicate artwork";
        QTest::newRow("own id twice in one concept")
            << QByteArray(R"({"schema_version": 1, "concepts": [{"id": "a", "images": [)" + image + "," + image +
                          "]}]}")
            << "Duplicate artwork";
        const auto withImage = [](const char* imageJson) {
            return QByteArray(R"({"schema_version": 1, "concepts": [{"id": "a", "images": [)") + imageJson + "]}]}";
        };
        // Field types are strict: own id and priority must be integers, style and depiction text,
        // accessible a boolean, and each image an object.
        QTest::newRow("own id as text") << withImage(R"({"tovaka_id": "1", "style": "stick", "depiction": "male"})")
                                        << "";
        QTest::newRow("own id real") << withImage(R"({"tovaka_id": 1.5, "style": "stick", "depiction": "male"})") << "";
        QTest::newRow("own id missing") << withImage(R"({"style": "stick", "depiction": "male"})") << "";
        QTest::newRow("own id null") << withImage(R"({"tovaka_id": null, "style": "stick", "depiction": "male"})")
                                     << "";
        QTest::newRow("style missing") << withImage(R"({"tovaka_id": 1, "depiction": "male"})") << "";
        QTest::newRow("depiction number") << withImage(R"({"tovaka_id": 1, "style": "stick", "depiction": 3})") << "";
        QTest::newRow("priority real")
            << withImage(R"({"tovaka_id": 1, "style": "stick", "depiction": "male", "priority": 1.5})") << "";
        QTest::newRow("accessible text")
            << withImage(R"({"tovaka_id": 1, "style": "stick", "depiction": "male", "accessible": "yes"})") << "";
        QTest::newRow("image not an object") << withImage("1") << "";
        // concepts must be an array, and each concept needs both id and images.
        QTest::newRow("concepts missing") << QByteArray(R"({"schema_version": 1})") << "";
        QTest::newRow("concepts an object") << QByteArray(R"({"schema_version": 1, "concepts": {}})") << "";
        QTest::newRow("concept id missing")
            << QByteArray(R"({"schema_version": 1, "concepts": [{"images": []}]})") << "";
        QTest::newRow("images missing") << QByteArray(R"({"schema_version": 1, "concepts": [{"id": "a"}]})") << "";
    }
    // A parse that succeeds fails the row, and any other exception type escapes the catch and
    // fails it too.
    void invalidFilesFail() {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        try {
            catalogFrom(json);
            QFAIL("parsed");
        } catch (const JsonFormatException& error) {
            if (!message.isEmpty()) QCOMPARE(QString::fromUtf8(error.what()), message);
        }
    }

    // Every row builds concept c from its images beside concept other, then compares the candidate
    // order for the requested own id with no fallback concept.
    void candidates_data() {
        QTest::addColumn<QByteArray>("images");
        QTest::addColumn<bool>("preferAccessible");
        QTest::addColumn<int>("tovakaId");
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QString>("style");
        QTest::addColumn<Ids>("expected");

        // Five realistic drawings differing only in depiction, so gender alone sets the order.
        const QByteArray genders = R"([
            {"tovaka_id": 1, "style": "realistic", "depiction": "female"},
            {"tovaka_id": 2, "style": "realistic", "depiction": "unknown"},
            {"tovaka_id": 3, "style": "realistic", "depiction": "mixed"},
            {"tovaka_id": 4, "style": "realistic", "depiction": "male"},
            {"tovaka_id": 5, "style": "realistic", "depiction": "robot"}])";
        // An unstated gender ranks like male: male, mixed, unknown, the unrecognised robot, then
        // female; a female user swaps the two ends. The requested id is not moved to the front.
        QTest::newRow("unstated gender prefers male") << genders << false << 1 << "doNotMention"
                                                      << "realistic" << Ids{4, 3, 2, 5, 1};
        QTest::newRow("male") << genders << false << 1 << "male"
                              << "realistic" << Ids{4, 3, 2, 5, 1};
        QTest::newRow("female") << genders << false << 4 << "female"
                                << "realistic" << Ids{1, 3, 2, 5, 4};

        // One male drawing per style, so style alone sets the order.
        const QByteArray styles = R"([
            {"tovaka_id": 1, "style": "stick", "depiction": "male"},
            {"tovaka_id": 2, "style": "adult", "depiction": "male"},
            {"tovaka_id": 3, "style": "cartoon", "depiction": "male"},
            {"tovaka_id": 4, "style": "realistic", "depiction": "male"}])";
        // The requested style always leads; across these four rows adult comes last whenever it is
        // not requested, and the rest depend on the request, e.g. realistic gives stick then
        // cartoon while cartoon gives stick then realistic.
        QTest::newRow("adult style") << styles << false << 1 << "male"
                                     << "adult" << Ids{2, 4, 1, 3};
        QTest::newRow("realistic style") << styles << false << 1 << "male"
                                         << "realistic" << Ids{4, 1, 3, 2};
        QTest::newRow("stick style") << styles << false << 4 << "male"
                                     << "stick" << Ids{1, 4, 3, 2};
        QTest::newRow("another style") << styles << false << 1 << "male"
                                       << "cartoon" << Ids{3, 1, 4, 2};

        // For a female user the female drawing beats a mixed one even at priority 10.
        QTest::newRow("user's gender beats priority") << QByteArray(R"([
            {"tovaka_id": 1, "style": "realistic", "depiction": "mixed", "priority": 10},
            {"tovaka_id": 2, "style": "realistic", "depiction": "female"}])")
                                                      << false << 1 << "female"
                                                      << "realistic" << Ids{2, 1};
        // In stick style, though, the female drawing with priority 1 leads the male one for a male
        // user, so there priority decides, not gender.
        QTest::newRow("gender only within a style") << QByteArray(R"([
            {"tovaka_id": 1, "style": "stick", "depiction": "female", "priority": 1},
            {"tovaka_id": 2, "style": "stick", "depiction": "male"}])")
                                                    << false << 2 << "male"
                                                    << "stick" << Ids{1, 2};
        // Equal in style and depiction, priority 5 goes before priority 1.
        QTest::newRow("higher priority first") << QByteArray(R"([
            {"tovaka_id": 1, "style": "stick", "depiction": "male", "priority": 1},
            {"tovaka_id": 2, "style": "stick", "depiction": "male", "priority": 5}])")
                                               << false << 1 << "male"
                                               << "stick" << Ids{2, 1};

        // Two otherwise equal stick drawings where only 1 is accessible; preferAccessible flips
        // their order.
        const QByteArray accessible = R"([
            {"tovaka_id": 1, "style": "stick", "depiction": "male", "accessible": true},
            {"tovaka_id": 2, "style": "stick", "depiction": "male"}])";
        QTest::newRow("not preferred: accessible last") << accessible << false << 1 << "male"
                                                        << "stick" << Ids{2, 1};
        QTest::newRow("preferred: accessible first") << accessible << true << 2 << "male"
                                                     << "stick" << Ids{1, 2};

        // With accessible preferred, the accessible male and mixed drawings lead, then the plain
        // male one, while the accessible female drawing comes last, so accessibility only lifts
        // drawings whose depiction suits the user.
        QTest::newRow("preferred accessible of the requested style by gender") << QByteArray(R"([
            {"tovaka_id": 1, "style": "realistic", "depiction": "female", "accessible": true},
            {"tovaka_id": 2, "style": "realistic", "depiction": "male"},
            {"tovaka_id": 3, "style": "realistic", "depiction": "mixed", "accessible": true},
            {"tovaka_id": 4, "style": "realistic", "depiction": "male", "accessible": true}])")
                                                                               << true << 2 << "male"
                                                                               << "realistic" << Ids{4, 3, 2, 1};
        // With stick requested and accessible preferred, the accessible cartoon drawing 2 leads
        // the stick drawing 3, while the accessible realistic drawing 1 comes last.
        QTest::newRow("preferred accessible of another style") << QByteArray(R"([
            {"tovaka_id": 1, "style": "realistic", "depiction": "male", "accessible": true},
            {"tovaka_id": 2, "style": "cartoon", "depiction": "male", "accessible": true},
            {"tovaka_id": 3, "style": "stick", "depiction": "male"}])")
                                                               << true << 3 << "male"
                                                               << "stick" << Ids{2, 3, 1};

        // Both drawings use sketch, a style no row requests, and the cartoon request below does
        // not match it.
        const QByteArray unnamedStyles = R"([
            {"tovaka_id": 1, "style": "sketch", "depiction": "male"},
            {"tovaka_id": 5, "style": "sketch", "depiction": "male"}])";
        // Among such styles the requested id 5 goes first; in the next row two stick drawings put
        // the lower id 1 first although 5 was requested.
        QTest::newRow("other styles: requested id first") << unnamedStyles << false << 5 << "male"
                                                          << "cartoon" << Ids{5, 1};
        QTest::newRow("named styles: lower id first") << QByteArray(R"([
            {"tovaka_id": 1, "style": "stick", "depiction": "male"},
            {"tovaka_id": 5, "style": "stick", "depiction": "male"}])")
                                                      << false << 5 << "male"
                                                      << "stick" << Ids{1, 5};
        // 900 lives in concept other, whose only drawing is itself, so the images of c never
        // enter.
        QTest::newRow("requested id outside its concept's list") << unnamedStyles << false << 900 << "male"
                                                                 << "realistic" << Ids{900};
        // An id in no concept, with no fallback, yields only itself.
        QTest::newRow("id outside every concept") << unnamedStyles << false << 77 << "male"
                                                  << "realistic" << Ids{77};
    }
    void candidates() {
        QFETCH(QByteArray, images);
        QFETCH(bool, preferAccessible);
        QFETCH(int, tovakaId);
        QFETCH(QString, gender);
        QFETCH(QString, style);
        QFETCH(Ids, expected);
        const ConceptCatalog catalog = catalogWithImages(images);
        // value() throws std::bad_optional_access if a row's gender name is not a UserGender
        // enumerator.
        const UserGender userGender = enumFromName<UserGender>(gender).value();
        QCOMPARE(catalog.candidates(preferAccessible, tovakaId, std::nullopt, userGender, style), expected);
    }

    void theFallbackConceptServesIdsTheCatalogLacks() {
        const ConceptCatalog catalog = catalogWithImages(R"([
            {"tovaka_id": 2, "style": "stick", "depiction": "male"},
            {"tovaka_id": 1, "style": "realistic", "depiction": "male"}])");
        // 77 is in no concept, so it gets c's drawings ranked for realistic, 1 before 2, with 77
        // itself appended last.
        QCOMPARE(catalog.candidates(false, 77, QString("c"), UserGender::male, "realistic"), (Ids{1, 2, 77}));
        // The catalog's own concept of the id wins over the fallback.
        QCOMPARE(catalog.candidates(false, 900, QString("c"), UserGender::male, "realistic"), (Ids{900}));
        // A fallback naming no concept leaves just the requested id.
        QCOMPARE(catalog.candidates(false, 77, QString("unknown"), UserGender::male, "realistic"), (Ids{77}));
    }

    void theEmptyCatalogGivesTheRequestedId() {
        const ConceptCatalog catalog = ConceptCatalog::empty();
        QVERIFY(catalog.isEmpty());
        QCOMPARE(catalog.conceptFor(1), OptionalText());
        // The empty catalog ignores the fallback and preferences and returns only the requested
        // id.
        QCOMPARE(catalog.candidates(true, 12, QString("c"), UserGender::female, "adult"), (Ids{12}));
    }
};

QTEST_GUILESS_MAIN(TestConceptCatalog)
#include "test_concept_catalog.moc"
