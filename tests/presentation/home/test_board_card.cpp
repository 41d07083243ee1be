/*
 * Tests the home's board cards and received-board cards against a real board store. CardFixture
 * owns one window with a horizontal layout. Each `show` stores a board, places its card in the
 * window and shows the window. The card services come from the fixture's members, and the
 * navigation, push, analytics and share doubles record what the card does. A test sets the lock,
 * the selection mode, the developer mode and the patients, then taps a card or picks a sheet
 * entry. It then checks the routes, pushes, analytics events, toasts, the stored boards and the
 * settings record.
 */
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>
#include <stdexcept>

#include "core/theme/app_theme.h"
#include "data/providers/home_lock_state.h"
#include "data/providers/home_ui_state.h"
#include "data/services/analytics_service.h"
#include "data/services/default_board_service.h"
#include "presentation/home/board_card.h"
#include "presentation/home/board_card_menus.h"
#include "presentation/home/preview_fixture.h"
#include "presentation/widgets/toast_view.h"
#include "support/await_task.h"
#include "support/fake_patient_propagation.h"
#include "support/fake_share_service.h"
#include "support/release_witness.h"
#include "support/window_input.h"

namespace tovaka {

using test::awaitTask;

namespace {

// Unlike the home fixture's recorder, this one keeps each event together with its properties as
// JSON text, for example `board_deleted {"boardId":"b","boardName":"Lunch"}`. Tests compare whole
// strings.
class RecordingAnalyticsClient : public AnalyticsClient {
public:
    bool setup(const AnalyticsConfig&) override { return true; }
    void capture(const QString& event, const AnalyticsProperties& properties) override {
        events.append(event + QLatin1Char(' ') + QString::fromStdString(properties.dump()));
    }
    void identify(const QString&, const AnalyticsProperties&) override {}
    void reset() override {}
    void registerSuperProperties(const AnalyticsProperties&) override {}

    QStringList events;
};

// A share sheet that breaks.
class BrokenShareService : public ShareService {
public:
    bool isAvailable() const override { return true; }
    // The `co_return` makes this a coroutine, so the error "no space left on device" surfaces
    // where the card awaits the share.
    QCoro::Task<bool> shareFiles(QStringList, QString) override {
        throw std::runtime_error("no space left on device");
        co_return false;
    }
};

// How `CardFixture::board` marks a board. `packFlag` changes nothing on the entity: the pack comes
// only through the card options.
enum class Kind { own, templateBoard, packFlag, builtinPack, special, remote };

// Keeps every release of the widget it watches to itself, as a grid that drags the pressed card does.
class TakesReleases : public QObject {
public:
    int taken = 0;

protected:
    // Returning true stops the release from reaching the card; other events pass through.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonRelease) return false;
        ++taken;
        return true;
    }
};

// The cards' services over a real board store, the real opening-board service over settings in memory, and doubles
// for sharing, sending and navigation; one window that holds the cards.
struct CardFixture {
    // Analytics is created only after the flag is marked ready, and the opening-board service only
    // after analytics, which it is built on.
    CardFixture() {
        ready.markReady();
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        layout = new QHBoxLayout(window.get());
        analytics.emplace(client, ready);
        defaultBoard.emplace(previews.pictures.settingsRepository, *analytics);
    }

    // Rebuilt on each `show`, so `brokenShare`, `withPropagation`, `temporaryFolder` and `phone`
    // must be set before the card is made. The lambdas read `patients` and `phone` each time they
    // are called.
    BoardCardServices services() {
        return BoardCardServices{
            .lock = lock,
            .ui = ui,
            .settings = *previews.pictures.settings,
            .boards = previews.store.boards(),
            .tiles = previews.store.tiles(),
            .defaultBoard = *defaultBoard,
            .share = brokenShare ? static_cast<ShareService&>(broken) : share,
            .clock = previews.store.clock(),
            .previews = previews.services(),
            .icons = *previews.pictures.icons,
            .navigate = [this](QString route) { routes.append(route); },
            .pushBoard = [this](QString id) { pushes.append(id); },
            .patients = [this] { return patients; },
            .propagation = withPropagation ? &propagation : nullptr,
            .analytics = &*analytics,
            .syncBadge = std::nullopt,
            .temporaryFolder = temporaryFolder.isEmpty() ? temp.path() : temporaryFolder,
            .isPhone = [this] { return phone; },
        };
    }

    // Sets the one field each kind needs on the fixture's board. `own` and `packFlag` leave it as
    // the fixture made it.
    static BoardEntity board(const QString& id, const QString& name, Kind kind = Kind::own) {
        BoardEntity b = test::BoardStoreFixture::board(id, name);
        switch (kind) {
            case Kind::templateBoard:
                b.isTemplate = true;
                break;
            case Kind::builtinPack:
                b.remoteRole = QStringLiteral("builtin");
                break;
            case Kind::special:
                b.isLocked = true;
                break;
            case Kind::remote:
                b.remoteRole = QStringLiteral("managed");
                break;
            default:
                break;
        }
        return b;
    }

    // Stores the board (unless asked not to) and shows its card.
    BoardCard* show(const BoardEntity& b, BoardCardOptions options = {}, bool store = true) {
        if (store) awaitTask(previews.store.boards().createBoard(b));
        BoardPtr stored = store ? awaitTask(previews.store.boards().getBoardById(b.id)) : nullptr;
        // Prefers the stored copy, which carries whatever the store fills in on create.
        auto* card = new BoardCard(services(), stored ? stored : std::make_shared<BoardEntity>(b), std::move(options),
                                   window.get());
        // Animations off, so scale and selection changes show up without waiting.
        card->setAnimationsEnabled(false);
        card->setFixedSize(260, 240);
        layout->addWidget(card);
        // Shows the window only the first time; later cards join the visible window.
        showWindow();
        return card;
    }

    // Always stores the board first, since the card is given the stored copy.
    ReceivedBoardCard* showReceived(const BoardEntity& b) {
        awaitTask(previews.store.boards().createBoard(b));
        auto* card =
            new ReceivedBoardCard(services(), awaitTask(previews.store.boards().getBoardById(b.id)), window.get());
        card->setAnimationsEnabled(false);
        card->setFixedSize(260, 240);
        layout->addWidget(card);
        showWindow();
        return card;
    }

    // `QVERIFY` in a void helper returns from the helper on failure and marks the test failed.
    void showWindow() {
        if (window->isVisible()) return;
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void setLanguage(QLocale::Language language) {
        window->setLocale(QLocale(language));
        window->setLayoutDirection(language == QLocale::English ? Qt::LeftToRight : Qt::RightToLeft);
    }

    // Presses and releases at the card's centre in the card's own coordinates.
    static void click(QWidget* card) { QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center()); }

    // Waits for a visible sheet anywhere in the window; after a timeout it returns null.
    BoardCardSheet* sheet() {
        BoardCardSheet* found = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            found = window->findChild<BoardCardSheet*>();
            return found && found->isVisible();
        });
        return shown ? found : nullptr;
    }
    // Taps the card and then the sheet's entry.
    bool choose(QWidget* card, const QString& key) {
        click(card);
        BoardCardSheet* open = sheet();
        if (!open) return false;
        auto* entry = open->findChild<QToolButton*>(QStringLiteral("board-card-menu-") + key);
        if (!entry) return false;
        entry->click();
        return true;
    }

    template <typename T = QDialog>
    T* dialog(const QString& name) {
        T* found = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            found = window->findChild<T*>(name);
            return found && found->isVisible();
        });
        return shown ? found : nullptr;
    }

    QStringList toasts() const {
        QStringList texts;
        for (ToastView* toast : window->findChildren<ToastView*>()) texts.append(toast->message());
        return texts;
    }

    // Null once the board is gone from the store.
    BoardPtr stored(const QString& id) { return awaitTask(previews.store.boards().getBoardById(id)); }
    QStringList names() {
        QStringList names;
        for (const BoardPtr& b : awaitTask(previews.store.boards().getAllBoards())) names.append(b->name);
        return names;
    }

    // Every UPDATE of a board row aborts with "disk is full". The delete test sees that message,
    // so its delete reaches an UPDATE of the boards table.
    void refuseBoardUpdates() {
        awaitTask(previews.store.db().run<void>([](SqlConnection& c) {
            c.executeScript(R"(CREATE TRIGGER refuse BEFORE UPDATE ON "boards"
                               BEGIN SELECT RAISE(ABORT, 'disk is full'); END)");
        }));
    }

    test::PreviewFixture previews;
    HomeLockState lock;
    HomeUiState ui;
    RecordingAnalyticsClient client;
    AnalyticsReadyFlag ready;
    // Optional so that the constructor chooses when it is built; see the constructor.
    std::optional<AnalyticsService> analytics;
    std::optional<DefaultBoardService> defaultBoard;
    FakeShareService share;
    BrokenShareService broken;
    bool brokenShare = false;
    FakePatientPropagation propagation;
    bool withPropagation = true;
    QList<Patient> patients;
    bool phone = false;
    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir temp;
    // Empty means the temporary directory above; set it to send exports elsewhere.
    QString temporaryFolder;
    QStringList routes;
    QStringList pushes;
    std::unique_ptr<QWidget> window;
    QHBoxLayout* layout = nullptr;
};

// Entries of an own board's menu in the order the sheet lists them.
const QStringList kContextKeys{"open", "rename", "opening-board", "duplicate", "delete"};
// Entries of a pack's menu.
const QStringList kPackKeys{"open", "duplicate", "board-settings"};
// Entries of a special board's menu.
const QStringList kSpecialKeys{"open", "board-settings"};

}  // namespace

class TestBoardCard : public QObject {
    Q_OBJECT
private slots:
    // Loads the bundled fonts once, before any test.
    void initTestCase() { test::PreviewFixture::loadFonts(); }

    // The name needs 88 of inner height on a tablet, the grid size 116; a phone always shows the name and never the
    // grid size.
    void linesFollowTheHeight_data() {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<int>("innerHeight");
        QTest::addColumn<bool>("name");
        QTest::addColumn<bool>("size");
        QTest::newRow("tablet 80") << false << 80 << false << false;
        QTest::newRow("tablet 100") << false << 100 << true << false;
        QTest::newRow("tablet 120") << false << 120 << true << true;
        QTest::newRow("phone 80") << true << 80 << true << false;
        QTest::newRow("phone 200") << true << 200 << true << false;
    }
    void linesFollowTheHeight() {
        QFETCH(bool, phone);
        QFETCH(int, innerHeight);
        QFETCH(bool, name);
        QFETCH(bool, size);
        CardFixture f;
        f.phone = phone;
        f.lock.setLocked(false);  // flat: the surface fills the card less the badge room
        BoardCard* card = f.show(CardFixture::board("b", "Lunch"));
        // The space taken by room and padding on both sides. Adding it to the row's inner height
        // gives the card height, so the inner height is exactly the row's value.
        const int outer = 2 * (BoardCardBase::outerRoom + BoardCardBase::padding);
        card->setFixedSize(260, innerHeight + outer);
        // The lines change after the resize is laid out, so the first check waits.
        QTRY_COMPARE(card->showsName(), name);
        QCOMPARE(card->showsGridSize(), size);
        // The fixture's board has a 4×4 grid.
        if (size) QCOMPARE(card->sizeLabel()->text(), QStringLiteral("4×4"));
    }

    // A card is made before it stands in its window: once there, its type sizes are those of the window's size
    // class (the title size of a tablet, not a phone's), and they follow the window when it changes class.
    void theTypeSizesFollowTheWindowTheCardIsIn() {
        CardFixture f;
        f.lock.setLocked(false);
        f.showWindow();
        // The board is stored before the card exists, and the card reads it with `stored`.
        awaitTask(f.previews.store.boards().createBoard(CardFixture::board("b", "Lunch")));
        BoardCardServices services = f.services();
        services.isPhone = {};  // by the window, as the program does
        // Made with no parent, as the program makes it, and only then put in the window through
        // the layout.
        auto* card = new BoardCard(services, f.stored("b"), {});
        card->setAnimationsEnabled(false);
        card->setFixedSize(260, 240);
        f.layout->addWidget(card);
        QTRY_VERIFY(card->isVisible());
        // A 900×700 window is tablet sized, so the name uses the large title size.
        QTRY_COMPARE(card->nameLabel()->font().pixelSize(), AppTheme::pixelSize(TextRole::titleLarge));
        // A 500×400 window changes the size class, and the name follows it to the medium title
        // size.
        f.window->resize(500, 400);
        QTRY_COMPARE(card->nameLabel()->font().pixelSize(), AppTheme::pixelSize(TextRole::titleMedium));
    }

    // A name is the user's text, never markup: its angle brackets show.
    void namesArePlainText() {
        CardFixture f;
        f.setLanguage(QLocale::English);
        f.lock.setLocked(false);
        BoardCard* card = f.show(CardFixture::board("b", "<b>x</b>"));
        QCOMPARE(card->nameLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(card->nameLabel()->text(), QStringLiteral("<b>x</b>"));
        // Its tooltip too shows the brackets, not bold text.
        QTextDocument tooltip;
        tooltip.setHtml(card->nameLabel()->toolTip());
        QCOMPARE(tooltip.toPlainText(), QStringLiteral("<b>x</b>"));
        // The point (18, 18) lies inside the delete badge.
        QTest::mouseClick(card->deleteBadge(), Qt::LeftButton, {}, QPoint(18, 18));
        QDialog* question = f.dialog("deleteBoardDialog");
        QVERIFY(question);
        auto* text = question->findChild<QLabel*>("deleteBoardQuestion");
        QCOMPARE(text->textFormat(), Qt::PlainText);
        // The question quotes the name as typed, brackets and all.
        QCOMPARE(text->text(), QStringLiteral("Delete \"<b>x</b>\"?"));
        // Closes the question without deleting.
        question->reject();
    }

    // Lock state × kind of board × multi-select: what a tap does. First match wins: select, player, special menu,
    // pack menu, context menu.
    void tapRules_data() {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("selectionMode");
        QTest::addColumn<QString>("outcome");  // "player", "select", or the sheet's keys joined by commas
        // Expected menus are written as their keys joined by commas, the same way the test joins
        // the sheet's keys.
        const QString context = kContextKeys.join(u',');
        // A template's menu lacks "duplicate".
        const QString templateMenu = QStringLiteral("open,rename,opening-board,delete");
        const QString pack = kPackKeys.join(u',');
        const QString special = kSpecialKeys.join(u',');
        // Every row comes twice, with selection mode off and on.
        for (bool selection : {false, true}) {
            const QString tag = selection ? QStringLiteral(" selecting") : QString();
            // Any of these five kinds plays when locked. Rows are tagged by the kind's number, for
            // example "locked 0 selecting".
            for (Kind kind : {Kind::own, Kind::templateBoard, Kind::packFlag, Kind::builtinPack, Kind::special})
                QTest::newRow(qPrintable(QStringLiteral("locked %1%2").arg(int(kind)).arg(tag)))
                    << true << kind << selection << "player";
            // Only an own board reacts to selection mode: it selects rather than opening its menu.
            QTest::newRow(qPrintable("own" + tag))
                << false << Kind::own << selection << (selection ? QStringLiteral("select") : context);
            // Templates and boards of a remote role are never selectable: a tap opens the menu.
            QTest::newRow(qPrintable("template" + tag)) << false << Kind::templateBoard << selection << templateMenu;
            QTest::newRow(qPrintable("remote" + tag)) << false << Kind::remote << selection << context;
            QTest::newRow(qPrintable("pack flag" + tag)) << false << Kind::packFlag << selection << pack;
            // A built-in board opens the pack menu whatever flags its grid passes.
            QTest::newRow(qPrintable("built-in" + tag)) << false << Kind::builtinPack << selection << pack;
            // A special board opens its short menu even in selection mode.
            QTest::newRow(qPrintable("special" + tag)) << false << Kind::special << selection << special;
        }
    }
    void tapRules() {
        QFETCH(bool, locked);
        QFETCH(Kind, kind);
        QFETCH(bool, selectionMode);
        QFETCH(QString, outcome);
        CardFixture f;
        f.lock.setLocked(locked);
        f.ui.setSelectionMode(selectionMode);
        // The template and pack flags reach the card through its options. For `packFlag` that is
        // the only place they are set.
        BoardCard* card = f.show(CardFixture::board("b", "Lunch", kind),
                                 {.isTemplate = kind == Kind::templateBoard, .isPack = kind == Kind::packFlag});
        CardFixture::click(card);
        if (outcome == "player") {
            // Playing means navigating to "/board/b" with no sheet.
            QCOMPARE(f.routes, QStringList{"/board/b"});
            QVERIFY(!f.window->findChild<BoardCardSheet*>());
        } else if (outcome == "select") {
            QCOMPARE(f.ui.selectedBoardIds(), QSet<QString>{"b"});
            QTRY_VERIFY(card->isSelected());
            // A second tap deselects the board.
            CardFixture::click(card);
            QVERIFY(f.ui.selectedBoardIds().isEmpty());
            QVERIFY(!f.window->findChild<BoardCardSheet*>());
        } else {
            BoardCardSheet* sheet = f.sheet();
            QVERIFY(sheet);
            QCOMPARE(sheet->keys().join(u','), outcome);
            QVERIFY(f.ui.selectedBoardIds().isEmpty());
            // A tap beside the sheet closes it, and the whole tap is the sheet's: nothing beneath takes the release.
            QVERIFY(!sheet->panel()->geometry().contains(QPoint(5, 5)));
            test::ReleaseWitness witness;
            test::Finger finger(*f.window);
            finger.press(QPoint(5, 5));
            // Lets the finger rest between press and release, so the tap is not read as a glide.
            test::fingerRests();
            finger.release(QPoint(5, 5));
            QTRY_VERIFY(!f.window->findChild<BoardCardSheet*>());
            // The release must reach only the sheet, not a card or the window under it.
            QCOMPARE(witness.receivers, QStringList{QStringLiteral("boardCardSheet")});
        }
        // Only an editable card that does not select offers the delete badge.
        const bool badge = !locked && (kind == Kind::own || kind == Kind::templateBoard || kind == Kind::remote) &&
                           !(selectionMode && kind == Kind::own);
        QCOMPARE(card->deleteBadge()->isVisible(), badge);
    }

    // The check mark follows the shared selection, also when it changes elsewhere.
    void selectionFollowsTheSharedState() {
        CardFixture f;
        f.lock.setLocked(false);
        f.ui.setSelectionMode(true);
        BoardCard* card = f.show(CardFixture::board("b", "Lunch"));
        // Unlocked and in selection mode, an own board is selectable and hides its delete badge.
        QVERIFY(card->isSelectable());
        QVERIFY(!card->deleteBadge()->isVisible());
        // An extra id that no card shows does not stop this card from being selected.
        f.ui.setSelectedBoardIds({"b", "other"});
        QVERIFY(card->isSelected());
        f.ui.setSelectedBoardIds({});
        QVERIFY(!card->isSelected());
        // Locking the home makes the card unselectable while selection mode stays on.
        f.lock.setLocked(true);
        QVERIFY(!card->isSelectable());
    }

    // A held press opens an editable card in the editor, unless the grid owns the gesture (it drags) or the card
    // selects.
    void longPress_data() {
        QTest::addColumn<bool>("reorderable");
        QTest::addColumn<bool>("selectionMode");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QStringList>("routes");
        QTest::newRow("search results") << false << false << false << QStringList{"/board/b/edit"};
        QTest::newRow("home section") << true << false << false << QStringList{};
        QTest::newRow("selecting") << false << true << false << QStringList{};
        QTest::newRow("locked") << false << false << true << QStringList{};
    }
    void longPress() {
        QFETCH(bool, reorderable);
        QFETCH(bool, selectionMode);
        QFETCH(bool, locked);
        QFETCH(QStringList, routes);
        CardFixture f;
        f.lock.setLocked(locked);
        f.ui.setSelectionMode(selectionMode);
        BoardCard* card = f.show(CardFixture::board("b", "Lunch"), {.reorderable = reorderable});
        // Short, yet longer than the press takes to arrive: the press is seen before the hold completes.
        constexpr int hold = 100;
        card->setLongPressDelay(hold);
        test::Finger finger(*f.window);
        const QPoint at = test::centreInWindow(*card);
        finger.press(at);
        // The press shows at once: the card is pressed and shrunk to its pressed scale.
        QVERIFY(card->isPressed());
        QCOMPARE(card->scale(), BoardCardBase::pressedScale);
        // Waits 150 ms, past the 100 ms hold, so the long press has had time to fire.
        QTest::qWait(hold + 50);
        QCOMPARE(f.routes, routes);
        finger.release(at);
        // The release restores the full scale.
        QCOMPARE(card->scale(), 1.0);
        if (!routes.isEmpty()) QVERIFY(!f.window->findChild<BoardCardSheet*>());  // the hold was no tap
        // Rows that open no editor may have opened a sheet with the release; it is closed before
        // the fixture goes.
        if (BoardCardSheet* sheet = f.window->findChild<BoardCardSheet*>()) sheet->dismiss();
    }

    // The ring stays a moment after the release; a card removed in the meantime leaves nothing pending.
    void pressFeedbackEnds() {
        CardFixture f;
        BoardCard* card = f.show(CardFixture::board("b", "Lunch"));
        CardFixture::click(card);
        // Right after the click the press ring still shows.
        QVERIFY(card->isPressed());
        // The ring clears later by itself.
        QTRY_VERIFY(!card->isPressed());
        CardFixture::click(card);
        // Deleted while its press is still pending.
        delete card;
        // Waits past the reset delay, so a timer left behind by the deleted card would already
        // have fired. The test passes by not crashing.
        QTest::qWait(BoardCardBase::pressedResetMs + 50);
    }

    // A grid that takes the release for a drag ends the card's press all the same.
    void aReleaseTakenElsewhereEndsThePress() {
        CardFixture f;
        f.lock.setLocked(false);
        BoardCard* card = f.show(CardFixture::board("b", "Lunch"), {.reorderable = true});
        // Stands for the grid, which watches the card's tree and keeps a dragging press's release to itself.
        TakesReleases grid;
        // Filters the card itself, so every release sent to the card is swallowed.
        card->installEventFilter(&grid);
        test::Finger finger(*f.window);
        const QPoint at = test::centreInWindow(*card);
        finger.press(at);
        QVERIFY(card->isPressed());
        // Glides out of the card to the window's corner, so the gesture is a drag, not a tap.
        finger.glide(at, QPoint(1, 1));
        finger.release(QPoint(1, 1));
        // The filter took the release, so the card never saw it.
        QCOMPARE(grid.taken, 1);
        // The press ends even without the release.
        QTRY_VERIFY(!card->isPressed());
        QCOMPARE(card->scale(), 1.0);
        // The swallowed release counts as no tap, so no menu opens.
        QVERIFY(!f.window->findChild<BoardCardSheet*>());
    }

    // Only an unlocked card without a border colour shows the dashed outline. An unreadable colour
    // still counts as a border, and a locked card shows neither.
    void dashedOutlineAndBorder_data() {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("border");  // empty: none
        QTest::addColumn<bool>("dashed");
        QTest::newRow("unlocked, no border") << false << "" << true;
        QTest::newRow("unlocked, border") << false << "#1E88E5" << false;
        QTest::newRow("unlocked, unreadable border") << false << "nonsense" << false;
        QTest::newRow("locked") << true << "" << false;
    }
    void dashedOutlineAndBorder() {
        QFETCH(bool, locked);
        QFETCH(QString, border);
        QFETCH(bool, dashed);
        CardFixture f;
        f.lock.setLocked(locked);
        BoardEntity b = CardFixture::board("b", "Lunch");
        // An empty column leaves the fixture's board as made, with no border colour.
        if (!border.isEmpty()) b.cardBorderColor = border;
        BoardCard* card = f.show(b);
        QCOMPARE(card->showsDashedOutline(), dashed);
        if (border == "nonsense") {
            // The unreadable colour falls back to the brand green, 5 wide.
            const QImage image = card->grab().toImage();
            const QRectF surface = card->surfaceRect();
            // Samples two pixels inside the surface's top edge at its horizontal centre.
            const QPoint edge(qRound(surface.center().x()), qRound(surface.top()) + 2);
            // Each channel may differ by up to 20 from 0x7C, 0xB6, 0x7C.
            QVERIFY(test::near(image.pixelColor(edge), QColor(0x7C, 0xB6, 0x7C), 20));
        }
    }

    // The entries of a board's own menu by kind, developer mode and patients; read when the sheet opens.
    void contextMenuEntries_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("devMode");
        QTest::addColumn<bool>("propagation");
        QTest::addColumn<QList<bool>>("patientsBuiltin");
        QTest::addColumn<QStringList>("keys");
        // No patients, so the plain own menu.
        QTest::newRow("own") << Kind::own << false << true << QList<bool>{} << kContextKeys;
        // One of the two patients is not built-in, so "send-to-patients" joins the menu just
        // before "delete".
        QTest::newRow("own, a patient") << Kind::own << false << true << QList<bool>{true, false}
                                        << QStringList{"open",      "rename",           "opening-board",
                                                       "duplicate", "send-to-patients", "delete"};
        // Built-in patients alone do not add the sending entry.
        QTest::newRow("only built-in patients") << Kind::own << false << true << QList<bool>{true} << kContextKeys;
        // Without propagation there is no sending entry, even with a non-built-in patient.
        QTest::newRow("sending not wired") << Kind::own << false << false << QList<bool>{false} << kContextKeys;
        // Developer mode adds "export-json" before "delete".
        QTest::newRow("developer mode") << Kind::own << true << true << QList<bool>{}
                                        << QStringList{"open",      "rename",      "opening-board",
                                                       "duplicate", "export-json", "delete"};
        // A template never shows "duplicate" or the sending entry, even with a non-built-in
        // patient; developer mode still adds "export-json".
        QTest::newRow("template, a patient, developer mode")
            << Kind::templateBoard << true << true << QList<bool>{false}
            << QStringList{"open", "rename", "opening-board", "export-json", "delete"};
    }
    void contextMenuEntries() {
        QFETCH(Kind, kind);
        QFETCH(bool, devMode);
        QFETCH(bool, propagation);
        QFETCH(QList<bool>, patientsBuiltin);
        QFETCH(QStringList, keys);
        CardFixture f;
        f.lock.setLocked(false);
        f.ui.setDevMode(devMode);
        f.withPropagation = propagation;
        // Patients are numbered "0", "1", … in row order, each built-in as the row says.
        for (int i = 0; i < patientsBuiltin.size(); ++i)
            f.patients.append(Patient{.recipientId = QString::number(i),
                                      .recipientEmail = {},
                                      .isBuiltin = patientsBuiltin[i],
                                      .builtinLanguage = {}});
        BoardCard* card = f.show(CardFixture::board("b", "Lunch", kind));
        CardFixture::click(card);
        BoardCardSheet* sheet = f.sheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->keys(), keys);
        // An open sheet does not change.
        f.ui.setDevMode(!devMode);
        QCOMPARE(sheet->keys(), keys);
        sheet->dismiss();
    }

    void collectionEntriesJoinTheMenu() {
        CardFixture f;
        f.lock.setLocked(false);
        int moves = 0;
        CollectionBoardActions actions{
            .onMoveToFolder = [&moves] { ++moves; }, .onEditBorder = [] {}, .onRemoveFromFolder = {}};
        BoardCard* card = f.show(CardFixture::board("b", "Lunch"), {.collectionActions = actions});
        // Collection actions show under "collection-" keys, for example
        // "collection-move-to-folder".
        QVERIFY(f.choose(card, "collection-move-to-folder"));
        QTRY_COMPARE(moves, 1);
        // Choosing the entry also closes the sheet.
        QVERIFY(!f.window->findChild<BoardCardSheet*>());
    }

    // "Open" edits an own board but plays a pack or a special board.
    void openEntries_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("route");
        QTest::newRow("own: the editor") << Kind::own << "/board/b/edit";
        QTest::newRow("pack: the player") << Kind::builtinPack << "/board/b";
        QTest::newRow("special: the player") << Kind::special << "/board/b";
    }
    void openEntries() {
        QFETCH(Kind, kind);
        QFETCH(QString, route);
        CardFixture f;
        f.lock.setLocked(false);
        BoardCard* card = f.show(CardFixture::board("b", "Lunch", kind));
        QVERIFY(f.choose(card, "open"));
        QTRY_COMPARE(f.routes, QStringList{route});
    }

    void duplicateNamesTheCopyInTheInterfaceLanguage_data() {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<QString>("copy");
        // The copy's suffix follows the window's language.
        QTest::newRow("he") << QLocale::Hebrew << QStringLiteral("Snack (עותק)");
        QTest::newRow("en") << QLocale::English << QStringLiteral("Snack (copy)");
        QTest::newRow("ar") << QLocale::Arabic << QStringLiteral("Snack (نسخة)");
    }
    void duplicateNamesTheCopyInTheInterfaceLanguage() {
        QFETCH(QLocale::Language, language);
        QFETCH(QString, copy);
        CardFixture f;
        f.setLanguage(language);
        f.lock.setLocked(false);
        BoardCard* card = f.show(CardFixture::board("b", "Snack"));
        QVERIFY(f.choose(card, "duplicate"));
        // The copy is written asynchronously, so the check waits for its name.
        QTRY_VERIFY(f.names().contains(copy));
        const BoardList all = awaitTask(f.previews.store.boards().getAllBoards());
        // The new copy comes first in the store's full list.
        QCOMPARE(all.front()->name, copy);  // first in its section
        // The push carries the copy's new id, not the source's.
        QTRY_COMPARE(f.pushes, QStringList{all.front()->id});
        // The only event is "undo_triggered", with the source board's id.
        QCOMPARE(f.client.events, QStringList{R"(undo_triggered {"boardId":"b"})"});
        QVERIFY(f.toasts().isEmpty());  // an own copy needs no confirmation
    }

    // Analytics hears of a copy only once it exists; a failure says so.
    void aFailedDuplicateShowsTheErrorAndReportsNothing() {
        CardFixture f;
        f.setLanguage(QLocale::English);
        f.lock.setLocked(false);
        // Shown without storing, so the duplicate finds no board "gone".
        BoardCard* card = f.show(CardFixture::board("gone", "Snack"), {}, false);
        QVERIFY(f.choose(card, "duplicate"));
        // The store's error text follows "Error: " in the toast.
        QTRY_COMPARE(f.toasts(), QStringList{"Error: Board not found: gone"});
        // No event and no push, because no copy was made.
        QVERIFY(f.client.events.isEmpty());
        QVERIFY(f.pushes.isEmpty());
    }

    void receivedBoards() {
        CardFixture f;
        f.setLanguage(QLocale::English);
        BoardEntity b = CardFixture::board("r", "Gift");
        b.remoteRole = QStringLiteral("received");
        ReceivedBoardCard* card = f.showReceived(b);
        // The object name is made from the board id.
        QCOMPARE(card->objectName(), QStringLiteral("received-board-card-r"));
        CardFixture::click(card);
        // The lock is on by default, so a tap plays the received board.
        QCOMPARE(f.routes, QStringList{"/board/r"});

        f.lock.setLocked(false);
        QVERIFY(f.choose(card, "duplicate"));
        // Copying a received board is confirmed by a toast, unlike copying an own board or a pack.
        QTRY_COMPARE(f.toasts(), QStringList{"The board was duplicated to your boards"});
        // The received board itself stays in the store.
        QVERIFY(f.stored("r"));
        QVERIFY(f.names().contains("Gift (copy)"));

        QVERIFY(f.choose(card, "board-settings"));
        // The settings entry opens the settings for this board through the shared UI state.
        QTRY_COMPARE(f.ui.settingsBoardId(), std::optional<QString>("r"));
    }

    void packDuplicateIsNotConfirmed() {
        CardFixture f;
        f.lock.setLocked(false);
        BoardCard* card = f.show(CardFixture::board("p", "Pack", Kind::builtinPack));
        QVERIFY(f.choose(card, "duplicate"));
        // A pack copy is pushed like an own copy.
        QTRY_COMPARE(f.pushes.size(), 1);
        // Gives a late toast time to appear before checking that there is none.
        QTest::qWait(50);
        QVERIFY(f.toasts().isEmpty());
    }

    // Set, move and remove the opening board: the entry's text, the toast and the rocket badge follow.
    void openingBoard() {
        CardFixture f;
        f.setLanguage(QLocale::English);
        f.lock.setLocked(false);
        BoardCard* a = f.show(CardFixture::board("a", "A"));
        BoardCard* b = f.show(CardFixture::board("b", "B"));
        QVERIFY(!a->showsOpeningBadge());

        // Choosing the entry makes `a` the opening board and shows its badge.
        QVERIFY(f.choose(a, "opening-board"));
        QTRY_VERIFY(a->showsOpeningBadge());
        QVERIFY(!b->showsOpeningBadge());
        QTRY_VERIFY(f.toasts().contains("This board will open when the app starts"));

        // Choosing it on `b` moves the badge off `a`.
        QVERIFY(f.choose(b, "opening-board"));
        QTRY_VERIFY(b->showsOpeningBadge());
        QVERIFY(!a->showsOpeningBadge());

        CardFixture::click(b);
        BoardCardSheet* sheet = f.sheet();
        auto* entry = sheet->findChild<QToolButton*>("board-card-menu-opening-board");
        // On the opening board itself, the entry offers removal instead.
        QCOMPARE(entry->text(), QStringLiteral("Remove opening board"));
        entry->click();
        QTRY_VERIFY(!b->showsOpeningBadge());
        QTRY_VERIFY(f.toasts().contains("Opening board removed"));
        // Removal clears the opening board in the settings record.
        QCOMPARE(f.previews.pictures.settingsRepository.current.defaultBoardId, std::nullopt);

        QVERIFY(f.choose(b, "opening-board"));
        QTRY_VERIFY(b->showsOpeningBadge());
        f.lock.setLocked(true);  // the badge marks edit mode only
        QVERIFY(!b->showsOpeningBadge());
    }

    void renameTrimsAndIgnoresNoChange_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("reported");
        // Spaces are trimmed, and a name equal to the old one after trimming is neither stored nor
        // reported.
        QTest::newRow("same with spaces") << " Lunch  "
                                          << "Lunch" << false;
        // A blank name keeps the old one.
        QTest::newRow("empty") << "   "
                               << "Lunch" << false;
        // A real change is stored trimmed, as "Dinner", and reported once.
        QTest::newRow("trailing space") << "Dinner "
                                        << "Dinner" << true;
    }
    void renameTrimsAndIgnoresNoChange() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, reported);
        CardFixture f;
        f.lock.setLocked(false);
        BoardCard* card = f.show(CardFixture::board("b", "Lunch"));
        QVERIFY(f.choose(card, "rename"));
        auto* dialog = f.dialog<RenameBoardDialog>("renameBoardDialog");
        QVERIFY(dialog);
        // The field opens with the current name.
        QCOMPARE(dialog->field()->text(), QStringLiteral("Lunch"));
        dialog->field()->setText(typed);
        dialog->findChild<QPushButton*>("renameBoardSave")->click();
        QTRY_VERIFY(!f.window->findChild<RenameBoardDialog*>());
        // The store is written after the dialog closes, so the stored name is waited for.
        QTRY_COMPARE(f.stored("b")->name, stored);
        // Gives a late event time to be recorded before the list is compared.
        QTest::qWait(20);
        QCOMPARE(f.client.events,
                 reported ? QStringList{R"(board_settings_changed {"boardId":"b","setting":"name"})"} : QStringList{});
        // A rename pushes nothing.
        QVERIFY(f.pushes.isEmpty());
    }

    // The field writes in the direction of the script it holds, as it is typed.
    void renameFieldFollowsTheScript() {
        CardFixture f;
        f.lock.setLocked(false);
        BoardCard* card = f.show(CardFixture::board("b", "Lunch"));
        QVERIFY(f.choose(card, "rename"));
        auto* dialog = f.dialog<RenameBoardDialog>("renameBoardDialog");
        QVERIFY(dialog);
        // A Latin name lays the field out left to right.
        QCOMPARE(dialog->field()->layoutDirection(), Qt::LeftToRight);
        dialog->field()->setText(QStringLiteral("ארוחה"));
        // Hebrew text turns the field right to left as soon as it is set.
        QCOMPARE(dialog->field()->layoutDirection(), Qt::RightToLeft);
        dialog->reject();
    }

    void deleteClearsTheOpeningBoardOnlyWhenItWasIt_data() {
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("after");
        // When the deleted board was the opening board, the setting is cleared; it is read back as
        // "" below.
        QTest::newRow("deleted board was the opening board") << "b"
                                                             << "";
        // Another opening board stays as it was.
        QTest::newRow("another board") << "other"
                                       << "other";
    }
    void deleteClearsTheOpeningBoardOnlyWhenItWasIt() {
        QFETCH(QString, opening);
        QFETCH(QString, after);
        CardFixture f;
        f.lock.setLocked(false);
        UserSettings settings = f.previews.pictures.settingsRepository.current;
        settings.defaultBoardId = opening;
        // The opening board is stored in the settings before the card is shown.
        f.previews.pictures.settingsRepository.push(settings);
        BoardCard* card = f.show(CardFixture::board("b", "Lunch"));
        QVERIFY(f.choose(card, "delete"));
        QDialog* dialog = f.dialog("deleteBoardDialog");
        QVERIFY(dialog);
        dialog->findChild<QPushButton*>("deleteBoardConfirm")->click();
        // The board is gone once the delete is confirmed.
        QTRY_VERIFY(!f.stored("b"));
        // The deleted board's id is pushed.
        QTRY_COMPARE(f.pushes, QStringList{"b"});
        // The event carries both the id and the name of the deleted board.
        QCOMPARE(f.client.events, QStringList{R"(board_deleted {"boardId":"b","boardName":"Lunch"})"});
        // `value_or` reads a cleared setting as "", so one column covers both rows.
        QTRY_COMPARE(f.previews.pictures.settingsRepository.current.defaultBoardId.value_or(QString()), after);
    }

    // A delete that the database refuses is shown; the board, the opening board and analytics stay as they were.
    void aFailedDeleteShowsTheError() {
        CardFixture f;
        f.setLanguage(QLocale::English);
        f.lock.setLocked(false);
        UserSettings settings = f.previews.pictures.settingsRepository.current;
        settings.defaultBoardId = QStringLiteral("b");
        f.previews.pictures.settingsRepository.push(settings);
        BoardCard* card = f.show(CardFixture::board("b", "Lunch"));
        // Installed after the board is created, so only later updates fail.
        f.refuseBoardUpdates();
        QTest::mouseClick(card->deleteBadge(), Qt::LeftButton, {}, QPoint(18, 18));
        QDialog* dialog = f.dialog("deleteBoardDialog");
        QVERIFY(dialog);
        dialog->findChild<QPushButton*>("deleteBoardConfirm")->click();
        QTRY_COMPARE(f.toasts().size(), 1);
        // The database's message follows "Error: ".
        QVERIFY(f.toasts().first().startsWith("Error: "));
        QVERIFY(f.toasts().first().contains("disk is full"));
        QVERIFY(f.stored("b"));
        QVERIFY(f.client.events.isEmpty());
        QVERIFY(f.pushes.isEmpty());
        // The failed delete leaves the opening board as it was.
        QCOMPARE(f.previews.pictures.settingsRepository.current.defaultBoardId, std::optional<QString>("b"));
    }

    void sendToPatients() {
        CardFixture f;
        f.lock.setLocked(false);
        // A patient who is not built-in, so the menu offers sending.
        const Patient pat{
            .recipientId = "p1", .recipientEmail = "pat@example.org", .isBuiltin = false, .builtinLanguage = {}};
        f.patients = {pat};
        BoardCard* card = f.show(CardFixture::board("b", "Lunch"));

        // A dismissed picker: the pick is counted, but nothing is sent.
        f.propagation.picked = std::nullopt;  // dismissed
        QVERIFY(f.choose(card, "send-to-patients"));
        QTRY_COMPARE(f.propagation.picks, 1);
        // An empty pick also sends nothing.
        f.propagation.picked = QList<Patient>{};  // nobody chosen
        QVERIFY(f.choose(card, "send-to-patients"));
        QTRY_COMPARE(f.propagation.picks, 2);
        // Two picks, and still no run.
        QVERIFY(f.propagation.runs.isEmpty());

        // Picking the patient starts one run for this board and this patient.
        f.propagation.picked = QList<Patient>{pat};
        QVERIFY(f.choose(card, "send-to-patients"));
        QTRY_COMPARE(f.propagation.runs.size(), 1);
        QCOMPARE(f.propagation.runs.first().boardIds, QStringList{"b"});
        QCOMPARE(f.propagation.runs.first().patients, QList<Patient>{pat});
    }

    // The export lands in the temporary folder under the board's sanitised name and the time, and is shared.
    void exportWritesAndShares() {
        CardFixture f;
        f.lock.setLocked(false);
        f.ui.setDevMode(true);
        // The name contains characters that become underscores in the file name: "My/Board:1"
        // gives "My_Board_1".
        BoardCard* card = f.show(CardFixture::board("b", "My/Board:1"));
        // The tile is added after the card is shown; the export must still include it.
        f.previews.store.addTile(test::BoardStoreFixture::tile("t1", "b", "apple"));
        QVERIFY(f.choose(card, "export-json"));
        QTRY_COMPARE(f.share.shares.size(), 1);
        const QStringList paths = f.share.shares.first().filePaths;
        QCOMPARE(paths.size(), 1);
        // The store's clock must read the same instant as at export for the name to match.
        const qint64 ms = f.previews.store.clock().now().millisecondsSinceEpoch();
        // For example "<temp>/tovaka_My_Board_1_<ms>.json".
        QCOMPARE(paths.first(), f.temp.path() + "/tovaka_My_Board_1_" + QString::number(ms) + ".json");
        QFile file(paths.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto json = nlohmann::ordered_json::parse(file.readAll().toStdString());
        // The file carries export version 1 and the board's original, unsanitised name.
        QCOMPARE(json.at("exportVersion").get<int>(), 1);
        QCOMPARE(QString::fromStdString(json.at("boards").at(0).at("board").at("name").get<std::string>()),
                 QStringLiteral("My/Board:1"));
        // The one tile added above.
        QCOMPARE(json.at("boards").at(0).at("tiles").size(), std::size_t(1));
        // A successful export shows no toast.
        QVERIFY(f.toasts().isEmpty());
    }

    void aFailedExportShowsTheError_data() {
        QTest::addColumn<bool>("brokenShare");
        QTest::addColumn<QString>("expected");
        // Writing into a folder that does not exist fails with a message that differs between
        // systems, so only "Error: " is checked.
        QTest::newRow("unwritable folder") << false << "Error: ";
        // The thrown share error appears whole.
        QTest::newRow("share fails") << true << "Error: no space left on device";
    }
    void aFailedExportShowsTheError() {
        QFETCH(bool, brokenShare);
        QFETCH(QString, expected);
        CardFixture f;
        f.setLanguage(QLocale::English);
        f.lock.setLocked(false);
        f.ui.setDevMode(true);
        f.brokenShare = brokenShare;
        if (!brokenShare) f.temporaryFolder = f.temp.path() + "/missing/folder";
        BoardCard* card = f.show(CardFixture::board("b", "Lunch"));
        QVERIFY(f.choose(card, "export-json"));
        QTRY_COMPARE(f.toasts().size(), 1);
        QVERIFY2(f.toasts().first().startsWith(expected), qPrintable(f.toasts().first()));
        // Nothing reached the recording share service.
        QVERIFY(f.share.shares.isEmpty());
    }

    // Pictures for a person to look at; only when TOVAKA_SCREENSHOT_DIR names a folder.
    void screenshots_data() {
        QTest::addColumn<QLocale::Language>("language");
        QTest::newRow("he") << QLocale::Hebrew;
        QTest::newRow("en") << QLocale::English;
        QTest::newRow("ar") << QLocale::Arabic;
    }
    void screenshots() {
        QFETCH(QLocale::Language, language);
        const QString folder = qEnvironmentVariable("TOVAKA_SCREENSHOT_DIR");
        // Skipped unless the environment names an output folder.
        if (folder.isEmpty()) QSKIP("TOVAKA_SCREENSHOT_DIR is not set");
        CardFixture f;
        const QDir icons(qEnvironmentVariable("TOVAKA_SOURCE_DIR") + "/assets/icons");
        // Loads the real icons, so the screenshots show them rather than blanks.
        for (const QString& name : icons.entryList({"*.svg"})) {
            QFile svg(icons.filePath(name));
            if (svg.open(QIODevice::ReadOnly))
                f.previews.pictures.assets.insert(AppIcons::keyFor(QFileInfo(name).baseName()), svg.readAll());
        }
        f.setLanguage(language);
        f.window->resize(1150, 320);
        UserSettings settings = f.previews.pictures.settingsRepository.current;
        // `b` is the opening board, so its badge shows in the unlocked picture.
        settings.defaultBoardId = QStringLiteral("b");
        f.previews.pictures.settingsRepository.push(settings);
        // A long Hebrew name, a plain name, a bordered name with brackets and a pack show the card
        // variants side by side.
        f.show(CardFixture::board("a", "ארוחת בוקר וארוחת צהריים"));
        f.show(CardFixture::board("b", "Lunch"));
        BoardEntity framed = CardFixture::board("c", "<b>Snack</b>");
        framed.cardBorderColor = QStringLiteral("#1E88E5");
        f.show(framed);
        f.show(CardFixture::board("d", "Pack", Kind::builtinPack));
        const QString tag = QTest::currentDataTag();
        // Lets pictures and layout settle before each grab.
        QTest::qWait(200);
        // Files are named "i20-cards-<state>-<tag>.png", with the state locked, unlocked,
        // selecting or menu.
        QVERIFY(f.window->grab().save(folder + "/i20-cards-locked-" + tag + ".png"));
        f.lock.setLocked(false);
        QTest::qWait(200);
        QVERIFY(f.window->grab().save(folder + "/i20-cards-unlocked-" + tag + ".png"));
        f.ui.setSelectionMode(true);
        f.ui.setSelectedBoardIds({"a"});
        QTest::qWait(100);
        QVERIFY(f.window->grab().save(folder + "/i20-cards-selecting-" + tag + ".png"));
        f.ui.setSelectionMode(false);
        f.ui.setDevMode(true);
        // Cards carry the object name "board-card-" plus the board id.
        CardFixture::click(f.window->findChild<BoardCard*>("board-card-b"));
        QVERIFY(f.sheet());
        QTest::qWait(100);
        QVERIFY(f.window->grab().save(folder + "/i20-cards-menu-" + tag + ".png"));
    }
};

}  // namespace tovaka

QTEST_MAIN(tovaka::TestBoardCard)
#include "test_board_card.moc"
