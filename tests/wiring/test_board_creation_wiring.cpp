#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include "data/database/app_database.h"
#include "data/database/sql_connection.h"
#include "data/providers/home_board_lists.h"
#include "data/providers/home_state.h"
#include "data/providers/home_ui_state.h"
#include "domain/repositories/board_repository.h"
#include "domain/repositories/tile_repository.h"
#include "presentation/board_creation/board_create_screen.h"
#include "presentation/board_creation/import_detail.h"
#include "presentation/board_creation/type_card.h"
#include "presentation/navigation/router_view.h"
#include "presentation/sharing/multi_select_sheet.h"
#include "presentation/widgets/toast_view.h"
#include "support/fake_backend_ai.h"
#include "support/workspace_fixture.h"
#include "wiring/app_screens.h"

namespace tovaka {

using test::awaitTask;
using test::WorkspaceFixture;
using Json = nlohmann::ordered_json;

namespace {

QByteArray photoBytes() {
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

Json importTile(const char* word, int column, int row, int columnSpan = 1) {
    return Json{{"wordHebrew", word}, {"category", "noun"},           {"gridColumn", column},
                {"gridRow", row},     {"gridColumnSpan", columnSpan}, {"gridRowSpan", 1}};
}

// The program signed in as a therapist, showing its screens in English in a window of its own.
struct Program {
    explicit Program(const QString& email = QStringLiteral("ther@example.org")) : f(email, QStringLiteral("USER")) {}

    AppProviders& p() { return f.p(); }

    // The view comes after the first location, so the start-up screen never runs.
    BoardCreateScreen* open(const QString& location) {
        p().router().go(location);
        view = std::make_unique<RouterView>(p().router(), makeAppScreenFactory(p()));
        view->setLocale(QLocale(QLocale::English));
        view->resize(1100, 800);
        view->show();
        BoardCreateScreen* screen = nullptr;
        [&] { QTRY_VERIFY((screen = view->findChild<BoardCreateScreen*>()) != nullptr); }();
        return screen;
    }

    // The import mode with a photo already picked.
    ImportDetail* importWithPhoto(BoardCreateScreen* screen) {
        screen->state().importPhoto = CreatePhoto{.storedPath = QStringLiteral("media/ai/board.png"),
                                                  .bytes = photoBytes(),
                                                  .mimeType = QStringLiteral("image/png")};
        screen->card(QStringLiteral("import"))->activate();
        return screen->findChild<ImportDetail*>();
    }

    QStringList toasts() {
        QStringList texts;
        for (ToastView* toast : view->findChildren<ToastView*>()) texts << toast->message();
        return texts;
    }

    BoardList boards() { return awaitTask(p().boards().getAllBoards()); }

    WorkspaceFixture f;
    std::unique_ptr<RouterView> view;
};

}  // namespace

// The creation screen over the composition root and the backend stand-in: a photographed board read into a preview
// and made into a board with its tiles, the import's failures in the screen's words, and boards copied from the
// therapist's own into a patient's workspace.
class TestBoardCreationWiring : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The photo goes out as Base64 with its type; the reply becomes the preview and the grid; the board made from
    // it has the form's settings, one tile per word on the grid (a negative cell is off the grid, a span past the
    // largest grid is cut at its edge) and opens in the editor.
    void aPhotoBecomesAPreviewAndThenABoardWithItsTiles() {
        Program program;
        program.p().home().ui().setDevMode(true);
        program.f.backend().ai().setImportReply(Json{{"boardName", "Snack time"},
                                                     {"gridColumns", 4},
                                                     {"gridRows", 2},
                                                     {"tiles",
                                                      {importTile("apple", 0, 0), importTile("ghost", -1, 0),
                                                       importTile("juice", 14, 1, 4), importTile("more", 1, 0)}}});
        BoardCreateScreen* screen = program.open(QStringLiteral("/create"));
        screen->state().backgroundColor = QStringLiteral("#E8F5E9");
        ImportDetail* detail = program.importWithPhoto(screen);
        QVERIFY(detail);
        detail->analyzeButton()->click();
        QTRY_VERIFY(screen->state().importPreview.has_value());
        QCOMPARE(detail->errorLabel()->isVisibleTo(detail), false);

        const Json& sent = program.f.backend().ai().importRequests().back();
        QCOMPARE(QByteArray::fromBase64(QByteArray::fromStdString(sent["imageBase64"].get<std::string>())),
                 photoBytes());
        QCOMPARE(sent["imageMediaType"], Json("image/png"));
        QCOMPARE(screen->state().importPreview->name, QStringLiteral("Snack time"));
        // The grid grows toward juice's span, as far as 16 columns.
        QCOMPARE(screen->state().gridColumns, 16);
        QCOMPARE(screen->state().gridRows, 2);
        QCOMPARE(detail->findChild<QLabel*>(QStringLiteral("import-preview-meta"))->text(),
                 QStringLiteral("16×2 · 4 tiles"));

        detail->createButton()->click();
        QTRY_COMPARE(program.p().router().location().segments().value(2), QStringLiteral("edit"));
        const QString id = program.p().router().location().segments().value(1);
        const BoardPtr board = awaitTask(program.p().boards().getBoardById(id));
        QVERIFY(board);
        int imported = 0;
        for (const BoardPtr& any : program.boards()) imported += any->creationMethod == QLatin1String("import") ? 1 : 0;
        QCOMPARE(imported, 1);
        QCOMPARE(board->name, QStringLiteral("Snack time"));
        QCOMPARE(board->creationMethod, QStringLiteral("import"));
        QCOMPARE(board->gridColumns, 16);
        QCOMPARE(board->backgroundColor, QStringLiteral("#E8F5E9"));
        QVERIFY(!board->remoteRole);
        QStringList tiles;
        for (const auto& tile : awaitTask(program.p().tiles().getTilesForBoard(id)))
            tiles << QStringLiteral("%1@%2,%3x%4")
                         .arg(tile->wordHebrew)
                         .arg(tile->gridColumn)
                         .arg(tile->gridRow)
                         .arg(tile->gridColumnSpan);
        tiles.sort();
        QCOMPARE(tiles, (QStringList{"apple@0,0x1", "juice@14,1x2", "more@1,0x1"}));
        QCOMPARE(program.f.h.analytics.count(QStringLiteral("board_created")), 1);
    }

    // Each failure of the import has its own words; the earlier preview stays under them.
    void importFailuresSayWhatTheUserCanDo_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        const QString allowance = QStringLiteral("You've reached this month's smart-creation allowance. ");
        QTest::newRow("allowance used up, renewal known")
            << "quota-dated" << allowance + QStringLiteral("It will renew on 15/01/2027.");
        QTest::newRow("allowance used up") << "quota" << allowance + QStringLiteral("It will renew next month.");
        QTest::newRow("server down") << "503"
                                     << "Importing from an image needs an internet connection";
        QTest::newRow("refused for another reason")
            << "429"
            << "We couldn't read the board from the image. Try a clearer picture.";
        QTest::newRow("no board in the photo") << "no tiles"
                                               << "We couldn't read the board from the image. Try a clearer picture.";
        QTest::newRow("reply of the wrong shape")
            << "malformed"
            << "We couldn't read the board from the image. Try a clearer picture.";
    }
    void importFailuresSayWhatTheUserCanDo() {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        Program program;
        program.p().home().ui().setDevMode(true);
        BoardCreateScreen* screen = program.open(QStringLiteral("/create"));
        ImportDetail* detail = program.importWithPhoto(screen);
        detail->analyzeButton()->click();
        QTRY_VERIFY(screen->state().importPreview.has_value());

        FakeBackendAi& ai = program.f.backend().ai();
        if (failure == QLatin1String("quota-dated"))
            ai.setQuotaExhausted(true, QStringLiteral("2027-01-15T12:00:00Z"));
        else if (failure == QLatin1String("quota"))
            ai.setQuotaExhausted(true);
        else if (failure == QLatin1String("503"))
            ai.failNextRequest(503);
        else if (failure == QLatin1String("429"))
            ai.failNextRequest(429);
        else if (failure == QLatin1String("no tiles"))
            ai.setImportReply(Json{{"boardName", "Empty"}, {"tiles", {importTile(" ", 0, 0)}}});
        else
            ai.setImportReply(Json{{"boardName", "Odd"}, {"tiles", "apple"}});
        const std::size_t asked = ai.importRequests().size();
        detail->analyzeButton()->click();
        QTRY_VERIFY(screen->state().importError.has_value());
        QCOMPARE(ai.importRequests().size(), asked + 1);
        QCOMPARE(detail->errorLabel()->text(), message);
        QVERIFY(screen->state().importPreview.has_value());
        QVERIFY(detail->analyzeButton()->isEnabled());
    }

    // A board whose tiles cannot be stored is taken away again: no board, no event, no navigation, and the
    // button can be pressed again.
    void aFailedCreationLeavesNoBoard() {
        Program program;
        program.p().home().ui().setDevMode(true);
        BoardCreateScreen* screen = program.open(QStringLiteral("/create"));
        ImportDetail* detail = program.importWithPhoto(screen);
        detail->analyzeButton()->click();
        QTRY_VERIFY(screen->state().importPreview.has_value());
        awaitTask(program.p().database().run<void>([](SqlConnection& c) {
            c.executeScript(R"(CREATE TRIGGER refuse BEFORE INSERT ON "tiles"
                               BEGIN SELECT RAISE(ABORT, 'disk is full'); END)");
        }));
        const BoardList before = program.boards();

        detail->createButton()->click();
        QTRY_VERIFY(program.toasts().contains(QStringLiteral("Error creating the board. Please try again.")));
        QCOMPARE(program.boards().size(), before.size());
        QCOMPARE(program.p().router().location().path, QStringLiteral("/create"));
        QCOMPARE(program.f.h.analytics.count(QStringLiteral("board_created")), 0);
        QVERIFY(detail->createButton()->isEnabled());
    }

    // The boards picked on the sheet (under "Copy") reach the patient on the stand-in, and the screen goes back
    // to the patient's workspace; a patient who has withdrawn the permission gets nothing and the message says so.
    void copiedBoardsReachThePatient_data() {
        QTest::addColumn<bool>("withdrawn");
        QTest::newRow("sent") << false;
        QTest::newRow("permission withdrawn") << true;
    }
    void copiedBoardsReachThePatient() {
        QFETCH(bool, withdrawn);
        Program program;
        WorkspaceFixture& f = program.f;
        const QString dana = f.addAccount(QStringLiteral("dana@example.org"), f.signedInId);
        for (const auto& [id, name] : {std::pair{QStringLiteral("b-food"), QStringLiteral("Food")},
                                       std::pair{QStringLiteral("b-play"), QStringLiteral("Play")},
                                       std::pair{QStringLiteral("b-more"), QStringLiteral("More")}}) {
            BoardEntity b = WorkspaceFixture::board(id, name);
            b.accountUserId = f.signedInId;
            awaitTask(program.p().boards().createBoard(b));
        }
        QTRY_COMPARE(program.p().home().lists().userBoards().boards().size(), std::size_t(3));
        BoardCreateScreen* screen =
            program.open(QStringLiteral("/create?workspace=%1&email=dana%40example.org").arg(dana));
        QCOMPARE(screen->cardKeys(), (QStringList{"ai", "scratch", "copy"}));
        if (withdrawn) f.backend().store().removeControllerLink(QStringLiteral("link-") + dana);

        screen->card(QStringLiteral("copy"))->activate();
        BoardMultiSelectSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = program.view->findChild<BoardMultiSelectSheet*>()) != nullptr);
        sheet->toggle(QStringLiteral("b-play"));
        sheet->toggle(QStringLiteral("b-food"));
        QCOMPARE(sheet->confirmButton()->text(), QStringLiteral("Copy (2)"));
        sheet->confirmButton()->click();

        QTRY_COMPARE(program.p().router().location().path, QStringLiteral("/manage-patients/") + dana);
        QCOMPARE(program.p().router().location().queryValue(QStringLiteral("email")),
                 std::optional<QString>(QStringLiteral("dana@example.org")));
        QStringList copies;
        for (const FakeBackendStore::Board& board : f.backend().store().boards(dana)) copies << board.name;
        copies.sort();
        if (withdrawn) {
            QVERIFY(copies.isEmpty());
            QTRY_VERIFY(program.toasts().contains(
                QStringLiteral("Boards were sent to 0 of 1 patients. Sending to the others failed; try again.")));
        } else {
            QCOMPARE(copies, (QStringList{"Food", "Play"}));
            QTRY_VERIFY(program.toasts().contains(QStringLiteral("Sent 2 boards to one patient")));
        }
    }

    // A dismissed sheet sends nothing and leaves the screen on the picker.
    void aDismissedSheetSendsNothing() {
        Program program;
        WorkspaceFixture& f = program.f;
        const QString dana = f.addAccount(QStringLiteral("dana@example.org"), f.signedInId);
        BoardEntity b = WorkspaceFixture::board(QStringLiteral("b-food"), QStringLiteral("Food"));
        b.accountUserId = f.signedInId;
        awaitTask(program.p().boards().createBoard(b));
        BoardCreateScreen* screen = program.open(QStringLiteral("/create?workspace=") + dana);
        screen->card(QStringLiteral("copy"))->activate();
        BoardMultiSelectSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = program.view->findChild<BoardMultiSelectSheet*>()) != nullptr);
        sheet->reject();
        QTRY_VERIFY(!program.view->findChild<BoardMultiSelectSheet*>());
        QCoreApplication::processEvents();
        QCOMPARE(program.p().router().location().path, QStringLiteral("/create"));
        QCOMPARE(screen->step(), 0);
        QCOMPARE(f.requestsTo("POST", QStringLiteral("/remote-control/patients/")), 0);
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestBoardCreationWiring)
#include "test_board_creation_wiring.moc"
