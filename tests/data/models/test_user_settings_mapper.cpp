/*
 * Checks both directions of the user-settings mapping: UserSettingsEntityMapper::toCompanion turns
 * a UserSettings record into per-column RowValues, and UserSettingsDataMapper::toEntity reads a
 * table Row back into a record. The helpers build a Row from the companion of fullySetSettings
 * with one column replaced, so each read test varies a single stored value while every other
 * column stays valid. The write tests pin that every column is filled, that values are not clamped
 * and that empty maps become NULL. The read tests, mostly data-driven, pin the fallbacks for
 * unmatched enum texts, out-of-range or non-finite scales, the older pictogram column and
 * malformed JSON.
 */
#include <QTest>
#include <cmath>
#include <limits>

#include "data/database/tables/user_settings_table.h"
#include "data/models/user_settings_mapper.h"
#include "support/user_settings_compare.h"

using namespace tovaka;
using tovaka::test::fullySetSettings;
using tovaka::test::settingsDifferences;

// Registers SqlValue with QMetaType so it can be a QTest data column and be read back with QFETCH
// in the data-driven cases.
Q_DECLARE_METATYPE(SqlValue)

namespace {

// A full row as the table would give it back: the companion's values in column order.
Row rowOf(const RowValues& values) {
    std::vector<SqlValue> out;
    // get(i) is dereferenced for every column, so the RowValues must hold a value for each column
    // of its schema; companions from toCompanion do, as companionHasEveryColumn checks.
    for (int i = 0; i < values.schema().columnCount(); ++i) out.push_back(*values.get(i));
    // The Row is bound to userSettingsTable(), so the values must be in that table's column order,
    // which the index loop above keeps.
    return Row(&userSettingsTable(), std::move(out));
}

// A stored row of a fully set record, with one column replaced.
Row storedWith(const char* column, SqlValue value) {
    // Starting from a fully set record gives every other column a valid non-null value, so any
    // change in the decoded result can only come from the replaced column.
    RowValues v = UserSettingsEntityMapper::toCompanion(fullySetSettings());
    v.set(column, std::move(value));
    return rowOf(v);
}

UserSettings read(const char* column, SqlValue value) {
    // One-column probe used by readFallbacks, categoryColorsDecoding and consentsDecoding: write a
    // full row, swap one column, decode.
    return UserSettingsDataMapper::toEntity(storedWith(column, std::move(value)));
}

CategoryColorOverride colors(const char* bg, const char* border, const char* text) {
    // Arguments are in bg, border, text order, the same order as the JSON members in the decoding
    // rows.
    return {QString::fromLatin1(bg), QString::fromLatin1(border), QString::fromLatin1(text)};
}

}  // namespace

// Each private slot is a QTest case; a slot named X_data fills a table of rows, and QTest runs X
// once per row.
class TestUserSettingsMapper : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void companionHasEveryColumn() {
        const RowValues v = UserSettingsEntityMapper::toCompanion(fullySetSettings());
        // Pinning the count means a column added to the table fails here until the loop below and
        // the mapper cover it.
        QCOMPARE(userSettingsTable().columnCount(), 28);
        for (int i = 0; i < userSettingsTable().columnCount(); ++i)
            QVERIFY2(v.has(i), userSettingsTable().column(i).name.c_str());
        QCOMPARE(*v.get("user_gender"), SqlValue(QStringLiteral("female")));
        QCOMPARE(*v.get("tile_style"), SqlValue(QStringLiteral("simple")));
        QCOMPARE(*v.get("app_language"), SqlValue(QStringLiteral("ar")));
        // A set flag is stored as the integer 1 rather than as a boolean SqlValue.
        QCOMPARE(*v.get("adult_mode"), SqlValue(qint64(1)));
        QCOMPARE(*v.get("created_at"), SqlValue(qint64(1700000000)));
        // Category colours are stored as one JSON object keyed by category name with bg, border
        // and text members, in the record's order (verb before noun).
        QCOMPARE(*v.get("category_colors_json"),
                 SqlValue(QStringLiteral(R"({"verb":{"bg":"#FF0000","border":"#00FF00","text":"#0000FF"},)"
                                         R"("noun":{"bg":"#111111","border":"#222222","text":"#333333"}})")));
        // Consents are stored as a flat JSON object from pack id to its text value.
        QCOMPARE(*v.get("image_pack_consents_json"),
                 SqlValue(QStringLiteral(R"({"arasaac":"2024-01-01","mulberry":"yes"})")));
    }

    // The pack id is written to both active_image_pack_id and the older pictogram_set column;
    // packFallsBackToTheOldColumn covers reading pictogram_set when the new column is NULL.
    void packIdGoesToBothColumns() {
        const RowValues v = UserSettingsEntityMapper::toCompanion(
            fullySetSettings().copyWith({.activeImagePackId = QStringLiteral("mulberry")}));
        QCOMPARE(*v.get("active_image_pack_id"), SqlValue(QStringLiteral("mulberry")));
        QCOMPARE(*v.get("pictogram_set"), SqlValue(QStringLiteral("mulberry")));
    }

    // A record with only id and timestamps set: empty maps and absent optional texts must be
    // stored as NULL, not as "{}" or empty text, and the NULL JSON columns must decode back to
    // empty maps.
    void emptyMapsAndAbsentTextsAreNull() {
        const Timestamp now = Timestamp::fromSecondsSinceEpoch(1705314600);
        const RowValues v = UserSettingsEntityMapper::toCompanion(
            UserSettings{.id = QStringLiteral("id"), .createdAt = now, .updatedAt = now});
        for (const char* column : {"category_colors_json", "image_pack_consents_json", "user_name", "user_description",
                                   "default_board_id", "app_theme", "default_tts_voice"})
            QVERIFY2(isNull(*v.get(column)), column);
        const UserSettings back = UserSettingsDataMapper::toEntity(rowOf(v));
        QVERIFY(back.categoryColors.isEmpty());
        QVERIFY(back.imagePackConsents.isEmpty());
    }

    // Writing keeps 9.5 as given; only reading clamps tile_spacing_scale, as the "spacing 9.5" row
    // of readFallbacks reads it back as 6.
    void writesAreNotClamped() {
        const RowValues v =
            UserSettingsEntityMapper::toCompanion(fullySetSettings().copyWith({.tileSpacingScale = 9.5}));
        QCOMPARE(*v.get("tile_spacing_scale"), SqlValue(9.5));
    }

    // settingsDifferences lists each field that differs, so an empty list proves that
    // write-then-read reproduces every field, and a failure names the fields that did not survive.
    void roundTripKeepsEveryField() {
        const UserSettings s = fullySetSettings();
        QCOMPARE(
            settingsDifferences(UserSettingsDataMapper::toEntity(rowOf(UserSettingsEntityMapper::toCompanion(s))), s),
            QStringList{});
    }

    // Each row names the column to overwrite, the stored value, the UserSettings field to inspect
    // and that field's expected text after decoding.
    void readFallbacks_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<SqlValue>("stored");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // A SqlValue built from nullptr is the stored NULL case.
        const SqlValue null = nullptr;
        auto t = [](const char* s) { return SqlValue(QString::fromUtf8(s)); };
        // Language texts are matched exactly: NULL, the unknown "fr" and the upper-case "EN" all
        // fall back to he, while "en" is kept.
        QTest::newRow("language null") << "app_language" << null << "appLanguage"
                                       << "he";
        QTest::newRow("language fr") << "app_language" << t("fr") << "appLanguage"
                                     << "he";
        QTest::newRow("language EN") << "app_language" << t("EN") << "appLanguage"
                                     << "he";
        QTest::newRow("language en") << "app_language" << t("en") << "appLanguage"
                                     << "en";
        // Gender follows the same exact-match rule: "Male" falls back to doNotMention, "male" is
        // kept.
        QTest::newRow("gender Male") << "user_gender" << t("Male") << "userGender"
                                     << "doNotMention";
        QTest::newRow("gender male") << "user_gender" << t("male") << "userGender"
                                     << "male";
        // "adult" is not rejected but mapped to realistic; a known style such as stick passes
        // through unchanged.
        QTest::newRow("style adult") << "preferred_image_style" << t("adult") << "preferredImageStyle"
                                     << "realistic";
        QTest::newRow("style stick") << "preferred_image_style" << t("stick") << "preferredImageStyle"
                                     << "stick";
        QTest::newRow("tiles simple") << "tile_style" << t("simple") << "tileStyle"
                                      << "simple";
        // Upper-case "Simple" fails the exact match and falls back to tovaka.
        QTest::newRow("tiles Simple") << "tile_style" << t("Simple") << "tileStyle"
                                      << "tovaka";
        // An empty pack id stays empty: it is not treated as missing, so the pictogram_set
        // fallback is not used for it.
        QTest::newRow("pack empty stays empty") << "active_image_pack_id" << t("") << "activeImagePackId"
                                                << "";
        QTest::newRow("pack mulberry") << "active_image_pack_id" << t("mulberry") << "activeImagePackId"
                                       << "mulberry";
        // tile_spacing_scale is clamped on read to 0..6 (9.5 gives 6, -1 gives 0); non-finite
        // values (+inf, -inf, NaN) give 1 rather than a bound, and 3.5 inside the range is kept.
        QTest::newRow("spacing 9.5") << "tile_spacing_scale" << SqlValue(9.5) << "tileSpacingScale"
                                     << "6";
        QTest::newRow("spacing -1") << "tile_spacing_scale" << SqlValue(-1.0) << "tileSpacingScale"
                                    << "0";
        QTest::newRow("spacing inf") << "tile_spacing_scale" << SqlValue(std::numeric_limits<double>::infinity())
                                     << "tileSpacingScale"
                                     << "1";
        QTest::newRow("spacing -inf") << "tile_spacing_scale" << SqlValue(-std::numeric_limits<double>::infinity())
                                      << "tileSpacingScale"
                                      << "1";
        QTest::newRow("spacing nan") << "tile_spacing_scale" << SqlValue(std::numeric_limits<double>::quiet_NaN())
                                     << "tileSpacingScale"
                                     << "1";
        QTest::newRow("spacing 3.5") << "tile_spacing_scale" << SqlValue(3.5) << "tileSpacingScale"
                                     << "3.5";
        // The other scale columns are not clamped on read: 9.5, 5 and -2 come back unchanged.
        QTest::newRow("pictograms 9.5") << "pictogram_scale" << SqlValue(9.5) << "pictogramScale"
                                        << "9.5";
        QTest::newRow("speech 5") << "default_tts_speed" << SqlValue(5.0) << "defaultTtsSpeed"
                                  << "5";
        QTest::newRow("buttons -2") << "reading_line_button_scale" << SqlValue(-2.0) << "readingLineButtonScale"
                                    << "-2";
    }
    void readFallbacks() {
        QFETCH(QString, column);
        QFETCH(SqlValue, stored);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        // The column name is turned into UTF-8 bytes because read takes a const char* column name.
        const UserSettings s = read(column.toUtf8().constData(), stored);
        QString actual;
        // Each field becomes text for one comparison: enum fields through storedName, doubles
        // through QString::number, which prints 6 and not 6.0, matching the expected strings.
        if (field == "appLanguage")
            actual = storedName(s.appLanguage);
        else if (field == "userGender")
            actual = storedName(s.userGender);
        else if (field == "preferredImageStyle")
            actual = s.preferredImageStyle;
        else if (field == "tileStyle")
            actual = storedName(s.tileStyle);
        else if (field == "activeImagePackId")
            actual = s.activeImagePackId;
        else if (field == "tileSpacingScale")
            actual = QString::number(s.tileSpacingScale);
        else if (field == "pictogramScale")
            actual = QString::number(s.pictogramScale);
        else if (field == "defaultTtsSpeed")
            actual = QString::number(s.defaultTtsSpeed);
        else if (field == "readingLineButtonScale")
            actual = QString::number(s.readingLineButtonScale);
        // A field name missing from the chain leaves actual empty, so that row fails unless it
        // expects an empty text.
        QCOMPARE(actual, expected);
    }

    // With active_image_pack_id NULL, only an exact arasaac or tovaka in pictogram_set is taken
    // over; any other text, including mulberry and "Arasaac", gives tovaka.
    void packFallsBackToTheOldColumn_data() {
        QTest::addColumn<QString>("pictogramSet");
        QTest::addColumn<QString>("expected");
        QTest::newRow("arasaac") << "arasaac"
                                 << "arasaac";
        QTest::newRow("tovaka") << "tovaka"
                                << "tovaka";
        QTest::newRow("mulberry") << "mulberry"
                                  << "tovaka";
        QTest::newRow("Arasaac") << "Arasaac"
                                 << "tovaka";
    }
    void packFallsBackToTheOldColumn() {
        QFETCH(QString, pictogramSet);
        QFETCH(QString, expected);
        RowValues v = UserSettingsEntityMapper::toCompanion(fullySetSettings());
        // set returns the RowValues, so both columns are changed in one chained statement before
        // the row is built.
        v.set("active_image_pack_id", SqlValue(nullptr)).set("pictogram_set", pictogramSet);
        QCOMPARE(UserSettingsDataMapper::toEntity(rowOf(v)).activeImagePackId, expected);
    }

    // NULL, empty text, non-JSON and a non-object top level all decode to an empty map. An entry
    // missing a colour or with a null colour is dropped on its own, but an entry that is not an
    // object, or a colour of another JSON type such as a number, empties the whole map.
    void categoryColorsDecoding_data() {
        QTest::addColumn<SqlValue>("stored");
        QTest::addColumn<CategoryColorOverrides>("expected");
        const auto c1 = colors("#111111", "#222222", "#333333");
        const auto c2 = colors("#AAAAAA", "#BBBBBB", "#CCCCCC");
        QTest::newRow("null") << SqlValue(nullptr) << CategoryColorOverrides{};
        QTest::newRow("empty text") << SqlValue(QString()) << CategoryColorOverrides{};
        QTest::newRow("not json") << SqlValue(QStringLiteral("{oops")) << CategoryColorOverrides{};
        QTest::newRow("array") << SqlValue(QStringLiteral("[1]")) << CategoryColorOverrides{};
        QTest::newRow("complete") << SqlValue(QStringLiteral(
                                         R"({"verb":{"bg":"#111111","border":"#222222","text":"#333333"}})"))
                                  << CategoryColorOverrides{{WordCategory::verb, c1}};
        QTest::newRow("missing text is skipped")
            << SqlValue(QStringLiteral(R"({"verb":{"bg":"#111111","border":"#222222"},)"
                                       R"("noun":{"bg":"#AAAAAA","border":"#BBBBBB","text":"#CCCCCC"}})"))
            << CategoryColorOverrides{{WordCategory::noun, c2}};
        QTest::newRow("null colour is skipped")
            << SqlValue(QStringLiteral(R"({"verb":{"bg":null,"border":"#222222","text":"#333333"}})"))
            << CategoryColorOverrides{};
        QTest::newRow("number member empties all")
            << SqlValue(QStringLiteral(R"({"noun":{"bg":"#AAAAAA","border":"#BBBBBB","text":"#CCCCCC"},"verb":3})"))
            << CategoryColorOverrides{};
        QTest::newRow("number colour empties all")
            << SqlValue(QStringLiteral(R"({"noun":{"bg":"#AAAAAA","border":"#BBBBBB","text":"#CCCCCC"},)"
                                       R"("verb":{"bg":1,"border":"#222222","text":"#333333"}})"))
            << CategoryColorOverrides{};
        // The legacy name Descriptor is read as the adjective category.
        QTest::newRow("legacy Descriptor")
            << SqlValue(QStringLiteral(R"({"Descriptor":{"bg":"#111111","border":"#222222","text":"#333333"}})"))
            << CategoryColorOverrides{{WordCategory::adjective, c1}};
        // social and misc both map to functionWord; when two entries land on one category, the
        // later entry replaces the earlier.
        QTest::newRow("social and misc, later wins")
            << SqlValue(QStringLiteral(R"({"social":{"bg":"#111111","border":"#222222","text":"#333333"},)"
                                       R"("misc":{"bg":"#AAAAAA","border":"#BBBBBB","text":"#CCCCCC"}})"))
            << CategoryColorOverrides{{WordCategory::functionWord, c2}};
        // Any name not recognised is read as functionWord rather than dropped.
        QTest::newRow("unknown name is functionWord")
            << SqlValue(QStringLiteral(R"({"planets":{"bg":"#111111","border":"#222222","text":"#333333"}})"))
            << CategoryColorOverrides{{WordCategory::functionWord, c1}};
        // The result keeps the JSON member order, verb then noun, so the decoded map is
        // order-preserving and not sorted.
        QTest::newRow("order kept") << SqlValue(QStringLiteral(
                                           R"({"verb":{"bg":"#111111","border":"#222222","text":"#333333"},)"
                                           R"("noun":{"bg":"#AAAAAA","border":"#BBBBBB","text":"#CCCCCC"}})"))
                                    << CategoryColorOverrides{{WordCategory::verb, c1}, {WordCategory::noun, c2}};
    }
    void categoryColorsDecoding() {
        QFETCH(SqlValue, stored);
        QFETCH(CategoryColorOverrides, expected);
        QCOMPARE(read("category_colors_json", stored).categoryColors, expected);
    }

    // Any top level but a JSON object gives an empty map. Member values of every JSON type are
    // kept as their JSON text: 1, true, null and 2.5 become "1", "true", "null" and "2.5", and a
    // string keeps its content without quotes.
    void consentsDecoding_data() {
        QTest::addColumn<SqlValue>("stored");
        QTest::addColumn<ImagePackConsents>("expected");
        QTest::newRow("null") << SqlValue(nullptr) << ImagePackConsents{};
        QTest::newRow("array") << SqlValue(QStringLiteral(R"(["a"])")) << ImagePackConsents{};
        QTest::newRow("not json") << SqlValue(QStringLiteral("nope")) << ImagePackConsents{};
        QTest::newRow("values as text")
            << SqlValue(QStringLiteral(R"({"arasaac":1,"mulberry":true,"x":null,"y":"ok","z":2.5})"))
            << ImagePackConsents{{"arasaac", "1"}, {"mulberry", "true"}, {"x", "null"}, {"y", "ok"}, {"z", "2.5"}};
    }
    void consentsDecoding() {
        QFETCH(SqlValue, stored);
        QFETCH(ImagePackConsents, expected);
        QCOMPARE(read("image_pack_consents_json", stored).imagePackConsents, expected);
    }
};

QTEST_GUILESS_MAIN(TestUserSettingsMapper)
#include "test_user_settings_mapper.moc"
