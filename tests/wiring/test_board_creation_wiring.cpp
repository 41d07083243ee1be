#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

#include "app.h"
#include "data/database/app_database.h"
#include "data/database/sql_connection.h"
#include "data/providers/home_board_lists.h"
#include "data/providers/home_state.h"
#include "data/providers/home_ui_state.h"
#include "data/providers/user_settings_state.h"
#include "data/services/auth_service.h"
#include "domain/repositories/board_repository.h"
#include "domain/repositories/tile_repository.h"
#include "presentation/ai_generation/ai_loading_overlay.h"
#include "presentation/ai_generation/board_set_progress_grid.h"
#include "presentation/auth/email_field.h"
#include "presentation/auth/login_screen.h"
#include "presentation/board_creation/ai_prompt_composer.h"
#include "presentation/board_creation/board_create_screen.h"
#include "presentation/board_creation/import_detail.h"
#include "presentation/board_creation/template_detail.h"
#include "presentation/board_creation/type_card.h"
#include "presentation/navigation/router_view.h"
#include "presentation/sharing/multi_select_sheet.h"
#include "presentation/widgets/toast_view.h"
#include "support/fake_backend_ai.h"
#include "support/fake_backend_sync.h"
#include "support/window_input.h"
#include "support/workspace_fixture.h"
#include "wiring/app_screens.h"
#include "wiring/screen_services.h"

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

// The stand-in's board set generation held open: each request is answered at once and its lines go out as the test
// writes them, so a run stays under way for as long as the test needs.
class HeldGeneration {
public:
    explicit HeldGeneration(FakeBackend& backend) {
        backend.route("POST", QStringLiteral("/ai/boards/generate-set"), [this](const FakeHttpRequest&) {
            streams.push_back(FakeHttpStream::create());
            return FakeHttpResponse::streamed(200, "application/x-ndjson", streams.back());
        });
    }

    int requests() const { return int(streams.size()); }
    // Into the newest request's stream.
    void send(const Json& line) { streams.back()->write(QByteArray::fromStdString(line.dump()) + '\n'); }
    void plan(const QStringList& names) {
        Json boards = Json::array();
        for (qsizetype i = 0; i < names.size(); ++i)
            boards.push_back(Json{{"index", int(i)}, {"name", names[i].toStdString()}});
        send(Json{{"type", "plan"}, {"boards", boards}, {"links", Json::array()}});
    }
    void start(int board) { send(Json{{"type", "boardStart"}, {"boardIndex", board}}); }
    void word(int board, const char* text) {
        send(Json{{"type", "word"}, {"boardIndex", board}, {"wordHebrew", text}, {"category", "noun"}});
    }
    void done(int board) { send(Json{{"type", "boardDone"}, {"boardIndex", board}}); }
    // Ends every stream, each with its "done".
    void finish() {
        for (const auto& stream : streams) {
            stream->write(QByteArray::fromStdString(Json{{"type", "done"}, {"failedBoards", Json::array()}}.dump()) +
                          '\n');
            stream->finish();
        }
    }

    std::vector<std::shared_ptr<FakeHttpStream>> streams;
};

// Counts the presses that reach a widget.
class PressCounter : public QObject {
public:
    explicit PressCounter(QWidget* target) { target->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) ++count;
        return false;
    }
};

// How many of the boards were made by an AI run.
int aiBoards(const BoardList& boards) {
    return int(std::count_if(boards.begin(), boards.end(),
                             [](const BoardPtr& board) { return board->creationMethod == QLatin1String("ai"); }));
}

// The overlays over a window that are still open.
QList<AiLoadingOverlay*> openOverlays(QWidget* window) {
    QList<AiLoadingOverlay*> open;
    for (AiLoadingOverlay* overlay : window->findChildren<AiLoadingOverlay*>())
        if (!overlay->isDismissed() && overlay->isVisible()) open.append(overlay);
    return open;
}

// The focus of the window is on the overlay or inside it.
bool focusInside(QWidget* window, const AiLoadingOverlay* overlay) {
    const QWidget* focus = window->focusWidget();
    return focus && (focus == overlay || overlay->isAncestorOf(focus));
}

// The widget under the middle of the window, and every widget at the window's corners, belong to `screen`.
bool screenIsUncovered(QWidget* window, const QWidget* screen) {
    const QRect area = window->rect().adjusted(20, 20, -20, -20);
    for (const QPoint at : {area.center(), area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()}) {
        const QWidget* there = window->childAt(at);
        if (!there || (there != screen && !screen->isAncestorOf(there))) return false;
    }
    return true;
}

// Starts a run from the AI mode of the creation screen with the composer's Create, and gives its overlay.
AiLoadingOverlay* startAiRun(BoardCreateScreen* screen, const QString& prompt) {
    screen->card(QStringLiteral("ai"))->activate();
    AiPromptComposer* composer = nullptr;
    [&] { QTRY_VERIFY((composer = screen->findChild<AiPromptComposer*>()) != nullptr); }();
    if (!composer) return nullptr;
    composer->promptField()->setPlainText(prompt);
    composer->createButton()->click();
    AiLoadingOverlay* overlay = nullptr;
    [&] { QTRY_VERIFY((overlay = AiLoadingOverlay::openOver(screen)) != nullptr); }();
    return overlay;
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

    // The window active, as under a person's hands: keys go to its focus widget.
    QWidget* activate() {
        view->activateWindow();
        [this] { QVERIFY(QTest::qWaitForWindowActive(view.get())); }();
        return view.get();
    }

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

    // A new account of the stand-in program has templates to start from, in Hebrew, Arabic and English: its first
    // sync brings them, the home's template section lists them in a folder per language, and "Pick a template"
    // offers every one of them.
    void aNewAccountOfTheStandinPicksFromTemplatesInEachLanguage() {
        test::AppHarness h;
        h.backend.sync().setGivesStarterTemplates(true);
        h.storeSession(QStringLiteral("new@example.org"), 3600);
        AppProviders& p = h.build();
        p.startup().markCompleted();
        awaitTask(p.auth().bootstrap());
        p.userSettings().start();
        QTRY_VERIFY(p.userSettings().isLoaded());
        QVERIFY(p.later().syncAll);
        awaitTask(p.later().syncAll());

        HomeBoardList& listed = p.home().lists().templateBoards();
        QTRY_VERIFY(listed.isReady() && listed.boards().size() == 15);
        QStringList folders;
        for (const BoardPtr& board : listed.boards())
            if (board->isFolder) folders << board->name;
        folders.sort();
        QCOMPARE(folders, (QStringList{QStringLiteral("English"), QStringLiteral("עברית"), QStringLiteral("العربية")}));

        p.router().go(QStringLiteral("/create"));
        RouterView view(p.router(), makeAppScreenFactory(p));
        view.resize(1100, 800);
        view.show();
        BoardCreateScreen* screen = nullptr;
        QTRY_VERIFY((screen = view.findChild<BoardCreateScreen*>()) != nullptr);
        screen->card(QStringLiteral("template"))->activate();
        TemplateDetail* detail = nullptr;
        QTRY_VERIFY((detail = screen->findChild<TemplateDetail*>()) != nullptr);
        QTRY_COMPARE(detail->stateName(), QStringLiteral("cards"));
        QStringList offered;
        for (TemplatePreviewCard* card : detail->cards()) offered << card->templateBoard()->name;
        QCOMPARE(offered.size(), 12);
        for (const char* name : {"Yes or no", "Mealtime", "Play time", "Morning routine", "כן או לא", "ארוחה",
                                 "זמן משחק", "שגרת בוקר", "نعم أو لا", "وقت الطعام", "وقت اللعب", "روتين الصباح"})
            QVERIFY2(offered.contains(QString::fromUtf8(name)), name);
    }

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

    // While a run is under way its overlay holds the window: Tab and Esc keep to the overlay, the screen stays on
    // the AI mode beneath, and when the run ends the overlay goes and the first board opens in the editor.
    void aRunHoldsTheWindowUntilItEnds() {
        Program program;
        program.f.h.motion.set(true);
        HeldGeneration held(program.f.backend());
        BoardCreateScreen* screen = program.open(QStringLiteral("/create"));
        QPointer<AiLoadingOverlay> overlay = startAiRun(screen, QStringLiteral("lunch food"));
        QVERIFY(overlay);
        QWidget* window = program.activate();
        QVERIFY(focusInside(window, overlay));
        QTRY_COMPARE(held.requests(), 1);
        held.plan({QStringLiteral("Lunch")});
        held.start(0);
        held.word(0, "apple");
        QTRY_COMPARE(overlay->ticker()->entries().size(), 1);

        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Escape, Qt::Key_Escape}) {
            QTest::keyClick(window->focusWidget(), key);
            QVERIFY2(focusInside(window, overlay), qPrintable(QKeySequence(key).toString()));
        }
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY(focusInside(window, overlay));
        QCoreApplication::processEvents();
        QCOMPARE(program.p().router().location().path, QStringLiteral("/create"));
        QCOMPARE(screen->step(), 1);
        QCOMPARE(screen->selectedType(), std::optional(CreateType::ai));
        QVERIFY(overlay->isVisible());

        held.word(0, "bread");
        held.done(0);
        held.finish();
        QTRY_COMPARE(program.p().router().location().segments().value(2), QStringLiteral("edit"));
        QTRY_VERIFY(overlay.isNull());
        QVERIFY(openOverlays(window).isEmpty());
        QCOMPARE(aiBoards(program.boards()), 1);
    }

    // While a run is under way no second one starts: Tab never reaches Create, a press through the window on it
    // lands on the overlay, and Create pressed by the program itself starts nothing.
    void aSecondCreateStartsNothing() {
        Program program;
        program.f.h.motion.set(true);
        HeldGeneration held(program.f.backend());
        BoardCreateScreen* screen = program.open(QStringLiteral("/create"));
        QPointer<AiLoadingOverlay> overlay = startAiRun(screen, QStringLiteral("lunch food"));
        QVERIFY(overlay);
        QPushButton* create = screen->findChild<AiPromptComposer*>()->createButton();
        QWidget* window = program.activate();
        QTRY_COMPARE(held.requests(), 1);

        for (int i = 0; i < 16 && window->focusWidget() != create; ++i) {
            QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
            QVERIFY(focusInside(window, overlay));
        }
        QTest::keyClick(window->focusWidget(), Qt::Key_Space);
        QTest::mouseClick(test::inputWindow(*window), Qt::LeftButton, {}, test::centreInWindow(*create));
        create->click();
        QCoreApplication::processEvents();
        QCOMPARE(held.requests(), 1);
        QCOMPARE(openOverlays(window).size(), 1);

        held.plan({QStringLiteral("Lunch")});
        held.start(0);
        held.word(0, "apple");
        held.done(0);
        held.finish();
        QTRY_COMPARE(program.p().router().location().segments().value(2), QStringLiteral("edit"));
        QTRY_VERIFY(openOverlays(window).isEmpty());
        QCOMPARE(aiBoards(program.boards()), 1);
    }

    // A run whose screen goes away (the program moves elsewhere) takes its overlay with it: nothing covers the
    // window, the next screen takes presses, and the boards of the run, when it ends, stay where they are.
    void theOverlayGoesWithItsScreen() {
        Program program;
        program.f.h.motion.set(true);
        HeldGeneration held(program.f.backend());
        BoardCreateScreen* screen = program.open(QStringLiteral("/create"));
        QPointer<AiLoadingOverlay> overlay = startAiRun(screen, QStringLiteral("lunch food"));
        QVERIFY(overlay);
        QWidget* window = program.activate();
        QTRY_COMPARE(held.requests(), 1);
        held.plan({QStringLiteral("Lunch")});
        held.start(0);
        held.word(0, "apple");

        program.p().router().go(QStringLiteral("/home"));
        QWidget* home = nullptr;
        QTRY_VERIFY((home = program.view->currentScreen()) && home->objectName() == QLatin1String("home-screen"));
        QTRY_VERIFY(overlay.isNull());
        QVERIFY(openOverlays(window).isEmpty());
        QVERIFY(screenIsUncovered(window, home));
        QVERIFY(!window->focusWidget() || home->isAncestorOf(window->focusWidget()) || window->focusWidget() == home);
        // A press through the window reaches the next screen.
        QAbstractButton* button = nullptr;
        for (QAbstractButton* candidate : home->findChildren<QAbstractButton*>())
            if (candidate->isVisible() && candidate->isEnabled() && !button) button = candidate;
        QVERIFY(button);
        PressCounter presses(button);
        QTest::mousePress(test::inputWindow(*window), Qt::LeftButton, {}, test::centreInWindow(*button));
        QTest::mouseRelease(test::inputWindow(*window), Qt::LeftButton, {}, test::centreInWindow(*button));
        QCOMPARE(presses.count, 1);

        held.done(0);
        held.finish();
        QTRY_COMPARE(aiBoards(program.boards()), 1);
        QCoreApplication::processEvents();
        QCOMPARE(program.p().router().location().path, QStringLiteral("/home"));
        QVERIFY(openOverlays(window).isEmpty());
    }

    // The session lost during a run leads to the sign-in screen, and the overlay goes with the creation screen:
    // the sign-in screen takes typing at once.
    void aSessionLostDuringARunLeavesSignInUsable() {
        WorkspaceFixture f(QStringLiteral("ther@example.org"), QStringLiteral("USER"));
        f.h.motion.set(true);
        HeldGeneration held(f.backend());
        TovakaApp app(tovakaAppServicesFor(f.p()), makeAppScreenFactory(f.p()));
        app.resize(1100, 800);
        app.show();
        f.p().router().go(QStringLiteral("/create"));
        BoardCreateScreen* screen = nullptr;
        QTRY_VERIFY((screen = qobject_cast<BoardCreateScreen*>(app.routerView().currentScreen())) != nullptr);
        // The UI speaks Hebrew: a Hebrew prompt needs no language question.
        QPointer<AiLoadingOverlay> overlay = startAiRun(screen, QString::fromUtf16(u"ארוחת צהריים"));
        QVERIFY(overlay);
        app.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app));
        QTRY_COMPARE(held.requests(), 1);
        held.plan({QString::fromUtf16(u"ארוחה")});
        held.start(0);

        awaitTask(f.p().auth().logout());
        QTRY_COMPARE(f.p().router().location().path, QStringLiteral("/login"));
        QTRY_VERIFY(overlay.isNull());
        QVERIFY(openOverlays(&app).isEmpty());
        auto* login = qobject_cast<LoginScreen*>(app.routerView().currentScreen());
        QVERIFY(login);
        QVERIFY(screenIsUncovered(&app, login));
        QLineEdit* email = login->emailField()->input();
        QTest::mouseClick(test::inputWindow(app), Qt::LeftButton, {}, test::centreInWindow(*email));
        QTRY_COMPARE(app.focusWidget(), static_cast<QWidget*>(email));
        QTest::keyClicks(app.focusWidget(), QStringLiteral("me@example.org"));
        QCOMPARE(email->text(), QStringLiteral("me@example.org"));

        held.done(0);
        held.finish();
        QCoreApplication::processEvents();
        QCOMPARE(f.p().router().location().path, QStringLiteral("/login"));
        QVERIFY(openOverlays(&app).isEmpty());
    }

    // The real run over a plan of three boards: the overlay's grid fills as the words arrive, each card with its
    // board's words in order and its status, and when the set is stored the first board opens in the editor.
    void aSetFillsTheGridAsWordsArrive() {
        Program program;
        program.f.h.motion.set(true);
        HeldGeneration held(program.f.backend());
        BoardCreateScreen* screen = program.open(QStringLiteral("/create"));
        QPointer<AiLoadingOverlay> overlay = startAiRun(screen, QStringLiteral("lunch food"));
        QVERIFY(overlay);
        QTRY_COMPARE(held.requests(), 1);
        held.plan({QStringLiteral("Lunch"), QStringLiteral("Feelings"), QStringLiteral("Everyday")});
        QTRY_VERIFY(overlay->showsSetGrid());
        QCOMPARE(overlay->gridShare(), 1.0);
        QCOMPARE(overlay->title(), QStringLiteral("Creating 3 boards"));
        const auto& cards = overlay->grid()->cards();
        QCOMPARE(cards.size(), std::size_t(3));
        const auto words = [&cards](std::size_t card) {
            QStringList texts;
            for (const GeneratedWord& word : cards[card]->board().words) texts << word.wordHebrew;
            return texts;
        };
        for (const MiniBoardCard* card : cards) QCOMPARE(card->board().status, BoardGenStatus::waiting);

        held.start(0);
        QTRY_COMPARE(cards[0]->board().status, BoardGenStatus::generating);
        held.word(0, "apple");
        QTRY_COMPARE(words(0), QStringList{"apple"});
        QCOMPARE(cards[0]->visibleChipCount(), 1);
        held.word(0, "bread");
        held.word(0, "water");
        QTRY_COMPARE(words(0), (QStringList{"apple", "bread", "water"}));
        QCOMPARE(cards[0]->visibleChipCount(), 3);
        QVERIFY(words(1).isEmpty());
        held.done(0);
        QTRY_COMPARE(cards[0]->board().status, BoardGenStatus::done);
        QVERIFY(!cards[0]->board().saved);
        held.start(1);
        held.word(1, "happy");
        QTRY_COMPARE(words(1), QStringList{"happy"});
        QCOMPARE(words(0).size(), 3);
        held.done(1);
        held.start(2);
        held.word(2, "yes");
        held.done(2);
        QTRY_COMPARE(cards[2]->board().status, BoardGenStatus::done);
        QVERIFY(!overlay->showsSavingLine());
        held.finish();
        QTRY_COMPARE(program.p().router().location().segments().value(2), QStringLiteral("edit"));
        QTRY_VERIFY(overlay.isNull());
        QCOMPARE(aiBoards(program.boards()), 3);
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
