#include <QCoro/QCoroTask>
#include <QtTest>

#include "data/database/app_database.h"
#include "data/database/database_exception.h"
#include "data/database/migrations.h"
#include "data/services/debug_log_service.h"
#include "platform/system_sqlite_library.h"
#include "support/await_task.h"
#include "support/old_schema_fixtures.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::openRawFile;
using tovaka::test::writeOldSchemaFile;

namespace {

// Column name → "TYPE notnull default pk", so that a mismatch shows which column differs and how.
using TableShape = QMap<QString, QString>;
using FileShape = QMap<QString, TableShape>;

// Gives each SqlValue one text form for shapes, dumps and comparisons: NULL as "NULL", integers in
// decimal (1700000000 stays 1700000000), doubles through QString::number, text unchanged and
// anything else as <blob>.
QString show(const SqlValue& v) {
    if (isNull(v)) return QStringLiteral("NULL");
    if (auto* n = std::get_if<qint64>(&v)) return QString::number(*n);
    if (auto* d = std::get_if<double>(&v)) return QString::number(*d);
    if (auto* s = std::get_if<QString>(&v)) return *s;
    return QStringLiteral("<blob>");
}

// Names come sorted alphabetically, leaving out SQLite's own sqlite_ tables so shapes and dumps
// hold only schema tables.
QStringList tablesOf(SqlConnection& c) {
    QStringList names;
    for (auto& row :
         c.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name").rows)
        names << std::get<QString>(row[0]);
    return names;
}

FileShape shapeOf(SqlConnection& c) {
    FileShape shape;
    for (const QString& table : tablesOf(c)) {
        TableShape columns;
        for (auto& r :
             c.query("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)", {table}).rows)
            columns.insert(show(r[0]),
                           QStringLiteral("%1 %2 %3 %4").arg(show(r[1]), show(r[2]), show(r[3]), show(r[4])));
        shape.insert(table, columns);
    }
    return shape;
}

// Every table's declaration and rows, to tell whether a file changed at all.
QString dumpOf(SqlConnection& c) {
    QString out;
    // Covers every sqlite_master entry, not only tables, so views, triggers and indexes such as
    // those breakSql adds are part of the dump.
    for (auto& r : c.query("SELECT name, sql FROM sqlite_master ORDER BY name").rows)
        out += show(r[0]) + ": " + show(r[1]) + "\n";
    for (const QString& table : tablesOf(c)) {
        // Names come from the fixture's own tables.
        for (auto& row : c.query(("SELECT * FROM \"" + table + "\" ORDER BY rowid").toStdString()).rows) {
            QStringList values;
            for (auto& v : row) values << show(v);
            out += table + ": " + values.join('|') + "\n";
        }
    }
    return out;
}

// Returns the first column of the first row, rendered by show.
QString text(SqlConnection& c, const char* sql) { return show(c.scalar(sql)); }

// One row in every table the version has, through the columns every version has.
void seed(SqlConnection& c, int version) {
    // Tile t1 points at board b1, and all timestamps are 100 and 200, so the upgrade test can
    // check they were carried over.
    c.executeScript(
        "INSERT INTO boards (id, name, created_at, updated_at) VALUES ('b1', 'Home', 100, 200);"
        "INSERT INTO tiles (id, board_id, word_hebrew, word_category, created_at, updated_at) "
        "VALUES ('t1', 'b1', 'שלום', 'social', 100, 200);"
        "INSERT INTO user_settings (id, created_at, updated_at) VALUES ('s1', 100, 200);"
        "INSERT INTO word_entries (id, word_hebrew, category, created_at, updated_at) "
        "VALUES ('w1', 'בית', 'places', 100, 200);");
    // Files below version 7 get no undo row, which the upgrade test expects as a count of 0.
    if (version >= 7)
        c.executeScript(
            "INSERT INTO undo_entries (id, board_id, sequence_number, action_type, action_label, "
            "before_snapshot, after_snapshot, created_at) VALUES ('u1', 'b1', 1, 'edit', 'x', '{}', '{}', 100)");
}

QStringList logLines(DebugLogService& log) {
    QCoreApplication::processEvents();  // the worker hands log lines to this thread
    QStringList lines;
    const auto entries = log.entries();
    // entries() is newest first, so walking it backwards yields lines oldest first, each as level
    // then message, for example "info [DB] onUpgrade from=7 to=43".
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) lines << it->level + " " + it->message;
    return lines;
}

}  // namespace

class TestMigrations : public QObject {
    Q_OBJECT
    SystemSqliteLibrary sqlite_;
    // Shape of a file created fresh at the current version; every upgrade is compared against it.
    FileShape fresh_;

    // Opens the folder's main file through the program's database and gives its user_version; throws what the
    // open threw.
    int open(const QString& folder, DebugLogService* log = nullptr, FileShape* shape = nullptr) {
        // The database object is destroyed when this returns, before the test opens the file raw.
        AppDatabase db([folder] { return folder; }, &sqlite_, log);
        const int version = awaitTask(db.run<int>([](SqlConnection& c) { return c.userVersion(); }));
        // Read through the same database after its first statement, so it is the shape the open
        // left behind.
        if (shape) *shape = awaitTask(db.run<FileShape>([](SqlConnection& c) { return shapeOf(c); }));
        return version;
    }

    // The failure text of an open that must fail.
    QString failingOpen(const QString& folder, DebugLogService* log) {
        try {
            open(folder, log);
        } catch (const DatabaseException& e) {
            return e.message();
        }
        // An open that succeeds gives an empty string, which no expected error text and no earlier
        // error matches.
        return {};
    }

    FileShape expectedUpgradedShape() const {
        // Upgraded files keep show_core_pack on boards as INTEGER NOT NULL DEFAULT 1, which a
        // fresh file lacks, so the expected shape is the fresh one plus that column.
        FileShape shape = fresh_;
        shape["boards"].insert("show_core_pack", "INTEGER 1 1 0");
        return shape;
    }

private Q_SLOTS:
    void initTestCase() {
        QTemporaryDir tmp;
        // A new schema version is a conscious change: its upgrade step gets its tests, then this line changes.
        QCOMPARE(AppDatabase::kSchemaVersion, 43);
        // Creates a file in an empty folder and stores its shape in fresh_ for every later test.
        QCOMPARE(open(tmp.path(), nullptr, &fresh_), AppDatabase::kSchemaVersion);
        QCOMPARE(fresh_.keys(), (QStringList{"boards", "tiles", "undo_entries", "user_settings", "word_entries"}));
        // The only column expectedUpgradedShape adds must really be absent from a fresh file.
        QVERIFY(!fresh_["boards"].contains("show_core_pack"));
    }

    void upgradeReachesTheCurrentSchema_data() {
        QTest::addColumn<int>("from");
        // Each fixture version becomes one row named "from N".
        for (int v : {1, 2, 5, 7, 8, 13, 14, 15, 16, 17, 22, 23, 33, 36, 37, 41, 42}) QTest::addRow("from %d", v) << v;
    }

    void upgradeReachesTheCurrentSchema() {
        QFETCH(int, from);
        QTemporaryDir tmp;
        const QString path = tmp.filePath(AppDatabase::kFileName);
        writeOldSchemaFile(path, from);
        // The raw connection is a temporary, so it is gone at the end of this statement, before
        // the program opens the file.
        seed(*openRawFile(path), from);

        DebugLogService log;
        FileShape shape;
        // The upgrade must log exactly two lines, its start with from and to and its completion;
        // anything else logged shows up as a mismatch.
        QCOMPARE(open(tmp.path(), &log, &shape), AppDatabase::kSchemaVersion);
        QCOMPARE(shape, expectedUpgradedShape());
        QCOMPARE(
            logLines(log),
            (QStringList{QStringLiteral("info [DB] onUpgrade from=%1 to=%2").arg(from).arg(AppDatabase::kSchemaVersion),
                         QStringLiteral("info [DB] onUpgrade complete to=%1").arg(AppDatabase::kSchemaVersion)}));

        auto c = openRawFile(path);
        // Seeded rows must survive every step with their original timestamps.
        QCOMPARE(text(*c, "SELECT name || ':' || created_at || ':' || updated_at FROM boards"), "Home:100:200");
        QCOMPARE(
            text(*c, "SELECT word_hebrew || ':' || board_id || ':' || created_at FROM tiles WHERE deleted_at IS NULL"),
            "שלום:b1:100");
        // Only the steps above the file's version fill these in.
        QCOMPARE(text(*c,
                      "SELECT id || ':' || coalesce(app_language, 'NULL') || ':' || "
                      "coalesce(active_image_pack_id, 'NULL') FROM user_settings"),
                 QStringLiteral("s1:%1:%2").arg(from < 33 ? "he" : "NULL", from < 38 ? "arasaac" : "NULL"));
        QCOMPARE(text(*c, "SELECT word_hebrew || ':' || category FROM word_entries"), "בית:places");
        // Files from version 7 on were seeded with one undo row; older ones reach the current
        // schema with the table empty.
        QCOMPARE(text(*c, "SELECT count(*) FROM undo_entries"), from >= 7 ? "1" : "0");
    }

    // Starts at version 7 so the tiles rebuild runs, on a plain tile, a category tile, its child
    // and a tile already deleted.
    void rebuildKeepsCategoryAndChildTilesAsDeleted() {
        QTemporaryDir tmp;
        const QString path = tmp.filePath(AppDatabase::kFileName);
        writeOldSchemaFile(path, 7);
        openRawFile(path)->executeScript(
            "INSERT INTO boards (id, name, created_at, updated_at) VALUES ('b1', 'Home', 100, 200);"
            "INSERT INTO tiles (id, board_id, word_hebrew, word_category, image_source, image_path, arasaac_id, "
            "sound_source, sound_path, background_color, text_color, tile_shape, nikud_text, grid_column, grid_row, "
            "grid_column_span, grid_row_span, sort_order, created_at, updated_at) VALUES "
            "('plain', 'b1', 'אני', 'pronoun', 'gallery', 'p.png', 7, 'recorded', 's.m4a', '#111111', '#222222', "
            "'circle', 'אֲנִי', 2, 3, 2, 1, 5, 100, 200);"
            "INSERT INTO tiles (id, board_id, word_hebrew, word_category, is_category, created_at, updated_at) "
            "VALUES ('category', 'b1', 'אוכל', 'food', 1, 100, 200);"
            "INSERT INTO tiles (id, board_id, word_hebrew, word_category, parent_tile_id, created_at, updated_at) "
            "VALUES ('child', 'b1', 'תפוח', 'food', 'category', 100, 200);"
            "INSERT INTO tiles (id, board_id, word_hebrew, word_category, deleted_at, created_at, updated_at) "
            "VALUES ('gone', 'b1', 'x', 'other', 1700000000, 100, 200);");

        // The open is bracketed by two clock readings, so the deletion time the rebuild stamps can
        // be checked to lie between them, in seconds.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        QCOMPARE(open(tmp.path()), AppDatabase::kSchemaVersion);
        const qint64 after = QDateTime::currentSecsSinceEpoch();

        auto c = openRawFile(path);
        // The rebuild drops no tile, not even the category and its child.
        QCOMPARE(text(*c, "SELECT count(*) FROM tiles"), "4");
        // The plain tile keeps every value it had and gets the defaults of the newer columns:
        // tile_action addWord, is_anchored 0, is_core_pack 0, no navigation board and not deleted.
        QCOMPARE(
            text(*c,
                 "SELECT word_hebrew || '|' || image_source || '|' || image_path || '|' || arasaac_id || '|' || "
                 "sound_source || '|' || sound_path || '|' || background_color || '|' || text_color || '|' || "
                 "tile_shape || '|' || nikud_text || '|' || grid_column || '|' || grid_row || '|' || "
                 "grid_column_span || '|' || grid_row_span || '|' || sort_order || '|' || created_at || '|' || "
                 "updated_at || '|' || tile_action || '|' || is_anchored || '|' || is_core_pack || '|' || "
                 "coalesce(navigation_board_id, 'none') || '|' || coalesce(deleted_at, 'live') "
                 "FROM tiles WHERE id = 'plain'"),
            "אני|gallery|p.png|7|recorded|s.m4a|#111111|#222222|circle|אֲנִי|2|3|2|1|5|100|200|addWord|0|0|none|live");
        for (const char* id : {"category", "child"}) {
            const SqlValue deleted = c->scalar("SELECT deleted_at FROM tiles WHERE id = ?", {QString::fromLatin1(id)});
            QVERIFY2(std::holds_alternative<qint64>(deleted), id);  // the deletion text became seconds
            QVERIFY(std::get<qint64>(deleted) >= before && std::get<qint64>(deleted) <= after);
        }
        // A tile that was already deleted keeps its original seconds rather than the upgrade time.
        QCOMPARE(text(*c, "SELECT deleted_at FROM tiles WHERE id = 'gone'"), "1700000000");
    }

    void deletionTextsBecomeSeconds() {
        QTemporaryDir tmp;
        const QString path = tmp.filePath(AppDatabase::kFileName);
        // At version 22, deleted_at may hold text, seconds or NULL.
        writeOldSchemaFile(path, 22);
        openRawFile(path)->executeScript(
            "INSERT INTO tiles (id, board_id, word_hebrew, word_category, deleted_at, created_at, updated_at) VALUES "
            "('text', 'b1', 'a', 'other', '2024-02-29 23:59:59', 1, 1),"
            "('seconds', 'b1', 'b', 'other', 1700000000, 1, 1),"
            "('live', 'b1', 'c', 'other', NULL, 1, 1);");
        QCOMPARE(open(tmp.path()), AppDatabase::kSchemaVersion);

        auto c = openRawFile(path);
        // The text is read as UTC, so 2024-02-29 23:59:59 must become exactly the seconds Qt
        // computes for that UTC time; it also covers a leap day.
        const qint64 expected = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), Qt::UTC).toSecsSinceEpoch();
        QCOMPARE(c->scalar("SELECT deleted_at FROM tiles WHERE id = 'text'"), SqlValue(expected));
        // Values already in seconds and NULL values pass through unchanged.
        QCOMPARE(c->scalar("SELECT deleted_at FROM tiles WHERE id = 'seconds'"), SqlValue(qint64(1700000000)));
        QCOMPARE(c->scalar("SELECT deleted_at FROM tiles WHERE id = 'live'"), SqlValue(nullptr));
    }

    void replacedPictogramsAreRenumbered() {
        QTemporaryDir tmp;
        const QString path = tmp.filePath(AppDatabase::kFileName);
        // Only tiles whose image_source is arasaac and whose arasaac_id is one of the listed
        // numbers get a new number and an image path built from it.
        writeOldSchemaFile(path, 14);
        openRawFile(path)->executeScript(
            "INSERT INTO tiles (id, board_id, word_hebrew, word_category, image_source, arasaac_id, image_path, "
            "created_at, updated_at) VALUES "
            "('a', 'b1', 'w', 'other', 'arasaac', 5441, 'old/5441.png', 1, 1),"
            "('b', 'b1', 'w', 'other', 'arasaac', 36518, 'old/36518.png', 1, 1),"
            "('c', 'b1', 'w', 'other', 'arasaac', 34467, 'old/34467.png', 1, 1),"
            "('other source', 'b1', 'w', 'other', 'gallery', 5441, 'mine.png', 1, 1),"
            "('other number', 'b1', 'w', 'other', 'arasaac', 5442, 'old/5442.png', 1, 1);");
        QCOMPARE(open(tmp.path()), AppDatabase::kSchemaVersion);

        auto c = openRawFile(path);
        QStringList rows;
        for (auto& r : c->query("SELECT id, arasaac_id, image_path FROM tiles ORDER BY rowid").rows)
            rows << show(r[0]) + " " + show(r[1]) + " " + show(r[2]);
        // Worked: 5441 and 36518 both become 90003 with path assets/images/arasaac/90003.png, and
        // 34467 becomes 6028. The gallery tile with 5441 and the arasaac tile with 5442 keep their
        // numbers and paths.
        QCOMPARE(rows, (QStringList{"a 90003 assets/images/arasaac/90003.png",
                                    "b 90003 assets/images/arasaac/90003.png", "c 6028 assets/images/arasaac/6028.png",
                                    "other source 5441 mine.png", "other number 5442 old/5442.png"}));
    }

    void hiddenCorePackIsShownAgain() {
        QTemporaryDir tmp;
        const QString path = tmp.filePath(AppDatabase::kFileName);
        // From version 15, show_core_pack 0 must become 1 while core_pack_columns keeps its value.
        writeOldSchemaFile(path, 15);
        openRawFile(path)->executeScript(
            "INSERT INTO boards (id, name, core_pack_columns, show_core_pack, created_at, updated_at) VALUES "
            "('hidden', 'a', 2, 0, 1, 1), ('shown', 'b', 3, 1, 1, 1);");
        QCOMPARE(open(tmp.path()), AppDatabase::kSchemaVersion);
        auto c = openRawFile(path);
        // Each entry runs id, show_core_pack and core_pack_columns together, so hidden12 means the
        // hidden board now shows the core pack and still has 2 columns.
        QCOMPARE(text(*c, "SELECT group_concat(id || show_core_pack || core_pack_columns, ',') FROM boards"),
                 "hidden12,shown13");
    }

    void wrongWordPicturesAreFixed() {
        QTemporaryDir tmp;
        const QString path = tmp.filePath(AppDatabase::kFileName);
        // From version 16, arasaac tiles are matched on their exact Hebrew word and given a new
        // number and path.
        writeOldSchemaFile(path, 16);
        openRawFile(path)->executeScript(
            "INSERT INTO tiles (id, board_id, word_hebrew, word_category, image_source, arasaac_id, image_path, "
            "created_at, updated_at) VALUES "
            "('loves', 'b1', 'אוהב', 'verb', 'arasaac', 1, 'assets/images/arasaac/1.png', 1, 1),"
            "('looks', 'b1', 'מסתכלת', 'verb', 'arasaac', NULL, '', 1, 1),"
            "('stop', 'b1', 'מפסיקה', 'verb', 'arasaac', 2, 'x.png', 1, 1),"
            "('already', 'b1', 'בסדר', 'other', 'arasaac', 999, 'assets/images/arasaac/4581.png', 1, 1),"
            "('space', 'b1', 'אוהב ', 'verb', 'arasaac', 1, 'assets/images/arasaac/1.png', 1, 1),"
            "('points', 'b1', 'אוֹהֵב', 'verb', 'arasaac', 1, 'assets/images/arasaac/1.png', 1, 1),"
            "('own picture', 'b1', 'אוהב', 'verb', 'gallery', 1, 'mine.png', 1, 1);");
        QCOMPARE(open(tmp.path()), AppDatabase::kSchemaVersion);

        auto c = openRawFile(path);
        QStringList rows;
        for (auto& r : c->query("SELECT id, image_source, arasaac_id, image_path FROM tiles ORDER BY rowid").rows)
            rows << QStringList{show(r[0]), show(r[1]), show(r[2]), show(r[3])}.join(' ');
        // A missing number and an empty path are filled like any other, and a row whose path
        // already names 4581 keeps number 999. A trailing space or vowel points prevent the match,
        // and a gallery picture is left alone.
        QCOMPARE(rows, (QStringList{
                           "loves arasaac 37826 assets/images/arasaac/37826.png",
                           "looks arasaac 2474 assets/images/arasaac/2474.png",
                           "stop arasaac 7195 assets/images/arasaac/7195.png",
                           "already arasaac 999 assets/images/arasaac/4581.png",
                           "space arasaac 1 assets/images/arasaac/1.png",
                           "points arasaac 1 assets/images/arasaac/1.png",
                           "own picture gallery 1 mine.png",
                       }));
    }

    void languageAndActivePackAreFilledIn() {
        QTemporaryDir tmp;
        const QString path = tmp.filePath(AppDatabase::kFileName);
        // From version 32, app_language is filled with he, and active_image_pack_id is derived
        // from pictogram_set only where it is still NULL.
        writeOldSchemaFile(path, 32);
        // The row that already has an active pack needs the column before its version added it, as a stopped
        // earlier upgrade can leave it.
        openRawFile(path)->executeScript(
            "ALTER TABLE user_settings ADD COLUMN active_image_pack_id TEXT;"
            "INSERT INTO user_settings (id, pictogram_set, active_image_pack_id, created_at, updated_at) VALUES "
            "('arasaac set', 'arasaac', NULL, 1, 1), ('own set', 'tovaka', NULL, 2, 2),"
            "('other set', 'mulberry', NULL, 3, 3), ('chosen', 'arasaac', 'mypack', 4, 4);");
        QCOMPARE(open(tmp.path()), AppDatabase::kSchemaVersion);

        auto c = openRawFile(path);
        QStringList rows;
        for (auto& r : c->query("SELECT id, app_language, active_image_pack_id FROM user_settings ORDER BY rowid").rows)
            rows << QStringList{show(r[0]), show(r[1]), show(r[2])}.join(' ');
        // Worked: pictogram_set arasaac gives arasaac, tovaka gives tovaka and mulberry falls to
        // tovaka; the row that already chose mypack keeps it.
        QCOMPARE(rows, (QStringList{"arasaac set he arasaac", "own set he tovaka", "other set he tovaka",
                                    "chosen he mypack"}));
    }

    // An earlier build that upgraded statement by statement may have stopped after some steps without writing
    // the version: the file holds columns of a later version than its stamp says.
    void stoppedEarlierUpgradesAreFinished_data() {
        // shapeVersion is the fixture's real shape and stamped is the user_version written over
        // it. extraSql runs after seeding, and textScale is what t1's text_scale must be
        // afterwards.
        QTest::addColumn<int>("shapeVersion");
        QTest::addColumn<int>("stamped");
        QTest::addColumn<QString>("extraSql");
        QTest::addColumn<QString>("textScale");
        QTest::newRow("step 3 ran, stamped 2") << 3 << 2 << QString() << "NULL";
        QTest::newRow("step 6 ran, stamped 5") << 6 << 5 << QString() << "NULL";
        // The text_scale column already exists and holds 1.5, and finishing the upgrade must keep
        // that value.
        QTest::newRow("rebuild and step 9 ran, stamped 7")
            << 9 << 7 << QString("UPDATE tiles SET text_scale = 1.5") << "1.5";
        QTest::newRow("all but the last ran, stamped 1") << 42 << 1 << QString() << "NULL";
        QTest::newRow("step 42 ran, stamped 41") << 42 << 41 << QString() << "NULL";
        // The stamp says 42 while a column the row's name assigns to step 43 already exists; the
        // open must still succeed with the expected shape.
        QTest::newRow("step 43 ran, stamped 42")
            << 42 << 42 << QString("ALTER TABLE user_settings ADD COLUMN accessible_images INTEGER NOT NULL DEFAULT 0")
            << "NULL";
        // A tiles_new table is left as a stopped rebuild would leave it; because the final shape
        // must equal the expected one, the upgrade must not leave it behind.
        QTest::newRow("rebuild left its new table, stamped 7")
            << 7 << 7 << QString("CREATE TABLE tiles_new (id TEXT NOT NULL PRIMARY KEY, board_id TEXT)") << "NULL";
    }

    void stoppedEarlierUpgradesAreFinished() {
        QFETCH(int, shapeVersion);
        QFETCH(int, stamped);
        QFETCH(QString, extraSql);
        QFETCH(QString, textScale);
        QTemporaryDir tmp;
        const QString path = tmp.filePath(AppDatabase::kFileName);
        writeOldSchemaFile(path, shapeVersion);
        {
            auto c = openRawFile(path);
            // Seeded by shape rather than stamp, since the rows need the tables and columns the
            // file really has.
            seed(*c, shapeVersion);
            if (!extraSql.isEmpty()) c->executeScript(extraSql.toStdString());
            c->setUserVersion(stamped);
        }

        DebugLogService log;
        FileShape shape;
        QCOMPARE(open(tmp.path(), &log, &shape), AppDatabase::kSchemaVersion);
        QCOMPARE(shape, expectedUpgradedShape());
        // Only the last line is checked, and it must report completion at the current version.
        QCOMPARE(logLines(log).last(),
                 QStringLiteral("info [DB] onUpgrade complete to=%1").arg(AppDatabase::kSchemaVersion));
        auto c = openRawFile(path);
        // t1's text_scale is NULL unless extraSql set it, as the 1.5 row does.
        QCOMPARE(text(*c, "SELECT id || ':' || word_hebrew || ':' || coalesce(text_scale, 'NULL') FROM tiles"),
                 "t1:שלום:" + textScale);
        QCOMPARE(text(*c, "SELECT count(*) FROM boards"), "1");
    }

    // The failure hits the upgrade at different depths; each time the file must stay exactly as it was, fail
    // again the same way (never on a column the failed attempt added) and upgrade once the cause is gone.
    void failedUpgradeLeavesTheFileAsItWas_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("breakSql");
        QTest::addColumn<QString>("repairSql");
        QTest::addColumn<QString>("errorText");
        // Renaming the rebuilt table fails after the old one was dropped.
        QTest::newRow("inside the tiles rebuild")
            << 7 << "CREATE VIEW category_tiles AS SELECT id FROM tiles WHERE is_category = 1"
            << "DROP VIEW category_tiles"
            << "category_tiles";
        // From version 2, a trigger that aborts every update of user_settings fails the upgrade,
        // and its RAISE message becomes the error text.
        QTest::newRow("late step after the rebuild") << 2
                                                     << "CREATE TRIGGER settings_frozen BEFORE UPDATE ON user_settings "
                                                        "BEGIN SELECT RAISE(ABORT, 'settings are frozen'); END"
                                                     << "DROP TRIGGER settings_frozen"
                                                     << "settings are frozen";
        // From version 36 with word_entries dropped, the upgrade fails with an error naming the
        // table; the repair recreates it.
        QTest::newRow("table missing in step 37")
            << 36 << "DROP TABLE word_entries"
            << "CREATE TABLE word_entries (id TEXT NOT NULL PRIMARY KEY, word_hebrew TEXT NOT NULL, "
               "word_english TEXT, category TEXT NOT NULL, arasaac_id INTEGER, image_path TEXT NOT NULL DEFAULT '', "
               "tags TEXT, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, deleted_at INTEGER)"
            << "word_entries";
    }

    void failedUpgradeLeavesTheFileAsItWas() {
        QFETCH(int, from);
        QFETCH(QString, breakSql);
        QFETCH(QString, repairSql);
        QFETCH(QString, errorText);
        QTemporaryDir tmp;
        const QString path = tmp.filePath(AppDatabase::kFileName);
        writeOldSchemaFile(path, from);
        QString before;
        {
            auto c = openRawFile(path);
            seed(*c, from);
            // The dump is taken after the break, so the view, trigger or missing table it
            // introduces is part of what must stay unchanged.
            c->executeScript(breakSql.toStdString());
            before = dumpOf(*c);
        }

        DebugLogService log;
        // The first open must fail with an error that names the cause.
        const QString error = failingOpen(tmp.path(), &log);
        QVERIFY2(error.contains(errorText), qPrintable(error));
        const QStringList lines = logLines(log);
        QVERIFY(lines.size() >= 2);
        // The log shows the start line, then an error line carrying the same message the exception
        // had.
        QCOMPARE(lines[0],
                 QStringLiteral("info [DB] onUpgrade from=%1 to=%2").arg(from).arg(AppDatabase::kSchemaVersion));
        QCOMPARE(lines[1], QStringLiteral("error [DB] onUpgrade failed (from=%1 to=%2): %3")
                               .arg(from)
                               .arg(AppDatabase::kSchemaVersion)
                               .arg(error));
        QVERIFY(!lines.join('\n').contains("onUpgrade complete"));
        {
            auto c = openRawFile(path);
            // The version stamp and every declaration and row are unchanged, so every step done
            // before the failure was undone with it.
            QCOMPARE(c->userVersion(), from);
            QCOMPARE(dumpOf(*c), before);
        }

        // A second open fails with the same text, so nothing the first attempt did, such as an
        // added column, changes where or how it fails.
        QCOMPARE(failingOpen(tmp.path(), nullptr), error);

        // With the cause removed, the same file upgrades and the seeded rows are still there.
        openRawFile(path)->executeScript(repairSql.toStdString());
        QCOMPARE(open(tmp.path()), AppDatabase::kSchemaVersion);
        auto c = openRawFile(path);
        QCOMPARE(text(*c, "SELECT group_concat(id) FROM boards"), "b1");
        QCOMPARE(text(*c, "SELECT group_concat(id) FROM tiles"), "t1");
        QCOMPARE(text(*c, "SELECT group_concat(id) FROM user_settings"), "s1");
    }

    void addIfMissingAddsOnceAndTakesOnlyNames() {
        QTemporaryDir tmp;
        // A raw file with a one-column table, used outside AppDatabase.
        auto c = openRawFile(tmp.filePath("x.sqlite"));
        c->executeScript("CREATE TABLE word_entries (id TEXT NOT NULL PRIMARY KEY)");
        // Returns true when the column was added and false when it already existed; tableColumns
        // lists the names in declared order.
        QVERIFY(addColumnIfMissing(*c, "word_entries", "tovaka_id", "INTEGER"));
        QVERIFY(!addColumnIfMissing(*c, "word_entries", "tovaka_id", "INTEGER"));
        QCOMPARE(tableColumns(*c, "word_entries"), (QStringList{"id", "tovaka_id"}));

        // A table or column name that is not a plain identifier throws DatabaseException, and the
        // table still exists with the same two columns.
        QVERIFY_THROWS_EXCEPTION(DatabaseException,
                                 addColumnIfMissing(*c, "word_entries; DROP TABLE word_entries", "x", "TEXT"));
        QVERIFY_THROWS_EXCEPTION(DatabaseException, addColumnIfMissing(*c, "word_entries", "x y", "TEXT"));
        QCOMPARE(tableColumns(*c, "word_entries"), (QStringList{"id", "tovaka_id"}));
    }
};

// Runs the tests with a QCoreApplication, which the processEvents call in logLines needs.
QTEST_GUILESS_MAIN(TestMigrations)
#include "test_migrations.moc"
