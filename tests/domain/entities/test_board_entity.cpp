/*
 * Tests how BoardEntity reads and writes its JSON object, its sync form and copyWith. Helper
 * functions build a minimal board, a board with every field set, and the minimal JSON object that
 * fromJson accepts. compareAllFields checks two boards field by field. Data-driven slots apply one
 * JSON edit per row to minimalJson, then check either the entity or its toJson output.
 * initTestCase fixes the process time zone first, and the UTC texts expected from local times in
 * later slots depend on it.
 */
#include <QTest>
#include <ctime>
#include <limits>

#include "core/util/json_format_exception.h"
#include "domain/entities/board_entity.h"
#include "support/entity_test_helpers.h"

using namespace tovaka;
using Json = nlohmann::ordered_json;

namespace {

// Every key toJson writes, in the order it writes them. With an ordered_json the order is part of
// the output, so toJsonHasAllKeysInOrder compares the list itself, not just the set. The 35
// entries also drive nullValuesReadAsDefaults and, minus kSyncRemovedKeys, the expected sync key
// list. syncMode is not among them.
const QStringList kJsonKeys = {"id",
                               "name",
                               "description",
                               "gridColumns",
                               "gridRows",
                               "backgroundColor",
                               "keepBackgroundOnNavigation",
                               "showReadingLine",
                               "readingLinePosition",
                               "readingLineDisplayMode",
                               "defaultTileShape",
                               "defaultTextScale",
                               "defaultImageScale",
                               "tileDisplayMode",
                               "visibleColumns",
                               "corePackColumns",
                               "dynamicRowEnabled",
                               "dynamicRowColor",
                               "creationMethod",
                               "isTemplate",
                               "isLocked",
                               "sortOrder",
                               "isFolder",
                               "folderId",
                               "folderColor",
                               "cardBorderColor",
                               "createdAt",
                               "updatedAt",
                               "deletedAt",
                               "lastSyncedAt",
                               "remoteRole",
                               "remoteCounterpartUserId",
                               "remoteCounterpartEmail",
                               "accountUserId",
                               "serverRevisionUs"};

// The six keys toSyncJson leaves out, so the sync object has 35 - 6 = 29 keys.
const QStringList kSyncRemovedKeys = {"lastSyncedAt",           "remoteRole",    "remoteCounterpartUserId",
                                      "remoteCounterpartEmail", "accountUserId", "serverRevisionUs"};

using tovaka::test::keysOf;
using tovaka::test::local;
using tovaka::test::textOf;

// The result of fromUtcFields is dereferenced without a check, so callers pass only valid calendar
// fields.
Timestamp utc(int y, int mo, int d, int h, int mi, int s = 0, int us = 0) {
    return *Timestamp::fromUtcFields(y, mo, d, h, mi, s, us);
}

// Sets only the four fields fromJson requires; every other field keeps the struct's default, which
// is also what minimalJson must read to.
BoardEntity minimalBoard() {
    return BoardEntity{.id = QStringLiteral("b-1"),
                       .name = QStringLiteral("Food"),
                       .createdAt = local(2024, 1, 15, 10, 0),
                       .updatedAt = local(2024, 1, 15, 10, 0)};
}

// Every field away from its default, local and UTC times mixed, microseconds in some.
BoardEntity fullBoard() {
    // The sortOrder of -7 exercises a negative value within range, serverRevisionUs is larger than
    // any 32-bit integer, and the one-microsecond lastSyncedAt needs all six fraction digits to
    // survive a round trip.
    return BoardEntity{
        .id = QStringLiteral("9b2f6a1e-3c4d-4e5f-8a9b-0c1d2e3f4a5b"),
        .name = QStringLiteral("אוכל"),
        .description = QStringLiteral("tovaka_pack"),
        .gridColumns = 6,
        .gridRows = 5,
        .backgroundColor = QStringLiteral("#FF112233"),
        .keepBackgroundOnNavigation = true,
        .showReadingLine = false,
        .readingLinePosition = ReadingLinePosition::bottom,
        .readingLineDisplayMode = ReadingLineDisplayMode::wordOnly,
        .defaultTileShape = TileShape::ellipse,
        .defaultTextScale = 1.25,
        .defaultImageScale = 0.75,
        .tileDisplayMode = TileDisplayMode::pictureOnly,
        .visibleColumns = 3,
        .corePackColumns = 2,
        .dynamicRowEnabled = true,
        .dynamicRowColor = QStringLiteral("#ABCDEF"),
        .creationMethod = QStringLiteral("ai"),
        .isTemplate = true,
        .isLocked = true,
        .sortOrder = -7,
        .isFolder = true,
        .folderId = QStringLiteral("folder-1"),
        .folderColor = QStringLiteral("#123456"),
        .cardBorderColor = QStringLiteral("#654321"),
        .syncMode = BoardSyncMode::synced,
        .createdAt = local(2024, 1, 15, 10, 30, 45, 123456),
        .updatedAt = utc(2024, 2, 1, 8, 0, 0, 120000),
        .deletedAt = local(2024, 3, 1, 12, 0, 1),
        .lastSyncedAt = utc(2024, 3, 2, 0, 0, 0, 1),
        .remoteRole = QStringLiteral("received"),
        .remoteCounterpartUserId = QStringLiteral("user-2"),
        .remoteCounterpartEmail = QStringLiteral("a@example.org"),
        .accountUserId = QStringLiteral("user-1"),
        .serverRevisionUs = Q_INT64_C(1717000000123456),
    };
}

// The same four required values as minimalBoard; the times carry no zone suffix, so they read as
// local times.
Json minimalJson() {
    return Json{{"id", "b-1"},
                {"name", "Food"},
                {"createdAt", "2024-01-15T10:00:00.000"},
                {"updatedAt", "2024-01-15T10:00:00.000"}};
}

// Compares with == and stringizes the field name into the failure message. On failure QVERIFY2
// returns from compareAllFields only, so the calling slot keeps running after its first mismatch
// is recorded.
#define SAME(field) QVERIFY2(actual.field == expected.field, #field)

// Checks 36 fields: each JSON key plus syncMode, which toJson never writes. A field added to
// BoardEntity needs a line here, or the round-trip tests cannot notice it going missing.
void compareAllFields(const BoardEntity& actual, const BoardEntity& expected) {
    SAME(id);
    SAME(name);
    SAME(description);
    SAME(gridColumns);
    SAME(gridRows);
    SAME(backgroundColor);
    SAME(keepBackgroundOnNavigation);
    SAME(showReadingLine);
    SAME(readingLinePosition);
    SAME(readingLineDisplayMode);
    SAME(defaultTileShape);
    SAME(defaultTextScale);
    SAME(defaultImageScale);
    SAME(tileDisplayMode);
    SAME(visibleColumns);
    SAME(corePackColumns);
    SAME(dynamicRowEnabled);
    SAME(dynamicRowColor);
    SAME(creationMethod);
    SAME(isTemplate);
    SAME(isLocked);
    SAME(sortOrder);
    SAME(isFolder);
    SAME(folderId);
    SAME(folderColor);
    SAME(cardBorderColor);
    SAME(syncMode);
    // Timestamp equality includes the local/UTC flag.
    SAME(createdAt);
    SAME(updatedAt);
    SAME(deletedAt);
    SAME(lastSyncedAt);
    SAME(remoteRole);
    SAME(remoteCounterpartUserId);
    SAME(remoteCounterpartEmail);
    SAME(accountUserId);
    SAME(serverRevisionUs);
}

#undef SAME

}  // namespace

// QtTest runs each private slot as a test, with each _data slot supplying the rows for the slot of
// the same name, and initTestCase before all of them.
class TestBoardEntity : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A fixed zone at UTC+2 without daylight saving, so local texts and the UTC forms are predictable.
        qputenv("TZ", "EET-2");
        // tzset makes the C library reread TZ after qputenv, so the zone is in effect before any
        // slot turns a local time into text or UTC.
        tzset();
    }

    void minimalObjectGivesDefaults() {
        const BoardEntity b = BoardEntity::fromJson(minimalJson());
        QCOMPARE(b.id, QStringLiteral("b-1"));
        QCOMPARE(b.name, QStringLiteral("Food"));
        // Absent keys take the defaults: a 4 by 4 grid, scales of 1.0, the top reading line,
        // picture-and-word modes, and false for every flag.
        QCOMPARE(b.gridColumns, 4);
        QCOMPARE(b.gridRows, 4);
        QCOMPARE(b.backgroundColor, QStringLiteral("#FAF8F5"));
        QVERIFY(b.showReadingLine);
        QCOMPARE(b.readingLinePosition, ReadingLinePosition::top);
        QCOMPARE(b.readingLineDisplayMode, ReadingLineDisplayMode::pictureAndWord);
        QCOMPARE(b.defaultTileShape, TileShape::rounded);
        QCOMPARE(b.defaultTextScale, 1.0);
        QCOMPARE(b.defaultImageScale, 1.0);
        QCOMPARE(b.tileDisplayMode, TileDisplayMode::pictureAndWord);
        QCOMPARE(b.creationMethod, QStringLiteral("unknown"));
        QVERIFY(!b.keepBackgroundOnNavigation && !b.dynamicRowEnabled && !b.isTemplate && !b.isLocked && !b.isFolder);
        QCOMPARE(b.visibleColumns, 0);
        QCOMPARE(b.corePackColumns, 0);
        QCOMPARE(b.sortOrder, 0);
        QCOMPARE(b.syncMode, BoardSyncMode::synced);
        QVERIFY(!b.description && !b.dynamicRowColor && !b.folderId && !b.folderColor && !b.cardBorderColor);
        QVERIFY(!b.deletedAt && !b.lastSyncedAt && !b.serverRevisionUs);
        QVERIFY(!b.remoteRole && !b.remoteCounterpartUserId && !b.remoteCounterpartEmail && !b.accountUserId);
        // The createdAt text had no zone, so it reads as a local time and isUtc is false; a "Z"
        // suffix would make it UTC instead (see the "UTC time" row of readsValuesLeniently).
        QCOMPARE(b.createdAt, local(2024, 1, 15, 10, 0));
        QVERIFY(!b.createdAt.isUtc());

        // A board built in code gets the same defaults.
        compareAllFields(minimalBoard(), b);
    }

    // An explicit null counts like an absent key for every optional field: "description": null
    // gives no description, and "gridColumns": null gives 4.
    void nullValuesReadAsDefaults() {
        Json json = minimalJson();
        for (const QString& key : kJsonKeys) {
            // Only keys missing from minimalJson become null. id, name and the two times keep
            // their values, because a null there throws (see strictTypeFailures).
            if (!json.contains(key.toStdString())) json[key.toStdString()] = nullptr;
        }
        compareAllFields(BoardEntity::fromJson(json), minimalBoard());
    }

    // A board that comes from outside (another device, another account) may carry any number: the grid and its
    // column counts come in as a board can have them, the sort order within a range that leaves room to add.
    void numbersComeInWithinTheLimits_data() {
        // Each row sets one key to a number and gives the number that must come back out.
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("expected");
        // INT_MAX and INT_MIN are widened to qint64 to fit the column type. The rows pin the
        // clamps: the grid, visible and core column counts stop at 16, columns and rows start at
        // 1, and visible columns start at 0.
        const qint64 most = std::numeric_limits<int>::max();
        const qint64 least = std::numeric_limits<int>::min();
        QTest::newRow("columns, largest") << "gridColumns" << most << qint64(16);
        QTest::newRow("columns, none") << "gridColumns" << qint64(0) << qint64(1);
        QTest::newRow("columns, as given") << "gridColumns" << qint64(7) << qint64(7);
        QTest::newRow("rows, largest") << "gridRows" << most << qint64(16);
        QTest::newRow("rows, smallest") << "gridRows" << least << qint64(1);
        QTest::newRow("visible columns, largest") << "visibleColumns" << most << qint64(16);
        QTest::newRow("visible columns, below none") << "visibleColumns" << qint64(-1) << qint64(0);
        QTest::newRow("core columns, largest") << "corePackColumns" << most << qint64(16);
        // The sort order is held within plus or minus 1 << 30, that is 1073741824. So INT_MAX
        // comes back as 1073741824 and INT_MIN as -1073741824, while -12 passes unchanged.
        QTest::newRow("sort order, largest") << "sortOrder" << most << qint64(1 << 30);
        QTest::newRow("sort order, smallest") << "sortOrder" << least << -qint64(1 << 30);
        QTest::newRow("sort order, as given") << "sortOrder" << qint64(-12) << qint64(-12);
    }
    // The value goes through fromJson and comes out of toJson, so the test pins the value as
    // written back, whichever of the two steps does the clamping.
    void numbersComeInWithinTheLimits() {
        QFETCH(QString, key);
        QFETCH(qint64, value);
        QFETCH(qint64, expected);
        Json json = minimalJson();
        json[key.toStdString()] = value;
        QCOMPARE(BoardEntity::fromJson(json).toJson().at(key.toStdString()).get<qint64>(), expected);
    }

    // Values of the right JSON type with unknown content are not errors. An enum name that does
    // not match exactly, including by case, falls back to the field's default, unlike the wrong
    // types in strictTypeFailures, which throw.
    void readsValuesLeniently_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");  // JSON text
        QTest::addColumn<QString>("field");  // what to check, see below
        QTest::addColumn<QString>("expected");
        // A syncMode key in the input has no effect; the board keeps synced.
        QTest::newRow("syncMode ignored") << "syncMode"
                                          << R"("localOnly")"
                                          << "syncMode"
                                          << "synced";
        // An integer is accepted for a real field. QString::number(2.0) writes "2", which is why
        // the expected text has no fraction.
        QTest::newRow("integer scale") << "defaultTextScale"
                                       << "2"
                                       << "defaultTextScale"
                                       << "2";
        QTest::newRow("real scale") << "defaultImageScale"
                                    << "0.5"
                                    << "defaultImageScale"
                                    << "0.5";
        QTest::newRow("unknown position") << "readingLinePosition"
                                          << R"("middle")"
                                          << "readingLinePosition"
                                          << "top";
        QTest::newRow("wrong-case position") << "readingLinePosition"
                                             << R"("Bottom")"
                                             << "readingLinePosition"
                                             << "top";
        QTest::newRow("wrong-case tile mode") << "tileDisplayMode"
                                              << R"("WordOnly")"
                                              << "tileDisplayMode"
                                              << "pictureAndWord";
        QTest::newRow("unknown shape") << "defaultTileShape"
                                       << R"("hexagon")"
                                       << "defaultTileShape"
                                       << "rounded";
        QTest::newRow("unknown line mode") << "readingLineDisplayMode"
                                           << R"("big")"
                                           << "readingLineDisplayMode"
                                           << "pictureAndWord";
        QTest::newRow("known line mode") << "readingLineDisplayMode"
                                         << R"("pictureOnly")"
                                         << "readingLineDisplayMode"
                                         << "pictureOnly";
        QTest::newRow("UTC time") << "updatedAt"
                                  << R"("2024-01-15T08:00:00.000Z")"
                                  << "updatedAt"
                                  << "2024-01-15T08:00:00.000Z";
        // An offset is converted to UTC and written back with "Z": 10:00 at +02:00 becomes 08:00Z.
        QTest::newRow("offset time is UTC") << "updatedAt"
                                            << R"("2024-01-15T10:00:00+02:00")"
                                            << "updatedAt"
                                            << "2024-01-15T08:00:00.000Z";
        // A key fromJson does not know is skipped without error; gridColumns, checked instead,
        // stays at its default of 4.
        QTest::newRow("unknown key ignored") << "colour"
                                             << "42"
                                             << "gridColumns"
                                             << "4";
    }
    void readsValuesLeniently() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        Json json = minimalJson();
        json[key.toStdString()] = Json::parse(value.toStdString());
        const BoardEntity b = BoardEntity::fromJson(json);
        const Json written = b.toJson();
        QString actual;
        // syncMode, the two scales and gridColumns are read from the entity, syncMode because
        // toJson does not write it. Every other field is read back as a string from toJson's
        // output.
        if (field == u"syncMode")
            actual = storedName(b.syncMode);
        else if (field == u"defaultTextScale")
            actual = QString::number(b.defaultTextScale);
        else if (field == u"defaultImageScale")
            actual = QString::number(b.defaultImageScale);
        else if (field == u"gridColumns")
            actual = QString::number(b.gridColumns);
        else
            actual = QString::fromStdString(written.at(field.toStdString()).get<std::string>());
        QCOMPARE(actual, expected);
    }

    // The opposite of lenient reading: fromJson throws for a required key that is missing or null,
    // a value of the wrong JSON type, or a time text that does not parse.
    void strictTypeFailures_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");  // JSON text; empty removes the key
        QTest::newRow("id missing") << "id"
                                    << "";
        QTest::newRow("id null") << "id"
                                 << "null";
        QTest::newRow("id number") << "id"
                                   << "12";
        QTest::newRow("name missing") << "name"
                                      << "";
        QTest::newRow("name bool") << "name"
                                   << "true";
        QTest::newRow("createdAt missing") << "createdAt"
                                           << "";
        QTest::newRow("createdAt null") << "createdAt"
                                        << "null";
        QTest::newRow("createdAt number") << "createdAt"
                                          << "1705312800";
        QTest::newRow("createdAt not a date") << "createdAt"
                                              << R"("yesterday")";
        QTest::newRow("updatedAt missing") << "updatedAt"
                                           << "";
        QTest::newRow("updatedAt invalid") << "updatedAt"
                                           << R"("2024-13-45T10:00:00")";
        QTest::newRow("deletedAt invalid") << "deletedAt"
                                           << R"("soon")";
        QTest::newRow("lastSyncedAt invalid") << "lastSyncedAt"
                                              << R"("")";
        QTest::newRow("lastSyncedAt number") << "lastSyncedAt"
                                             << "0";
        QTest::newRow("gridColumns text") << "gridColumns"
                                          << R"("4")";
        // Integer fields reject reals even when the fraction is zero. They also reject 4294967296,
        // which is 2^32 and outside a 32-bit int.
        QTest::newRow("gridRows real") << "gridRows"
                                       << "4.0";
        QTest::newRow("gridRows too large") << "gridRows"
                                            << "4294967296";
        QTest::newRow("sortOrder real") << "sortOrder"
                                        << "1.5";
        QTest::newRow("serverRevisionUs real") << "serverRevisionUs"
                                               << "1.0";
        QTest::newRow("serverRevisionUs text") << "serverRevisionUs"
                                               << R"("123")";
        QTest::newRow("defaultTextScale text") << "defaultTextScale"
                                               << R"("1.0")";
        // Bool fields take only JSON booleans, not 1 or the text "true".
        QTest::newRow("isTemplate number") << "isTemplate"
                                           << "1";
        QTest::newRow("showReadingLine text") << "showReadingLine"
                                              << R"("true")";
        // An enum key holding a number throws, whereas an unknown name only falls back (see
        // readsValuesLeniently).
        QTest::newRow("readingLinePosition number") << "readingLinePosition"
                                                    << "0";
        QTest::newRow("description number") << "description"
                                            << "5";
        QTest::newRow("folderId object") << "folderId"
                                         << "{}";
        QTest::newRow("backgroundColor array") << "backgroundColor"
                                               << "[]";
    }
    // Besides throwing JsonFormatException, fromJson must put the key's name in the message, so a
    // failing row shows which field was bad.
    void strictTypeFailures() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        Json json = minimalJson();
        // An empty value column removes the key instead of setting it.
        if (value.isEmpty())
            json.erase(key.toStdString());
        else
            json[key.toStdString()] = Json::parse(value.toStdString());
        try {
            BoardEntity::fromJson(json);
            // Reached only when fromJson returned; an exception of another type is not caught
            // here, and QtTest counts it as a failure.
            QFAIL("no exception");
        } catch (const JsonFormatException& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(key), e.what());
        }
    }

    // The top-level value must be an object; an array or a string throws.
    void notAnObjectFails() {
        QVERIFY_THROWS_EXCEPTION(JsonFormatException, BoardEntity::fromJson(Json::array()));
        QVERIFY_THROWS_EXCEPTION(JsonFormatException, BoardEntity::fromJson(Json("board")));
    }

    // minimalBoard writes all 35 keys: optional fields appear as explicit nulls rather than being
    // left out, and syncMode is never written.
    void toJsonHasAllKeysInOrder() {
        const Json json = minimalBoard().toJson();
        QCOMPARE(json.size(), std::size_t(35));
        QCOMPARE(keysOf(json), kJsonKeys);
        QVERIFY(json.at("description").is_null());
        QVERIFY(json.at("serverRevisionUs").is_null());
        QVERIFY(json.at("deletedAt").is_null());
        QVERIFY(!json.contains("syncMode"));
        // Integer fields stay JSON integers, and scales are written as floats even at 1.0.
        QVERIFY(json.at("gridColumns").is_number_integer());
        QVERIFY(json.at("defaultTextScale").is_number_float());
        // Local times are written without a zone.
        QCOMPARE(textOf(json.at("createdAt")), QStringLiteral("2024-01-15T10:00:00.000"));
        // Scales stay reals in the text form too.
        const std::string text = json.dump();
        // The dumped text is checked too, so a real 1.0 must appear as 1.0 and not 1, and a reader
        // of the text still sees a real. The trailing comma pins the whole value.
        QVERIFY2(text.find(R"("defaultTextScale":1.0,)") != std::string::npos, text.c_str());
        QVERIFY(text.find(R"("gridColumns":4,)") != std::string::npos);
        QVERIFY(text.find(R"("showReadingLine":true,)") != std::string::npos);
    }

    // fullBoard's enum values are written by their stored names, and its times keep their
    // precision and zone.
    void toJsonWritesValues() {
        const Json json = fullBoard().toJson();
        QCOMPARE(textOf(json.at("readingLinePosition")), QStringLiteral("bottom"));
        QCOMPARE(textOf(json.at("defaultTileShape")), QStringLiteral("ellipse"));
        QCOMPARE(textOf(json.at("tileDisplayMode")), QStringLiteral("pictureOnly"));
        QCOMPARE(json.at("serverRevisionUs").get<qint64>(), Q_INT64_C(1717000000123456));
        QVERIFY(json.at("serverRevisionUs").is_number_integer());
        // Fraction digits follow precision: 123456 microseconds give six digits, 120000 give
        // ".120" with three, and one microsecond gives ".000001". UTC times end in "Z"; local ones
        // have no suffix.
        QCOMPARE(textOf(json.at("createdAt")), QStringLiteral("2024-01-15T10:30:45.123456"));
        QCOMPARE(textOf(json.at("updatedAt")), QStringLiteral("2024-02-01T08:00:00.120Z"));
        QCOMPARE(textOf(json.at("lastSyncedAt")), QStringLiteral("2024-03-02T00:00:00.000001Z"));
        // A non-ASCII name passes through unchanged.
        QCOMPARE(textOf(json.at("name")), QStringLiteral("אוכל"));
    }

    void roundTripReproducesEveryField() {
        const BoardEntity full = fullBoard();
        // Reading toJson's output must rebuild every field, including whether each time is local
        // or UTC.
        compareAllFields(BoardEntity::fromJson(full.toJson()), full);
        // Through text as well, as undo snapshots and exports store it.
        compareAllFields(BoardEntity::fromJson(Json::parse(full.toJson().dump())), full);
        compareAllFields(BoardEntity::fromJson(minimalBoard().toJson()), minimalBoard());
    }

    // syncMode is not part of toJson, so a localOnly board reads back as the default synced.
    void roundTripDropsLocalOnlySyncMode() {
        const BoardEntity b = minimalBoard().copyWith({.syncMode = BoardSyncMode::localOnly});
        QCOMPARE(b.syncMode, BoardSyncMode::localOnly);
        QCOMPARE(BoardEntity::fromJson(b.toJson()).syncMode, BoardSyncMode::synced);
    }

    // The sync form keeps 29 of the 35 keys, in the same order, and writes every time as UTC.
    void toSyncJsonWritesUtcAndDropsAccountKeys() {
        const BoardEntity full = fullBoard();
        const Json sync = full.toSyncJson();
        QCOMPARE(sync.size(), std::size_t(29));
        QStringList expectedKeys = kJsonKeys;
        for (const QString& key : kSyncRemovedKeys) expectedKeys.removeOne(key);
        QCOMPARE(keysOf(sync), expectedKeys);
        QVERIFY(!sync.contains("accountUserId"));
        // Local 10:30 at UTC+2 is 08:30 UTC; a UTC time stays as it is.
        QCOMPARE(textOf(sync.at("createdAt")), QStringLiteral("2024-01-15T08:30:45.123456Z"));
        QCOMPARE(textOf(sync.at("updatedAt")), QStringLiteral("2024-02-01T08:00:00.120Z"));
        // The local deletedAt of 12:00:01 becomes 10:00:01Z under the same two-hour offset.
        QCOMPARE(textOf(sync.at("deletedAt")), QStringLiteral("2024-03-01T10:00:01.000Z"));
        QCOMPARE(textOf(sync.at("name")), full.name);

        // The sync form reads back to the same instants.
        const BoardEntity back = BoardEntity::fromJson(sync);
        // The times read back as UTC, so compareAllFields would fail on the local/UTC flag;
        // isAtSameMomentAs checks the instant instead.
        QVERIFY(back.createdAt.isUtc());
        QVERIFY(back.createdAt.isAtSameMomentAs(full.createdAt));
        QVERIFY(back.deletedAt->isAtSameMomentAs(*full.deletedAt));
    }

    void toSyncJsonOfMinimalBoard() {
        const Json sync = minimalBoard().toSyncJson();
        QCOMPARE(sync.size(), std::size_t(29));
        // A local 10:00 at UTC+2 becomes 08:00Z. serverRevisionUs is left out of the sync form
        // even though toJson writes it as null.
        QCOMPARE(textOf(sync.at("createdAt")), QStringLiteral("2024-01-15T08:00:00.000Z"));
        QVERIFY(sync.at("deletedAt").is_null());
        QVERIFY(!sync.contains("accountUserId"));
        QVERIFY(!sync.contains("serverRevisionUs"));
    }

    // copyWith's argument gives each field a state. Leaving a field out keeps the current value, a
    // value replaces it, and for optional fields nullptr or clear empties it.
    void copyWithThreeStates() {
        const BoardEntity full = fullBoard();

        const BoardEntity kept = full.copyWith({});
        compareAllFields(kept, full);

        // Clearing folderId does not touch folderColor; each field changes on its own.
        const BoardEntity outOfFolder = full.copyWith({.folderId = nullptr});
        QVERIFY(!outOfFolder.folderId);
        QCOMPARE(outOfFolder.folderColor, full.folderColor);

        // clear and nullptr both empty an optional field, and fields not named (accountUserId
        // here) keep their values.
        const BoardEntity cleared = full.copyWith({.description = clear, .serverRevisionUs = nullptr});
        QVERIFY(!cleared.description);
        QVERIFY(!cleared.serverRevisionUs);
        QCOMPARE(cleared.accountUserId, full.accountUserId);

        const BoardEntity moved =
            minimalBoard().copyWith({.folderId = QStringLiteral("f-2"), .lastSyncedAt = utc(2024, 5, 1, 0, 0)});
        QCOMPARE(moved.folderId, std::optional(QStringLiteral("f-2")));
        QCOMPARE(moved.lastSyncedAt, std::optional(utc(2024, 5, 1, 0, 0)));

        // Fields that cannot be cleared: nothing keeps them.
        const BoardEntity named = full.copyWith({.name = std::nullopt, .gridColumns = 8});
        QCOMPARE(named.name, full.name);
        QCOMPARE(named.gridColumns, 8);
        QCOMPARE(named.gridRows, full.gridRows);
        // A null for a field that cannot be cleared keeps it too, rather than blanking the text.
        const BoardEntity nulled = full.copyWith({.name = nullptr, .backgroundColor = nullptr});
        QCOMPARE(nulled.name, full.name);
        QCOMPARE(nulled.backgroundColor, full.backgroundColor);
    }

    // The argument sets every field except corePackColumns, isFolder and deletedAt. The test
    // expects those three to come through from full unchanged, while named fields such as id,
    // syncMode, sortOrder and the cleared accountUserId take their new values.
    void copyWithNeverChangesFixedFields() {
        const BoardEntity full = fullBoard();
        const BoardEntity changed = full.copyWith({
            .id = QStringLiteral("other"),
            .name = QStringLiteral("Other"),
            .description = nullptr,
            .gridColumns = 1,
            .gridRows = 1,
            .backgroundColor = QStringLiteral("#000000"),
            .keepBackgroundOnNavigation = false,
            .showReadingLine = true,
            .readingLinePosition = ReadingLinePosition::top,
            .readingLineDisplayMode = ReadingLineDisplayMode::pictureAndWord,
            .defaultTileShape = TileShape::square,
            .defaultTextScale = 1.0,
            .defaultImageScale = 1.0,
            .tileDisplayMode = TileDisplayMode::wordOnly,
            .visibleColumns = 0,
            .dynamicRowEnabled = false,
            .dynamicRowColor = nullptr,
            .creationMethod = QStringLiteral("scratch"),
            .isTemplate = false,
            .isLocked = false,
            .sortOrder = 1,
            .folderId = nullptr,
            .folderColor = nullptr,
            .cardBorderColor = nullptr,
            .syncMode = BoardSyncMode::localOnly,
            .createdAt = utc(2020, 1, 1, 0, 0),
            .updatedAt = utc(2020, 1, 1, 0, 0),
            .lastSyncedAt = nullptr,
            .remoteRole = nullptr,
            .remoteCounterpartUserId = nullptr,
            .remoteCounterpartEmail = nullptr,
            .accountUserId = nullptr,
            .serverRevisionUs = nullptr,
        });
        QCOMPARE(changed.corePackColumns, full.corePackColumns);
        QCOMPARE(changed.isFolder, full.isFolder);
        QCOMPARE(changed.deletedAt, full.deletedAt);
        QCOMPARE(changed.id, QStringLiteral("other"));
        QCOMPARE(changed.syncMode, BoardSyncMode::localOnly);
        QCOMPARE(changed.sortOrder, 1);
        QVERIFY(!changed.accountUserId);
    }
};

// Generates main with a QCoreApplication, no GUI, and runs TestBoardEntity.
QTEST_GUILESS_MAIN(TestBoardEntity)
#include "test_board_entity.moc"
