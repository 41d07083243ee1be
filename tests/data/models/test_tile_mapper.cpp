/*
 * Tests TileMapper::toEntity and TileEntityMapper::toCompanion over the tiles table. A tile is
 * turned into RowValues, inserted with TileDao::insertTile, read back through
 * getAllTilesForBoardAnyState for board b1, and mapped to an entity again. Round trips compare
 * JSON dumps, so a field dropped or swapped in either direction shows up. init gives each test
 * function a fresh database in a temporary directory, and cleanup closes it before removing the
 * directory. The remaining cases pin down how stored texts become enum values, that times keep
 * whole seconds, and how far-off numbers are read.
 */
#include <QtTest>
#include <limits>

#include "data/database/app_database.h"
#include "data/database/daos/tile_dao.h"
#include "data/database/tables/tiles_table.h"
#include "data/models/tile_mapper.h"
#include "platform/system_sqlite_library.h"
#include "support/await_task.h"

using namespace tovaka;

namespace {

// Every field away from its default, so a field the mapper drops or swaps shows up.
TileEntity fullTile() {
    // deletedAt is set here, which is why readBack must also read deleted rows.
    return TileEntity{
        .id = "t1",
        .boardId = "b1",
        .wordHebrew = QStringLiteral("שלום"),
        .wordCategory = WordCategory::teal,
        .imageSource = ImageSource::aiGenerated,
        .imagePath = "media/x.png",
        .tovakaId = 42,
        .conceptId = "greet",
        .imagePinned = true,
        .arasaacId = 2652,
        .source = "ai",
        .soundSource = SoundSource::recorded,
        .soundPath = "audio/a.wav",
        .backgroundColor = "#112233",
        .textColor = "#445566",
        .borderColor = "#778899",
        .borderWidth = 2.5,
        .tileShape = TileShape::ellipse,
        .tileAction = TileAction::openUrl,
        .navigationBoardId = "b2",
        .actionTarget = "https://example.org",
        .textScale = 1.25,
        .imageScale = 0.75,
        .displayMode = TileDisplayMode::wordOnly,
        .speakOnNavigate = true,
        .isAnchored = true,
        .isCorePack = true,
        .isDynamicRow = true,
        .nikudText = QStringLiteral("שָׁלוֹם"),
        .animationPlayMode = "loop",
        .animationLineMode = "thin",
        .animationShowBackground = false,
        .gridColumn = 3,
        .gridRow = 2,
        .gridColumnSpan = 2,
        .gridRowSpan = 4,
        .sortOrder = 7,
        .createdAt = Timestamp::fromSecondsSinceEpoch(1700000000),
        .updatedAt = Timestamp::fromSecondsSinceEpoch(1700000100),
        .deletedAt = Timestamp::fromSecondsSinceEpoch(1700000200),
    };
}

// Sets only the required fields, so the optional ones must come back unset. It is also the base
// row, with id t2, that later tests edit column by column before storing.
TileEntity plainTile() {
    return TileEntity{.id = "t2",
                      .boardId = "b1",
                      .wordHebrew = "",
                      .wordCategory = WordCategory::noun,
                      .createdAt = Timestamp::fromSecondsSinceEpoch(1700000000),
                      .updatedAt = Timestamp::fromSecondsSinceEpoch(1700000000)};
}

// Gives the storedName of one enum field so data rows can state their expectations as text.
// tile_shape and display_mode are optional, so an unset one reads as <absent>, and a column not
// handled here gives a text that matches no expectation.
QString describe(const TileEntity& t, const QString& column) {
    auto opt = [](const auto& v) { return v ? storedName(*v) : QStringLiteral("<absent>"); };
    if (column == "word_category") return storedName(t.wordCategory);
    if (column == "image_source") return storedName(t.imageSource);
    if (column == "sound_source") return storedName(t.soundSource);
    if (column == "tile_action") return storedName(t.tileAction);
    if (column == "tile_shape") return opt(t.tileShape);
    if (column == "display_mode") return opt(t.displayMode);
    return QStringLiteral("<unknown column>");
}

}  // namespace

class TestTileMapper : public QObject {
    Q_OBJECT
    SystemSqliteLibrary sqlite_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<AppDatabase> db_;

    // Waits for the insert to finish, so the row is in place before readBack runs.
    void store(const RowValues& row) {
        test::awaitTask(db_->run<void>([row](SqlConnection& c) { TileDao::insertTile(c, row); }));
    }
    TileEntity readBack(const QString& id) {
        // Deleted rows included: the mapper reads every row.
        const auto rows = test::awaitTask(db_->run<std::vector<Row>>(
            [id](SqlConnection& c) { return TileDao::getAllTilesForBoardAnyState(c, "b1"); }));
        // Both test tiles belong to board b1, so scanning its tiles for the id is enough.
        for (const Row& r : rows)
            if (r.text(tiles_col::id) == id) return TileMapper::toEntity(r);
        // A missing id ends the whole test run, not just the current case.
        qFatal("tile not stored");
    }

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        const QString path = dir_->path();
        db_ = std::make_unique<AppDatabase>([path] { return path; }, &sqlite_, nullptr);
    }
    void cleanup() {
        db_.reset();
        dir_.reset();
    }

    void entityToRowAndBackKeepsEveryField_data() {
        QTest::addColumn<bool>("full");
        QTest::newRow("every field set") << true;
        QTest::newRow("optional fields absent") << false;
    }
    void entityToRowAndBackKeepsEveryField() {
        QFETCH(bool, full);
        const TileEntity tile = full ? fullTile() : plainTile();
        store(TileEntityMapper::toCompanion(tile));
        QCOMPARE(QString::fromStdString(readBack(tile.id).toJson().dump()),
                 QString::fromStdString(tile.toJson().dump()));
    }

    void timesComeBackToTheSecond() {
        TileEntity tile = plainTile();
        // 1700000000 seconds plus 999999 microseconds.
        tile.createdAt = Timestamp::fromMicrosecondsSinceEpoch(1700000000'999999);
        store(TileEntityMapper::toCompanion(tile));
        // Reads back as the bare second, so the fraction is cut off and not rounded up to the next
        // second.
        QCOMPARE(readBack(tile.id).createdAt, Timestamp::fromSecondsSinceEpoch(1700000000));
    }

    void companionGivesEveryColumnAbsentFieldsAsNull() {
        const RowValues v = TileEntityMapper::toCompanion(plainTile());
        // Every column is present, including those of absent fields; the unset optional fields
        // checked next hold SQL NULL.
        for (int i = 0; i < tilesTable().columnCount(); ++i) QVERIFY2(v.has(i), tilesTable().column(i).name.c_str());
        QVERIFY(isNull(*v.get("tile_shape")));
        QVERIFY(isNull(*v.get("display_mode")));
        QVERIFY(isNull(*v.get("deleted_at")));
        QVERIFY(isNull(*v.get("animation_show_background")));
        // A set enum is written as its stored name.
        QCOMPARE(std::get<QString>(*v.get("word_category")), QString("noun"));
    }

    void storedTextsBecomeEnumValues_data() {
        QTest::addColumn<QString>("column");
        // A null QVariant stands for SQL NULL. The expected text is the storedName of the value
        // read, or <absent> for an unset optional field.
        QTest::addColumn<QVariant>("stored");  // null: SQL NULL
        QTest::addColumn<QString>("expected");
        const QVariant null;
        // "descriptor" reads as adjective, but "Descriptor", "Noun", "social" and empty text fall
        // back to functionWord, because matching is exact and case-sensitive.
        QTest::newRow("descriptor") << "word_category" << QVariant("descriptor") << "adjective";
        QTest::newRow("Descriptor") << "word_category" << QVariant("Descriptor") << "functionWord";
        QTest::newRow("teal") << "word_category" << QVariant("teal") << "teal";
        QTest::newRow("social") << "word_category" << QVariant("social") << "functionWord";
        QTest::newRow("Noun is not lower-cased") << "word_category" << QVariant("Noun") << "functionWord";
        QTest::newRow("empty category") << "word_category" << QVariant("") << "functionWord";
        // A NULL shape stays absent, while empty or miscased text becomes rounded, so empty text
        // and NULL are read differently.
        QTest::newRow("null shape") << "tile_shape" << null << "<absent>";
        QTest::newRow("empty shape") << "tile_shape" << QVariant("") << "rounded";
        QTest::newRow("Circle") << "tile_shape" << QVariant("Circle") << "rounded";
        QTest::newRow("circle") << "tile_shape" << QVariant("circle") << "circle";
        QTest::newRow("null display mode") << "display_mode" << null << "<absent>";
        QTest::newRow("unknown display mode") << "display_mode" << QVariant("big") << "pictureAndWord";
        QTest::newRow("pictureOnly") << "display_mode" << QVariant("pictureOnly") << "pictureOnly";
        // Unknown texts fall back per column: arasaac for image_source, tts for sound_source and
        // addWord for tile_action.
        QTest::newRow("Custom source") << "image_source" << QVariant("Custom") << "arasaac";
        QTest::newRow("aiGenerated") << "image_source" << QVariant("aiGenerated") << "aiGenerated";
        QTest::newRow("unknown sound") << "sound_source" << QVariant("mp3") << "tts";
        QTest::newRow("navigate") << "tile_action" << QVariant("navigate") << "navigate";
        QTest::newRow("empty action") << "tile_action" << QVariant("") << "addWord";
    }
    void storedTextsBecomeEnumValues() {
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        RowValues row = TileEntityMapper::toCompanion(plainTile());
        // A null stored value writes SQL NULL; otherwise its text replaces that one column of the
        // plain tile.
        row.set(column.toStdString(), stored.isNull() ? SqlValue(nullptr) : SqlValue(stored.toString()));
        store(row);
        QCOMPARE(describe(readBack("t2"), column), expected);
    }

    void numbersAreNotClamped() {
        RowValues row = TileEntityMapper::toCompanion(plainTile());
        // A zero span, a negative span and a negative cell are read back exactly as stored.
        row.set("grid_column_span", qint64(0)).set("grid_row_span", qint64(-2)).set("grid_column", qint64(-1));
        store(row);
        const TileEntity t = readBack("t2");
        QCOMPARE(t.gridColumnSpan, 0);
        QCOMPARE(t.gridRowSpan, -2);
        QCOMPARE(t.gridColumn, -1);
    }

    // A row written by an older version may hold numbers at the ends of the range: read, a tile stays far off the
    // grid, but near enough that a cell plus a span never overflows, and its sort order leaves room to add.
    void farNumbersStayWithinReach() {
        RowValues row = TileEntityMapper::toCompanion(plainTile());
        // Two of these values, for grid_row and grid_column_span, are qint64 extremes that do not
        // fit in an int at all.
        row.set("grid_column", qint64(std::numeric_limits<int>::max()))
            .set("grid_row", std::numeric_limits<qint64>::min())
            .set("grid_column_span", std::numeric_limits<qint64>::max())
            .set("grid_row_span", qint64(std::numeric_limits<int>::min()))
            .set("sort_order", qint64(std::numeric_limits<int>::max()));
        store(row);
        const TileEntity t = readBack("t2");
        // Cells and spans are pulled in to ±2^20 (1048576), whatever the sign or width of the
        // stored value, so a cell plus a span stays within ±2^21.
        QCOMPARE(t.gridColumn, 1 << 20);
        QCOMPARE(t.gridRow, -(1 << 20));
        QCOMPARE(t.gridColumnSpan, 1 << 20);
        QCOMPARE(t.gridRowSpan, -(1 << 20));
        // The sort order is capped at 2^30 (1073741824), which leaves 1073741823 of room below int
        // max.
        QCOMPARE(t.sortOrder, 1 << 30);
    }
};

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestTileMapper)
#include "test_tile_mapper.moc"
