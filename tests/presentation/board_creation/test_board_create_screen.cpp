/*
 * Drives the board-creation screen against the program's real providers, which a test harness
 * builds, while Fixture records navigation, board pushes and AI runs and supplies fake dictation
 * and prompt languages. Fixture can also swap in a held template list and a board store that fails
 * on demand. Each test opens a fresh screen through Fixture::open, goes from the type picker into
 * a detail (scratch, template copy, AI prompt or photo import), and checks what reaches the store,
 * the recorded locations and the widgets' geometry and animation state. The harness's motion
 * switch, set to true, makes changes happen at once. Tests that keep motion poll with QTRY macros
 * until the animations end.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

#include "core/theme/category_colors.h"
#include "data/database/daos/board_dao.h"
#include "data/providers/home_board_lists.h"
#include "data/providers/home_state.h"
#include "data/providers/home_ui_state.h"
#include "data/providers/user_settings_state.h"
#include "data/repositories/drift_board_repository.h"
#include "data/services/auth_service.h"
#include "domain/repositories/tile_repository.h"
#include "domain/repositories/user_settings_repository.h"
#include "presentation/board_creation/ai_create_detail.h"
#include "presentation/board_creation/ai_prompt_composer.h"
#include "presentation/board_creation/ai_prompt_examples.h"
#include "presentation/board_creation/board_create_screen.h"
#include "presentation/board_creation/board_settings_form.h"
#include "presentation/board_creation/create_motion.h"
#include "presentation/board_creation/import_detail.h"
#include "presentation/board_creation/prompt_dictation_controller.h"
#include "presentation/board_creation/template_detail.h"
#include "presentation/board_creation/type_card.h"
#include "presentation/board_settings/board_setting_controls.h"
#include "presentation/home/home_section_widgets.h"
#include "presentation/widgets/toast_view.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "support/fake_prompt_dictation_service.h"
#include "support/slider_drag.h"
#include "support/window_input.h"
#include "wiring/app_providers.h"
#include "wiring/board_creation_wiring.h"

using namespace tovaka;
using test::AppHarness;
using test::awaitTask;
using test::FakePromptDictationService;

namespace {

// The program's board store, refusing what a test asks it to refuse.
class RefusingBoards : public DriftBoardRepository {
public:
    using DriftBoardRepository::DriftBoardRepository;

    // The counter goes up before the refusal check, so a refused call is counted too. The retry
    // test expects 2 calls after one refusal and one success.
    QCoro::Task<void> createBoard(BoardEntity board) override {
        ++createCalls;
        // The body contains co_await, so this is a coroutine. The exception travels in the
        // returned task and reaches whoever awaits the creation, not the caller of createBoard.
        if (refuseCreate) throw std::runtime_error("disk full");
        auto storing = DriftBoardRepository::createBoard(std::move(board));
        // The real store is only asked to write when the refusal flag is clear, so a refused board
        // never reaches the database.
        co_await storing;
    }
    QCoro::Task<void> updateBoard(BoardEntity board) override {
        // Unlike createBoard this keeps no count. A test sets refuseUpdate to make a template copy
        // fail after its board has been created.
        if (refuseUpdate) throw std::runtime_error("disk full");
        auto storing = DriftBoardRepository::updateBoard(std::move(board));
        co_await storing;
    }

    bool refuseCreate = false;
    bool refuseUpdate = false;
    // Read by the retry test after both attempts.
    int createCalls = 0;
};

// A template list that stays loading until the test lets its outcome through.
class HeldTemplates : public HomeBoardList {
public:
    HeldTemplates() : HomeBoardList(false, nullptr) {}
    using HomeBoardList::fail;
    using HomeBoardList::publish;
};

// Wraps a value that is already known in a task that finishes at once. Stubbed services can then
// return the coroutine types the screen awaits without doing any work.
template <typename T>
QCoro::Task<T> ready(T value) {
    co_return value;
}

BoardEntity templateBoard(const QString& id, const QString& name, int sortOrder) {
    // A fixed time, so seeded templates differ only in id, name, sort order and the flags a test
    // sets afterwards.
    const Timestamp at = Timestamp::fromSecondsSinceEpoch(1'700'000'000);
    return BoardEntity{.id = id,
                       .name = name,
                       .gridColumns = 3,
                       .gridRows = 2,
                       .isTemplate = true,
                       .sortOrder = sortOrder,
                       .createdAt = at,
                       .updatedAt = at};
}

struct Fixture {
    // Builds the providers, then waits for the auth bootstrap before any board is read. The
    // refusing store is made over the program's own DAOs and uuid source, so whatever it stores
    // can be read back through p->boards().
    Fixture() {
        p = &h.build();
        awaitTask(p->auth().bootstrap());
        refusing = std::make_unique<RefusingBoards>(p->boardDao(), p->tileDao(), h.uuids);
    }

    ~Fixture() {
        // screen is a QPointer, so if the screen was already destroyed this deletes null, which
        // does nothing.
        delete screen.data();
        // Queued events, such as deferred deletions, run here while the fixture fields that the
        // screen's callbacks capture still exist.
        QApplication::processEvents();
    }

    BoardCreateServices services(BoardRepository& boards) {
        // Starts from the program's own wiring and overrides only what the tests observe or steer.
        // These are the board store, the template list when one is set, the fake dictation, the go
        // and pushBoard recorders, and pickPhoto and closeApplication, which start empty.
        BoardCreateServices base = boardCreateServicesFor(*p, {});
        BoardCreateServices s{
            .boards = boards,
            .analytics = base.analytics,
            .icons = base.icons,
            .helpBubble = base.helpBubble,
            .neutral = base.neutral,
            .uuids = base.uuids,
            .clock = base.clock,
            .templates = templates ? *templates : base.templates,
            .homeUi = base.homeUi,
            .patients = base.patients,
            .previews = base.previews,
            .dictation = dictation,
            .settings = base.settings,
            .categoryColors = base.categoryColors,
            .go = [this](QString location) { locations.append(location); },
            .pushBoard = [this](QString id) { pushes.append(id); },
            .pickPhoto = {},
            .guidedMode = base.guidedMode,
            .closeApplication = {},
        };
        // Ignores the text and returns whatever languages the test set, so the test decides
        // whether the language question appears.
        s.promptLanguages = [this](const QString&) { return promptLanguages; };
        // Records the request and its hand-off without running anything. Tests call the hand-off's
        // callbacks themselves to check what happens after a run.
        s.runAiCreation = [this](QWidget*, AiCreateRequest request, AiCreateHandoff handoff) {
            requests.append(request);
            handoffs.append(handoff);
        };
        return s;
    }

    BoardCreateScreen* open(BoardCreateArgs args, QLocale::Language language = QLocale::English,
                            bool failingStore = false) {
        // With failingStore the screen writes through the refusing store. Tests that use it set
        // its flags before opening.
        screen = new BoardCreateScreen(services(failingStore ? *refusing : p->boards()), std::move(args));
        // The locale is set before the first show, so the first layout already uses that
        // language's texts and default names.
        screen->setLocale(QLocale(language));
        screen->resize(900, 1100);
        screen->show();
        return screen;
    }

    // Looks the button up by object name anywhere under the screen and gives null when there is
    // none.
    QPushButton* button(const QString& name) const { return screen->findChild<QPushButton*>(name); }

    QStringList toasts() const {
        QStringList texts;
        // Toasts are looked for under every top-level widget, so a toast shown outside the screen
        // is found too.
        for (QWidget* top : QApplication::topLevelWidgets())
            for (ToastView* toast : top->findChildren<ToastView*>()) texts.append(toast->message());
        return texts;
    }

    // Counts everything getAllBoards returns, seeded templates included. Tests compare a count
    // before and after, so seeded rows cancel out.
    int liveOwnBoards() { return int(awaitTask(p->boards().getAllBoards()).size()); }

    // The id in an editor or player location.
    static QString idIn(const QString& location) { return location.section(u'/', 2, 2).section(u'?', 0, 0); }

    AppHarness h;
    // Owned by the harness; it is valid once build() has run in the constructor.
    AppProviders* p = nullptr;
    // Built in the constructor, but only used as the screen's store when open is called with
    // failingStore.
    std::unique_ptr<RefusingBoards> refusing;
    FakePromptDictationService dictation;
    // Becomes null by itself if the screen is deleted, so the destructor never deletes it twice.
    QPointer<BoardCreateScreen> screen;
    QStringList locations;
    QStringList pushes;
    // Returned by the promptLanguages service for every text, whatever it says.
    QList<AppLanguage> promptLanguages;
    // Filled by runAiCreation in call order, so first() is the earliest run.
    QList<AiCreateRequest> requests;
    QList<AiCreateHandoff> handoffs;
    // Replaces the program's template list.
    HomeBoardList* templates = nullptr;
};

// A pixel near `expected`, each channel within `tolerance`.
bool near(QColor actual, QColor expected, int tolerance = 3) {
    // Only red, green and blue are compared and alpha is ignored. With the default tolerance 3,
    // the colour (250, 253, 255) counts as near white.
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// The nearest scroll area that `widget` lies in.
QScrollArea* scrollAreaOf(QWidget* widget) {
    // The search starts at the parent, so a scroll area passed in is not returned for itself. Null
    // means no ancestor scrolls.
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
    return nullptr;
}

}  // namespace

class TestBoardCreateScreen : public QObject {
    Q_OBJECT

private slots:
    // The import card needs developer mode and no workspace, the template card shows only for an
    // own board, and a workspace gets copy in its place.
    void thePickerOffersTheCardsOfItsPlace_data() {
        QTest::addColumn<bool>("isTemplate");
        QTest::addColumn<bool>("workspace");
        QTest::addColumn<bool>("devMode");
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("own board") << false << false << false << QStringList{"ai", "scratch", "template"};
        QTest::newRow("own board, developer")
            << false << false << true << QStringList{"ai", "import", "scratch", "template"};
        QTest::newRow("new template, developer") << true << false << true << QStringList{"ai", "import", "scratch"};
        QTest::newRow("template in a workspace, developer")
            << true << true << true << QStringList{"ai", "scratch", "copy"};
        QTest::newRow("workspace") << false << true << false << QStringList{"ai", "scratch", "copy"};
    }
    void thePickerOffersTheCardsOfItsPlace() {
        QFETCH(bool, isTemplate);
        QFETCH(bool, workspace);
        QFETCH(bool, devMode);
        QFETCH(QStringList, cards);
        Fixture f;
        f.p->home().ui().setDevMode(devMode);
        f.open(BoardCreateArgs{.isTemplate = isTemplate,
                               .workspace = workspace ? std::optional<QString>(QStringLiteral("p1")) : std::nullopt});
        // cardKeys lists the offered cards in display order, and the comparison checks that order
        // too.
        QCOMPARE(f.screen->cardKeys(), cards);
        // The picker follows developer mode while it is shown.
        f.p->home().ui().setDevMode(!devMode);
        // After the flip, import is offered only if developer mode is now on and there is no
        // workspace. The row "own board" flips to developer mode and gains import; the workspace
        // rows never show it.
        QCOMPARE(f.screen->cardKeys().contains(QStringLiteral("import")), !devMode && !workspace);
    }

    // Two clicks on Create must make a single board. The name's spaces are trimmed and the unset
    // fields take the defaults: 6×5 and "#FAF8F5".
    void aDoubleTapMakesOneBoardAndOpensItInTheEditor() {
        Fixture f;
        const int before = f.liveOwnBoards();
        f.open({});
        f.screen->card(QStringLiteral("scratch"))->activate();
        auto* name = f.screen->findChild<QLineEdit*>(QStringLiteral("board-name"));
        QVERIFY(name);
        QTest::keyClicks(name, QStringLiteral("  Kitchen "));
        QPushButton* create = f.button(QStringLiteral("create-board"));
        // The second click comes right after the first, while the first creation is still under
        // way.
        create->click();
        create->click();
        QTRY_COMPARE(f.locations.size(), 1);
        // Gives a second creation time to navigate as well, had the double click started one.
        QTest::qWait(50);
        QCOMPARE(f.locations.size(), 1);
        QCOMPARE(f.liveOwnBoards(), before + 1);
        const QString id = Fixture::idIn(f.locations.first());
        QCOMPARE(f.locations.first(), QStringLiteral("/board/%1/edit").arg(id));
        // The new board's id is pushed once, matching the one navigation.
        QCOMPARE(f.pushes, QStringList{id});
        const BoardPtr board = awaitTask(f.p->boards().getBoardById(id));
        QVERIFY(board);
        QCOMPARE(board->name, QStringLiteral("Kitchen"));
        QCOMPARE(board->creationMethod, QStringLiteral("scratch"));
        QCOMPARE(board->gridColumns, 6);
        QCOMPARE(board->gridRows, 5);
        QCOMPARE(board->backgroundColor, QStringLiteral("#FAF8F5"));
        // A board made outside a workspace has no remote role.
        QVERIFY(!board->remoteRole);
    }

    void inAWorkspaceTheBoardIsThePatientsAndTheWayBackLeadsThere() {
        Fixture f;
        // The workspace id and email contain '+', a space and '@', so the locations below show the
        // percent-encoding. "p+1 x" becomes "p%2B1%20x".
        f.open(BoardCreateArgs{.workspace = QStringLiteral("p+1 x"), .email = QStringLiteral("kid+1@example.org")});
        f.screen->selectType(CreateType::scratch);
        f.button(QStringLiteral("create-board"))->click();
        f.button(QStringLiteral("create-board"))->click();
        QTRY_COMPARE(f.locations.size(), 1);
        const QString id = Fixture::idIn(f.locations.first());
        QCOMPARE(f.locations.first(),
                 QStringLiteral("/board/%1/edit?workspace=p%2B1%20x&email=kid%2B1%40example.org").arg(id));
        const BoardPtr board = awaitTask(f.p->boards().getBoardById(id));
        QVERIFY(board);
        // In a workspace the board is made as a managed board, with the workspace id and email
        // recorded as the counterpart.
        QCOMPARE(board->remoteRole, std::optional<QString>(QStringLiteral("managed")));
        QCOMPARE(board->remoteCounterpartUserId, std::optional<QString>(QStringLiteral("p+1 x")));
        QCOMPARE(board->remoteCounterpartEmail, std::optional<QString>(QStringLiteral("kid+1@example.org")));
        std::optional<BoardList> managed;
        // Subscribes to the managed boards for the same recipient id and waits for the first list,
        // which must hold just the new board.
        auto watching = f.p->boards()
                            .watchManagedBoardsForRecipient(QStringLiteral("p+1 x"))
                            .subscribe([&managed](const BoardList& boards) { managed = boards; });
        QTRY_VERIFY(managed.has_value());
        QCOMPARE(managed->size(), std::size_t(1));

        f.screen->back();  // to the picker, once the detail has slid away
        // The step only turns to 0 once the slide back has ended, so the test waits before the
        // second back.
        QTRY_COMPARE(f.screen->step(), 0);
        f.screen->back();  // out, once the screen has faded
        // Leaving from the picker in a workspace leads to that patient's page, with the same
        // encoding as the editor location.
        QTRY_COMPARE(f.locations.last(), QStringLiteral("/manage-patients/p%2B1%20x?email=kid%2B1%40example.org"));
    }

    void aBlankNameGivesTheDefaultNameOfTheUiLanguage_data() {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<bool>("isTemplate");
        QTest::addColumn<QString>("name");
        QTest::newRow("en board") << QLocale::English << false << "New board";
        QTest::newRow("en template") << QLocale::English << true << "New template";
        QTest::newRow("he board") << QLocale::Hebrew << false << QString::fromUtf16(u"לוח חדש");
        QTest::newRow("ar template") << QLocale::Arabic << true << QString::fromUtf16(u"قالب جديد");
    }
    // A name of spaces only trims to empty, so the stored name is the default for the screen's
    // locale and for the board or template case.
    void aBlankNameGivesTheDefaultNameOfTheUiLanguage() {
        QFETCH(QLocale::Language, language);
        QFETCH(bool, isTemplate);
        QFETCH(QString, name);
        Fixture f;
        f.open(BoardCreateArgs{.isTemplate = isTemplate}, language);
        // The name is written to the state directly, without typing, and the detail's field is
        // built from it when the type is chosen.
        f.screen->state().name = QStringLiteral("   ");
        f.screen->selectType(CreateType::scratch);
        f.button(QStringLiteral("create-board"))->click();
        QTRY_COMPARE(f.locations.size(), 1);
        const BoardPtr board = awaitTask(f.p->boards().getBoardById(Fixture::idIn(f.locations.first())));
        QCOMPARE(board->name, name);
        // The template flag from the arguments reaches the stored board unchanged.
        QCOMPARE(board->isTemplate, isTemplate);
    }

    // The settings form shares the screen's state, so values set in the scratch detail must
    // survive going back, a visit to the AI detail and a return to scratch.
    void theFormsValuesSurviveGoingBackAndReachTheBoard() {
        Fixture f;
        f.open({});
        QCOMPARE(f.screen->state().gridColumns, 6);
        QCOMPARE(f.screen->state().gridRows, 5);
        f.screen->selectType(CreateType::scratch);
        auto* form = f.screen->findChild<BoardSettingsForm*>();
        QVERIFY(form);
        QVERIFY(!form->moreBlock()->isVisible());
        // Swatch 0 is the selected background at first, matching the default "#FAF8F5".
        QCOMPARE(form->colorPicker()->selectedIndex(), std::optional<int>(0));
        QTRY_COMPARE(f.screen->slideProgress(), 1.0);             // the form has slid in under the finger
        test::dragSlider(*form->gridRow()->columnsSlider(), 20);  // beyond the end: 16
        test::dragSlider(*form->gridRow()->rowsSlider(), 3);
        QCOMPARE(form->gridRow()->columnsLabel()->text(), QStringLiteral("Columns: 16"));
        // Swatch 13 is stored as "#263238", as the board check below asserts.
        form->colorPicker()->swatch(13)->click();
        form->moreButton()->click();
        QVERIFY(form->moreBlock()->isVisible());
        form->readingLineSwitch()->click();
        QVERIFY(form->positionChoice()->isEnabled());
        // Position button 1 is stored as bottom and display button 2 as pictureOnly.
        form->positionChoice()->button(1)->click();
        form->displayChoice()->button(2)->click();
        // Back to the picker, into the AI detail and back again. The form and AI detail are made
        // anew, but the values must come from the state they share.
        f.screen->back();
        f.screen->selectType(CreateType::ai);
        f.screen->back();
        f.screen->selectType(CreateType::scratch);
        f.button(QStringLiteral("create-board"))->click();
        QTRY_COMPARE(f.locations.size(), 1);
        const BoardPtr board = awaitTask(f.p->boards().getBoardById(Fixture::idIn(f.locations.first())));
        QCOMPARE(board->gridColumns, 16);
        QCOMPARE(board->gridRows, 3);
        QCOMPARE(board->backgroundColor, QStringLiteral("#263238"));
        QCOMPARE(board->showReadingLine, false);
        QCOMPARE(board->readingLinePosition, ReadingLinePosition::bottom);
        QCOMPARE(board->readingLineDisplayMode, ReadingLineDisplayMode::pictureOnly);
    }

    // A refused creation shows the toast, ends the creating state, stays on the detail (step 1),
    // navigates nowhere and leaves the board count unchanged. Clearing the refusal and clicking
    // again then succeeds.
    void aFailedCreationShowsAMessageLeavesNothingAndCanBeTriedAgain() {
        Fixture f;
        const int before = f.liveOwnBoards();
        f.refusing->refuseCreate = true;
        f.open({}, QLocale::English, true);
        f.screen->selectType(CreateType::scratch);
        f.button(QStringLiteral("create-board"))->click();
        QTRY_VERIFY(f.toasts().contains(QStringLiteral("Error creating the board. Please try again.")));
        QVERIFY(!f.screen->isCreating());
        QCOMPARE(f.screen->step(), 1);
        QVERIFY(f.locations.isEmpty());
        QCOMPARE(f.liveOwnBoards(), before);
        f.refusing->refuseCreate = false;
        f.button(QStringLiteral("create-board"))->click();
        QTRY_COMPARE(f.locations.size(), 1);
        // Both attempts reached the store: the refused one is counted before it throws.
        QCOMPARE(f.refusing->createCalls, 2);
    }

    // Seeds a plain template, a folder and a locked template. The detail lists only the plain one,
    // t1. The tile on t1 lets the test check that tiles come along with the copy.
    void aTemplateIsCopiedOnceAndOpensInThePlayer() {
        Fixture f;
        awaitTask(f.p->boards().createBoard(templateBoard(QStringLiteral("t1"), QStringLiteral("Morning"), 3)));
        BoardEntity folder = templateBoard(QStringLiteral("t2"), QStringLiteral("A folder"), 2);
        folder.isFolder = true;
        awaitTask(f.p->boards().createBoard(folder));
        BoardEntity locked = templateBoard(QStringLiteral("t3"), QStringLiteral("Keyboard"), 1);
        locked.isLocked = true;
        awaitTask(f.p->boards().createBoard(locked));
        TileEntity tile{};
        tile.id = QStringLiteral("tile-1");
        tile.boardId = QStringLiteral("t1");
        tile.wordHebrew = QStringLiteral("milk");
        awaitTask(f.p->tiles().createTile(tile));

        f.open({});
        f.screen->card(QStringLiteral("template"))->activate();
        auto* detail = f.screen->findChild<TemplateDetail*>();
        QVERIFY(detail);
        QTRY_COMPARE(detail->stateName(), QStringLiteral("cards"));
        QCOMPARE(detail->cards().size(), 1);
        TemplatePreviewCard* card = detail->cards().first();
        QCOMPARE(card->templateBoard()->id, QStringLiteral("t1"));
        QTRY_VERIFY(card->isVisible() && card->width() > 0);
        // The card stands as high as its width asks: its miniature above its name, never squeezed to nothing.
        const auto standsAsHighAsWide = [detail] {
            if (detail->cards().isEmpty()) return false;
            TemplatePreviewCard* shown = detail->cards().first();
            return shown->width() > 0 && shown->height() == shown->heightForWidth(shown->width()) &&
                   shown->preview()->height() > shown->height() / 2;
        };
        // Polled, since the card's height settles only after its layout pass for the given width.
        QTRY_VERIFY(standsAsHighAsWide());
        card = detail->cards().first();
        card->activate();
        // A second tap on the same card while the copy is under way must not make a second copy.
        card->activate();
        QTRY_COMPARE(f.locations.size(), 1);
        QTest::qWait(50);
        QCOMPARE(f.locations.size(), 1);
        const QString id = Fixture::idIn(f.locations.first());
        // A copy opens in the player, "/board/<id>" with no "/edit", unlike a board made from
        // scratch.
        QCOMPARE(f.locations.first(), QStringLiteral("/board/") + id);
        const BoardPtr copy = awaitTask(f.p->boards().getBoardById(id));
        QCOMPARE(copy->name, QStringLiteral("Morning"));
        // The copy is an ordinary board even though its source is a template, and it records its
        // creation method.
        QCOMPARE(copy->isTemplate, false);
        QCOMPARE(copy->creationMethod, QStringLiteral("template"));
        // The one tile seeded on t1 is copied to the new board.
        QCOMPARE(awaitTask(f.p->tiles().getTilesForBoard(id)).size(), std::size_t(1));
        QCOMPARE(f.pushes, QStringList{id});
        int copies = 0;
        for (const BoardPtr& b : awaitTask(f.p->boards().getAllBoards())) copies += b->name == QLatin1String("Morning");
        QCOMPARE(copies, 2);  // the template and one copy
    }

    // Only updateBoard is refused, so the failure comes after the copy's board has been created.
    // The count must drop back to the starting value, which means the half-made copy is deleted
    // again.
    void aCopyThatCannotBeFinishedIsTakenAway() {
        Fixture f;
        awaitTask(f.p->boards().createBoard(templateBoard(QStringLiteral("t1"), QStringLiteral("Morning"), 3)));
        const int before = f.liveOwnBoards();
        f.refusing->refuseUpdate = true;
        f.open({}, QLocale::English, true);
        // The template-copy type gives the same template detail as the template card.
        f.screen->selectType(CreateType::templateCopy);
        auto* detail = f.screen->findChild<TemplateDetail*>();
        QTRY_COMPARE(detail->cards().size(), 1);
        QTRY_VERIFY(detail->cards().first()->isVisible() && detail->cards().first()->width() > 0);
        detail->cards().first()->activate();
        QTRY_VERIFY(f.toasts().contains(QStringLiteral("Error creating the board. Please try again.")));
        // Polled, since the half-made copy is removed after the toast may already show.
        QTRY_COMPARE(f.liveOwnBoards(), before);
        QVERIFY(f.locations.isEmpty());
        QVERIFY(!f.screen->isCreating());
    }

    // A chosen example plus dictated text makes up the prompt. The request carries the trimmed
    // name and the state's columns, and leaves the default rows and background.
    void anExampleAndDictationMakeTheRequestHandedToTheRun() {
        Fixture f;
        f.promptLanguages = {AppLanguage::en};
        f.open({});
        // Set in the state before the AI detail opens, so the detail starts from them.
        f.screen->state().name = QStringLiteral(" Zoo ");
        f.screen->state().gridColumns = 4;
        f.screen->selectType(CreateType::ai);
        auto* composer = f.screen->findChild<AiPromptComposer*>();
        QVERIFY(composer);
        composer->setAnimationsEnabled(false);  // the examples go at once
        // An empty prompt with no photo leaves Create disabled.
        QVERIFY(!composer->createButton()->isEnabled());
        QVERIFY(composer->examplesBlock()->isVisible());
        const AiPromptExample* example = composer->examples().first();
        // Example chips are named "ai-example-<id>".
        f.button(QStringLiteral("ai-example-%1").arg(example->id))->click();
        // The chip puts its English prompt in the field, replacing whatever the field held, and
        // the examples and glow react to the new text.
        QCOMPARE(f.screen->promptDocument()->toPlainText(), example->prompt(AppLanguage::en));
        QVERIFY(!composer->examplesBlock()->isVisible());
        QVERIFY(composer->isGlowing());

        composer->micButton()->click();
        // The recogniser is started in the composer's language, "en" here.
        QCOMPARE(f.dictation.lastLanguage, QStringLiteral("en"));
        QTRY_VERIFY(composer->dictation()->isListening());
        QVERIFY(!composer->createButton()->isEnabled());
        // While listening, the field takes no typing and Create stays disabled, so the text cannot
        // change under the dictation.
        QVERIFY(composer->promptField()->isReadOnly());
        QCOMPARE(composer->statusText(), QStringLiteral("Listening… Tap the microphone again to stop."));
        // The fake hands this text to the composer as if it had been heard. Its trailing spaces
        // are removed when it is added.
        f.dictation.say(QStringLiteral("with giraffes  "));
        // A second tap on the microphone stops listening, and busy ends once the dictated text is
        // in place.
        composer->micButton()->click();  // stop
        QTRY_VERIFY(!composer->isBusy());
        QVERIFY(composer->createButton()->isEnabled());

        composer->createButton()->click();
        QTRY_COMPARE(f.requests.size(), 1);
        const AiCreateRequest& request = f.requests.first();
        // The dictated text is joined to the example's prompt with one space and trailing spaces
        // are trimmed: the example's prompt followed by " with giraffes".
        QCOMPARE(request.prompt, example->prompt(AppLanguage::en) + QStringLiteral(" with giraffes"));
        QCOMPARE(request.language, AppLanguage::en);
        QCOMPARE(request.columns, 4);
        // Rows keep the default 5, while columns take the 4 set in the state.
        QCOMPARE(request.rows, 5);
        QCOMPARE(request.name, QStringLiteral("Zoo"));
        QCOMPARE(request.backgroundColor, QStringLiteral("#FAF8F5"));
        QVERIFY(!request.photo);
        QVERIFY(!request.isTemplate);
        QVERIFY(!request.workspace.isWorkspace());
        // The hand-off opens the first board in the editor, and only while the screen is there.
        f.handoffs.first().afterCreate(QStringLiteral("b1"));
        QCOMPARE(f.locations, QStringList{QStringLiteral("/board/b1/edit")});
    }

    // The prompt is Hebrew while the screen is in English, so Create first asks which language the
    // board is in. The question offers Hebrew and English but not Arabic.
    void aPromptInAnotherLanguageAsksOnceForTheBoardLanguage() {
        Fixture f;
        f.promptLanguages = {AppLanguage::he};
        f.open(BoardCreateArgs{.workspace = QStringLiteral("p1")});
        f.screen->selectType(CreateType::ai);
        auto* composer = f.screen->findChild<AiPromptComposer*>();
        composer->promptField()->setPlainText(QString::fromUtf16(u"  גן חיות "));
        // The run is not started yet: the question comes first and the request is recorded only
        // after an answer.
        composer->createButton()->click();
        QDialog* question = nullptr;
        QTRY_VERIFY((question = f.screen->findChild<QDialog*>(QStringLiteral("ai-language-question"))));
        QVERIFY(question->findChild<QPushButton*>(QStringLiteral("ai-language-he")));
        QVERIFY(question->findChild<QPushButton*>(QStringLiteral("ai-language-en")));
        QVERIFY(!question->findChild<QPushButton*>(QStringLiteral("ai-language-ar")));
        question->findChild<QPushButton*>(QStringLiteral("ai-language-he"))->click();
        QTRY_COMPARE(f.requests.size(), 1);
        QCOMPARE(f.requests.first().language, AppLanguage::he);
        // The spaces around the Hebrew text are trimmed in the request.
        QCOMPARE(f.requests.first().prompt, QString::fromUtf16(u"גן חיות"));
        // The workspace id from the arguments travels with the request.
        QCOMPARE(f.requests.first().workspace.id, std::optional<QString>(QStringLiteral("p1")));
        QCOMPARE(composer->language(), AppLanguage::he);
        // The selector shows the answer from then on.
        auto* selector = f.screen->findChild<QWidget*>(QStringLiteral("ai-board-language"));
        QVERIFY(selector);
        const auto checked = selector->findChildren<QAbstractButton*>();
        const auto shown =
            std::find_if(checked.begin(), checked.end(), [](QAbstractButton* b) { return b->isChecked(); });
        QVERIFY(shown != checked.end());
        QCOMPARE((*shown)->text(), QString::fromUtf16(u"עברית"));
        // Chosen during this visit: no further question.
        f.promptLanguages = {AppLanguage::ar, AppLanguage::en};
        composer->createButton()->click();
        QTRY_COMPARE(f.requests.size(), 2);
        QCOMPARE(f.requests.last().language, AppLanguage::he);
        // The run's boards become the patient's.
        BoardEntity plain;
        plain.id = QStringLiteral("x");
        // prepareBoard marks every board the run makes as managed for the workspace, just as a
        // scratch board in a workspace is.
        const BoardEntity prepared = f.handoffs.first().prepareBoard(plain);
        QCOMPARE(prepared.remoteRole, std::optional<QString>(QStringLiteral("managed")));
    }

    // languagesToOffer gives nothing when the prompt agrees with the board language, carries no
    // language, or the language was already chosen this visit. Otherwise the board's language
    // comes first, then the prompt's languages in a fixed order that does not follow the input:
    // {en, ar} with he gives he, ar, en.
    void theLanguageQuestionOffersOnlyWhatDisagrees_data() {
        QTest::addColumn<QList<AppLanguage>>("prompt");
        QTest::addColumn<int>("effective");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QList<AppLanguage>>("offered");
        using L = QList<AppLanguage>;
        QTest::newRow("same language") << L{AppLanguage::he} << int(AppLanguage::he) << false << L{};
        QTest::newRow("no language") << L{} << int(AppLanguage::he) << false << L{};
        QTest::newRow("english prompt, hebrew board")
            << L{AppLanguage::en} << int(AppLanguage::he) << false << L{AppLanguage::he, AppLanguage::en};
        QTest::newRow("mixed prompt") << L{AppLanguage::en, AppLanguage::he} << int(AppLanguage::he) << false
                                      << L{AppLanguage::he, AppLanguage::en};
        QTest::newRow("arabic and english, hebrew board")
            << L{AppLanguage::en, AppLanguage::ar} << int(AppLanguage::he) << false
            << L{AppLanguage::he, AppLanguage::ar, AppLanguage::en};
        QTest::newRow("chosen this visit") << L{AppLanguage::en} << int(AppLanguage::he) << true << L{};
    }
    void theLanguageQuestionOffersOnlyWhatDisagrees() {
        QFETCH(QList<AppLanguage>, prompt);
        QFETCH(int, effective);
        QFETCH(bool, chosen);
        QFETCH(QList<AppLanguage>, offered);
        const auto result = languagesToOffer(prompt, AppLanguage(effective), chosen);
        // value_or turns "no question" into an empty list, so the empty rows cover both an empty
        // result and no result.
        QCOMPARE(result.value_or(QList<AppLanguage>{}), offered);
    }

    // With a photo attached, Create is enabled without any text. When runAiCreation is emptied, a
    // click shows the unavailable toast and navigates nowhere.
    void withoutTheRunTheAiModeSaysItIsUnavailable() {
        Fixture f;
        f.open({});
        f.screen->state().aiPhoto = CreatePhoto{.storedPath = QStringLiteral("media/images/a.jpg")};
        f.screen->selectType(CreateType::ai);
        auto* composer = f.screen->findChild<AiPromptComposer*>();
        composer->setHasPhoto(true);
        // A photo alone enables Create, without the glow.
        QVERIFY(composer->createButton()->isEnabled());
        QVERIFY(!composer->isGlowing());
        // services() gives a const reference. The cast lets the test change the screen's own
        // service set after it is built.
        BoardCreateServices& s = const_cast<BoardCreateServices&>(f.screen->services());
        s.runAiCreation = {};
        composer->createButton()->click();
        QTRY_VERIFY(f.toasts().contains(QStringLiteral("The service is unavailable right now")));
        QVERIFY(f.locations.isEmpty());
    }

    // In the upright window, Tab from the prompt reaches the photo, the animated switch, dictation
    // and Create before the first settings segment. Sideways, the switch leads straight to the
    // settings.
    void tabWalksTheAiFormInTheOrderItReads_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QStringList>("afterPrompt");
        QTest::newRow("one column") << QSize(900, 1100)
                                    << QStringList{QStringLiteral("ai-attach-photo"),
                                                   QStringLiteral("ai-animated-switch"), QStringLiteral("ai-dictation"),
                                                   QStringLiteral("ai-create-submit"), QStringLiteral("segment-0")};
        QTest::newRow("phone held sideways")
            << QSize(800, 400)
            << QStringList{QStringLiteral("ai-attach-photo"), QStringLiteral("ai-animated-switch"),
                           QStringLiteral("segment-0")};
    }
    // Only the stops named "ai-" or "segment-" count. The loop ends once as many as expected have
    // been reached, or after 16 presses, so a wrong order shows as a list mismatch, not a hang.
    void tabWalksTheAiFormInTheOrderItReads() {
        // Tab from the prompt reaches what lies under it before the actions and the settings, as the screen reads,
        // not in the order the widgets happened to be made or moved.
        QFETCH(QSize, size);
        QFETCH(QStringList, afterPrompt);
        Fixture f;
        f.open({});
        f.screen->resize(size);
        f.screen->selectType(CreateType::ai);
        auto* composer = f.screen->findChild<AiPromptComposer*>();
        // Key presses go to the window that holds the screen, as real Tab presses would, not to
        // one widget.
        QWindow* window = test::inputWindow(*f.screen);
        QTest::keyClicks(composer->promptField(), QStringLiteral("a farm"));
        composer->promptField()->setFocus(Qt::TabFocusReason);
        // Focus is set with the Tab reason and awaited, so the walk starts from the prompt.
        QTRY_COMPARE(QApplication::focusWidget(), composer->promptField());
        // The named stops in the order Tab reaches them; unnamed parts of a control are passed over.
        QStringList reached;
        for (int i = 0; i < 16 && reached.size() < afterPrompt.size(); ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            const QString name = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            if (name.startsWith(QLatin1String("ai-")) || name.startsWith(QLatin1String("segment-")))
                reached.append(name);
        }
        QCOMPARE(reached, afterPrompt);
    }
    // When the recogniser reports unsupported on start, the microphone is disabled and a message
    // names the fallback. Typing must still enable Create.
    void anUnsupportedRecogniserDisablesTheMicrophoneButTypingStillWorks() {
        Fixture f;
        f.dictation.startFailure = DictationFailure::unsupported;
        f.open({});
        f.screen->selectType(CreateType::ai);
        auto* composer = f.screen->findChild<AiPromptComposer*>();
        composer->micButton()->click();
        QTRY_VERIFY(!composer->micButton()->isEnabled());
        QCOMPARE(composer->statusText(),
                 QStringLiteral("Speech recognition is not supported on this device or browser. You can type the "
                                "description."));
        QTest::keyClicks(composer->promptField(), QStringLiteral("a farm"));
        QVERIFY(composer->createButton()->isEnabled());
    }
    // The photo is picked, then read into a preview whose grid size is copied into the state.
    // Tiles outside the grid are dropped, and Create sends the form values with the trimmed name.
    void aPhotoIsReadIntoAPreviewAndTheBoardMadeFromIt() {
        Fixture f;
        // Developer mode is needed for the import card to be offered.
        f.p->home().ui().setDevMode(true);
        f.open({});
        BoardCreateServices& s = const_cast<BoardCreateServices&>(f.screen->services());
        s.pickPhoto = [](bool) {
            return ready(std::optional<CreatePhoto>(CreatePhoto{.storedPath = QStringLiteral("media/images/p.jpg"),
                                                                .mimeType = QStringLiteral("image/jpeg")}));
        };
        QList<CreatePhoto> read;
        // Counts readings and returns a 4×3 board with three tiles. "far" starts at column 4 and
        // "below" at row 3, both past the last index of a 4×3 grid, while "apple" starts at column
        // 2 and asks for a span of 4.
        s.readBoardPhoto = [&read](CreatePhoto photo) {
            read.append(photo);
            return ready(
                ImportReading{.board =
                                  ImportPreviewBoard{
                                      .name = QStringLiteral("Snack"),
                                      .gridColumns = 4,
                                      .gridRows = 3,
                                      .tiles = {{.word = QStringLiteral("apple"), .gridColumn = 2, .gridColumnSpan = 4},
                                                {.word = QStringLiteral("far"), .gridColumn = 4},
                                                {.word = QStringLiteral("below"), .gridRow = 3}}},
                              .error = {}});
        };
        QList<ImportFormValues> forms;
        s.createFromImport = [&forms](ImportPreviewBoard, ImportFormValues form) {
            forms.append(form);
            return ready(ImportCreation{.boardId = QStringLiteral("imported"), .error = {}});
        };
        f.screen->state().name = QStringLiteral(" Snacks ");
        f.screen->card(QStringLiteral("import"))->activate();
        auto* detail = f.screen->findChild<ImportDetail*>();
        QVERIFY(detail);
        detail->galleryButton()->click();
        QTRY_VERIFY(f.screen->state().importPhoto.has_value());
        detail->analyzeButton()->click();
        QTRY_VERIFY(f.screen->state().importPreview.has_value());
        QCOMPARE(read.size(), 1);
        // The reading's grid size replaces the state's default 6×5.
        QCOMPARE(f.screen->state().gridColumns, 4);
        QCOMPARE(f.screen->state().gridRows, 3);
        QTRY_VERIFY(detail->previewBox());
        QCOMPARE(detail->findChild<QLabel*>(QStringLiteral("import-preview-meta"))->text(),
                 QStringLiteral("4×3 · 3 tiles"));
        const auto rects = detail->previewBox()->tileRects();
        QCOMPARE(rects.size(), 1);  // the two outside the grid are left out
        const QRectF apple = rects.first().second;
        const QRectF area = QRectF(detail->previewBox()->rect()).adjusted(4, 4, -4, -4);
        // The drawing area is the box inset by 4. Four columns share its width less three gaps of
        // 3, so 9 in all, and column 2 starts two cells and two gaps in. With an area 409 wide,
        // each cell is 100 and apple starts 206 from the area's left.
        QVERIFY(qAbs(apple.left() - (area.left() + (area.width() - 9) / 4 * 2 + 6)) < 0.01);
        // A span of 4 from column 2 would pass the fourth column, so it ends at the area's right
        // edge.
        QVERIFY(qAbs(apple.right() - area.right()) < 0.01);  // the span is cut at the edge
        detail->createButton()->click();
        QTRY_COMPARE(f.locations.size(), 1);
        QCOMPARE(f.locations.first(), QStringLiteral("/board/imported/edit"));
        // The form values carry the state's name trimmed.
        QCOMPARE(forms.first().name, QStringLiteral("Snacks"));
        QCOMPARE(forms.first().backgroundColor, QStringLiteral("#FAF8F5"));
    }

    // The first reading succeeds and the second fails. The error label must then show while the
    // earlier preview stays in the state.
    void aFailedReadingKeepsTheEarlierPreviewUnderItsMessage() {
        Fixture f;
        f.open({});
        BoardCreateServices& s = const_cast<BoardCreateServices&>(f.screen->services());
        int calls = 0;
        s.readBoardPhoto = [&calls](CreatePhoto) {
            if (++calls == 1)
                return ready(ImportReading{
                    .board =
                        ImportPreviewBoard{.name = QStringLiteral("A"), .gridColumns = 2, .gridRows = 2, .tiles = {}},
                    .error = {}});
            return ready(
                ImportReading{.board = std::nullopt,
                              .error = QStringLiteral("Importing from an image needs an internet connection")});
        };
        // A photo is put in the state directly, so Analyze works without the picker.
        f.screen->state().importPhoto = CreatePhoto{};
        f.screen->selectType(CreateType::import);
        auto* detail = f.screen->findChild<ImportDetail*>();
        detail->analyzeButton()->click();
        QTRY_VERIFY(f.screen->state().importPreview.has_value());
        // Once a preview exists, the analyze button offers to run again.
        QCOMPARE(detail->analyzeButton()->text(), QStringLiteral("Re-analyze"));
        detail->analyzeButton()->click();
        QTRY_VERIFY(f.screen->state().importError.has_value());
        QVERIFY(f.screen->state().importPreview.has_value());
        QCOMPARE(detail->errorLabel()->text(), QStringLiteral("Importing from an image needs an internet connection"));
    }
    // Each prompt starts at its own script's reading start, however often the script changed before.
    void aPromptStartsAtItsReadingStart_data() {
        QTest::addColumn<Qt::LayoutDirection>("ui");
        QTest::addColumn<QStringList>("typed");  // in turn; the last one is looked at
        QTest::addColumn<bool>("fromTheRight");
        const QString arabic = QStringLiteral("لوحة تواصل حول الألوان");
        const QString english = QStringLiteral("A board about colours");
        QTest::newRow("right to left ui, Arabic") << Qt::RightToLeft << QStringList{arabic} << true;
        QTest::newRow("right to left ui, English") << Qt::RightToLeft << QStringList{english} << false;
        QTest::newRow("right to left ui, English then Arabic")
            << Qt::RightToLeft << QStringList{english, arabic} << true;
        // The empty strings clear the field between texts; the last text decides the expected
        // side.
        QTest::newRow("right to left ui, cleared and typed again")
            << Qt::RightToLeft << QStringList{arabic, "", english, "", arabic} << true;
        QTest::newRow("left to right ui, Arabic") << Qt::LeftToRight << QStringList{arabic} << true;
        QTest::newRow("left to right ui, Arabic then English")
            << Qt::LeftToRight << QStringList{arabic, english} << false;
        QTest::newRow("left to right ui, Arabic twice over")
            << Qt::LeftToRight << QStringList{arabic, english, arabic, "", arabic} << true;
    }
    void aPromptStartsAtItsReadingStart() {
        QFETCH(Qt::LayoutDirection, ui);
        QFETCH(QStringList, typed);
        QFETCH(bool, fromTheRight);
        Fixture f;
        // Arabic and English locales give the screen a matching language as well as the layout
        // direction set just after.
        f.open({}, ui == Qt::RightToLeft ? QLocale::Arabic : QLocale::English);
        f.screen->setLayoutDirection(ui);
        f.screen->selectType(CreateType::ai);
        auto* composer = f.screen->findChild<AiPromptComposer*>();
        QVERIFY(composer);
        QPlainTextEdit* field = composer->promptField();
        for (const QString& text : typed) {
            field->setPlainText(text);
            // Events run after each text, so the field deals with each change before the next one
            // comes.
            QApplication::processEvents();
        }
        QTextCursor start(field->document());
        start.movePosition(QTextCursor::Start);
        QTextCursor end(field->document());
        // EndOfLine, not End, so the end is measured on the first visual line even if the text
        // wraps.
        end.movePosition(QTextCursor::EndOfLine);
        const int width = field->viewport()->width();
        const int first = field->cursorRect(start).center().x();
        const int last = field->cursorRect(end).center().x();
        if (fromTheRight) {
            // Text that reads from the right starts in the right quarter. With a viewport 800 wide
            // the first cursor must be past 600.
            QVERIFY2(first > width * 3 / 4, qPrintable(QStringLiteral("starts at %1 of %2").arg(first).arg(width)));
            QVERIFY(last < first);
        } else {
            QVERIFY2(first < width / 4, qPrintable(QStringLiteral("starts at %1 of %2").arg(first).arg(width)));
            QVERIFY(last > first);
        }
    }

    void theComposerTakesTheLayoutOfTheWindow_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("layout");
        // The window's proportions choose the layout name. Upright and tablet sizes keep one
        // column, and the sideways phone splits in two.
        QTest::newRow("phone upright") << QSize(400, 800) << "column-phone";
        QTest::newRow("phone sideways") << QSize(800, 400) << "two-columns";
        QTest::newRow("tablet") << QSize(1200, 900) << "column-tablet";
    }
    void theComposerTakesTheLayoutOfTheWindow() {
        QFETCH(QSize, size);
        QFETCH(QString, layout);
        Fixture f;
        f.open({});
        f.screen->selectType(CreateType::ai);
        f.screen->resize(size);
        auto* composer = f.screen->findChild<AiPromptComposer*>();
        QTRY_COMPARE(composer->layoutName(), layout);
        // The microphone is 88 high in the tablet column and 56 in the other two layouts.
        QCOMPARE(composer->micButton()->height(), layout == QLatin1String("column-tablet") ? 88 : 56);
    }

    // The screen fades and grows in; the detail slides in and, on back, away before the picker counts as shown;
    // going home waits for the fade-out. A card tapped while the detail slides away keeps its own detail: the
    // slide back never lands on the picker.
    void theScreenMovesInAndOutAndATapDuringTheSlideWins() {
        Fixture f;
        f.open({});
        // During the entrance the screen carries a scale-and-fade effect, which is removed once
        // the entrance reaches 1.
        QVERIFY(qobject_cast<ScaleFadeEffect*>(f.screen->graphicsEffect()));
        QTRY_COMPARE(f.screen->entranceProgress(), 1.0);
        QVERIFY(!f.screen->graphicsEffect());

        f.screen->selectType(CreateType::scratch);
        // The slide-in has not ended, so the detail is already shown while it moves.
        QVERIFY(f.screen->detail()->isVisible());  // live while it comes in
        QTRY_COMPARE(f.screen->slideProgress(), 1.0);
        QVERIFY(!f.screen->findChild<QWidget*>(QStringLiteral("create-picker"))->isVisible());

        f.screen->back();
        // Right after back the step is still 1: it changes only when the slide away ends.
        QCOMPARE(f.screen->step(), 1);
        QTRY_VERIFY(f.screen->slideProgress() < 1.0);
        // Chosen while the slide away is running, so the slide turns round and the new detail
        // stays.
        f.screen->selectType(CreateType::templateCopy);
        QTRY_COMPARE(f.screen->slideProgress(), 1.0);
        QTest::qWait(400);  // past the end of the slide back that was turned round
        QCOMPARE(f.screen->step(), 1);
        QCOMPARE(f.screen->selectedType(), std::optional<CreateType>(CreateType::templateCopy));
        QVERIFY(f.screen->findChild<TemplateDetail*>());

        f.screen->back();
        QTRY_COMPARE(f.screen->step(), 0);
        // Once the picker counts as shown, the detail widget is gone.
        QVERIFY(!f.screen->detail());
        QVERIFY(f.screen->findChild<QWidget*>(QStringLiteral("create-picker"))->isVisible());
        f.screen->back();
        QTRY_COMPARE(f.locations, QStringList{QStringLiteral("/home")});
        // The screen fades out to 0 before the "/home" navigation is recorded.
        QCOMPARE(f.screen->entranceProgress(), 0.0);
        f.screen->back();  // already leaving
        QTest::qWait(300);
        // The back while leaving adds no second navigation.
        QCOMPARE(f.locations.size(), 1);
    }

    // With motion reduced by the system every change is at once.
    void withoutMotionEveryChangeIsAtOnce() {
        Fixture f;
        // Setting the harness switch to true turns motion off for the whole test.
        f.h.motion.set(true);
        f.open({});
        // No effect is ever set, and entrance progress starts at 1.
        QVERIFY(!f.screen->graphicsEffect());
        QCOMPARE(f.screen->entranceProgress(), 1.0);
        f.screen->selectType(CreateType::scratch);
        QCOMPARE(f.screen->slideProgress(), 1.0);
        f.screen->back();
        // Without motion, back changes the step at once, and a second back navigates home with no
        // wait.
        QCOMPARE(f.screen->step(), 0);
        f.screen->back();
        QCOMPARE(f.locations, QStringList{QStringLiteral("/home")});
    }

    // A press shrinks the card; leaving the card cancels it (it grows back and does nothing), and a release over the
    // card runs the card's action.
    void aCancelledPressOnlyRestoresTheCard() {
        // Once the finger has left the card during a press, releasing back over it runs nothing.
        // The card only springs back, and the step stays on the picker.
        Fixture f;
        f.open({});
        TypeCard* card = f.screen->card(QStringLiteral("scratch"));
        const QPoint inside = test::centreInWindow(*card);
        const QPoint away = test::inWindowOf(*card, QPointF(card->width() / 2.0, card->height() + 20));
        test::Finger finger(*f.screen);
        finger.press(inside);
        // A held press sinks the card fully, to depth 1.
        QTRY_COMPARE(card->pressDepth(), 1.0);
        finger.glide(inside, away);
        finger.glide(away, inside);
        finger.release(inside);
        QTRY_COMPARE(card->pressDepth(), 0.0);
        QCOMPARE(f.screen->step(), 0);
        // A plain click afterwards selects the card's type, so the cancel lasted only for that one
        // press.
        finger.click(inside);
        QCOMPARE(f.screen->selectedType(), std::optional<CreateType>(CreateType::scratch));
        QTRY_COMPARE(card->pressDepth(), 0.0);
    }

    // In a window lower than the content, a preview that comes after an error message (a wrapped text that goes)
    // gets its full height: the button under it does not cover it.
    void aPreviewAfterAnErrorIsNotCovered() {
        // Motion is off and the window is lower than the content. The first reading fails and
        // shows a wrapped message; the second brings a preview. The preview must end above the
        // Create button and keep its full 200 height.
        Fixture f;
        f.h.motion.set(true);
        f.open({});
        f.screen->resize(1100, 560);  // shorter than the content: it scrolls
        BoardCreateServices& s = const_cast<BoardCreateServices&>(f.screen->services());
        int calls = 0;
        s.readBoardPhoto = [&calls](CreatePhoto) {
            if (++calls == 1)
                return ready(
                    ImportReading{.board = std::nullopt,
                                  .error = QStringLiteral("Importing from an image needs an internet connection")});
            return ready(
                ImportReading{.board = ImportPreviewBoard{.name = QStringLiteral("Lunch"),
                                                          .gridColumns = 3,
                                                          .gridRows = 2,
                                                          .tiles = {{.word = QStringLiteral("bread")},
                                                                    {.word = QStringLiteral("water"), .gridRow = 1}}},
                              .error = {}});
        };
        f.screen->state().importPhoto = CreatePhoto{};
        f.screen->selectType(CreateType::import);
        auto* detail = f.screen->findChild<ImportDetail*>();
        detail->analyzeButton()->click();
        QTRY_VERIFY(detail->errorLabel()->isVisible());
        detail->analyzeButton()->click();
        QTRY_VERIFY(detail->previewBox() && detail->previewBox()->isVisible());
        // Both helpers map into the detail's coordinates, so the preview and the button are
        // compared in one frame.
        auto bottomOf = [detail](QWidget* w) { return w->mapTo(detail, QPoint(0, w->height())).y(); };
        auto topOf = [detail](QWidget* w) { return w->mapTo(detail, QPoint(0, 0)).y(); };
        QTRY_VERIFY2(bottomOf(detail->previewBox()) <= topOf(detail->createButton()),
                     qPrintable(QStringLiteral("preview ends at %1, button starts at %2")
                                    .arg(bottomOf(detail->previewBox()))
                                    .arg(topOf(detail->createButton()))));
        QCOMPARE(detail->previewBox()->height(), 200);
        // The button's bottom still falls inside the detail's height.
        QVERIFY(bottomOf(detail->createButton()) <= detail->height());
    }

    // A phone held sideways: prompt on the left, settings and actions on the right (3 : 2). An on-screen keyboard
    // leaves the left column to the prompt and its status; a right column lower than 168 scrolls its actions with
    // the settings, a higher one keeps them pinned under the settings.
    void aPhoneHeldSidewaysSplitsTheComposer_data() {
        // The window is 400 high. A keyboard of 150 leaves a side column of at least 168, so the
        // actions stay pinned. One of 260 leaves less, so they scroll with the settings.
        QTest::addColumn<int>("keyboard");
        QTest::addColumn<bool>("top");
        QTest::addColumn<bool>("pinned");
        QTest::newRow("no keyboard") << 0 << true << true;
        QTest::newRow("keyboard, room for the actions") << 150 << false << true;
        QTest::newRow("keyboard, too low for them") << 260 << false << false;
    }
    void aPhoneHeldSidewaysSplitsTheComposer() {
        QFETCH(int, keyboard);
        QFETCH(bool, top);
        QFETCH(bool, pinned);
        Fixture f;
        f.h.motion.set(true);
        f.open({});
        f.screen->resize(800, 400);
        f.screen->selectType(CreateType::ai);
        auto* composer = f.screen->findChild<AiPromptComposer*>();
        // Waits for the sideways layout before the keyboard inset is applied.
        QTRY_COMPARE(composer->layoutName(), QStringLiteral("two-columns"));
        composer->setKeyboardInset(keyboard);
        QApplication::processEvents();

        // The two columns share the width 3 : 2, the prompt on the left.
        QWidget* side = composer->sideColumn();
        QVERIFY(side->isVisible());
        const int sideLeft = side->mapTo(composer, QPoint(0, 0)).x();
        // The prompt column's width is taken as the side column's left edge. On 800 wide, a 3 : 2
        // split puts it at 480 against 320, a ratio of 1.5; 0.15 is allowed for margins.
        const double ratio = double(sideLeft) / side->width();
        QVERIFY2(std::abs(ratio - 1.5) < 0.15, qPrintable(QString::number(ratio)));
        QVERIFY(composer->promptBox()->isVisible());
        // The prompt box ends at or before the side column's left edge.
        QVERIFY(composer->promptBox()->mapTo(composer, QPoint(composer->promptBox()->width(), 0)).x() <= sideLeft);
        QVERIFY(composer->statusLine()->isVisible());
        // With a keyboard open the heading and examples are hidden, leaving the prompt column to
        // the prompt and its status.
        QCOMPARE(composer->heading()->isVisible(), top);
        QCOMPARE(composer->examplesBlock()->isVisible(), top);
        if (top) {
            // On a phone the examples stand in one line that scrolls sideways.
            auto* row = composer->examplesBlock()->findChild<SidewaysRow*>();
            QVERIFY(row && row->isVisible());
            const QWidget* chip =
                composer->findChild<QPushButton*>(QStringLiteral("ai-example-%1").arg(composer->examples().last()->id));
            // The last example chip lies inside the sideways row's content, so every chip is on
            // that one scrolling line.
            QVERIFY(row->widget()->isAncestorOf(chip));
        }
        // The keyboard's part of the window stays clear of the composer's controls.
        const int keyboardTop = f.screen->height() - keyboard;
        // The side column's bottom stays above the keyboard's top. With a keyboard of 150 on a
        // 400-high screen, that top is at 250.
        QVERIFY(side->mapTo(f.screen, QPoint(0, side->height())).y() <= keyboardTop);

        QCOMPARE(composer->areActionsPinned(), pinned);
        QWidget* actions = composer->actionRow();
        QScrollArea* scroll = scrollAreaOf(actions);
        if (pinned) {
            // Under the settings, outside their scrolling.
            QVERIFY(!scroll || !side->isAncestorOf(scroll));
            QVERIFY(side->isAncestorOf(actions));
            // 168 is where the layout switches from pinned actions to scrolling ones.
            QVERIFY(side->height() >= 168);
        } else {
            QVERIFY(scroll && side->isAncestorOf(scroll));
            QVERIFY(side->height() < 168);
            // When not pinned, the actions lie inside the scrolled content of an area held by the
            // side column.
            QVERIFY(scroll->widget()->isAncestorOf(actions));
        }
        // The keyboard goes: heading and examples come back, and the actions are pinned again.
        composer->setKeyboardInset(0);
        QApplication::processEvents();
        QVERIFY(composer->heading()->isVisible());
        QVERIFY(composer->examplesBlock()->isVisible());
        QTRY_VERIFY(composer->areActionsPinned());
    }

    // The examples shrink away when the prompt gets text and grow back when it empties, and the Create button's
    // glow comes and goes, each over time; without motion each change is at once.
    void theExamplesAndTheGlowChangeOverTime_data() {
        // This test switches the composer's own animations, not the harness's motion setting.
        QTest::addColumn<bool>("motion");
        QTest::newRow("with motion") << true;
        QTest::newRow("without motion") << false;
    }
    void theExamplesAndTheGlowChangeOverTime() {
        QFETCH(bool, motion);
        Fixture f;
        f.open({});
        f.screen->selectType(CreateType::ai);
        auto* composer = f.screen->findChild<AiPromptComposer*>();
        composer->setAnimationsEnabled(motion);
        QTRY_COMPARE(f.screen->slideProgress(), 1.0);
        RevealBox* examples = composer->examplesReveal();
        QTRY_VERIFY(examples->width() > 0);
        // A share of 1 means the examples are fully open.
        QCOMPARE(examples->share(), 1.0);
        const int fullHeight = examples->height();
        QVERIFY(fullHeight > 0);

        composer->promptField()->setPlainText(QStringLiteral("A board about the sea"));
        // The glowing state flips at once; its strength rises over time when animations are on.
        QVERIFY(composer->isGlowing());
        if (motion) {
            // On their way: still there, the glow not yet lit.
            QVERIFY(composer->examplesBlock()->isVisible());
            QVERIFY(composer->glowStrength() < 1.0);
            // Polled: partway through the shrink, the box is moving and lies strictly between zero
            // and full height.
            QTRY_VERIFY(examples->isMoving() && examples->height() < fullHeight && examples->height() > 0);
        }
        QTRY_VERIFY(!composer->examplesBlock()->isVisible());
        QTRY_COMPARE(composer->glowStrength(), 1.0);
        auto* glow = qobject_cast<QGraphicsDropShadowEffect*>(
            composer->findChild<QWidget*>(QStringLiteral("ai-create-emphasis"))->graphicsEffect());
        // The glow is a drop-shadow effect on the widget named "ai-create-emphasis". It is enabled
        // while the glow shows.
        QVERIFY(glow && glow->isEnabled());

        composer->promptField()->setPlainText(QStringLiteral("   "));  // only spaces: empty
        QVERIFY(!composer->isGlowing());
        QVERIFY(composer->examplesBlock()->isVisible());
        if (motion) {
            // The examples are already shown again but still growing, with a share below 1.
            QVERIFY(examples->share() < 1.0);
            QVERIFY(glow->isEnabled());  // fading
        }
        QTRY_COMPARE(examples->share(), 1.0);
        QTRY_COMPARE(examples->height(), fullHeight);
        // Once the strength reaches 0 the shadow effect is disabled, not just left transparent.
        QTRY_COMPARE(composer->glowStrength(), 0.0);
        QVERIFY(!glow->isEnabled());
    }

    // In a window wider than high the swatches stand in one row 52 high that a wheel over it moves sideways (towards
    // its end in either reading direction), the page around staying put; upright they wrap onto several lines.
    void theSwatchesStandInOneSidewaysRowInAWideWindow_data() {
        // 560×420 is wider than high, so the swatches stand in one row; 420×800 is upright, so
        // they wrap.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<bool>("oneRow");
        QTest::newRow("wide, left to right") << QSize(560, 420) << QLocale::English << true;
        QTest::newRow("wide, right to left") << QSize(560, 420) << QLocale::Hebrew << true;
        QTest::newRow("upright") << QSize(420, 800) << QLocale::English << false;
    }
    void theSwatchesStandInOneSidewaysRowInAWideWindow() {
        QFETCH(QSize, size);
        QFETCH(QLocale::Language, language);
        QFETCH(bool, oneRow);
        // Hebrew is the only non-English row, so this is true just for it.
        const bool rightToLeft = language != QLocale::English;
        Fixture f;
        f.h.motion.set(true);
        f.open({}, language);
        f.screen->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        f.screen->resize(size);
        f.screen->selectType(CreateType::scratch);
        auto* picker = f.screen->findChild<BoardSettingsForm*>()->colorPicker();
        QTRY_COMPARE(picker->isOneRow(), oneRow);
        QApplication::processEvents();
        auto at = [picker](int i) { return picker->swatch(i)->mapTo(picker, QPoint(0, 0)); };
        // All 15 swatches are 44 square in either layout.
        for (int i = 0; i < 15; ++i) QCOMPARE(picker->swatch(i)->size(), QSize(44, 44));
        if (!oneRow) {
            // 8 after each swatch and 8 more between neighbours; 8 between lines.
            QCOMPARE(at(1).x() - at(0).x(), 60);
            QVERIFY(at(14).y() > 0);
            int lines = 1;
            for (int i = 1; i < 15; ++i)
                if (at(i).y() != at(i - 1).y()) {
                    QCOMPARE(at(i).y() - at(i - 1).y(), 52);
                    ++lines;
                }
            QVERIFY(lines > 1);
            // The picker is as high as its lines. Three lines give 3 × 44 + 2 × 8 = 148.
            QCOMPARE(picker->height(), lines * 44 + (lines - 1) * 8);
            return;
        }
        // One row is 52 high: each swatch is 44 with 4 above and 4 below, which puts every swatch
        // at y 4.
        QCOMPARE(picker->height(), 52);
        for (int i = 0; i < 15; ++i) QCOMPARE(at(i).y(), 4);
        // Neighbours are 52 apart (44 plus 8); in right to left the second swatch lies 52 to the
        // left of the first.
        QCOMPARE(at(1).x() - at(0).x(), rightToLeft ? -52 : 52);
        // Cream, the first, at the start side.
        if (rightToLeft)
            QVERIFY(at(0).x() + 44 >= picker->width() - 8);
        else
            QCOMPARE(at(0).x(), 0);

        QScrollArea* page = scrollAreaOf(picker);
        QVERIFY(page);
        // Scrolls the page until the picker is in view with 80 of vertical margin, so the wheel
        // below lands on it.
        page->ensureWidgetVisible(picker, 0, 80);
        QApplication::processEvents();
        const QPoint over = test::centreInWindow(*picker);
        QWidget* under = f.screen->childAt(over);
        // The widget under the point belongs to the picker, so the wheel goes to the picker and
        // not to something over it.
        QVERIFY(under && (picker->isAncestorOf(under) || under == picker));
        const int pageBefore = page->verticalScrollBar()->value();
        const QPoint creamBefore = picker->swatch(0)->mapTo(f.screen, QPoint(0, 0));
        test::wheel(*f.screen, over, -120);  // towards the user
        const QPoint creamAfter = picker->swatch(0)->mapTo(f.screen, QPoint(0, 0));
        // The wheel moves the row sideways only; the cream swatch keeps its height on the screen.
        QCOMPARE(creamAfter.y(), creamBefore.y());
        if (rightToLeft)
            QVERIFY2(creamAfter.x() > creamBefore.x(), qPrintable(QStringLiteral("%1").arg(creamAfter.x())));
        else
            QVERIFY2(creamAfter.x() < creamBefore.x(), qPrintable(QStringLiteral("%1").arg(creamAfter.x())));
        // The page around the picker has not scrolled.
        QCOMPARE(page->verticalScrollBar()->value(), pageBefore);
        // The last swatch can be brought into view and tapped.
        QScrollBar* row = picker->scroller()->horizontalScrollBar();
        // At most 40 notches, so a row that never reaches its end fails the comparison below
        // rather than looping forever.
        for (int i = 0; i < 40 && row->value() < row->maximum(); ++i) test::wheel(*f.screen, over, -120);
        QCOMPARE(row->value(), row->maximum());
        QAbstractButton* black = picker->swatch(14);
        // The black swatch, the last, lies fully inside the row's viewport.
        QVERIFY(picker->scroller()->viewport()->rect().contains(
            QRect(black->mapTo(picker->scroller()->viewport(), QPoint(0, 0)), black->size())));
        test::Finger(*f.screen).click(test::centreInWindow(*black));
        // Tapping swatch 14 stores "#000000" and selects index 14.
        QCOMPARE(f.screen->state().backgroundColor, QStringLiteral("#000000"));
        QCOMPARE(picker->selectedIndex(), std::optional<int>(14));
    }

    // "More settings" fades and grows its block in and back out; its label stays the same.
    void theMoreSettingsBlockCrossFades() {
        Fixture f;
        f.open({});
        f.screen->selectType(CreateType::scratch);
        QTRY_COMPARE(f.screen->slideProgress(), 1.0);
        auto* form = f.screen->findChild<BoardSettingsForm*>();
        // The reveal box holds the block, and its share tells how far the block is open.
        RevealBox* reveal = form->moreReveal();
        QVERIFY(!form->moreBlock()->isVisible());
        form->moreButton()->click();
        QVERIFY(form->moreBlock()->isVisible());
        // Right after the click the block is shown but still opening.
        QVERIFY(reveal->share() < 1.0);
        QVERIFY(reveal->graphicsEffect() && reveal->graphicsEffect()->isEnabled());  // faded
        QTRY_COMPARE(reveal->share(), 1.0);
        // The fade effect is disabled once the block is fully open.
        QVERIFY(!reveal->graphicsEffect()->isEnabled());
        // At the end, the reveal box is as high as the block it holds.
        QTRY_COMPARE(reveal->height(), form->moreBlock()->height());
        QCOMPARE(form->moreButton()->text(), QStringLiteral("More settings"));
        form->moreButton()->click();
        QVERIFY(form->moreBlock()->isVisible());  // on its way out
        QTRY_VERIFY(!form->moreBlock()->isVisible());
        // When the block hides, its share has come down to 0.
        QCOMPARE(reveal->share(), 0.0);
        QCOMPARE(form->moreButton()->text(), QStringLiteral("More settings"));
        // Without motion: at once.
        form->setAnimationsEnabled(false);
        form->moreButton()->click();
        // With animations off, the click opens the block fully at once.
        QCOMPARE(reveal->share(), 1.0);
        QVERIFY(form->moreBlock()->isVisible());
    }

    // The preview paints each word as the board will show it: in adult mode white with the dark text, also when
    // adult mode is turned on while the preview is up.
    void theImportPreviewFollowsAdultMode_data() {
        QTest::addColumn<bool>("adultFirst");
        QTest::newRow("adult mode on") << true;
        QTest::newRow("turned on while shown") << false;
    }
    void theImportPreviewFollowsAdultMode() {
        QFETCH(bool, adultFirst);
        Fixture f;
        f.h.motion.set(true);
        f.p->userSettings().start();  // the program starts it at launch
        // Patches the stored settings, then waits until the live settings report the new value.
        // Otherwise the preview could still see the old one.
        auto setAdult = [&f](bool on) {
            awaitTask(f.p->userSettingsRepository().patchSettings({.adultMode = on}));
            QTRY_COMPARE(f.p->userSettings().adultMode(), on);
        };
        if (adultFirst) setAdult(true);
        f.open({});
        BoardCreateServices& s = const_cast<BoardCreateServices&>(f.screen->services());
        s.readBoardPhoto = [](CreatePhoto) {
            return ready(ImportReading{
                .board =
                    ImportPreviewBoard{
                        .name = QStringLiteral("Toys"),
                        .gridColumns = 2,
                        .gridRows = 1,
                        .tiles = {{.word = QStringLiteral("ball"), .category = WordCategory::noun},
                                  {.word = QStringLiteral("run"), .category = WordCategory::verb, .gridColumn = 1}}},
                .error = {}});
        };
        f.screen->state().importPhoto = CreatePhoto{};
        f.screen->selectType(CreateType::import);
        auto* detail = f.screen->findChild<ImportDetail*>();
        detail->analyzeButton()->click();
        QTRY_VERIFY(detail->previewBox() && detail->previewBox()->isVisible() && detail->previewBox()->width() > 0);
        // A spot of each tile's fill, clear of its word and its rounded corners.
        auto fills = [detail] {
            const QImage image = detail->previewBox()->grab().toImage();
            QList<QColor> colors;
            for (const auto& [word, box] : detail->previewBox()->tileRects())
                colors.append(image.pixelColor(QPoint(int(box.left()) + 8, int(box.top()) + 8)));
            return colors;
        };
        const CategoryColors& categories = f.p->categoryColors();
        if (!adultFirst) {
            const QList<QColor> plain = fills();
            // Without adult mode each tile is filled with its category's background: noun for the
            // first tile, verb for the second.
            QVERIFY(near(plain.at(0), categories.forCategory(WordCategory::noun).background));
            QVERIFY(near(plain.at(1), categories.forCategory(WordCategory::verb).background));
            setAdult(true);
        }
        // Polled, since the preview picks up a change of adult mode once the settings report it.
        QTRY_VERIFY(detail->previewBox()->adultMode());
        const QList<QColor> adult = fills();
        // In adult mode every fill is near white, whatever the category.
        for (const QColor& fill : adult) QVERIFY2(near(fill, Qt::white), qPrintable(fill.name()));
    }

    // The template list shows a progress indicator until it comes, then the cards or the failure instead.
    void aSpinnerShowsUntilTheTemplatesComeOrFail_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("they come") << false;
        QTest::newRow("they fail") << true;
    }
    void aSpinnerShowsUntilTheTemplatesComeOrFail() {
        QFETCH(bool, fails);
        Fixture f;
        f.h.motion.set(true);
        HeldTemplates held;
        // The fixture's services use this list in place of the program's, so loading lasts until
        // the test publishes or fails it.
        f.templates = &held;
        f.open({});
        f.screen->selectType(CreateType::templateCopy);
        auto* detail = f.screen->findChild<TemplateDetail*>();
        // Nothing has been published, so the detail starts out loading.
        QCOMPARE(detail->stateName(), QStringLiteral("loading"));
        QVERIFY(detail->progress());
        QTRY_VERIFY(detail->progress()->isVisible());
        // The message label is hidden while loading.
        QVERIFY(!detail->findChild<QLabel*>(QStringLiteral("template-message"))->isVisible());
        auto spinnersShown = [detail] {
            int shown = 0;
            for (ProgressRing* ring : detail->findChildren<ProgressRing*>()) shown += ring->isVisible();
            return shown;
        };
        // Exactly one progress ring shows among all the detail's rings.
        QCOMPARE(spinnersShown(), 1);
        if (fails) {
            held.fail(std::make_exception_ptr(std::runtime_error("offline")));
            // Compared without waiting: the detail reacts to the failure right away.
            QCOMPARE(detail->stateName(), QStringLiteral("error"));
            auto* message = detail->findChild<QLabel*>(QStringLiteral("template-message"));
            // The failure is shown as a fixed text, not the error itself, which says "offline".
            QCOMPARE(message->text(), QStringLiteral("Templates can't be loaded right now"));
            QVERIFY(message->isVisible());
        } else {
            held.publish({std::make_shared<const BoardEntity>(
                templateBoard(QStringLiteral("t1"), QStringLiteral("Morning"), 1))});
            // A published list turns the detail to cards at once; the one template gives one card.
            QCOMPARE(detail->stateName(), QStringLiteral("cards"));
            QCOMPARE(detail->cards().size(), 1);
        }
        // Once loading ends the progress indicator is gone, not just hidden, and no ring stays
        // visible.
        QVERIFY(!detail->progress());
        QCOMPARE(spinnersShown(), 0);
    }

    // Upright, the detail's header stands above a divider; in a window wider than high (a phone on its side, a
    // short desktop window) it floats as a chip at the top-start corner and the content starts below it.
    void aWideWindowFloatsTheDetailHeader_data() {
        // Only the upright window keeps the header above the divider. The 1280×700 desktop window
        // is wider than high too, so its header floats.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<bool>("floating");
        QTest::newRow("upright") << QSize(500, 900) << QLocale::English << false;
        QTest::newRow("sideways") << QSize(900, 420) << QLocale::English << true;
        QTest::newRow("sideways, right to left") << QSize(900, 420) << QLocale::Hebrew << true;
        QTest::newRow("short desktop window") << QSize(1280, 700) << QLocale::Arabic << true;
    }
    void aWideWindowFloatsTheDetailHeader() {
        QFETCH(QSize, size);
        QFETCH(QLocale::Language, language);
        QFETCH(bool, floating);
        Fixture f;
        f.h.motion.set(true);
        f.open({}, language);
        f.screen->setLayoutDirection(language == QLocale::English ? Qt::LeftToRight : Qt::RightToLeft);
        f.screen->resize(size);
        f.screen->selectType(CreateType::scratch);
        auto* header = f.screen->findChild<QWidget*>(QStringLiteral("create-detail-header"));
        auto* scroll = f.screen->findChild<QWidget*>(QStringLiteral("create-detail-scroll"));
        // The header reports its mode through the "floating" property, and the test waits for it
        // since the layout follows the resize.
        QTRY_COMPARE(header->property("floating").toBool(), floating);
        auto* name = f.screen->findChild<QLineEdit*>(QStringLiteral("board-name"));
        const QRect headerBox(header->mapTo(f.screen->detail(), QPoint(0, 0)), header->size());
        const QRect scrollBox(scroll->mapTo(f.screen->detail(), QPoint(0, 0)), scroll->size());
        const int nameTop = name->mapTo(scroll, QPoint(0, 0)).y();
        if (floating) {
            // A floating header stands 16 from the top and 24 from the start side. In right to
            // left that distance is measured from the right edge: width − 1 − right.
            QCOMPARE(headerBox.top(), 16);
            if (language == QLocale::English)
                QCOMPARE(headerBox.left(), 24);
            else
                QCOMPARE(f.screen->detail()->width() - 1 - headerBox.right(), 24);
            // The floating header lies over the scroll area, not above it.
            QVERIFY(scrollBox.intersects(headerBox));  // over the content
            QVERIFY(nameTop > headerBox.bottom());
        } else {
            // Upright, the scroll area starts below the header.
            QVERIFY(scrollBox.top() > headerBox.bottom());
        }
    }
};

QTEST_MAIN(TestBoardCreateScreen)
#include "test_board_create_screen.moc"
