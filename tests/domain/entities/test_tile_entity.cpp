/*
 * Checks how TileEntity reads and writes JSON and how its copyWith treats kept, cleared and set
 * arguments. minimalTile and minimalJson describe the same tile, once as an entity and once as the
 * smallest JSON object that fromJson accepts. fullTile moves every field off its default so that
 * round trips and copies cover the whole entity. compareAllFields checks the fields one at a time,
 * and withValue builds variants of the minimal JSON. initTestCase fixes the process time zone
 * before any test runs, so local timestamps come out the same on every machine.
 */
#include <QTest>
#include <ctime>
#include <limits>

#include "core/util/json_format_exception.h"
#include "domain/entities/tile_entity.h"
#include "support/entity_test_helpers.h"

using namespace tovaka;
using Json = nlohmann::ordered_json;

namespace {

// Every key toJson writes, in the order it must write them; ordered_json keeps insertion order, so
// toJsonKeysWithActionTarget can compare this list directly. There are 40 keys, and 39 when
// actionTarget is left out.
const QStringList kJsonKeys = {"id",
                               "boardId",
                               "wordHebrew",
                               "wordCategory",
                               "imageSource",
                               "imagePath",
                               "tovakaId",
                               "conceptId",
                               "imagePinned",
                               "arasaacId",
                               "source",
                               "soundSource",
                               "soundPath",
                               "backgroundColor",
                               "textColor",
                               "borderColor",
                               "borderWidth",
                               "tileShape",
                               "tileAction",
                               "navigationBoardId",
                               "actionTarget",
                               "textScale",
                               "imageScale",
                               "displayMode",
                               "speakOnNavigate",
                               "isAnchored",
                               "isCorePack",
                               "isDynamicRow",
                               "nikudText",
                               "animationPlayMode",
                               "animationLineMode",
                               "animationShowBackground",
                               "gridColumn",
                               "gridRow",
                               "gridColumnSpan",
                               "gridRowSpan",
                               "sortOrder",
                               "createdAt",
                               "updatedAt",
                               "deletedAt"};

using tovaka::test::keysOf;
using tovaka::test::local;
using tovaka::test::textOf;

// The entity that fromJson(minimalJson()) must produce; every field not named here keeps its
// default. wordCategory is given as functionWord because that is also the value read when the key
// is absent.
TileEntity minimalTile() {
    return TileEntity{.id = QStringLiteral("t-1"),
                      .boardId = QStringLiteral("b-1"),
                      .wordHebrew = QStringLiteral("מים"),
                      .wordCategory = WordCategory::functionWord,
                      .createdAt = local(2024, 1, 15, 10, 0),
                      .updatedAt = local(2024, 1, 15, 10, 0)};
}

// Every field away from its default, with an action target.
TileEntity fullTile() {
    // createdAt is local time with microseconds (123456, written back as ".123456"), while
    // updatedAt is UTC with 5000 microseconds (written back as ".005Z"). This lets the round trip
    // cover both kinds of timestamp. fromUtcFields is dereferenced, so its result must hold a
    // value for these fields.
    return TileEntity{
        .id = QStringLiteral("0f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a"),
        .boardId = QStringLiteral("board-7"),
        .wordHebrew = QStringLiteral("לשתות"),
        .wordCategory = WordCategory::verb,
        .imageSource = ImageSource::animation,
        .imagePath = QStringLiteral("media/images/drink.png"),
        .tovakaId = 1234,
        .conceptId = QStringLiteral("drink"),
        .imagePinned = true,
        .arasaacId = 6061,
        .source = QStringLiteral("ai"),
        .soundSource = SoundSource::custom,
        .soundPath = QStringLiteral("I want to drink"),
        .backgroundColor = QStringLiteral("#FFEEDD"),
        .textColor = QStringLiteral("#000000"),
        .borderColor = QStringLiteral("#FF0000"),
        .borderWidth = 2.5,
        .tileShape = TileShape::circle,
        .tileAction = TileAction::openUrl,
        .navigationBoardId = QStringLiteral("board-8"),
        .actionTarget = QStringLiteral("https://example.org/"),
        .textScale = 1.0,
        .imageScale = 0.8,
        .displayMode = TileDisplayMode::wordOnly,
        .speakOnNavigate = true,
        .isAnchored = true,
        .isCorePack = true,
        .isDynamicRow = true,
        .nikudText = QStringLiteral("לִשְׁתּוֹת"),
        .animationPlayMode = QStringLiteral("loop"),
        .animationLineMode = QStringLiteral("static"),
        .animationShowBackground = false,
        .gridColumn = 3,
        .gridRow = 2,
        .gridColumnSpan = 2,
        .gridRowSpan = 3,
        .sortOrder = 11,
        .createdAt = local(2024, 1, 15, 10, 30, 45, 123456),
        .updatedAt = *Timestamp::fromUtcFields(2024, 2, 1, 8, 0, 0, 5000),
        .deletedAt = local(2024, 3, 1, 12, 0),
    };
}

// Holds only id, boardId, wordHebrew, createdAt and updatedAt; strictTypeFailures shows the first
// four cannot be missing. The timestamps have no offset, so they are read as local time, as
// minimalObjectGivesDefaults checks.
Json minimalJson() {
    return Json{{"id", "t-1"},
                {"boardId", "b-1"},
                {"wordHebrew", "מים"},
                {"createdAt", "2024-01-15T10:00:00.000"},
                {"updatedAt", "2024-01-15T10:00:00.000"}};
}

// The stringized field name becomes the failure message, so a mismatch names its field; the macro
// needs variables called actual and expected in scope.
#define SAME(field) QVERIFY2(actual.field == expected.field, #field)

// Compares all 40 fields one by one, so a failure names the field that differs.
void compareAllFields(const TileEntity& actual, const TileEntity& expected) {
    SAME(id);
    SAME(boardId);
    SAME(wordHebrew);
    SAME(wordCategory);
    SAME(imageSource);
    SAME(imagePath);
    SAME(tovakaId);
    SAME(conceptId);
    SAME(imagePinned);
    SAME(arasaacId);
    SAME(source);
    SAME(soundSource);
    SAME(soundPath);
    SAME(backgroundColor);
    SAME(textColor);
    SAME(borderColor);
    SAME(borderWidth);
    SAME(tileShape);
    SAME(tileAction);
    SAME(navigationBoardId);
    SAME(actionTarget);
    SAME(textScale);
    SAME(imageScale);
    SAME(displayMode);
    SAME(speakOnNavigate);
    SAME(isAnchored);
    SAME(isCorePack);
    SAME(isDynamicRow);
    SAME(nikudText);
    SAME(animationPlayMode);
    SAME(animationLineMode);
    SAME(animationShowBackground);
    SAME(gridColumn);
    SAME(gridRow);
    SAME(gridColumnSpan);
    SAME(gridRowSpan);
    SAME(sortOrder);
    SAME(createdAt);
    SAME(updatedAt);
    SAME(deletedAt);
}

#undef SAME

// The value is JSON text: an empty value removes the key, and anything else is parsed and stored.
// For example, ("gridColumn", "\"2\"") leaves gridColumn as the string "2". Text that does not
// parse makes Json::parse throw.
Json withValue(const QString& key, const QString& value) {
    Json json = minimalJson();
    if (value.isEmpty())
        json.erase(key.toStdString());
    else
        json[key.toStdString()] = Json::parse(value.toStdString());
    return json;
}

}  // namespace

class TestTileEntity : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // The POSIX zone "EET-2" is a fixed two hours east of UTC with no daylight rule; tzset
        // makes the C library reread TZ so the change takes effect in this process.
        qputenv("TZ", "EET-2");
        tzset();
    }

    // A tile that comes from outside (another device, another account) may carry any number: its cell and spans
    // come in on the largest grid a board can have, the sort order within a range that leaves room to add.
    void numbersComeInWithinTheLimits_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("expected");
        // The int extremes are widened to qint64, so the rows can also state limits such as -2^30
        // without overflow.
        const qint64 most = std::numeric_limits<int>::max();
        const qint64 least = std::numeric_limits<int>::min();
        // Columns and rows are held to 0..15 and spans to 1..16: int max becomes 15 for a cell and
        // 16 for a span.
        QTest::newRow("column, largest") << "gridColumn" << most << qint64(15);
        QTest::newRow("column, smallest") << "gridColumn" << least << qint64(0);
        QTest::newRow("column, as given") << "gridColumn" << qint64(9) << qint64(9);
        QTest::newRow("row, largest") << "gridRow" << most << qint64(15);
        QTest::newRow("column span, largest") << "gridColumnSpan" << most << qint64(16);
        // A span of 0 is raised to 1, the smallest span.
        QTest::newRow("column span, none") << "gridColumnSpan" << qint64(0) << qint64(1);
        QTest::newRow("row span, largest") << "gridRowSpan" << most << qint64(16);
        QTest::newRow("row span, as given") << "gridRowSpan" << qint64(3) << qint64(3);
        // 1 << 30 is 1073741824, so 2147483647 comes back as 1073741824 and int min comes back as
        // -1073741824.
        QTest::newRow("sort order, largest") << "sortOrder" << most << qint64(1 << 30);
        QTest::newRow("sort order, smallest") << "sortOrder" << least << -qint64(1 << 30);
    }
    void numbersComeInWithinTheLimits() {
        QFETCH(QString, key);
        QFETCH(qint64, value);
        QFETCH(qint64, expected);
        Json json = minimalJson();
        json[key.toStdString()] = value;
        // The value is read back through toJson, so the check covers what is written, not only the
        // field.
        QCOMPARE(TileEntity::fromJson(json).toJson().at(key.toStdString()).get<qint64>(), expected);
    }

    // Every key missing from the minimal object must take its default, and optionals must stay
    // empty rather than take a value.
    void minimalObjectGivesDefaults() {
        const TileEntity t = TileEntity::fromJson(minimalJson());
        QCOMPARE(t.wordCategory, WordCategory::functionWord);
        QCOMPARE(t.imageSource, ImageSource::arasaac);
        QCOMPARE(t.imagePath, QString());
        QCOMPARE(t.source, QStringLiteral("unknown"));
        QCOMPARE(t.soundSource, SoundSource::tts);
        QCOMPARE(t.tileAction, TileAction::addWord);
        QCOMPARE(t.gridColumnSpan, 1);
        QCOMPARE(t.gridRowSpan, 1);
        QCOMPARE(t.gridColumn, 0);
        // These optionals have no default value and must stay empty when their key is absent.
        QVERIFY(!t.tileShape && !t.displayMode && !t.textScale && !t.actionTarget && !t.deletedAt);
        // An absent animationShowBackground stays empty; it is not read as false.
        QVERIFY(!t.animationShowBackground);
        // A timestamp without an offset is read as local time, not UTC.
        QVERIFY(!t.createdAt.isUtc());
        compareAllFields(t, minimalTile());
    }

    void nullValuesReadAsDefaults() {
        Json json = minimalJson();
        // Sets each key not already in the minimal object to null, so null must read exactly like
        // a missing key and give minimalTile again.
        for (const QString& key : kJsonKeys) {
            if (!json.contains(key.toStdString())) json[key.toStdString()] = nullptr;
        }
        const TileEntity t = TileEntity::fromJson(json);
        compareAllFields(t, minimalTile());
        // Null "imagePath" is the empty path, not absent.
        QVERIFY(t.imagePath.isEmpty());
        // The empty path is written as "" rather than null.
        QVERIFY(t.toJson().at("imagePath") == Json(""));
    }

    // The isCategory key is consulted only when tileAction is absent, and only the JSON boolean
    // true maps it to navigate. A tileAction key that is present wins, even when it is null or
    // unknown, and action names are case-sensitive.
    void tileAction_data() {
        QTest::addColumn<QString>("extra");  // JSON object text merged into the minimal tile
        QTest::addColumn<TileAction>("expected");
        QTest::newRow("no keys") << "{}" << TileAction::addWord;
        QTest::newRow("isCategory true") << R"({"isCategory": true})" << TileAction::navigate;
        QTest::newRow("isCategory false") << R"({"isCategory": false})" << TileAction::addWord;
        QTest::newRow("isCategory text") << R"({"isCategory": "true"})" << TileAction::addWord;
        QTest::newRow("isCategory 1") << R"({"isCategory": 1})" << TileAction::addWord;
        // A null tileAction still counts as present, so isCategory is ignored and the default
        // addWord results.
        QTest::newRow("tileAction null beats isCategory")
            << R"({"tileAction": null, "isCategory": true})" << TileAction::addWord;
        QTest::newRow("tileAction beats isCategory")
            << R"({"tileAction": "goBack", "isCategory": true})" << TileAction::goBack;
        // An unknown action falls back to addWord, not to the navigate that isCategory would give.
        QTest::newRow("unknown action") << R"({"tileAction": "teleport", "isCategory": true})" << TileAction::addWord;
        QTest::newRow("wrong case action") << R"({"tileAction": "Navigate"})" << TileAction::addWord;
        QTest::newRow("last action") << R"({"tileAction": "goToHomeScreen"})" << TileAction::goToHomeScreen;
    }
    void tileAction() {
        QFETCH(QString, extra);
        QFETCH(TileAction, expected);
        Json json = minimalJson();
        // update merges the extra keys into the minimal object and overwrites any key both hold.
        json.update(Json::parse(extra.toStdString()));
        QCOMPARE(TileEntity::fromJson(json).tileAction, expected);
    }

    // Unknown enum text falls back to a default instead of throwing. wordCategory also accepts
    // aliases and any case ("Descriptor" becomes adjective, "NOUN" becomes noun), while tileShape
    // is case-sensitive ("Circle" becomes rounded).
    void lenientValues_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");     // JSON text; empty removes the key
        QTest::addColumn<QString>("expected");  // the key's value in toJson, as JSON text
        QTest::newRow("Descriptor") << "wordCategory"
                                    << R"("Descriptor")"
                                    << R"("adjective")";
        QTest::newRow("social") << "wordCategory"
                                << R"("social")"
                                << R"("functionWord")";
        QTest::newRow("NOUN") << "wordCategory"
                              << R"("NOUN")"
                              << R"("noun")";
        QTest::newRow("unknown category") << "wordCategory"
                                          << R"("animal")"
                                          << R"("functionWord")";
        QTest::newRow("missing category") << "wordCategory"
                                          << ""
                                          << R"("functionWord")";
        // An absent tileShape stays null, but a present unknown shape becomes "rounded", so
        // absence and bad text give different results.
        QTest::newRow("tileShape missing") << "tileShape"
                                           << ""
                                           << "null";
        QTest::newRow("tileShape unknown") << "tileShape"
                                           << R"("hexagon")"
                                           << R"("rounded")";
        QTest::newRow("tileShape wrong case") << "tileShape"
                                              << R"("Circle")"
                                              << R"("rounded")";
        QTest::newRow("tileShape known") << "tileShape"
                                         << R"("folder")"
                                         << R"("folder")";
        QTest::newRow("displayMode unknown") << "displayMode"
                                             << R"("big")"
                                             << R"("pictureAndWord")";
        QTest::newRow("displayMode known") << "displayMode"
                                           << R"("pictureOnly")"
                                           << R"("pictureOnly")";
        QTest::newRow("imageSource unknown") << "imageSource"
                                             << R"("camera")"
                                             << R"("arasaac")";
        QTest::newRow("imageSource known") << "imageSource"
                                           << R"("pixabay")"
                                           << R"("pixabay")";
        QTest::newRow("soundSource unknown") << "soundSource"
                                             << R"("Recorded")"
                                             << R"("tts")";
        QTest::newRow("soundSource known") << "soundSource"
                                           << R"("recorded")"
                                           << R"("recorded")";
        // A JSON integer is accepted for a real-valued field and written back as a float, so 2
        // becomes 2.0.
        QTest::newRow("integer scale") << "textScale"
                                       << "2"
                                       << "2.0";
        QTest::newRow("integer border") << "borderWidth"
                                        << "3"
                                        << "3.0";
        // The offset is applied and the result is written as UTC with millisecond precision:
        // 10:00:00.5+02:00 becomes 08:00:00.500Z.
        QTest::newRow("offset time is UTC") << "createdAt"
                                            << R"("2024-01-15T10:00:00.5+02:00")"
                                            << R"("2024-01-15T08:00:00.500Z")";
    }
    void lenientValues() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const Json written = TileEntity::fromJson(withValue(key, value)).toJson();
        // Comparing the dumped text also checks the number type (2 against 2.0) and the quoting of
        // strings.
        QCOMPARE(QString::fromStdString(written.at(key.toStdString()).dump()), expected);
    }

    // A missing required key, or any value of the wrong JSON type, must throw JsonFormatException.
    // Enum text is lenient, but an enum given as a number is not. Integer fields reject reals and
    // strings, booleans reject 0 and "yes", and text fields reject numbers.
    void strictTypeFailures_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");  // JSON text; empty removes the key
        QTest::newRow("id missing") << "id"
                                    << "";
        QTest::newRow("id number") << "id"
                                   << "1";
        QTest::newRow("boardId missing") << "boardId"
                                         << "";
        // A required key cannot be null, unlike the optional keys in nullValuesReadAsDefaults,
        // which read null as their default.
        QTest::newRow("boardId null") << "boardId"
                                      << "null";
        QTest::newRow("wordHebrew missing") << "wordHebrew"
                                            << "";
        QTest::newRow("wordHebrew array") << "wordHebrew"
                                          << R"(["a"])";
        QTest::newRow("wordCategory number") << "wordCategory"
                                             << "3";
        QTest::newRow("createdAt missing") << "createdAt"
                                           << "";
        QTest::newRow("createdAt invalid") << "createdAt"
                                           << R"("15/01/2024")";
        // Timestamps must be text; a number of epoch seconds is rejected.
        QTest::newRow("updatedAt number") << "updatedAt"
                                          << "1705312800";
        QTest::newRow("deletedAt invalid") << "deletedAt"
                                           << R"("never")";
        QTest::newRow("gridColumn text") << "gridColumn"
                                         << R"("2")";
        // 2.0 is a JSON real, and it is rejected for an integer field even though its value is
        // whole.
        QTest::newRow("gridColumn real") << "gridColumn"
                                         << "2.0";
        QTest::newRow("gridRowSpan bool") << "gridRowSpan"
                                          << "true";
        QTest::newRow("tovakaId real") << "tovakaId"
                                       << "12.5";
        QTest::newRow("arasaacId text") << "arasaacId"
                                        << R"("6061")";
        QTest::newRow("textScale text") << "textScale"
                                        << R"("1.5")";
        QTest::newRow("imagePinned number") << "imagePinned"
                                            << "0";
        QTest::newRow("animationShowBackground text") << "animationShowBackground"
                                                      << R"("yes")";
        QTest::newRow("tileShape number") << "tileShape"
                                          << "1";
        QTest::newRow("tileAction number") << "tileAction"
                                           << "3";
        QTest::newRow("imageSource bool") << "imageSource"
                                          << "false";
        QTest::newRow("imagePath number") << "imagePath"
                                          << "0";
        QTest::newRow("actionTarget object") << "actionTarget"
                                             << R"({"url": "x"})";
        QTest::newRow("source number") << "source"
                                       << "1";
    }
    void strictTypeFailures() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        const Json json = withValue(key, value);
        try {
            TileEntity::fromJson(json);
            QFAIL("no exception");
        } catch (const JsonFormatException& e) {
            // The message must name the offending key; e.what() is shown when it does not.
            QVERIFY2(QString::fromUtf8(e.what()).contains(key), e.what());
        }
    }

    // toJson leaves out actionTarget when it is empty but writes the other empty optionals as
    // explicit nulls, which gives 39 keys.
    void toJsonKeysWithoutActionTarget() {
        const Json json = minimalTile().toJson();
        QCOMPARE(json.size(), std::size_t(39));
        QStringList expected = kJsonKeys;
        expected.removeOne(QStringLiteral("actionTarget"));
        QCOMPARE(keysOf(json), expected);
        QVERIFY(json.at("tileShape").is_null());
        QVERIFY(json.at("displayMode").is_null());
        QVERIFY(json.at("tovakaId").is_null());
        // A local time with no fraction is written with three fractional digits and no zone
        // suffix.
        QCOMPARE(textOf(json.at("createdAt")), QStringLiteral("2024-01-15T10:00:00.000"));
    }

    // With actionTarget set, all 40 keys appear in kJsonKeys order.
    void toJsonKeysWithActionTarget() {
        const Json json = fullTile().toJson();
        QCOMPARE(json.size(), std::size_t(40));
        QCOMPARE(keysOf(json), kJsonKeys);
        QCOMPARE(textOf(json.at("actionTarget")), QStringLiteral("https://example.org/"));
        QCOMPARE(textOf(json.at("tileAction")), QStringLiteral("openUrl"));
        QCOMPARE(textOf(json.at("wordCategory")), QStringLiteral("verb"));
        QVERIFY(json.at("tovakaId").is_number_integer());
        QVERIFY(json.at("gridColumnSpan").is_number_integer());
        // A fraction that is not whole milliseconds keeps all six digits. The UTC updatedAt, 5000
        // µs, is written as ".005" followed by Z.
        QCOMPARE(textOf(json.at("createdAt")), QStringLiteral("2024-01-15T10:30:45.123456"));
        QCOMPARE(textOf(json.at("updatedAt")), QStringLiteral("2024-02-01T08:00:00.005Z"));
        const std::string text = json.dump();
        // The check searches the dump text because only there can 1.0 be seen written as a float
        // and false written as a boolean rather than null. The trailing comma shows each key is
        // followed by the next one.
        QVERIFY2(text.find(R"("textScale":1.0,)") != std::string::npos, text.c_str());
        QVERIFY(text.find(R"("borderWidth":2.5,)") != std::string::npos);
        QVERIFY(text.find(R"("animationShowBackground":false,)") != std::string::npos);
    }

    // Round-trips three ways: directly, through dump and parse (so number types and timestamp
    // precision must survive the text), and for the minimal tile.
    void roundTripReproducesEveryField() {
        compareAllFields(TileEntity::fromJson(fullTile().toJson()), fullTile());
        compareAllFields(TileEntity::fromJson(Json::parse(fullTile().toJson().dump())), fullTile());
        compareAllFields(TileEntity::fromJson(minimalTile().toJson()), minimalTile());
    }

    // Each copyWith argument has three states: left out keeps the field, nullptr or clear empties
    // an optional, and a value sets it.
    void copyWithThreeStates() {
        const TileEntity full = fullTile();
        compareAllFields(full.copyWith({}), full);

        const TileEntity moved = full.copyWith({.gridColumn = 5});
        QCOMPARE(moved.gridColumn, 5);
        QCOMPARE(moved.tileShape, full.tileShape);

        // Clearing one optional leaves its neighbours, such as displayMode, as they were.
        const TileEntity plain = full.copyWith({.tileShape = nullptr, .gridColumn = 3});
        QVERIFY(!plain.tileShape);
        QCOMPARE(plain.gridColumn, 3);
        QCOMPARE(plain.displayMode, full.displayMode);

        // Once actionTarget is cleared, toJson leaves the key out again, which gives 39 keys.
        const TileEntity cleared =
            full.copyWith({.tovakaId = clear, .actionTarget = nullptr, .animationShowBackground = nullptr});
        QVERIFY(!cleared.tovakaId);
        QVERIFY(!cleared.actionTarget);
        QVERIFY(!cleared.animationShowBackground);
        QCOMPARE(cleared.toJson().size(), std::size_t(39));

        // std::nullopt on wordCategory, which cannot be empty, keeps the current value instead of
        // clearing it.
        const TileEntity set = minimalTile().copyWith(
            {.wordCategory = std::nullopt, .tileShape = TileShape::square, .animationShowBackground = false});
        QCOMPARE(set.wordCategory, WordCategory::functionWord);
        QCOMPARE(set.tileShape, std::optional(TileShape::square));
        // false is stored as a value, distinct from the empty optional.
        QCOMPARE(set.animationShowBackground, std::optional(false));

        // A literal 0 is a value, not a null pointer.
        QCOMPARE(full.copyWith({.tovakaId = 0}).tovakaId, std::optional(0));
    }

    // Every argument is passed except source, isCorePack, sortOrder and deletedAt; those four must
    // keep fullTile's values, while the fields that were passed must change.
    void copyWithNeverChangesFixedFields() {
        const TileEntity full = fullTile();
        const TileEntity changed = full.copyWith({
            .id = QStringLiteral("x"),
            .boardId = QStringLiteral("y"),
            .wordHebrew = QStringLiteral("z"),
            .wordCategory = WordCategory::noun,
            .imageSource = ImageSource::custom,
            .imagePath = QString(),
            .tovakaId = nullptr,
            .conceptId = nullptr,
            .imagePinned = false,
            .arasaacId = nullptr,
            .soundSource = SoundSource::tts,
            .soundPath = nullptr,
            .backgroundColor = nullptr,
            .textColor = nullptr,
            .borderColor = nullptr,
            .borderWidth = nullptr,
            .tileShape = nullptr,
            .tileAction = TileAction::addWord,
            .navigationBoardId = nullptr,
            .actionTarget = nullptr,
            .textScale = nullptr,
            .imageScale = nullptr,
            .displayMode = nullptr,
            .speakOnNavigate = false,
            .isAnchored = false,
            .isDynamicRow = false,
            .nikudText = nullptr,
            .animationPlayMode = nullptr,
            .animationLineMode = nullptr,
            .animationShowBackground = nullptr,
            .gridColumn = 0,
            .gridRow = 0,
            .gridColumnSpan = 1,
            .gridRowSpan = 1,
            .createdAt = local(2020, 1, 1, 0, 0),
            .updatedAt = local(2020, 1, 1, 0, 0),
        });
        QCOMPARE(changed.source, full.source);
        QCOMPARE(changed.isCorePack, full.isCorePack);
        QCOMPARE(changed.sortOrder, full.sortOrder);
        QCOMPARE(changed.deletedAt, full.deletedAt);
        QCOMPARE(changed.id, QStringLiteral("x"));
        QVERIFY(!changed.navigationBoardId);
        QCOMPARE(changed.gridColumnSpan, 1);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication with no GUI. The .moc include is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestTileEntity)
#include "test_tile_entity.moc"
