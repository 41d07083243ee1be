/*
 * Exercises DynamicRowEditing, which fills a board's dynamic row through a BackendBoardGenerator,
 * switches the row on and off, and recolours its band. Each test gets a fresh store, sessions,
 * generator and analytics service from init(). It then calls open(), which creates the board and
 * its tiles, builds the controller over those services, and waits until the controller has loaded
 * them. Helpers read back the effects: undo entry kinds straight from the undo_entries table, the
 * stored board, the words in the shared DynamicRowNotifier, and the progress texts shown while
 * generating. Toasts and analytics events are captured in members, so each test can assert exactly
 * what the user saw and what was recorded.
 */
#include <QtTest>
#include <memory>

#include "core/localization/app_localizations.h"
#include "core/localization/l10n.h"
#include "data/database/sql_connection.h"
#include "data/services/analytics_service.h"
#include "data/services/backend_board_generator.h"
#include "domain/repositories/aac_image_provider.h"
#include "presentation/board/dynamic_row_notifier.h"
#include "presentation/board_edit/dynamic_row_editing.h"
#include "support/await_task.h"
#include "support/board_store_fixture.h"
#include "support/fake_backend_ai.h"
#include "support/fake_uuid_generator.h"
#include "support/standin_session_fixture.h"
#include "support/tile_picture_fixture.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::BoardStoreFixture;
using tovaka::test::MemoryUserSettingsRepository;
using tovaka::test::StandinSessions;

// Lets QLocale serve as the type of a QTest data column in the generatesTheRow rows.
Q_DECLARE_METATYPE(QLocale)

namespace {

// Every board, tile and generation in this file uses this one id, so helpers such as storedBoard()
// and the undo calls can address it directly.
const QString kBoard = QStringLiteral("board-1");

// Accepts setup and ignores identify, reset and super properties; only captures are kept, as every
// event name in order plus the properties of the most recent one, which the tests read.
class Analytics : public AnalyticsClient {
public:
    bool setup(const AnalyticsConfig&) override { return true; }
    void capture(const QString& event, const AnalyticsProperties& properties) override {
        events << event;
        last = properties;
    }
    void identify(const QString&, const AnalyticsProperties&) override {}
    void reset() override {}
    void registerSuperProperties(const AnalyticsProperties&) override {}
    QStringList events;
    AnalyticsProperties last;
};

// Pictures for some words only.
class Pictures : public AacImageProvider {
public:
    // Records each requested language; only the two bread words get a picture path, and any other
    // word gets an empty path, which the tests expect to become a tile with a custom image source.
    QCoro::Task<QString> getImagePath(QString word, QString, QString language) override {
        asked << language;
        const bool known = word == QString::fromUtf8("bread") || word == QString::fromUtf8("לחם");
        co_return known ? QString::fromUtf8("pictos/bread.png") : QString();
    }
    QCoro::Task<QList<ImageSuggestion>> searchImages(QString) override { co_return {}; }
    QCoro::Task<QList<ImageSuggestion>> searchImageChoices(QString, std::optional<QSet<int>>) override { co_return {}; }
    QCoro::Task<QList<ImageSuggestion>> wordsForTovakaId(int, QString) override { co_return {}; }
    QStringList asked;
};

// One showToast call as the controller made it; the failure test checks type and duration (6 or 4
// seconds) as well as text.
struct Toast {
    QString message;
    ToastType type;
    std::chrono::milliseconds duration;
};

}  // namespace

// Members are rebuilt in init() and released in cleanup(); editing_ is a raw pointer because
// open() passes screen_ as the controller's last constructor argument.
class TestDynamicRowEditing : public QObject {
    Q_OBJECT

    std::unique_ptr<BoardStoreFixture> store_;
    // Its backend's AI exposes the row requests sent and the switches that make a request fail,
    // run out of allowance or stream an error.
    std::unique_ptr<StandinSessions> standin_;
    std::unique_ptr<BackendBoardGenerator> generator_;
    std::unique_ptr<Analytics> client_;
    // Marked ready in init() before analytics_ is constructed over client_ and this flag.
    AnalyticsReadyFlag ready_;
    std::unique_ptr<AnalyticsService> analytics_;
    MemoryUserSettingsRepository settings_;
    FakeUuidGenerator uuids_;
    Pictures pictures_;
    // The shared row the controller writes generated tiles into; as a member it outlives each
    // test, so init() clears and hides it.
    DynamicRowNotifier row_;
    std::unique_ptr<QWidget> screen_;
    DynamicRowEditing* editing_ = nullptr;
    std::vector<Toast> toasts_;

    // A board of the given columns with tiles of these words, and the controller over it.
    void open(int columns, const QStringList& words, bool withGenerator = true) {
        // Three rows with the given column count; generatesTheRow expects the row's bandRows to
        // come out as 3.
        BoardEntity board = BoardStoreFixture::board(kBoard, QStringLiteral("Lunch"));
        board.gridColumns = columns;
        board.gridRows = 3;
        awaitTask(store_->boards().createBoard(board));
        for (int i = 0; i < words.size(); ++i) {
            TileEntity t = BoardStoreFixture::tile(QStringLiteral("t%1").arg(i), kBoard, words[i]);
            // One tile per word, in row 0 and consecutive columns; with no words the board starts
            // empty, which decides the generation language.
            t.gridColumn = i;
            store_->addTile(t);
        }
        screen_ = std::make_unique<QWidget>();
        // withGenerator false passes a null generator, the case noGeneratorSaysSo checks; toasts
        // go to the toasts_ vector instead of the screen.
        editing_ =
            new DynamicRowEditing(kBoard,
                                  {.boards = store_->boards(),
                                   .tiles = store_->tiles(),
                                   .undo = store_->undo(),
                                   .dynamicRow = row_,
                                   .analytics = *analytics_,
                                   .settings = settings_,
                                   .clock = store_->clock(),
                                   .uuids = uuids_,
                                   .generator = withGenerator ? generator_.get() : nullptr,
                                   .images = &pictures_,
                                   .showToast =
                                       [this](QWidget*, const QString& m, ToastType t, std::chrono::milliseconds d) {
                                           toasts_.push_back({m, t, d});
                                       }},
                                  screen_.get());
        // The controller loads asynchronously; QTRY_VERIFY spins the event loop until its board
        // and every word's tile have arrived, so each test starts from a loaded state.
        QTRY_VERIFY(editing_->board() && editing_->boardTiles().size() == std::size_t(words.size()));
    }
    QStringList undoKinds() {
        // Reads the kinds straight from the database in sequence order, so a test sees exactly the
        // entries written and none that undo has consumed.
        return awaitTask(store_->db().run<QStringList>([](SqlConnection& c) {
            QStringList kinds;
            for (const auto& row :
                 c.query(R"(SELECT "action_type" FROM "undo_entries" ORDER BY "sequence_number")").rows)
                kinds << std::get<QString>(row.front());
            return kinds;
        }));
    }
    // Dereferences the optional result: the board exists in every test once open() has run.
    BoardEntity storedBoard() { return *awaitTask(store_->boards().getBoardById(kBoard)); }
    QStringList rowWords() {
        QStringList words;
        for (const auto& t : row_.state().tiles) words << t->wordHebrew;
        return words;
    }
    // Runs a generation to its end and lists the progress texts it showed.
    QStringList generate(const QString& prompt) {
        QStringList progress;
        // Each stateChanged while a progress text is set appends that text; the connection lives
        // only for this awaited generation.
        auto connection = connect(editing_, &DynamicRowEditing::stateChanged, this, [this, &progress] {
            if (editing_->rowProgress()) progress << *editing_->rowProgress();
        });
        awaitTask(editing_->generateDynamicRow(screen_.get(), prompt));
        disconnect(connection);
        return progress;
    }

private Q_SLOTS:
    // init() builds the generator from a session of standin_, so standin_ must come before it.
    void init() {
        store_ = std::make_unique<BoardStoreFixture>();
        standin_ = std::make_unique<StandinSessions>();
        generator_ = std::make_unique<BackendBoardGenerator>(standin_->as(QStringLiteral("carer@example.org")));
        client_ = std::make_unique<Analytics>();
        ready_.markReady();
        analytics_ = std::make_unique<AnalyticsService>(*client_, ready_);
        settings_.current = UserSettings{};
        row_.clearTiles();
        row_.hide();
        toasts_.clear();
    }
    // screen_ goes first, destroying the controller while the analytics, generator and store it
    // was given still exist.
    void cleanup() {
        screen_.reset();
        editing_ = nullptr;
        analytics_.reset();
        generator_.reset();
        standin_.reset();
        store_.reset();
    }

    // A generation against the stand-in: the progress follows the words, the row gets at most the board's
    // columns in columns 0…, pictures where the catalogue has one, the board language when the board has words
    // (the UI language otherwise); nothing is stored or recorded.
    void generatesTheRow_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("boardWords");
        QTest::addColumn<QLocale>("ui");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("row");
        // Four columns cap the row at four words; the board's English words choose the language
        // despite the Hebrew UI.
        QTest::newRow("English board in a Hebrew UI") << 4 << QStringList{"water", "more"} << QLocale(QLocale::Hebrew)
                                                      << "en" << QStringList{"bread", "apple", "eat", "drink"};
        // No board words: the request language comes from the Hebrew locale set on the screen.
        QTest::newRow("empty board asks in the UI language")
            << 3 << QStringList{} << QLocale(QLocale::Hebrew) << "he" << QStringList{"לחם", "מים", "תפוח"};
        // Whitespace-only and empty words count as no words, so the English UI decides the
        // language.
        QTest::newRow("blank words count as none")
            << 3 << QStringList{" ", ""} << QLocale(QLocale::English) << "en" << QStringList{"bread", "water", "apple"};
        // Two columns, so only two words come back in the row.
        QTest::newRow("Arabic board whatever the UI")
            << 2 << QStringList{"ماء"} << QLocale(QLocale::English) << "ar" << QStringList{"خبز", "تفاحة"};
    }
    void generatesTheRow() {
        QFETCH(int, columns);
        QFETCH(QStringList, boardWords);
        QFETCH(QLocale, ui);
        QFETCH(QString, language);
        QFETCH(QStringList, row);
        open(columns, boardWords);
        screen_->setLocale(ui);

        const QStringList progress = generate(QStringLiteral("food"));

        QCOMPARE(rowWords(), row);
        const AppLocalizations& l10n = AppLocalizations::of(screen_.get());
        QStringList expected;
        // One progress text per generated word, in row order, built from the same localisation the
        // controller reaches through the screen.
        for (const QString& w : row) expected << l10n.text(MessageId::dynamicRowCreatingWord, {w});
        QCOMPARE(progress, expected);
        QVERIFY(!editing_->isGenerating());
        QVERIFY(!editing_->rowProgress());
        // The last row request sent to the backend AI carries the chosen language code, which is
        // what each data row pins down.
        QCOMPARE(QString::fromStdString(standin_->backend().ai().rowRequests().back()["language"].get<std::string>()),
                 language);
        for (int i = 0; i < int(row_.state().tiles.size()); ++i) {
            const TileEntity& t = *row_.state().tiles[std::size_t(i)];
            QCOMPARE(t.gridColumn, i);
            QCOMPARE(t.gridRow, 0);
            QVERIFY(t.isDynamicRow);
            QCOMPARE(t.source, QStringLiteral("ai"));
            QCOMPARE(t.boardId, kBoard);
            // Words the picture provider knows get an arasaac image; the rest have an empty path
            // and a custom source.
            QCOMPARE(t.imageSource, t.imagePath.isEmpty() ? ImageSource::custom : ImageSource::arasaac);
        }
        QCOMPARE(row_.state().bandRows, std::optional<int>(3));
        QCOMPARE(client_->events.last(), QStringLiteral("dynamic_row_generated"));
        QCOMPARE(client_->last.value("wordCount", 0), int(row.size()));
        QCOMPARE(toasts_.size(), std::size_t(1));
        QCOMPARE(toasts_[0].message, l10n.text(MessageId::dynamicRowCreated));
        // Generation only fills the shared row: no undo entry, and the board's stored tiles keep
        // their original count.
        QCOMPARE(undoKinds(), QStringList{});
        QCOMPARE(awaitTask(store_->tiles().getTilesForBoard(kBoard)).size(), std::size_t(boardWords.size()));
    }

    // A used-up allowance and a failing service each show their message (6 and 4 seconds); the row keeps what it
    // had.
    void failuresShowTheirMessage_data() {
        QTest::addColumn<bool>("quota");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("seconds");
        QTest::newRow("quota") << true << 0 << 6;
        QTest::newRow("server failure") << false << 503 << 4;
        // quota false with status 0 falls to the stream-error branch below.
        QTest::newRow("error event") << false << 0 << 4;
    }
    void failuresShowTheirMessage() {
        QFETCH(bool, quota);
        QFETCH(int, status);
        QFETCH(int, seconds);
        open(4, {"water"});
        // Earlier row content that a failed generation must leave in place.
        row_.setTiles({std::make_shared<const TileEntity>(BoardStoreFixture::tile("old", kBoard, "old"))}, 3);
        if (quota)
            standin_->backend().ai().setQuotaExhausted(true, QStringLiteral("2027-03-05T09:00:00Z"));
        else if (status)
            standin_->backend().ai().failNextRequest(status);
        else
            standin_->backend().ai().setStreamError(QStringLiteral("model overloaded"));

        generate(QStringLiteral("food"));

        QCOMPARE(rowWords(), QStringList{"old"});
        QCOMPARE(toasts_.size(), std::size_t(1));
        const AppLocalizations& l10n = AppLocalizations::of(screen_.get());
        const QString message =
            quota
                ? aiQuotaExhaustedMessage(l10n, QDateTime(QDate(2027, 3, 5), QTime(9, 0), Qt::UTC).toLocalTime().date())
                : l10n.text(MessageId::dynamicRowGenerateFailed);
        QCOMPARE(toasts_[0].message, message);
        if (quota) QVERIFY(toasts_[0].message.contains("05/03/2027") || toasts_[0].message.contains("/03/2027"));
        QCOMPARE(toasts_[0].type, ToastType::error);
        // 6 seconds for the used-up allowance, 4 for the other failures, as the data rows give.
        QCOMPARE(toasts_[0].duration, std::chrono::milliseconds(seconds * 1000));
        QVERIFY(!editing_->isGenerating());
        QVERIFY(!client_->events.contains("dynamic_row_generated"));
    }

    void noGeneratorSaysSo() {
        open(4, {"water"}, false);
        // Without a generator the controller only shows the unavailable message; no stateChanged
        // means it never entered a generating state.
        QSignalSpy state(editing_, &DynamicRowEditing::stateChanged);
        generate(QStringLiteral("food"));
        QCOMPARE(toasts_.size(), std::size_t(1));
        QCOMPARE(toasts_[0].message, AppLocalizations::of(screen_.get()).text(MessageId::dynamicRowServiceUnavailable));
        QCOMPARE(state.size(), 0);
    }

    // Switching the row and recolouring the band are board writes of one undo entry each, which undo restores;
    // the row's tiles outlive switching it off.
    void toggleIsOneUndoEntry() {
        open(4, {"water"});
        row_.setTiles({std::make_shared<const TileEntity>(BoardStoreFixture::tile("kept", kBoard, "kept"))}, 3);
        // The first toggle stores dynamicRowEnabled with one updateBoard entry and shows the row;
        // the second hides it but leaves its tiles in the shared row.
        awaitTask(editing_->toggleDynamicRow());
        QVERIFY(storedBoard().dynamicRowEnabled);
        QVERIFY(row_.state().visible);
        QCOMPARE(undoKinds(), QStringList{"updateBoard"});
        QCOMPARE(client_->events.last(), QStringLiteral("dynamic_row_toggled"));

        awaitTask(editing_->toggleDynamicRow());
        QVERIFY(!storedBoard().dynamicRowEnabled);
        QVERIFY(!row_.state().visible);
        QCOMPARE(rowWords(), QStringList{"kept"});
        QCOMPARE(undoKinds(), (QStringList{"updateBoard", "updateBoard"}));

        // Undoing only the latest entry turns the row back on, which shows each toggle was its own
        // entry.
        QVERIFY(awaitTask(store_->undo().undo(kBoard)));
        QVERIFY(storedBoard().dynamicRowEnabled);
    }

    void colourIsOneUndoEntryWhenItChanges_data() {
        QTest::addColumn<std::optional<QString>>("before");
        QTest::addColumn<std::optional<QString>>("chosen");
        QTest::addColumn<int>("entries");
        QTest::newRow("a new colour") << std::optional<QString>() << std::optional<QString>("#90CAF9") << 1;
        // Choosing the colour already stored writes nothing, so there is no entry to undo.
        QTest::newRow("the same colour") << std::optional<QString>("#90CAF9") << std::optional<QString>("#90CAF9") << 0;
        QTest::newRow("none on a coloured band") << std::optional<QString>("#90CAF9") << std::optional<QString>() << 1;
        // Clearing a band that has no colour is also no change.
        QTest::newRow("none on a default band") << std::optional<QString>() << std::optional<QString>() << 0;
    }
    void colourIsOneUndoEntryWhenItChanges() {
        QFETCH(std::optional<QString>, before);
        QFETCH(std::optional<QString>, chosen);
        QFETCH(int, entries);
        open(4, {});
        if (before) {
            // Sets the starting colour through the repository, then waits until the controller's
            // board reflects it, since setDynamicRowColor compares against that board.
            awaitTask(store_->boards().updateBoard(storedBoard().copyWith({.dynamicRowColor = *before})));
            QTRY_COMPARE(editing_->board()->dynamicRowColor, before);
        }
        awaitTask(editing_->setDynamicRowColor(chosen));
        QCOMPARE(storedBoard().dynamicRowColor, chosen);
        QCOMPARE(undoKinds().size(), entries);
        // Undo restores the previous value, including no colour at all.
        if (entries == 1) {
            QVERIFY(awaitTask(store_->undo().undo(kBoard)));
            QCOMPARE(storedBoard().dynamicRowColor, before);
        }
    }

    // The board and its undo entry land together: when the entry cannot be stored the board keeps its values and
    // the row its visibility, nothing is reported, and the failure is shown.
    void aBoardChangeWithoutItsEntryIsNotStored_data() {
        QTest::addColumn<bool>("toggle");
        QTest::newRow("switching the row on") << true;
        QTest::newRow("recolouring the band") << false;
    }
    void aBoardChangeWithoutItsEntryIsNotStored() {
        QFETCH(bool, toggle);
        open(4, {"water"});
        const BoardEntity before = storedBoard();
        // The trigger makes every insert into undo_entries abort, so the board write that belongs
        // with the entry must roll back too.
        awaitTask(store_->db().run<void>([](SqlConnection& c) {
            c.executeScript(
                "CREATE TRIGGER f BEFORE INSERT ON undo_entries BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
        }));
        // Moving the clock means any board write would change updatedAt, which the comparison
        // below rules out.
        store_->clock().advanceSeconds(60);
        if (toggle)
            awaitTask(editing_->toggleDynamicRow());
        else
            awaitTask(editing_->setDynamicRowColor(QStringLiteral("#90CAF9")));

        const BoardEntity after = storedBoard();
        QCOMPARE(after.dynamicRowEnabled, before.dynamicRowEnabled);
        QCOMPARE(after.dynamicRowColor, before.dynamicRowColor);
        QCOMPARE(after.updatedAt, before.updatedAt);
        QCOMPARE(undoKinds(), QStringList{});
        QVERIFY(!row_.state().visible);
        QVERIFY(!client_->events.contains("dynamic_row_toggled"));
        QCOMPARE(toasts_.size(), std::size_t(1));
        QCOMPARE(toasts_[0].type, ToastType::error);
        QVERIFY2(toasts_[0].message.contains(QStringLiteral("disk full")), qPrintable(toasts_[0].message));
        // The controller still holds the stored board: trying again starts from it.
        QCOMPARE(editing_->board()->dynamicRowEnabled, before.dynamicRowEnabled);
        QCOMPARE(editing_->board()->dynamicRowColor, before.dynamicRowColor);
    }

    // Clearing empties the shared row, keeps it visible, and stores and records nothing; during a generation the
    // toggle and clearing do nothing, the colour still changes.
    void clearRecordsNothing() {
        open(4, {"water"});
        // Visibility is set here so the test can show that clearing leaves it alone.
        row_.markVisible();
        row_.setTiles({std::make_shared<const TileEntity>(BoardStoreFixture::tile("x", kBoard, "x"))}, 3);
        editing_->clearDynamicRow();
        QVERIFY(row_.state().tiles.empty());
        QVERIFY(row_.state().visible);
        QCOMPARE(undoKinds(), QStringList{});

        // Slows word delivery so the generation is still running while the next calls are made.
        standin_->backend().ai().setWordIntervalMs(30);
        // Held rather than awaited, so the controller stays mid-generation for the following
        // steps.
        QCoro::Task<void> running = editing_->generateDynamicRow(screen_.get(), QStringLiteral("park"));
        QVERIFY(editing_->isGenerating());
        // Tiles put in the row directly, so the test can show that clearing and toggling during a
        // generation leave them.
        row_.setTiles({std::make_shared<const TileEntity>(BoardStoreFixture::tile("y", kBoard, "y"))}, 3);
        editing_->clearDynamicRow();
        awaitTask(editing_->toggleDynamicRow());
        QCOMPARE(rowWords(), QStringList{"y"});
        QVERIFY(!storedBoard().dynamicRowEnabled);
        awaitTask(editing_->setDynamicRowColor(QStringLiteral("#FFE082")));
        QCOMPARE(storedBoard().dynamicRowColor, std::optional<QString>("#FFE082"));
        // Finishing the held generation replaces the row with four words, one per board column.
        awaitTask(std::move(running));
        QVERIFY(!editing_->isGenerating());
        QCOMPARE(rowWords().size(), 4);
    }
};

// QTEST_MAIN supplies main() with an application object for the QWidget screen and runs every
// private slot as a test.
QTEST_MAIN(TestDynamicRowEditing)
#include "test_dynamic_row_editing.moc"
