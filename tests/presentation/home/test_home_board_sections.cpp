/*
 * Tests HomeBoardSections. It lays out the home's collapsible sections (received boards grouped by
 * sender, then My boards, the pack, templates and special boards) and replaces them with results
 * once a search starts. The tests also cover reordering, the controls that depend on the lock,
 * titles and animations, and real board cards whose menus and dialogs live through board changes.
 * SectionsFixture wires HomeState over a real board store with analytics, auth, controllers,
 * received boards and sync status, builds HomeSectionServices and shows the sections in a tall
 * window. Cards are plain labels named "card-<id>" unless realCards selects BoardCard and
 * ReceivedBoardCard with their own services. Tests find widgets by object name, change the store
 * or the state, and poll with QTRY until the widgets follow.
 */
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "core/localization/app_localizations.h"
#include "data/database/daos/board_dao.h"
#include "data/providers/board_sync_providers.h"
#include "data/providers/home_lock_state.h"
#include "data/providers/home_state.h"
#include "data/services/analytics_service.h"
#include "data/services/auth_service.h"
#include "data/services/debug_log_service.h"
#include "data/services/default_board_service.h"
#include "data/services/tovaka_api_client.h"
#include "presentation/home/board_card.h"
#include "presentation/home/board_card_menus.h"
#include "presentation/home/board_collection_view.h"
#include "presentation/home/board_load_error.h"
#include "presentation/home/collection_fixture.h"
#include "presentation/home/home_board_sections.h"
#include "presentation/home/home_section_widgets.h"
#include "presentation/widgets/toast_host.h"
#include "support/fake_help_bubble.h"
#include "support/fake_pin_lock_gate.h"
#include "support/fake_share_service.h"
#include "support/memory_preferences.h"
#include "support/memory_secure_store.h"

// Registers SyncStatus as a metatype so it can serve as a QTest data column.
Q_DECLARE_METATYPE(tovaka::SyncStatus)

using namespace tovaka;
using namespace tovaka::test;

namespace {

// Records the name of every captured event and the properties of the last one; the other calls do
// nothing, and setup always reports success.
class RecordingAnalyticsClient : public AnalyticsClient {
public:
    bool setup(const AnalyticsConfig&) override { return true; }
    void capture(const QString& event, const AnalyticsProperties& properties) override {
        events.append(event);
        last = properties;
    }
    void identify(const QString&, const AnalyticsProperties&) override {}
    void reset() override {}
    void registerSuperProperties(const AnalyticsProperties&) override {}

    QStringList events;
    AnalyticsProperties last;
};

// Gives HomeState an empty word set for every board.
QCoro::Task<QSet<QString>> noTileWords(QString) { co_return QSet<QString>{}; }

QStringList idsOf(const BoardList& boards) {
    QStringList ids;
    for (const BoardPtr& board : boards) ids.append(board->id);
    return ids;
}

QCoro::Task<void> noReset() { co_return; }

// Object names of the four fixed sections.
const QString kMine = QStringLiteral("home-own-boards");
const QString kPack = QStringLiteral("home-builtin-boards");
const QString kTemplates = QStringLiteral("home-template-boards");
const QString kSpecial = QStringLiteral("home-special-boards");

// The home's state over a real board store, signed out (every board in scope), with the sections in a window.
// Cards are stand-ins named "card-<id>" that remember how they were asked for.
struct SectionsFixture {
    // The order matters. The analytics flag is marked ready and auth bootstrapped first, then
    // HomeState is made over the store, and ReceivedBoardsState comes last because it needs the
    // controllers, which need auth.
    SectionsFixture() {
        ready.markReady();
        awaitTask(auth.bootstrap());
        home = std::make_unique<HomeState>(store().boards(), &noTileWords, &preferences);
        controllers = std::make_unique<ControllersState>(auth, api);
        receivedState = std::make_unique<ReceivedBoardsState>(store().boards(), auth, *controllers);
    }

    // The board store belongs to the collection fixture, so the sections, the collections and the
    // previews all use one database.
    BoardStoreFixture& store() { return collections.previews.store; }

    // The home's own cards, with their menus and dialogs, over the same store.
    HomeCardFactory realCardFactory() {
        // The services are kept in the fixture because the factory's lambdas hold a raw pointer to
        // them beyond this call. navigate and pushBoard record into routes and pushes.
        cardServices = std::make_unique<BoardCardServices>(BoardCardServices{
            .lock = lock,
            .ui = home->ui(),
            .settings = *collections.previews.pictures.settings,
            .boards = store().boards(),
            .tiles = store().tiles(),
            .defaultBoard = defaultBoard,
            .share = share,
            .clock = store().clock(),
            .previews = collections.previews.services(),
            .icons = *collections.previews.pictures.icons,
            .navigate = [this](QString route) { routes.append(route); },
            .pushBoard = [this](QString id) { pushes.append(id); },
            .patients = [] { return QList<Patient>{}; },
        });
        BoardCardServices* card = cardServices.get();
        return HomeCardFactory{
            .ownCard = [card](BoardPtr board, HomeCardKind kind) -> QWidget* {
                // Each own card takes its options from the kind it is asked for; animations are
                // off so that state changes show at once.
                auto* own = new BoardCard(*card, std::move(board),
                                          BoardCardOptions{.isTemplate = kind.isTemplate,
                                                           .isPack = kind.isPack,
                                                           .reorderable = kind.reorderable,
                                                           .collectionActions = std::move(kind.collectionActions)});
                own->setAnimationsEnabled(false);
                return own;
            },
            .receivedCard = [card](BoardPtr board) -> QWidget* { return new ReceivedBoardCard(*card, board); },
        };
    }

    // Builds a fresh value on every call. show keeps one in sectionServices, and a test that calls
    // this itself gets a separate copy.
    HomeSectionServices services() {
        return HomeSectionServices{
            .home = *home,
            .lock = lock,
            .boards = store().boards(),
            .analytics = &analytics,
            .syncAll = [this] { ++syncs; },
            .received = *receivedState,
            .syncStatus = syncStatus,
            .collections = collections.services(),
            .cards = realCards ? realCardFactory()
                               : HomeCardFactory{.ownCard = [](BoardPtr board, HomeCardKind kind) -> QWidget* {
                                                     // A plain label that keeps the kind it was asked
                                                     // with as properties, so tests can read reorderable,
                                                     // isTemplate and isPack back from it.
                                                     auto* card = new QLabel(board->name);
                                                     card->setObjectName(QStringLiteral("card-") + board->id);
                                                     card->setProperty("reorderable", kind.reorderable);
                                                     card->setProperty("isTemplate", kind.isTemplate);
                                                     card->setProperty("isPack", kind.isPack);
                                                     return card;
                                                 },
                                                 .receivedCard = [](BoardPtr board) -> QWidget* {
                                                     auto* card = new QLabel(board->name);
                                                     card->setObjectName(QStringLiteral("received-card-") + board->id);
                                                     return card;
                                                 }},
            .helpBubble = bubble,
            .pinLock = pin,
            .debugLog = log,
            .lockButtonAnchor = [this]() -> QWidget* { return lockButton; },
            .navigate = [this](QString route) { routes.append(route); },
            .restartStartup = [this] { ++restarts; },
            .resetData = [] { return noReset(); },
            .icons = *collections.previews.pictures.icons,
        };
    }

    void add(BoardEntity board) { awaitTask(store().boards().createBoard(std::move(board))); }

    // Names are "Board <id>", which the outcome rows of the menu tests rely on.
    BoardEntity own(const QString& id, int sortOrder = 0) {
        BoardEntity board = BoardStoreFixture::board(id, QStringLiteral("Board ") + id);
        board.sortOrder = sortOrder;
        return board;
    }
    // A received board: its role is "received" and its counterpart is the controller, with or
    // without an e-mail.
    BoardEntity received(const QString& id, const QString& controller, std::optional<QString> email) {
        BoardEntity board = own(id);
        board.remoteRole = QStringLiteral("received");
        board.remoteCounterpartUserId = controller;
        board.remoteCounterpartEmail = std::move(email);
        return board;
    }

    // Builds the services and a 1000 × 2400 window, so every section fits. A lock button serves as
    // the anchor for help bubbles, and the sections sit below it at y 40. No account is active, so
    // every board is in scope.
    HomeBoardSections& show(QLocale::Language language = QLocale::English) {
        sectionServices = std::make_unique<HomeSectionServices>(services());
        window = std::make_unique<QWidget>();
        window->setLocale(QLocale(language));
        window->setLayoutDirection(language == QLocale::English ? Qt::LeftToRight : Qt::RightToLeft);
        window->resize(1000, 2400);
        lockButton = new QPushButton(window.get());
        // The sections hold the services by reference, so sectionServices must outlive them; it is
        // a fixture member set just before.
        sections = new HomeBoardSections(*sectionServices, nullptr, window.get());
        sections->setGeometry(0, 40, 1000, 2360);
        home->lists().setActiveAccount(std::nullopt);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) qWarning("window not exposed");
        return *sections;
    }

    QWidget* section(const QString& identity) { return sections->findChild<QWidget*>(identity); }
    template <typename T = QWidget>
    T* in(const QString& identity, const QString& child) {
        QWidget* s = section(identity);
        return s ? s->findChild<T*>(child) : nullptr;
    }
    // A section is settled once its list has loaded into either a collection or an empty state.
    bool settled(const QString& identity) {
        return QTest::qWaitFor([&] {
            return in(identity, QStringLiteral("section-collection")) ||
                   in(identity, QStringLiteral("section-empty-state"));
        });
    }
    QString title(const QString& identity) { return in<QLabel>(identity, QStringLiteral("section-title"))->text(); }
    // Looks only in My boards, for the real card named board-card-<id>.
    BoardCard* card(const QString& id) { return in<BoardCard>(kMine, QStringLiteral("board-card-") + id); }
    BoardPtr stored(const QString& id) { return awaitTask(store().boards().getBoardById(id)); }
    // The board as "My boards" shows it now.
    BoardPtr listed(const QString& id) {
        for (const BoardPtr& board : home->lists().userBoards().boards())
            if (board->id == id) return board;
        return nullptr;
    }
    void rename(const QString& id, const QString& name) {
        BoardEntity board = *stored(id);
        board.name = name;
        awaitTask(store().boards().updateBoard(board));
    }
    // As a push does once the backend has the board.
    void stampSynced(const QString& id) {
        const Timestamp at = store().clock().now();
        BoardDao dao(&store().db(), store().clock());
        awaitTask(dao.markBoardSynced(id, at));
        QTRY_VERIFY(listed(id) && listed(id)->lastSyncedAt.has_value());
    }
    // Taps the card and waits for its menu.
    BoardCardSheet* openMenu(BoardCard* card) {
        // Clicks the card's centre and waits for a visible card sheet anywhere in the window; it
        // returns nullptr for a missing card or on time-out.
        if (!card) return nullptr;
        click(card);
        BoardCardSheet* found = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            found = window->findChild<BoardCardSheet*>();
            return found && found->isVisible();
        });
        return shown ? found : nullptr;
    }
    static QToolButton* entry(BoardCardSheet* sheet, const QString& key) {
        return sheet ? sheet->findChild<QToolButton*>(QStringLiteral("board-card-menu-") + key) : nullptr;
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
    // Every preview of "My boards" is drawn with its tiles and pictures.
    bool previewsSettled() {
        return QTest::qWaitFor([&] {
            const QList<BoardPreview*> previews = section(kMine)->findChildren<BoardPreview*>();
            return !previews.isEmpty() && std::all_of(previews.begin(), previews.end(), [](BoardPreview* p) {
                return p->tilesState() == BoardPreview::TilesState::ready && !p->hasPendingPictures();
            });
        });
    }
    void click(QWidget* widget) {
        QVERIFY(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    CollectionFixture collections;
    MemoryPreferences preferences;
    std::unique_ptr<HomeState> home;
    HomeLockState lock;
    RecordingAnalyticsClient analyticsClient;
    AnalyticsReadyFlag ready;
    // Built after analyticsClient and ready because members are initialised in declaration order.
    AnalyticsService analytics{analyticsClient, ready};
    QNetworkAccessManager network;
    TovakaApiClient api{&network, QStringLiteral("http://127.0.0.1:9")};
    MemorySecureStore secureStore;
    FakeClock clock;
    // Built from the api, secureStore and clock declared above it.
    AuthService auth{api, secureStore, clock};
    std::unique_ptr<ControllersState> controllers;
    std::unique_ptr<ReceivedBoardsState> receivedState;
    SyncStatusState syncStatus;
    // Must be set before show, because services() picks the card factory at that moment.
    bool realCards = false;
    FakeShareService share;
    DefaultBoardService defaultBoard{collections.previews.pictures.settingsRepository, analytics};
    std::unique_ptr<BoardCardServices> cardServices;
    QStringList pushes;
    FakeHelpBubble bubble;
    FakePinLockGate pin;
    DebugLogService log;
    // Counts calls of syncAll.
    int syncs = 0;
    int restarts = 0;
    QStringList routes;
    std::unique_ptr<HomeSectionServices> sectionServices;
    std::unique_ptr<QWidget> window;
    QPushButton* lockButton = nullptr;
    HomeBoardSections* sections = nullptr;
};

}  // namespace

class TestHomeBoardSections : public QObject {
    Q_OBJECT

private slots:
    // Four senders: three with e-mails in mixed case, and one without an e-mail.
    void sectionsComeInOrderWithReceivedSectionsByEmail() {
        SectionsFixture f;
        f.add(f.own(QStringLiteral("mine")));
        f.add(f.received(QStringLiteral("r1"), QStringLiteral("u-zed"), QStringLiteral("zed@example.org")));
        f.add(f.received(QStringLiteral("r2"), QStringLiteral("u-ann"), QStringLiteral("Ann@example.org")));
        f.add(f.received(QStringLiteral("r3"), QStringLiteral("u-bob"), QStringLiteral("bob@example.org")));
        f.add(f.received(QStringLiteral("r4"), QStringLiteral("c-none"), std::nullopt));
        HomeBoardSections& sections = f.show();

        // "Ann" with a capital comes before "bob"; a sender without an e-mail is placed by its id.
        QTRY_COMPARE(sections.remoteSectionOrder(), (QStringList{QStringLiteral("u-ann"), QStringLiteral("u-bob"),
                                                                 QStringLiteral("c-none"), QStringLiteral("u-zed")}));
        // The sender's title takes the part of the e-mail before the at sign, keeping its case.
        QCOMPARE(f.title(QStringLiteral("home-remote-u-ann")), QStringLiteral("Boards from Ann"));
        // A sender without an e-mail gets the generic title.
        QCOMPARE(f.title(QStringLiteral("home-remote-c-none")), QStringLiteral("Received boards"));

        // Top to bottom: received sections, My boards, pack, templates, special.
        QList<int> tops;
        // u-zed is the last received section, the one right above My boards; tops are positions in
        // the window.
        for (const QString& id : {QStringLiteral("home-remote-u-zed"), kMine, kPack, kTemplates, kSpecial})
            tops.append(f.section(id)->mapTo(f.window.get(), QPoint()).y());
        QVERIFY2(std::is_sorted(tops.begin(), tops.end()), qPrintable(QString::number(tops.size())));
        QCOMPARE(f.title(kMine), QStringLiteral("My boards"));
        QCOMPARE(f.title(kTemplates), QStringLiteral("Template boards"));
    }

    // A custom title is trimmed, stored per controller and shown as plain text, and a blank title
    // removes it.
    void aCustomTitleReplacesTheDefaultAndBlankBringsItBack() {
        SectionsFixture f;
        f.add(f.received(QStringLiteral("r1"), QStringLiteral("u-ann"), QStringLiteral("ann@example.org")));
        f.lock.setLocked(false);
        f.show();
        const QString id = QStringLiteral("home-remote-u-ann");
        QTRY_VERIFY(f.section(id));
        auto* section = qobject_cast<RemoteControllerSection*>(f.section(id));

        // Clicks rename, waits for the dialog, types, saves, and waits until the dialog is gone.
        const auto rename = [&](const QString& text) {
            f.click(f.in(id, QStringLiteral("section-rename")));
            QDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = f.window->findChild<QDialog*>(QStringLiteral("renameCategoryDialog"))) &&
                        dialog->isVisible());
            dialog->findChild<QLineEdit*>(QStringLiteral("renameCategoryField"))->setText(text);
            dialog->findChild<QPushButton*>(QStringLiteral("renameCategorySave"))->click();
            QTRY_VERIFY(!f.window->findChild<QDialog*>(QStringLiteral("renameCategoryDialog")));
        };
        // Markup is kept as literal text, since the title label shows plain text.
        rename(QStringLiteral("  <b>Speech</b> class "));
        QTRY_COMPARE(f.title(id), QStringLiteral("<b>Speech</b> class"));
        QCOMPARE(section->section()->titleLabel()->textFormat(), Qt::PlainText);
        // Stored under remote_controller_label.<controller id>.
        QTRY_COMPARE(f.preferences.getString(QStringLiteral("remote_controller_label.u-ann")),
                     std::optional<QString>(QStringLiteral("<b>Speech</b> class")));
        // A blank title brings back the default title built from the e-mail and deletes the
        // preference.
        rename(QStringLiteral("   "));
        QTRY_COMPARE(f.title(id), QStringLiteral("Boards from ann"));
        QTRY_VERIFY(!f.preferences.contains(QStringLiteral("remote_controller_label.u-ann")));
    }

    void aSearchOfTwoCharactersReplacesTheSections_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("searching");
        QTest::addColumn<QString>("shown");
        // A single character does not start a search.
        QTest::newRow("one character") << "z" << false << "";
        QTest::newRow("two characters, no match") << "zz" << true << "search-empty";
        // The board's name "Board b1" contains "oa", so its card is in the results.
        QTest::newRow("two characters, a match") << "oa" << true << "card-b1";
    }

    void aSearchOfTwoCharactersReplacesTheSections() {
        QFETCH(QString, query);
        QFETCH(bool, searching);
        QFETCH(QString, shown);
        SectionsFixture f;
        f.add(f.own(QStringLiteral("b1")));
        HomeBoardSections& sections = f.show();
        QVERIFY(f.settled(kMine));
        // The switch happens synchronously, so the checks right below need no QTRY.
        f.home->ui().setSearchQuery(query);
        QCOMPARE(sections.isShowingSearch(), searching);
        QCOMPARE(f.section(QStringLiteral("home-sections"))->isVisible(), !searching);
        QWidget* results = f.section(QStringLiteral("home-search-results"));
        QCOMPARE(results->isVisible(), searching);
        if (!searching) return;
        QTRY_VERIFY(results->findChild<QWidget*>(shown));
        if (shown == QStringLiteral("search-empty"))
            QCOMPARE(results->findChild<QLabel*>(shown)->text(), QStringLiteral("No boards found"));
    }

    void expandingAndCollapsingIsStored() {
        SectionsFixture f;
        f.show();
        // My boards starts open and templates starts closed.
        QVERIFY(f.in(kMine, QStringLiteral("section-body"))->isVisible());
        QVERIFY(!f.in(kTemplates, QStringLiteral("section-body"))->isVisible());

        f.click(f.in(kTemplates, QStringLiteral("section-toggle")));
        QTRY_VERIFY(f.in(kTemplates, QStringLiteral("section-body"))->isVisible());
        // The key ends with the section's Hebrew name, whatever language the window uses.
        QTRY_COMPARE(f.preferences.getBool(QStringLiteral("home_section_expanded.לוחות תבנית")),
                     std::optional<bool>(true));
        f.click(f.in(kMine, QStringLiteral("section-toggle")));
        QTRY_VERIFY(!f.in(kMine, QStringLiteral("section-body"))->isVisible());
        QTRY_COMPARE(f.preferences.getBool(QStringLiteral("home_section_expanded.הלוחות שלי")),
                     std::optional<bool>(false));
        // A closed chevron turns to -90 in a left-to-right layout; the Arabic test expects 90 for
        // right to left.
        QCOMPARE(f.in<SectionChevron>(kMine, QStringLiteral("section-chevron"))->targetRotation(), -90.0);
    }

    void multiSelectPillOnlyWhileUnlockedAndOpen() {
        SectionsFixture f;
        f.add(f.own(QStringLiteral("b1")));
        f.show();
        QVERIFY(f.settled(kMine));
        // While locked there is no multi-select pill.
        QVERIFY(!f.in(kMine, QStringLiteral("section-multi-select")));
        f.lock.setLocked(false);
        auto* pill = f.in<SectionActionPill>(kMine, QStringLiteral("section-multi-select"));
        QVERIFY(pill);
        // Only My boards has the pill.
        QVERIFY(!f.in(kTemplates, QStringLiteral("section-multi-select")));

        // A selection made while the mode is off leaves the icon unchanged.
        f.home->ui().setSelectedBoardIds({QStringLiteral("b1")});
        QCOMPARE(pill->shownIconName(), QStringLiteral("check"));
        pill->click();
        QVERIFY(f.home->ui().selectionMode());
        QVERIFY(pill->isSelected());
        // On, it shows its second icon.
        QCOMPARE(pill->shownIconName(), QStringLiteral("check_circle"));
        // Switching it on keeps a selection already there; switching it off clears it.
        QCOMPARE(f.home->ui().selectedBoardIds().size(), 1);
        pill->click();
        QVERIFY(!f.home->ui().selectionMode());
        QVERIFY(f.home->ui().selectedBoardIds().isEmpty());
        QCOMPARE(pill->shownIconName(), QStringLiteral("check"));

        // Collapsing My boards takes the pill away.
        f.click(f.in(kMine, QStringLiteral("section-toggle")));
        QTRY_VERIFY(!f.in(kMine, QStringLiteral("section-multi-select")));
    }

    // In a wide window the pill shows its word, in the language of the moment, and a word the width of a phone
    // only when the window is one.
    void theMultiSelectPillFollowsTheLanguageAndTheWindow() {
        SectionsFixture f;
        f.add(f.own(QStringLiteral("b1")));
        f.show();
        QVERIFY(f.settled(kMine));
        f.lock.setLocked(false);
        // The pill is looked up afresh each time, since it may be rebuilt when the language
        // changes.
        auto pill = [&f] { return f.in<SectionActionPill>(kMine, QStringLiteral("section-multi-select")); };
        QVERIFY(pill());
        QCOMPARE(pill()->text(), QStringLiteral("Multi-select"));
        QVERIFY(pill()->sizeHint().width() > 40);
        f.window->setLocale(QLocale(QLocale::Hebrew));
        f.window->setLayoutDirection(Qt::RightToLeft);
        QTRY_COMPARE(pill() ? pill()->text() : QString(), QStringLiteral("בחירה מרובה"));

        QVERIFY(pill()->sizeHint().width() > 40);
        // A 400-pixel window counts as a phone: the pill shrinks to a 40 × 40 icon and grows back
        // when the window widens.
        f.window->resize(400, 2400);
        QTRY_COMPARE(pill()->sizeHint(), QSize(40, 40));
        f.window->resize(1000, 2400);
        QTRY_VERIFY(pill()->sizeHint().width() > 40);
    }

    void creatingWhileLockedExplainsAndDoesNotNavigate() {
        SectionsFixture f;
        f.add(f.own(QStringLiteral("b1")));
        f.show();
        QVERIFY(f.settled(kMine));
        // While locked, My boards offers an inline create control, dimmed to 0.45.
        auto* create = f.in<InlineCreateButton>(kMine, QStringLiteral("section-inline-create"));
        QVERIFY(create);
        QCOMPARE(create->label(), QStringLiteral("New board"));
        QCOMPARE(create->opacity(), 0.45);
        // A click while locked shows the hint at the lock button and navigates nowhere.
        create->click();
        QVERIFY(f.routes.isEmpty());
        QCOMPARE(f.bubble.shownTexts, QStringList{AppLocalizations::of(f.sections).homeLockedCreateHint()});
        QCOMPARE(f.bubble.lastAnchor, f.lockButton);

        f.lock.setLocked(false);
        // Once unlocked, the inline control is replaced by the section's own create control.
        QVERIFY(!f.in(kMine, QStringLiteral("section-inline-create")));
        QVERIFY(f.in(kMine, QStringLiteral("section-create")));
        // onCreateTap is static and navigates to the route it is given.
        HomeBoardSections::onCreateTap(*f.sectionServices, QStringLiteral("/create?isTemplate=true"));
        QCOMPARE(f.routes, QStringList{QStringLiteral("/create?isTemplate=true")});
    }

    void emptySectionsByLock_data() {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("expected");  // the empty-state text, or "" for a bare collection view
        QTest::addColumn<bool>("withButton");
        // Locked, My boards invites the first board with a button; unlocked, it shows a bare
        // collection.
        QTest::newRow("my boards, locked") << true << kMine << "Create your first board" << true;
        QTest::newRow("my boards, unlocked") << false << kMine << "" << false;
        QTest::newRow("pack") << false << kPack << "No boards here yet" << false;
        QTest::newRow("special") << true << kSpecial << "No boards here yet" << false;
        QTest::newRow("templates, locked") << true << kTemplates << "" << false;
        QTest::newRow("templates, unlocked") << false << kTemplates << "" << false;
    }

    void emptySectionsByLock() {
        QFETCH(bool, locked);
        QFETCH(QString, identity);
        QFETCH(QString, expected);
        QFETCH(bool, withButton);
        SectionsFixture f;
        f.lock.setLocked(locked);
        f.show();
        QVERIFY(f.settled(identity));
        auto* text = f.in<QLabel>(identity, QStringLiteral("section-empty-text"));
        // A missing label reads as an empty string, which matches rows that expect no text.
        QCOMPARE(text ? text->text() : QString(), expected);
        QCOMPARE(f.in(identity, QStringLiteral("section-empty-create")) != nullptr, withButton);
        if (!withButton) return;
        // Dimmed but still reacting: the hint, no navigation.
        qobject_cast<QPushButton*>(f.in(identity, QStringLiteral("section-empty-create")))->click();
        QVERIFY(f.routes.isEmpty());
        QCOMPARE(f.bubble.shownTexts.size(), 1);
    }

    void reorderWritesDescendingOrdersThenReportsAndSyncs_data() {
        QTest::addColumn<bool>("isTemplate");
        QTest::addColumn<QString>("section");
        QTest::newRow("my boards") << false << "my_boards";
        QTest::newRow("templates") << true << "templates";
    }

    void reorderWritesDescendingOrdersThenReportsAndSyncs() {
        QFETCH(bool, isTemplate);
        QFETCH(QString, section);
        SectionsFixture f;
        // Sort orders 10 to 50.
        for (int i = 1; i <= 5; ++i) f.add(f.own(QStringLiteral("b%1").arg(i), 10 * i));
        const HomeSectionServices services = f.services();
        BoardList order;
        // The new order is b3, b5, b4, b2, b1.
        for (const char* id : {"b3", "b5", "b4", "b2", "b1"})
            order.push_back(awaitTask(f.store().boards().getBoardById(QString::fromLatin1(id))));
        // The orders are written in descending order by position: with five boards the first gets
        // 5 and the last 1. No parent widget is passed for a failure toast.
        awaitTask(HomeBoardSections::persistOrder(services, order, isTemplate, nullptr));

        QList<int> stored;
        for (const BoardPtr& board : order)
            stored.append(awaitTask(f.store().boards().getBoardById(board->id))->sortOrder);
        QCOMPARE(stored, (QList<int>{5, 4, 3, 2, 1}));
        // One event, carrying the section's name and the number of boards.
        QCOMPARE(f.analyticsClient.events, QStringList{QStringLiteral("boards_reordered")});
        QCOMPARE(QString::fromStdString(f.analyticsClient.last["section"].get<std::string>()), section);
        QCOMPARE(f.analyticsClient.last["count"].get<int>(), 5);
        // One sync follows a successful write.
        QCOMPARE(f.syncs, 1);
    }

    void aFailedOrderWriteIsShownAndNeitherReportedNorSynced() {
        SectionsFixture f;
        for (int i = 1; i <= 3; ++i) f.add(f.own(QStringLiteral("b%1").arg(i), i));
        f.show();
        QVERIFY(f.settled(kMine));
        // Every update of the boards table now aborts with "disk is full", so the order write
        // fails.
        awaitTask(f.store().db().run<void>([](SqlConnection& c) {
            c.execute("CREATE TRIGGER no_order BEFORE UPDATE ON boards BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
        }));
        BoardList order;
        for (const char* id : {"b1", "b3", "b2"})
            order.push_back(awaitTask(f.store().boards().getBoardById(QString::fromLatin1(id))));
        // The section is passed as the widget whose toast host shows the failure.
        awaitTask(HomeBoardSections::persistOrder(*f.sectionServices, order, false, f.section(kMine)));

        QStringList toasts;
        for (const ToastView* toast : ToastHost::of(f.sections)->activeToasts()) toasts.append(toast->message());
        QCOMPARE(toasts.size(), 1);
        QVERIFY2(toasts.front().startsWith(QStringLiteral("Error: ")) &&
                     toasts.front().contains(QStringLiteral("disk is full")),
                 qPrintable(toasts.front()));
        QVERIFY(f.analyticsClient.events.isEmpty());
        QCOMPARE(f.syncs, 0);
        // b1 keeps its order of 1.
        QCOMPARE(awaitTask(f.store().boards().getBoardById(QStringLiteral("b1")))->sortOrder, 1);
    }

    void aFailingListShowsTheLoadErrorWhileOthersAreFine() {
        SectionsFixture f;
        f.add(f.own(QStringLiteral("bad")));
        BoardEntity tpl = f.own(QStringLiteral("tpl"));
        tpl.isTemplate = true;
        f.add(tpl);
        // A row the mapper cannot read: every list that holds it fails.
        awaitTask(f.store().db().run<void>(
            [](SqlConnection& c) { c.execute("UPDATE boards SET grid_columns = X'00' WHERE id = 'bad'"); }));
        f.show();
        // Templates is opened so that its list loads.
        f.click(f.in(kTemplates, QStringLiteral("section-toggle")));
        QTRY_VERIFY(f.in(kMine, QStringLiteral("board-load-error")));
        QTRY_VERIFY(f.in(kTemplates, QStringLiteral("card-tpl")));
        QVERIFY(!f.in(kTemplates, QStringLiteral("board-load-error")));
        // The failure is logged once.
        QCOMPARE(f.log.entries().size(), 1);

        // Mended, Refresh runs My boards again and its boards come.
        awaitTask(f.store().db().run<void>(
            [](SqlConnection& c) { c.execute("UPDATE boards SET grid_columns = 4 WHERE id = 'bad'"); }));
        // Without a refresh button the wait below times out.
        if (QPushButton* refresh = f.in<QPushButton>(kMine, QStringLiteral("board-load-error-refresh")))
            refresh->click();
        QTRY_VERIFY(f.in(kMine, QStringLiteral("card-bad")));
    }

    void sectionTitlesFitTheirLine_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("phone");
        QTest::newRow("phone") << QSize(360, 740) << true;
        QTest::newRow("tablet") << QSize(1000, 800) << false;
    }

    // On phones the whole title shows in a smaller font; elsewhere the headline font stays and the title is cut.
    void sectionTitlesFitTheirLine() {
        QFETCH(QSize, window);
        QFETCH(bool, phone);
        FakeHelpBubble bubble;
        QWidget host;
        host.resize(window);
        // A bare section outside the home, built from a help bubble and nothing else.
        auto* section = new CollapsibleSection(bubble, nullptr, &host);
        section->setGeometry(0, 0, window.width(), 200);
        const QString title = QStringLiteral("Boards from a speech therapist whose name is far too long to fit");
        section->setTitle(title);
        // The action takes room from the title's line.
        section->setActions({new QPushButton(QStringLiteral("Action"))});
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        SectionTitle* label = section->titleLabel();
        QCOMPARE(label->text(), title);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        const int available = label->contentsRect().width();
        // The title in the headline font must overflow its space, or the test would prove nothing.
        QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(title) > available, "the title must not fit as is");
        const QFont font = label->shownFont();
        const QString shown = label->shownText();
        // Whatever is shown, in the font shown, fits the space.
        QVERIFY(QFontMetrics(font).horizontalAdvance(shown) <= available);
        if (phone) {
            QCOMPARE(shown, title);
            QVERIFY(font.pixelSize() < SectionTitle::headlinePixelSize);
        } else {
            QCOMPARE(font.pixelSize(), SectionTitle::headlinePixelSize);
            // Cut titles end in an ellipsis (U+2026).
            QVERIFY2(shown.endsWith(QChar(0x2026)) && shown.size() < title.size(), qPrintable(shown));
        }

        // A title that fits is drawn whole, in the headline size.
        section->setTitle(QStringLiteral("Mine"));
        QCOMPARE(label->shownText(), QStringLiteral("Mine"));
        QCOMPARE(label->shownFont().pixelSize(), SectionTitle::headlinePixelSize);
    }

    void openingFadesTheBodyAndRevealsTheCreateControl_data() {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("animated") << false;
        QTest::newRow("reduced motion") << true;
    }

    void openingFadesTheBodyAndRevealsTheCreateControl() {
        QFETCH(bool, reduceMotion);
        SectionsFixture f;
        f.collections.previews.pictures.reduceAnimations = reduceMotion;
        f.lock.setLocked(false);
        f.show();
        auto* section = f.section(kTemplates)->findChild<CollapsibleSection*>();
        QWidget* body = f.in(kTemplates, QStringLiteral("section-body"));
        QWidget* create = f.in(kTemplates, QStringLiteral("section-create"));
        QVERIFY(section && create);
        // The create control carries a RevealEffect as its graphics effect.
        auto* reveal = qobject_cast<RevealEffect*>(create->graphicsEffect());
        QVERIFY(reveal);
        // Closed: the create control keeps its place, invisible and shrunk.
        QVERIFY(create->isHidden());
        QCOMPARE(reveal->scale(), 0.8);
        QCOMPARE(reveal->opacity(), 0.0);

        f.click(f.in(kTemplates, QStringLiteral("section-toggle")));
        QVERIFY(body->isVisible());
        QVERIFY(create->isVisible());
        // With reduced motion everything is at its end right after the click; when animated, the
        // body starts below full opacity and reaches 1.
        if (reduceMotion) {
            QCOMPARE(section->bodyOpacity(), 1.0);
            QCOMPARE(reveal->progress(), 1.0);
            QCOMPARE(section->chevron()->rotation(), 0.0);
        } else {
            QVERIFY(section->bodyOpacity() < 1.0);
            QTRY_COMPARE(section->bodyOpacity(), 1.0);
            QTRY_COMPARE(reveal->progress(), 1.0);
            QTRY_COMPARE(section->chevron()->rotation(), 0.0);
        }
        QCOMPARE(reveal->scale(), 1.0);
        QCOMPARE(reveal->opacity(), 1.0);

        f.click(f.in(kTemplates, QStringLiteral("section-toggle")));
        QVERIFY(create->isHidden());
        if (reduceMotion) {
            QVERIFY(!body->isVisible());
            QCOMPARE(section->chevron()->rotation(), -90.0);
        } else {
            // The body fades out before it goes.
            QVERIFY(body->isVisible());
            QTRY_VERIFY(!body->isVisible());
            QTRY_COMPARE(section->chevron()->rotation(), -90.0);
        }
        // Either way, the body ends fully transparent.
        QCOMPARE(section->bodyOpacity(), 0.0);
    }

    void aLockedCreatePillStaysDimmedWhenRevealed() {
        SectionsFixture f;
        f.collections.previews.pictures.reduceAnimations = true;
        f.show();
        auto* create = f.in<InlineCreateButton>(kTemplates, QStringLiteral("section-inline-create"));
        QVERIFY(create);
        f.click(f.in(kTemplates, QStringLiteral("section-toggle")));
        auto* reveal = qobject_cast<RevealEffect*>(create->graphicsEffect());
        QVERIFY(reveal);
        // Revealed while locked, the control stays at lockedOpacity rather than 1.
        QCOMPARE(reveal->opacity(), InlineCreateButton::lockedOpacity);
    }

    // With room in the header, "Create folder" and "New board" stand side by side; a narrow window wraps them.
    void theCreateControlsShareALineWhenThereIsRoom_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("oneLine");
        QTest::newRow("wide") << 1000 << true;
        QTest::newRow("narrow") << 250 << false;
    }
    void theCreateControlsShareALineWhenThereIsRoom() {
        QFETCH(int, width);
        QFETCH(bool, oneLine);
        SectionsFixture f;
        f.collections.previews.pictures.reduceAnimations = true;
        f.lock.setLocked(false);
        f.show();
        // The sections are narrowed after showing, which forces the header to lay out again.
        f.sections->setGeometry(0, 40, width, 2360);
        QVERIFY(f.settled(kTemplates));
        f.click(f.in(kTemplates, QStringLiteral("section-toggle")));
        QWidget* folder = f.in(kTemplates, QStringLiteral("collection-create-folder"));
        QWidget* board = f.in(kTemplates, QStringLiteral("collection-create-board"));
        QVERIFY(folder && board);
        QTRY_VERIFY(folder->isVisible() && board->isVisible());
        // Lets the layout place both controls before their tops are compared.
        QApplication::processEvents();
        const int folderY = folder->mapTo(f.window.get(), QPoint(0, 0)).y();
        const int boardY = board->mapTo(f.window.get(), QPoint(0, 0)).y();
        // Equal tops mean the two controls share one line.
        QCOMPARE(folderY == boardY, oneLine);
    }

    void theHelpButtonShowsAgainAfterItsBubbleWentByItself_data() {
        QTest::addColumn<bool>("timedOut");  // else closed by a pointer-down elsewhere
        QTest::newRow("pointer-down elsewhere") << false;
        QTest::newRow("timed out") << true;
    }

    void theHelpButtonShowsAgainAfterItsBubbleWentByItself() {
        QFETCH(bool, timedOut);
        FakeHelpBubble bubble;
        QWidget window;
        window.resize(400, 300);
        // shownTexts records each text shown, and showing counts the bubbles open now.
        auto* help = new HelpBubbleButton(bubble, nullptr, QStringLiteral("Help"), &window);
        help->move(10, 10);
        auto* elsewhere = new QPushButton(QStringLiteral("Other"), &window);
        elsewhere->move(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto tap = [](QWidget* widget) {
            QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        };

        tap(help);
        QCOMPARE(bubble.shownTexts, QStringList{QStringLiteral("Help")});
        QCOMPARE(bubble.showing, 1);
        tap(help);  // a second tap closes it
        QCOMPARE(bubble.showing, 0);
        QCOMPARE(bubble.shownTexts.size(), 1);

        tap(help);
        QCOMPARE(bubble.showing, 1);
        if (timedOut) {
            // The auto-hide timer is found by name and restarted at 0, so the bubble times out at
            // once.
            auto* timer = help->findChild<QTimer*>(QStringLiteral("section-help-auto-hide"));
            QVERIFY(timer);
            timer->start(0);
            QTRY_VERIFY(!help->isShowingBubble());
        } else {
            tap(elsewhere);
            QVERIFY(!help->isShowingBubble());
        }
        QCOMPARE(bubble.showing, 0);
        // After the bubble went away by itself, one tap shows it again; no tap is spent closing
        // it.
        tap(help);
        QCOMPARE(bubble.shownTexts.size(), 3);
        QCOMPARE(bubble.showing, 1);
    }

    void aControllerWithoutBoardsSaysSoUntilTheyCome() {
        SectionsFixture f;
        f.show();
        // Built with no boards. Its title comes from the e-mail's part before the at sign.
        auto* section = new RemoteControllerSection(*f.sectionServices, QStringLiteral("u-empty"), {},
                                                    QStringLiteral("dana@example.org"), f.window.get());
        section->show();
        auto* empty = section->findChild<QLabel*>(QStringLiteral("section-no-boards"));
        QVERIFY(empty);
        QCOMPARE(empty->text(), QStringLiteral("No boards yet"));
        QCOMPARE(section->section()->title(), QStringLiteral("Boards from dana"));

        BoardEntity low = f.received(QStringLiteral("low"), QStringLiteral("u-empty"), std::nullopt);
        low.sortOrder = 1;
        BoardEntity high = f.received(QStringLiteral("high"), QStringLiteral("u-empty"), std::nullopt);
        high.sortOrder = 9;
        // The higher sort order, 9, is expected first.
        section->setBoards({std::make_shared<BoardEntity>(low), std::make_shared<BoardEntity>(high)},
                           QStringLiteral("dana@example.org"));
        QTRY_VERIFY(!section->findChild<QLabel*>(QStringLiteral("section-no-boards")));
        auto* view = section->findChild<BoardCollectionView*>(QStringLiteral("section-collection"));
        QVERIFY(view);
        QStringList ids;
        for (const BoardPtr& board : view->inputs().boards) ids.append(board->id);
        QCOMPARE(ids, (QStringList{QStringLiteral("high"), QStringLiteral("low")}));
    }

    void theRefreshButtonFollowsTheSyncStatus_data() {
        QTest::addColumn<SyncStatus>("status");
        QTest::addColumn<bool>("syncing");
        QTest::newRow("idle") << SyncStatus::idle << false;
        QTest::newRow("syncing") << SyncStatus::syncing << true;
        QTest::newRow("failed") << SyncStatus::error << false;
    }

    void theRefreshButtonFollowsTheSyncStatus() {
        QFETCH(SyncStatus, status);
        QFETCH(bool, syncing);
        SectionsFixture f;
        f.add(f.received(QStringLiteral("r1"), QStringLiteral("u-ann"), QStringLiteral("ann@example.org")));
        f.show();
        const QString id = QStringLiteral("home-remote-u-ann");
        QTRY_VERIFY(f.section(id));
        // Starts the other way, so that the change itself is followed.
        f.syncStatus.set(syncing ? SyncStatus::idle : SyncStatus::syncing);
        f.syncStatus.set(status);
        auto* refresh = f.in<QAbstractButton>(id, QStringLiteral("section-refresh"));
        QVERIFY(refresh);
        // The refresh control is disabled and its ring shown only while syncing. A click on the
        // disabled control starts no sync.
        QCOMPARE(refresh->isEnabled(), !syncing);
        QCOMPARE(f.in(id, QStringLiteral("section-refresh-ring"))->isVisible(), syncing);
        f.click(refresh);
        QCOMPARE(f.syncs, syncing ? 0 : 1);
    }

    // The dialog a user has open on a card outlives what happens meanwhile to other boards and its own board's sync
    // stamp (a push landing), and its Save writes the name typed into it.
    void aRenameDialogOutlivesOtherChangesAndItsBoardsSyncStamp() {
        SectionsFixture f;
        f.realCards = true;
        // b1 has sort order 2 and b2 has 1.
        f.add(f.own(QStringLiteral("b1"), 2));
        f.add(f.own(QStringLiteral("b2"), 1));
        f.lock.setLocked(false);
        f.show();
        QVERIFY(f.settled(kMine));
        QTRY_VERIFY(f.card(QStringLiteral("b1")));
        BoardCardSheet* menu = f.openMenu(f.card(QStringLiteral("b1")));
        QVERIFY(menu);
        f.entry(menu, QStringLiteral("rename"))->click();
        // QPointer becomes null if the dialog is destroyed, so the checks below fail instead of
        // crashing.
        QPointer<RenameBoardDialog> dialog = f.dialog<RenameBoardDialog>(QStringLiteral("renameBoardDialog"));
        QVERIFY(dialog);
        // Selecting everything first makes the typed text replace the name.
        dialog->field()->selectAll();
        QTest::keyClicks(dialog->field(), QStringLiteral("Breakfast"));

        // Renames the other board behind the open dialog and waits until its card shows the new
        // name.
        f.rename(QStringLiteral("b2"), QStringLiteral("Park"));
        QTRY_COMPARE(f.card(QStringLiteral("b2"))->nameLabel()->text(), QStringLiteral("Park"));
        f.stampSynced(QStringLiteral("b1"));
        // Runs pending deferred deletes, so a dialog scheduled for deletion by these changes would
        // already be gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->field()->text(), QStringLiteral("Breakfast"));
        dialog->findChild<QPushButton*>(QStringLiteral("renameBoardSave"))->click();
        QTRY_COMPARE(f.stored(QStringLiteral("b1"))->name, QStringLiteral("Breakfast"));
        QTRY_COMPARE(f.card(QStringLiteral("b1"))->nameLabel()->text(), QStringLiteral("Breakfast"));
        QCOMPARE(f.stored(QStringLiteral("b2"))->name, QStringLiteral("Park"));
    }

    // An entry chosen in a card's menu after its board changed (a push's stamp, a rename written elsewhere) still
    // acts, on the board as it is then.
    void aMenuAnsweredAfterItsBoardChangedActsOnIt_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("entry");
        // Names of every board in the store, sorted and joined with commas.
        QTest::addColumn<QString>("outcome");  // the names of the own boards afterwards
        // Duplicating adds " (copy)" to the board's name at that moment.
        QTest::newRow("stamp, duplicate") << "stamp"
                                          << "duplicate"
                                          << "Board b1,Board b1 (copy),Board b2";
        QTest::newRow("renamed, duplicate") << "rename"
                                            << "duplicate"
                                            << "Board b2,Lunch,Lunch (copy)";
        QTest::newRow("stamp, delete") << "stamp"
                                       << "delete"
                                       << "Board b2";
        // The rename starts from "Lunch" and the typed text is appended, giving "Lunch at noon".
        QTest::newRow("renamed, rename") << "rename"
                                         << "rename"
                                         << "Board b2,Lunch at noon";
    }
    void aMenuAnsweredAfterItsBoardChangedActsOnIt() {
        QFETCH(QString, change);
        QFETCH(QString, entry);
        QFETCH(QString, outcome);
        SectionsFixture f;
        f.realCards = true;
        f.add(f.own(QStringLiteral("b1"), 2));
        f.add(f.own(QStringLiteral("b2"), 1));
        f.lock.setLocked(false);
        f.show();
        QVERIFY(f.settled(kMine));
        QTRY_VERIFY(f.card(QStringLiteral("b1")));
        BoardCardSheet* menu = f.openMenu(f.card(QStringLiteral("b1")));
        QVERIFY(menu);

        // The change comes after the menu has opened.
        if (change == "stamp") {
            f.stampSynced(QStringLiteral("b1"));
        } else {
            f.rename(QStringLiteral("b1"), QStringLiteral("Lunch"));
            QTRY_COMPARE(f.listed(QStringLiteral("b1"))->name, QStringLiteral("Lunch"));
        }
        // Runs pending deferred deletes, so a menu scheduled for deletion is gone before its entry
        // is looked up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QToolButton* chosen = f.entry(menu, entry);
        QVERIFY(chosen);
        chosen->click();
        if (entry == "delete") {
            QDialog* question = f.dialog(QStringLiteral("deleteBoardDialog"));
            QVERIFY(question);
            question->findChild<QPushButton*>(QStringLiteral("deleteBoardConfirm"))->click();
        } else if (entry == "rename") {
            auto* dialog = f.dialog<RenameBoardDialog>(QStringLiteral("renameBoardDialog"));
            QVERIFY(dialog);
            // It starts from the name the board has now.
            QCOMPARE(dialog->field()->text(), QStringLiteral("Lunch"));
            // End moves the cursor past the current name, so the typing appends.
            QTest::keyClick(dialog->field(), Qt::Key_End);
            QTest::keyClicks(dialog->field(), QStringLiteral(" at noon"));
            dialog->findChild<QPushButton*>(QStringLiteral("renameBoardSave"))->click();
        }
        // Sorted, so the order of the boards does not matter.
        const auto names = [&f] {
            QStringList all;
            for (const BoardPtr& board : awaitTask(f.store().boards().getAllBoards())) all.append(board->name);
            all.sort();
            return all.join(u',');
        };
        QTRY_COMPARE(names(), outcome);
    }

    // A card's menu and dialog last as long as its board: a board deleted elsewhere takes them away.
    void aCardsMenuAndDialogGoWithItsBoard_data() {
        QTest::addColumn<bool>("dialog");
        QTest::newRow("menu") << false;
        QTest::newRow("rename dialog") << true;
    }
    void aCardsMenuAndDialogGoWithItsBoard() {
        QFETCH(bool, dialog);
        SectionsFixture f;
        f.realCards = true;
        f.add(f.own(QStringLiteral("b1"), 2));
        f.add(f.own(QStringLiteral("b2"), 1));
        f.lock.setLocked(false);
        f.show();
        QVERIFY(f.settled(kMine));
        QTRY_VERIFY(f.card(QStringLiteral("b1")));
        // QPointer reads as null once the menu is destroyed.
        QPointer<BoardCardSheet> menu = f.openMenu(f.card(QStringLiteral("b1")));
        QVERIFY(menu);
        // Tracks whichever widget is open: the menu, or the rename dialog opened from it.
        QPointer<QWidget> open = menu.data();
        if (dialog) {
            f.entry(menu, QStringLiteral("rename"))->click();
            open = f.dialog<RenameBoardDialog>(QStringLiteral("renameBoardDialog"));
            QVERIFY(open);
        }
        // Deletes through the repository, as any other part of the app would.
        awaitTask(f.store().boards().deleteBoard(QStringLiteral("b1")));
        QTRY_VERIFY(!f.card(QStringLiteral("b1")));
        // A destroyed widget and a hidden one both count as gone.
        QTRY_VERIFY(!open || !open->isVisible());
        // The rest of the home goes on: the other card opens its menu.
        QVERIFY(f.openMenu(f.card(QStringLiteral("b2"))));
    }

    // What changes on the home updates the cards in place: no card of "My boards" is built again, and no preview
    // is drawn again whose drawing did not change. Each change shows.
    void changesUpdateTheCardsInPlace_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("sync stamp") << "stamp";
        QTest::newRow("rename of one board") << "rename";
        QTest::newRow("lock toggle") << "lock";
        QTest::newRow("multi-select on") << "select";
        QTest::newRow("new order") << "order";
        QTest::newRow("board added") << "add";
    }
    void changesUpdateTheCardsInPlace() {
        QFETCH(QString, change);
        SectionsFixture f;
        f.realCards = true;
        const QStringList ids{QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b3")};
        for (int i = 0; i < ids.size(); ++i) {
            // Sort orders b1 3, b2 2 and b3 1; each board gets one tile so its preview has
            // something to draw.
            f.add(f.own(ids[i], 3 - i));
            f.store().addTile(BoardStoreFixture::tile(ids[i] + QStringLiteral("-t"), ids[i], QStringLiteral("cat")));
        }
        f.lock.setLocked(false);
        f.show();
        QVERIFY(f.settled(kMine));
        QTRY_VERIFY(f.card(QStringLiteral("b3")));
        QVERIFY(f.previewsSettled());
        // QPointer makes a replaced card read as null in the checks at the end.
        QHash<QString, QPointer<BoardCard>> cards;
        QSet<QString> redrawn;
        for (const QString& id : ids) {
            BoardCard* card = f.card(id);
            cards.insert(id, card);
            // Any contentChanged after this point marks that card's preview as redrawn; the
            // connection ends with the card.
            QObject::connect(card->preview(), &BoardPreview::contentChanged, card,
                             [&redrawn, id] { redrawn.insert(id); });
        }
        // The preview's size must not change either.
        const QSize previewSize = cards.value(QStringLiteral("b2"))->preview()->size();

        // The card the section shows for b2 now, whichever it is.
        const auto shown = [&f] { return f.card(QStringLiteral("b2")); };
        if (change == "stamp") {
            f.stampSynced(QStringLiteral("b2"));
        } else if (change == "rename") {
            f.rename(QStringLiteral("b2"), QStringLiteral("Lunch"));
            QTRY_COMPARE(shown() ? shown()->nameLabel()->text() : QString(), QStringLiteral("Lunch"));
        } else if (change == "lock") {
            f.lock.setLocked(true);
            QTRY_VERIFY(shown() && shown()->isLocked() && !shown()->showsDashedOutline());
        } else if (change == "select") {
            f.home->ui().setSelectionMode(true);
            QTRY_VERIFY(shown() && shown()->isSelectable() && !shown()->deleteBadge()->isVisible());
        } else if (change == "order") {
            // The new orders b1 1, b2 2 and b3 3 turn the display round to b3, b2, b1.
            awaitTask(f.store().boards().updateBoardOrders(ids, {1, 2, 3}));
            auto* view = f.in<BoardCollectionView>(kMine, QStringLiteral("section-collection"));
            QTRY_COMPARE(idsOf(view->rootGrid()->displayBoards()), (QStringList{"b3", "b2", "b1"}));
        } else {
            // A board with order 9 is added; the other cards must stay as they are.
            f.add(f.own(QStringLiteral("b4"), 9));
            QTRY_VERIFY(f.card(QStringLiteral("b4")));
        }
        // Deferred deletes are run, so a card replaced by the change would be gone before the
        // checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(f.previewsSettled());

        for (const QString& id : ids) {
            QVERIFY2(cards.value(id), qPrintable(id));
            // The section still shows the very same card object for each board.
            QCOMPARE(f.card(id), cards.value(id).data());
        }
        QCOMPARE(shown()->preview()->size(), previewSize);
        // No preview was drawn again.
        QCOMPARE(redrawn, QSet<QString>{});
    }

    void underArabicThePackSectionShowsHebrew() {
        SectionsFixture f;
        f.show(QLocale::Arabic);
        // Under Arabic the pack title stays Hebrew while My boards is in Arabic.
        QCOMPARE(f.title(kPack), QStringLiteral("לוחות טובקה"));
        QCOMPARE(f.title(kMine), QStringLiteral("لوحاتي"));
        // In a right-to-left layout a closed chevron turns to 90.
        QCOMPARE(f.in<SectionChevron>(kTemplates, QStringLiteral("section-chevron"))->targetRotation(), 90.0);
    }
};

QTEST_MAIN(TestHomeBoardSections)
#include "test_home_board_sections.moc"
