/*
 * Qt Test suite that drives TileEditScreen through a Fixture of fakes. The Fixture builds
 * TileEditServices whose panel factories capture the callbacks the screen passes to them, so a
 * test can act as the appearance and function panels directly. Each test then calls save, cancel
 * or delete and reads the screen's result, the finished signal and the analytics events that
 * RecordingClient collected. Saving can wait on tasks and pending pictures, so saves are checked
 * with QTRY_* waits on the finished spy. Later tests open the page through openTileEditPage, apply
 * the app theme, and measure drawn pixels and button sizes under the program's style sheet.
 */
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QtTest>

#include "core/fonts/bundled_fonts.h"
#include "core/localization/app_localizations.h"
#include "core/localization/l10n.h"
#include "core/theme/app_theme.h"
#include "core/theme/category_colors.h"
#include "core/utils/neutral_text_language.h"
#include "data/services/analytics_client.h"
#include "data/services/analytics_service.h"
#include "data/services/animated_pictogram_set.h"
#include "editor_fit_checks.h"
#include "presentation/board_edit/panels/content_panel.h"
#include "presentation/board_edit/panels/tile_edit_section.h"
#include "presentation/board_edit/tile_edit_screen.h"
#include "presentation/board_edit/tile_edit_screen_transition.h"
#include "presentation/board_edit/widgets/word_autocomplete_field.h"
#include "presentation/widgets/word_tile.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "support/fake_aac_image_provider.h"
#include "support/fake_clock.h"
#include "support/fake_uuid_generator.h"
#include "support/window_input.h"
#include "wiring/tile_edit_wiring.h"

using namespace tovaka;
using tovaka::test::AppHarness;
using tovaka::test::awaitTask;
using tovaka::test::FakeAacImageProvider;

// Lets addColumn and QFETCH carry AppLanguage values through the data rows of
// everyTextOfTheEditorShowsWhole.
Q_DECLARE_METATYPE(tovaka::AppLanguage)

namespace {

// Analytics client double: setup reports success, identify, reset and super properties do nothing,
// and capture records each event name in order but keeps only the properties of the latest event.
class RecordingClient : public AnalyticsClient {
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

// Fixed creation time of the stored tile. The edit test compares the saved createdAt against it to
// show that an edit keeps the original creation time.
const Timestamp kCreated = *Timestamp::fromLocalFields(2024, 3, 1, 10);

// A tile already on board-1 at column 2, row 1, with sort order 7, a circle shape and a catalog
// picture. The editing tests expect each of these fields to survive a save unless a test changes
// it.
TileEntity storedTile() {
    return TileEntity{
        .id = QStringLiteral("tile-1"),
        .boardId = QStringLiteral("board-1"),
        .wordHebrew = QStringLiteral("ball"),
        .wordCategory = WordCategory::noun,
        .imageSource = ImageSource::arasaac,
        .imagePath = QStringLiteral("assets/images/arasaac/1.png"),
        .tovakaId = 11,
        .arasaacId = 1,
        .source = QStringLiteral("manual"),
        .tileShape = TileShape::circle,
        .gridColumn = 2,
        .gridRow = 1,
        .sortOrder = 7,
        .createdAt = kCreated,
        .updatedAt = kCreated,
    };
}

// Coroutine that answers the max-sort-order query. It logs which board was asked and returns the
// value at once, so a test can check whether the query ran: creating a tile runs it, editing a
// tile does not.
QCoro::Task<int> answerSortOrder(int value, QStringList* reads, QString boardId) {
    reads->append(boardId);
    co_return value;
}

// Owns every fake the screen depends on, plus the host window. Members are built in declaration
// order, so client and ready are declared before analytics, whose constructor takes both.
struct Fixture {
    FakeAacImageProvider catalog;
    CategoryColors colors;
    NeutralTextLanguage neutral;
    FakeClock clock;
    FakeUuidGenerator uuids;
    RecordingClient client;
    AnalyticsReadyFlag ready;
    AnalyticsService analytics{client, ready};
    // Value the fake sort-order query returns. It is -1 for a board without tiles, and the
    // creation test expects the new tile's sort order to be one above it: 0 here, or 5 when this
    // is 4.
    int maxSortOrder = -1;
    QStringList sortOrderReads;
    // Callbacks the screen gave to the most recently built appearance panel. Tests call them as if
    // the user had changed the shape, colour or scale.
    TileAppearanceCallbacks appearance;
    // Every TileAppearanceValues the panel received: the values it was built with, then each value
    // pushed through its update hook. The last entry is what the panel currently shows.
    QList<TileAppearanceValues> appearanceSeen;
    // The function section's change callback, captured so that tests can set the tile's action
    // values without a real panel.
    std::function<void(const TileFunctionValues&)> changeFunction;
    // Number of reportProblem calls, checked after the report button is clicked.
    int reports = 0;
    QWidget host;

    // Marks analytics ready so that captured events reach the client during the tests. The English
    // locale makes validation messages match the AppLanguage::en texts the tests compare against.
    explicit Fixture(QSize size = QSize(1280, 800)) {
        ready.markReady();
        host.resize(size);
        host.setLocale(QLocale(QLocale::English));
    }

    // Builds a fresh set of services on each call. Every lambda captures this, so the Fixture must
    // outlive any screen or opener that is given these services.
    TileEditServices services() {
        return TileEditServices{
            .content = ContentPanelServices{.catalog = catalog, .categoryColors = colors, .neutralText = &neutral},
            .clock = clock,
            .uuids = uuids,
            .maxSortOrder =
                [this](QString boardId) { return answerSortOrder(maxSortOrder, &sortOrderReads, std::move(boardId)); },
            .boardCreationMethod = [](QString) { return QStringLiteral("scratch"); },
            .analytics = &analytics,
            .appearancePanel =
                [this](const TileAppearanceValues& values, TileAppearanceCallbacks callbacks, QWidget* parent) {
                    // Each new appearance panel replaces the stored callbacks, so tests always
                    // drive the panel the screen built last.
                    appearance = std::move(callbacks);
                    appearanceSeen.append(values);
                    auto* widget = new QWidget(parent);
                    widget->setObjectName(QStringLiteral("appearance-double"));
                    // The returned seat's update hook records each later value the screen pushes.
                    // That is how a test sees the panel follow changes made elsewhere.
                    return PanelSeat<TileAppearanceValues>{
                        .widget = widget,
                        .update = [this](const TileAppearanceValues& v) { appearanceSeen.append(v); }};
                },
            .functionSection =
                [this](const TileFunctionValues&, const TileFunctionContext&,
                       std::function<void(const TileFunctionValues&)> onChanged, QWidget* parent) {
                    // The function section is a bare widget with no update hook; only its change
                    // callback is needed to feed values back into the screen.
                    changeFunction = std::move(onChanged);
                    return PanelSeat<TileFunctionValues>{.widget = new QWidget(parent)};
                },
            .reportProblem = [this](QWidget*, QString, std::optional<TileEntity>) { ++reports; },
        };
    }

    // Creates the screen over the whole host rect and shows both widgets. The host is the screen's
    // Qt parent, so each screen is destroyed together with its Fixture.
    TileEditScreen* open(TileEditRequest request) {
        auto* screen = new TileEditScreen(services(), std::move(request), &host);
        screen->setGeometry(host.rect());
        host.show();
        screen->show();
        return screen;
    }

    // Request to edit an existing tile at its own cell on a 6×4 grid. The board text scale of 1.2
    // reappears as boardTextScale in the appearance values, and the edit test checks that.
    static TileEditRequest editing(TileEntity tile = storedTile()) {
        return TileEditRequest{.boardId = tile.boardId,
                               .tile = tile,
                               .column = tile.gridColumn,
                               .row = tile.gridRow,
                               .columns = 6,
                               .rows = 4,
                               .textScale = 1.2,
                               .imageScale = 0.8};
    }
    // Request for a new tile at column 9, row 0, on a grid with 6 columns. Column 9 lies past the
    // last index, 5, and the creation test expects the saved tile's gridColumn to be 5.
    static TileEditRequest creating(std::vector<TileEntity> tiles = {}) {
        return TileEditRequest{
            .boardId = QStringLiteral("board-1"), .column = 9, .row = 0, .columns = 6, .rows = 4, .tiles = tiles};
    }
};

// Returns the tile of a TileEditSaved result. It aborts the whole run with qFatal if the screen
// has no result or ended another way.
TileEntity savedTile(const TileEditScreen* screen) {
    const std::optional<TileEditResult>& result = screen->result();
    if (!result || !std::holds_alternative<TileEditSaved>(*result)) qFatal("no saved tile");
    return std::get<TileEditSaved>(*result).tile;
}

}  // namespace

class TestTileEditScreen : public QObject {
    Q_OBJECT

private slots:
    // Edits the word, appearance, category and function of a stored tile. It checks that the
    // preview follows each change and that Save returns the edited tile while keeping its
    // identity, order, creation time and picture.
    void editingATileThePreviewFollowsAndSaveGivesTheEditedTile() {
        Fixture f;
        TileEditScreen* screen = f.open(Fixture::editing());
        QSignalSpy finished(screen, &TileEditScreen::finished);
        QCOMPARE(screen->preview()->tile().wordHebrew, QStringLiteral("ball"));
        QCOMPARE(screen->contentPanel()->wordField()->lineEdit()->text(), QStringLiteral("ball"));

        // The word " bat " with spaces shows in the preview as "bat", so the word is trimmed
        // before it reaches the tile.
        screen->wordController().setText(QStringLiteral(" bat "));
        QCOMPARE(screen->preview()->tile().wordHebrew, QStringLiteral("bat"));
        // These calls act as the appearance panel would on a user's choice, going through the
        // callbacks the Fixture captured.
        f.appearance.onShapeChanged(TileShape::square);
        f.appearance.onBackgroundColorChanged(QStringLiteral("#123456"));
        f.appearance.onTextScaleChanged(1.5);
        QCOMPARE(screen->preview()->tile().tileShape, std::optional(TileShape::square));
        QCOMPARE(screen->preview()->tile().backgroundColor, std::optional(QStringLiteral("#123456")));
        QCOMPARE(f.appearanceSeen.last().shape, TileShape::square);
        // The panel still gets the board's text scale of 1.2 from the request, separate from the
        // tile's own text scale of 1.5 set above.
        QCOMPARE(f.appearanceSeen.last().boardTextScale, 1.2);
        screen->handleContentChanged({.category = WordCategory::verb, .nikudText = QStringLiteral("b")});
        QCOMPARE(screen->preview()->tile().wordCategory, WordCategory::verb);
        QCOMPARE(screen->contentPanel()->inputs().category, WordCategory::verb);
        // Navigate together with returnAfterTap is folded into the single action navigateAndReturn
        // on the tile.
        f.changeFunction(TileFunctionValues{.tileAction = TileAction::navigate,
                                            .returnAfterTap = true,
                                            .navigationBoardId = QStringLiteral("next"),
                                            .speakOnNavigate = true});
        QCOMPARE(screen->preview()->tile().tileAction, TileAction::navigateAndReturn);

        // Moves the fake clock on by 60 s so that updatedAt, which is taken at save time, differs
        // from kCreated.
        f.clock.advanceSeconds(60);
        screen->save();
        QTRY_COMPARE(finished.count(), 1);
        const TileEntity tile = savedTile(screen);
        QCOMPARE(tile.id, QStringLiteral("tile-1"));
        QCOMPARE(tile.wordHebrew, QStringLiteral("bat"));
        QCOMPARE(tile.wordCategory, WordCategory::verb);
        QCOMPARE(tile.tileShape, std::optional(TileShape::square));
        QCOMPARE(tile.backgroundColor, std::optional(QStringLiteral("#123456")));
        QCOMPARE(tile.textScale, std::optional(1.5));
        QCOMPARE(tile.nikudText, std::optional(QStringLiteral("b")));
        QCOMPARE(tile.tileAction, TileAction::navigateAndReturn);
        QCOMPARE(tile.navigationBoardId, std::optional(QStringLiteral("next")));
        QVERIFY(tile.speakOnNavigate);
        // An edit keeps sort order 7 without querying the board, and keeps its picture without a
        // catalog lookup; the two empty lists below show that.
        QCOMPARE(tile.sortOrder, 7);
        QCOMPARE(tile.createdAt, kCreated);
        QCOMPARE(tile.updatedAt, f.clock.now());
        QCOMPARE(tile.imagePath, QStringLiteral("assets/images/arasaac/1.png"));
        QVERIFY(f.sortOrderReads.isEmpty());
        QVERIFY(f.catalog.pathLookups.isEmpty());
        QCOMPARE(f.client.events, QStringList{QStringLiteral("tile_edited")});
        // The edit event records the word as it was when the screen opened ("ball"), not the new
        // word.
        QCOMPARE(f.client.last.at("tileWordBefore").get<std::string>(), std::string("ball"));
        QVERIFY(screen->hasEnded());
    }

    // Each row pairs a board's words with the language the catalog lookup should use. A board
    // holding Hebrew uses "he". A board whose words are all blank, or a board with no tiles, falls
    // back to the English UI language. The first row shows that an empty word beside "cat" still
    // gives "en".
    void aNewTileGetsTheNextSortOrderAndACatalogPictureInTheBoardLanguage_data() {
        QTest::addColumn<QStringList>("boardWords");
        QTest::addColumn<QString>("language");
        QTest::newRow("English board") << QStringList{QStringLiteral("cat"), QStringLiteral("")} << "en";
        QTest::newRow("Hebrew board") << QStringList{QString::fromUtf8("כלב")} << "he";
        QTest::newRow("blank words only: the UI language") << QStringList{QStringLiteral("  ")} << "en";
        QTest::newRow("empty board: the UI language") << QStringList{} << "en";
    }
    void aNewTileGetsTheNextSortOrderAndACatalogPictureInTheBoardLanguage() {
        QFETCH(QStringList, boardWords);
        QFETCH(QString, language);
        Fixture f;
        std::vector<TileEntity> tiles;
        for (const QString& word : boardWords) {
            TileEntity t = storedTile();
            t.wordHebrew = word;
            tiles.push_back(t);
        }
        // An empty board answers -1 and so expects sort order 0; otherwise the query answers 4 and
        // the new tile should get 5.
        f.maxSortOrder = tiles.empty() ? -1 : 4;
        // The fake catalog keys are word|category|language, and only this key holds a path. A
        // lookup in any other language finds no picture, so the imagePath check below fails.
        f.catalog.paths[QStringLiteral("dog|verb|") + language] = QStringLiteral("assets/dog.png");
        TileEditScreen* screen = f.open(Fixture::creating(tiles));
        QSignalSpy finished(screen, &TileEditScreen::finished);
        // A tile being created has no delete button.
        QVERIFY(!screen->deleteButton());
        screen->wordController().setText(QStringLiteral("dog"));
        screen->handleContentChanged({.category = WordCategory::verb});
        screen->save();
        QTRY_COMPARE(finished.count(), 1);
        const TileEntity tile = savedTile(screen);
        // Exactly one catalog lookup, with the category and the language the board chose.
        QCOMPARE(f.catalog.pathLookups, QStringList{QStringLiteral("dog|verb|") + language});
        QCOMPARE(tile.imagePath, QStringLiteral("assets/dog.png"));
        QCOMPARE(tile.imageSource, ImageSource::arasaac);
        QCOMPARE(tile.sortOrder, tiles.empty() ? 0 : 5);
        QCOMPARE(tile.gridColumn, 5);
        // The new tile's id is the one the screen generated and holds in its state.
        QCOMPARE(tile.id, screen->state().tileId);
        QCOMPARE(tile.source, QStringLiteral("manual"));
        QCOMPARE(f.client.events, QStringList{QStringLiteral("tile_created")});
        // The picture came from the catalog, so the creation event reports no custom image, along
        // with the board creation method the service answered.
        QCOMPARE(f.client.last.at("hasCustomImage").get<bool>(), false);
        QCOMPARE(f.client.last.at("boardCreationMethod").get<std::string>(), std::string("scratch"));
    }

    // Two refused saves in a row. An empty word gives teNeedWord. Then, with a word, a navigate
    // action without a target board gives teNeedTargetBoard. Neither save ends the screen, sends
    // an event or clears the typed word.
    void aRefusedSaveShowsWhyAndKeepsTheScreen() {
        Fixture f;
        TileEditScreen* screen = f.open(Fixture::creating());
        QSignalSpy finished(screen, &TileEditScreen::finished);
        screen->save();
        // Validation can complete asynchronously, so the test waits until saving is over before
        // reading the message.
        QTRY_VERIFY(!screen->isSaving());
        QCOMPARE(finished.count(), 0);
        QCOMPARE(screen->validationMessage(),
                 AppLocalizations::forLanguage(AppLanguage::en).text(MessageId::teNeedWord));
        f.changeFunction(TileFunctionValues{.tileAction = TileAction::navigate});
        screen->wordController().setText(QStringLiteral("go"));
        screen->save();
        QTRY_VERIFY(!screen->isSaving());
        QCOMPARE(screen->validationMessage(),
                 AppLocalizations::forLanguage(AppLanguage::en).text(MessageId::teNeedTargetBoard));
        QCOMPARE(finished.count(), 0);
        QVERIFY(f.client.events.isEmpty());
        QCOMPARE(screen->wordController().text(), QStringLiteral("go"));
    }

    // A web picture is shown at once while the backend saves it; Save must not return a tile whose picture
    // never saved, so it waits for the save or for its rollback.
    void saveWaitsForAPendingWebPicture_data() {
        // The pending web picture either saves or is rolled back to the catalog picture before its
        // save finishes.
        QTest::addColumn<bool>("rolledBack");
        QTest::newRow("saved") << false;
        QTest::newRow("rolled back") << true;
    }
    void saveWaitsForAPendingWebPicture() {
        QFETCH(bool, rolledBack);
        Fixture f;
        TileEditScreen* screen = f.open(Fixture::editing());
        QSignalSpy finished(screen, &TileEditScreen::finished);
        // The test holds one handle and the screen holds the other, through the content change.
        // finish() is what releases the waiting Save.
        auto pending = std::make_shared<PendingPictureSave>();
        screen->handleContentChanged({.imagePath = QStringLiteral("pixabay://77"),
                                      .imageSource = ImageSource::pixabay,
                                      .imagePinned = true,
                                      .pendingPictureSave = pending});
        screen->save();
        // A second press while Save is waiting is ignored. The count checks after release show
        // that finished fires only once.
        screen->save();  // a second press while waiting changes nothing
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 0);
        QVERIFY(screen->isSaving());
        // A rollback puts the catalog picture back before the pending save finishes. Save then
        // stores whatever the content holds at the moment it is released.
        if (rolledBack) {
            screen->handleContentChanged({.imagePath = QStringLiteral("assets/images/arasaac/1.png"),
                                          .imageSource = ImageSource::arasaac,
                                          .tovakaId = 11,
                                          .arasaacId = 1});
        }
        pending->finish();
        QTRY_COMPARE(finished.count(), 1);
        const TileEntity tile = savedTile(screen);
        QCOMPARE(tile.imagePath,
                 rolledBack ? QStringLiteral("assets/images/arasaac/1.png") : QStringLiteral("pixabay://77"));
        QCOMPARE(tile.imageSource, rolledBack ? ImageSource::arasaac : ImageSource::pixabay);
        // Runs events after the first finished signal to show that the double press leaves no
        // second save queued.
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 1);
    }

    // A web pick that another picture replaces no longer holds Save: its retries may go on for half a minute,
    // and the tile no longer shows that picture anyway. Save shows it waits meanwhile.
    void aWebPickReplacedByASymbolNoLongerHoldsSave() {
        Fixture f;
        TileEditScreen* screen = f.open(Fixture::editing());
        QSignalSpy finished(screen, &TileEditScreen::finished);
        auto pending = std::make_shared<PendingPictureSave>();
        // An unpinned web pick with a save still pending.
        screen->handleContentChanged({.imagePath = QStringLiteral("pixabay://77"),
                                      .imageSource = ImageSource::pixabay,
                                      .pendingPictureSave = pending});
        screen->save();
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 0);
        // While Save waits, its button is disabled and carries the busy property as true.
        QVERIFY(!screen->saveButton()->isEnabled());
        QVERIFY(screen->saveButton()->property("busy").toBool());
        // A catalog picture now replaces the web pick. Save completes without pending->finish()
        // ever being called, and stores the new, pinned picture.
        screen->handleContentChanged({.imagePath = QStringLiteral("assets/images/arasaac/9.png"),
                                      .imageSource = ImageSource::arasaac,
                                      .imagePinned = true,
                                      .tovakaId = 19,
                                      .arasaacId = 9});
        QTRY_COMPARE(finished.count(), 1);
        const TileEntity tile = savedTile(screen);
        QCOMPARE(tile.imagePath, QStringLiteral("assets/images/arasaac/9.png"));
        QCOMPARE(tile.imageSource, ImageSource::arasaac);
        QVERIFY(tile.imagePinned);
    }

    // A refused save leaves Save pressable again once the message shows.
    void aRefusedSaveLeavesSaveReady() {
        // Creating with no word makes the save fail validation. Once the message shows, the Save
        // button is enabled again and no longer busy.
        Fixture f;
        TileEditScreen* screen = f.open(Fixture::creating());
        screen->save();
        QTRY_VERIFY(!screen->validationMessage().isEmpty());
        QVERIFY(!screen->isSaving());
        QVERIFY(screen->saveButton()->isEnabled());
        QVERIFY(!screen->saveButton()->property("busy").toBool());
    }

    // Each scenario sits in its own scope, so its Fixture, and with it the screen and host, is
    // destroyed before the next one starts.
    void deleteAndCancelEndWithoutSaving() {
        {
            Fixture f;
            TileEditScreen* screen = f.open(Fixture::editing());
            QSignalSpy finished(screen, &TileEditScreen::finished);
            QVERIFY(screen->deleteButton());
            // Delete ends the screen synchronously, so a plain QCOMPARE is enough here, without
            // QTRY.
            screen->deleteButton()->click();
            QCOMPARE(finished.count(), 1);
            const std::optional<TileEditResult> result = screen->result();
            QVERIFY(result && std::holds_alternative<TileEditDeleted>(*result));
            QCOMPARE(std::get<TileEditDeleted>(*result).id, QStringLiteral("tile-1"));
            QCOMPARE(f.client.events, QStringList{QStringLiteral("tile_deleted")});
            // Cancelling after the screen has ended emits nothing more; finished stays at 1.
            screen->cancel();
            QCOMPARE(finished.count(), 1);
        }
        {
            Fixture f;
            TileEditScreen* screen = f.open(Fixture::editing());
            QSignalSpy finished(screen, &TileEditScreen::finished);
            screen->wordController().setText(QStringLiteral("changed"));
            // Escape cancels the screen. A changed word is dropped without a result and without
            // any analytics event.
            QTest::keyClick(screen, Qt::Key_Escape);
            QCOMPARE(finished.count(), 1);
            QVERIFY(!screen->result());
            QVERIFY(f.client.events.isEmpty());
        }
    }

    void theLayoutFollowsTheWindowSize() {
        // At 400 px wide the screen takes the phone layout. Its tabs show one panel at a time and
        // the preview is 118×84. Widening to 1280 switches to the wide layout: the tabs hide, both
        // panels show, the same ContentPanel instance is kept, and the preview grows to 224×160.
        Fixture f(QSize(400, 800));
        TileEditScreen* screen = f.open(Fixture::editing());
        QVERIFY(screen->isPhoneLayout());
        auto* tabs = screen->findChild<QTabBar*>(QStringLiteral("tile-edit-tabs"));
        QVERIFY(tabs && tabs->isVisible());
        QCOMPARE(screen->preview()->size(), QSize(118, 84));
        ContentPanel* panel = screen->contentPanel();
        QVERIFY(panel->isVisible());
        tabs->setCurrentIndex(1);
        QVERIFY(!panel->isVisible());
        QVERIFY(screen->appearancePanel()->isVisible());

        f.host.resize(1280, 800);
        screen->resize(1280, 800);
        QVERIFY(!screen->isPhoneLayout());
        QVERIFY(!tabs->isVisible());
        QCOMPARE(screen->contentPanel(), panel);
        QVERIFY(panel->isVisible());
        QVERIFY(screen->appearancePanel()->isVisible());
        QCOMPARE(screen->preview()->size(), QSize(224, 160));
    }

    void theOpenerCoversItsHostAndCompletesWithTheResult() {
        Fixture f;
        f.host.show();
        // The opener adds the screen inside the host, sized to cover it, and resolves its task
        // with the screen's result. The screen is removed afterwards, so the last check polls for
        // it.
        auto opening = openTileEditPage(&f.host, f.services(), Fixture::editing());
        auto* screen = f.host.findChild<TileEditScreen*>();
        QVERIFY(screen);
        QTRY_COMPARE(screen->size(), f.host.size());
        screen->wordController().setText(QStringLiteral("kite"));
        screen->save();
        const std::optional<TileEditResult> result = awaitTask(std::move(opening));
        QVERIFY(result && std::holds_alternative<TileEditSaved>(*result));
        QCOMPARE(std::get<TileEditSaved>(*result).tile.wordHebrew, QStringLiteral("kite"));
        QTRY_VERIFY(!f.host.findChild<TileEditScreen*>());
    }

    // The page fades in while it grows from 0.92 to full size, and is drawn plainly once open. Closing hands the
    // result over at once and plays back from a still of the page that takes no input, so the editor beneath takes
    // a tap at once. With reduced motion it comes and goes at once.
    void theEditorPageComesAndGoesWithItsTransition_data() {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("transition") << false;
        QTest::newRow("reduced motion") << true;
    }
    // Each row runs the same open-and-close sequence with and without reduceMotion from the
    // services.
    void theEditorPageComesAndGoesWithItsTransition() {
        QFETCH(bool, reduceMotion);
        Fixture f;
        auto* beneath = new QPushButton(QStringLiteral("beneath"), &f.host);
        beneath->setGeometry(20, 20, 120, 48);
        int beneathClicks = 0;
        connect(beneath, &QPushButton::clicked, [&beneathClicks] { ++beneathClicks; });
        test::inputWindow(f.host);
        TileEditServices services = f.services();
        // The opener asks this callback whether to animate. A row that returns true expects no
        // transition effect at all.
        services.reduceMotion = [reduceMotion] { return reduceMotion; };
        auto opening = openTileEditPage(&f.host, services, Fixture::editing());
        auto* page = f.host.findChild<QWidget*>(QStringLiteral("tile-edit-page"));
        QVERIFY(page && page->isVisible());
        auto* effect = qobject_cast<PageTransitionEffect*>(page->graphicsEffect());
        if (reduceMotion) {
            QVERIFY(!effect);
        } else {
            QVERIFY(effect);
            // The opening effect starts fully transparent at startScale. It then advances, and it
            // is removed from the page once the page is open.
            QCOMPARE(effect->opacity(), 0.0);
            QCOMPARE(effect->scale(), PageTransitionEffect::startScale);
            QTRY_VERIFY(effect->progress() > 0);
            QVERIFY(effect->scale() > PageTransitionEffect::startScale && effect->scale() <= 1);
            QTRY_VERIFY(!page->graphicsEffect());
        }

        auto* screen = page->findChild<TileEditScreen*>();
        QVERIFY(screen);
        screen->cancel();
        // Cancel resolves the opener with no result at once, before any closing animation has
        // finished.
        QVERIFY(!awaitTask(std::move(opening)));
        QTRY_VERIFY(!f.host.findChild<TileEditScreen*>());
        // A QPointer, so that the last check can see the still being deleted once its closing
        // effect ends.
        QPointer<QWidget> still = f.host.findChild<QWidget*>(QStringLiteral("tile-edit-closing"));
        if (reduceMotion) {
            QVERIFY(!still);
        } else {
            QVERIFY(still && still->isVisible());
            QCOMPARE(still->geometry(), f.host.rect());
            // The still ignores the mouse, so the click below reaches the button beneath it while
            // the still is on screen.
            QVERIFY(still->testAttribute(Qt::WA_TransparentForMouseEvents));
            auto* closing = qobject_cast<PageTransitionEffect*>(still->graphicsEffect());
            QVERIFY(closing && closing->progress() > 0);
        }
        test::Finger finger(f.host);
        // A click at the button's centre while the closing still may be shown must count exactly
        // once.
        finger.click(test::centreInWindow(*beneath));
        QCOMPARE(beneathClicks, 1);
        QTRY_VERIFY(!still);
    }

    void anOpenerWhoseHostGoesCompletesWithNothing() {
        Fixture f;
        // The inner host is deleted before the page settles, and the opener then resolves with no
        // result.
        auto* host = new QWidget(&f.host);
        host->resize(800, 600);
        auto opening = openTileEditPage(host, f.services(), Fixture::editing());
        delete host;
        QVERIFY(!awaitTask(std::move(opening)));
    }

    // With the program's style, the report button of the wide layout shows its whole label in every language, also
    // after the shown screen was restyled.
    void theReportButtonShowsItsWholeLabel_data() {
        QTest::addColumn<QLocale::Language>("language");
        QTest::newRow("en") << QLocale::English;
        QTest::newRow("he") << QLocale::Hebrew;
        QTest::newRow("ar") << QLocale::Arabic;
    }
    // Applies the app style, lays the screen out wide in the row's language and direction, and
    // restyles it by editing. It then checks that the report button's label is drawn in full and
    // that a click reports once.
    void theReportButtonShowsItsWholeLabel() {
        QFETCH(QLocale::Language, language);
        AppTheme::apply(*qApp, false);
        Fixture f;
        f.host.setLocale(QLocale(language));
        f.host.setLayoutDirection(language == QLocale::English ? Qt::LeftToRight : Qt::RightToLeft);
        TileEditScreen* screen = f.open(Fixture::editing());
        QVERIFY(!screen->isPhoneLayout());
        auto* report = screen->findChild<QPushButton*>(QStringLiteral("tile-edit-report"));
        QVERIFY(report && report->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&f.host));
        // Editing restyles the shown screen, as does a change of language.
        screen->wordController().setText(QStringLiteral("ball"));
        // Gives the restyle caused by the edit time to take effect before the button is measured.
        QTest::qWait(20);
        // The label's ink as laid out, and with room to spare: a label cut to its button is wider with more room.
        const auto inkWidth = [report] {
            const QImage drawn = report->grab().toImage();
            const QColor background = drawn.pixelColor(0, 0);
            int first = -1;
            int last = -1;
            for (int x = 0; x < drawn.width(); ++x) {
                for (int y = 0; y < drawn.height(); ++y) {
                    const QColor pixel = drawn.pixelColor(x, y);
                    if (qAbs(pixel.red() - background.red()) + qAbs(pixel.green() - background.green()) +
                            qAbs(pixel.blue() - background.blue()) >
                        120) {
                        if (first < 0) first = x;
                        last = x;
                        // One differing pixel is enough to mark a column as ink, so the scan moves
                        // on to the next column.
                        break;
                    }
                }
            }
            return first < 0 ? 0 : last - first + 1;
        };
        const int laidOut = inkWidth();
        QVERIFY2(laidOut > 0, "the label is drawn");
        // A label cut to fit its button draws wider once the button gains 120 px. A whole label
        // draws at the same width.
        report->resize(report->width() + 120, report->height());
        QCOMPARE(laidOut, inkWidth());
        QTest::mouseClick(report, Qt::LeftButton);
        QCOMPARE(f.reports, 1);
    }

    // Under the program's style sheet, which sizes every push button: Cancel is at least 52 high in 18 px on a phone
    // and 64 high in 20 px on a tablet, Delete a 52 square on a phone and as high as Cancel on a tablet, and Save's
    // word is in 16 / 20 px and fits its button.
    void theActionButtonsKeepTheirSizesUnderTheStyleSheet_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("fontSize");
        QTest::newRow("phone") << QSize(400, 820) << 52 << 18;
        QTest::newRow("tablet") << QSize(1280, 800) << 64 << 20;
    }
    // Measures Cancel, Delete and Save under the style sheet. The style sheet is cleared before
    // any check, because a failing QCOMPARE returns at once and would otherwise leave the style
    // applied for later tests.
    void theActionButtonsKeepTheirSizesUnderTheStyleSheet() {
        QFETCH(QSize, size);
        QFETCH(int, height);
        QFETCH(int, fontSize);
        AppTheme::apply(*qApp, false);
        Fixture f(size);
        TileEditScreen* screen = f.open(Fixture::editing());
        QCoreApplication::processEvents();
        auto* cancel = screen->findChild<QPushButton*>(QStringLiteral("tile-edit-cancel"));
        auto* remove = screen->findChild<QPushButton*>(QStringLiteral("tile-edit-delete"));
        QVERIFY(cancel && remove);
        QTRY_VERIFY(cancel->isVisible() && remove->isVisible());
        const int cancelHeight = cancel->height();
        const int cancelFont = QFontInfo(cancel->font()).pixelSize();
        const QSize removeSize = remove->size();
        // Save: its icon and word fit its width, in the font the design gives.
        auto* save = screen->findChild<QPushButton*>(QStringLiteral("tile-edit-save"));
        QVERIFY(save);
        const int saveFont = QFontInfo(save->font()).pixelSize();
        // Save fits when the width its icon and word ask for is no more than the width it was
        // given.
        const bool saveFits = save->sizeHint().width() <= save->width();
        qApp->setStyleSheet(QString());
        // Width 600 divides the two rows: below it Save's word is 16 px, otherwise 20 px.
        QCOMPARE(saveFont, size.width() < 600 ? 16 : 20);
        QVERIFY(saveFits);
        QVERIFY2(cancelHeight >= height, qPrintable(QString::number(cancelHeight)));
        QCOMPARE(cancelFont, fontSize);
        // On a phone Delete is a 52×52 square; on a tablet it takes Cancel's measured height.
        if (size.width() < 600)
            QCOMPARE(removeSize, QSize(52, 52));
        else
            QCOMPARE(removeSize.height(), cancelHeight);
    }

    // The tablet's tile-function card stands on the panels' section fill: the light grey of the editor's cards,
    // and in high contrast a translucent grey that stays visible on the black page.
    void theTabletFunctionCardStandsOnTheSectionFill_data() {
        QTest::addColumn<bool>("highContrast");
        QTest::newRow("light") << false;
        QTest::newRow("high contrast") << true;
    }
    // Grabs the card's parent so that the card and the page just above it fall in one image. It
    // composites the section fill over the colour 4 px above the card's top edge and compares the
    // result with the colour 4 px inside the card.
    void theTabletFunctionCardStandsOnTheSectionFill() {
        QFETCH(bool, highContrast);
        AppTheme::apply(*qApp, highContrast);
        Fixture f;
        TileEditScreen* screen = f.open(Fixture::editing());
        QVERIFY(!screen->isPhoneLayout());
        auto* card = screen->findChild<QWidget*>(QStringLiteral("tile-edit-function-box"));
        QVERIFY(card && card->isVisible());
        QCoreApplication::processEvents();
        const QImage drawn = card->parentWidget()->grab().toImage();
        const QPoint top(card->geometry().center().x(), card->geometry().top());
        const QColor inside = drawn.pixelColor(top + QPoint(0, 4));
        const QColor beside = drawn.pixelColor(top - QPoint(0, 4));
        const QColor fill = TileEditSection::fill(card);
        // Restores the light theme and clears the style sheet before the checks, so a failure here
        // leaves the next tests unstyled.
        AppTheme::apply(*qApp, false);
        qApp->setStyleSheet(QString());
        const double a = fill.alphaF();
        // Alpha-composites one channel of the fill over the colour beneath and rounds to the
        // nearest integer. With a = 0.5, ink 200 over 0 gives 100; with a = 1, the fill itself.
        const auto over = [a](int ink, int under) { return int(ink * a + under * (1 - a) + 0.5); };
        const QColor expected(over(fill.red(), beside.red()), over(fill.green(), beside.green()),
                              over(fill.blue(), beside.blue()));
        // Allows 2 per channel for rounding differences between the painted card and this
        // computation.
        QVERIFY2(qAbs(inside.red() - expected.red()) <= 2 && qAbs(inside.green() - expected.green()) <= 2 &&
                     qAbs(inside.blue() - expected.blue()) <= 2,
                 qPrintable(inside.name() + QLatin1String(" / ") + expected.name()));
    }

    // The whole editor as the program builds it, in its look: every label, button and field shows its words
    // whole in each language on a phone (both tabs), a tablet and a desktop. The tile's action is never cut, the
    // picture sources all stand in view (they wrap rather than scroll sideways), the voice modes keep their labels.
    void everyTextOfTheEditorShowsWhole_data() {
        // Three languages times five layouts, three of them with a clip, make 15 rows.
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("clip");
        for (const AppLanguage language : {AppLanguage::he, AppLanguage::en, AppLanguage::ar}) {
            const QByteArray code = languageCode(language).toLatin1();
            QTest::addRow("%s/phone", code.data()) << language << QSize(400, 820) << false;
            QTest::addRow("%s/tablet", code.data()) << language << QSize(800, 1100) << false;
            QTest::addRow("%s/desktop", code.data()) << language << QSize(1280, 800) << false;
            // A clip for a picture: its playback choices under it.
            QTest::addRow("%s/phone, a clip", code.data()) << language << QSize(400, 820) << true;
            QTest::addRow("%s/tablet, a clip", code.data()) << language << QSize(800, 1100) << true;
        }
    }
    void everyTextOfTheEditorShowsWhole() {
        QFETCH(AppLanguage, language);
        QFETCH(QSize, size);
        QFETCH(bool, clip);
        // The static flag keeps the bundled fonts, read from the source tree given by
        // TOVAKA_SOURCE_DIR, from being loaded again for later data rows.
        static bool fontsLoaded = false;
        if (!fontsLoaded) loadBundledFonts(qEnvironmentVariable("TOVAKA_SOURCE_DIR") + QStringLiteral("/assets/fonts"));
        fontsLoaded = true;
        AppTheme::apply(*qApp, false);
        // Unlike the Fixture, this screen gets the services the program wires from the harness's
        // real providers.
        AppHarness harness;
        harness.build();
        QWidget host;
        host.setLocale(localeFor(language));
        host.setLayoutDirection(uiDirectionFor(language));
        host.resize(size);
        TileEntity tile = storedTile();
        if (clip) {
            // Turns the tile into a pinned animation clip with loop playback and a static line
            // mode, so the editor also lays out the playback choices under the picture.
            constexpr int kClip = 100013;
            tile.imageSource = ImageSource::animation;
            tile.imagePath = animationAssetPath(kClip);
            tile.tovakaId = kClip;
            tile.imagePinned = true;
            tile.animationPlayMode = QStringLiteral("loop");
            tile.animationLineMode = QStringLiteral("static");
        }
        auto* screen = new TileEditScreen(tileEditServicesFor(harness.providers()), Fixture::editing(tile), &host);
        screen->setGeometry(host.rect());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Once the layouts have settled (a wrapped line asks for its height a round later).
        const auto settled = [screen] {
            (void)QTest::qWaitFor([screen] { return test::textsNotShownWhole(*screen).isEmpty(); }, 1000);
            return test::textsNotShownWhole(*screen);
        };
        QStringList cut = settled();
        // On a phone the second tab holds the other panel, so its texts are checked as well.
        if (screen->isPhoneLayout()) {
            screen->findChild<QTabBar*>(QStringLiteral("tile-edit-tabs"))->setCurrentIndex(1);
            cut << settled();
        }
        // Clears the style sheet before the check, so that a failure does not leave it applied for
        // later tests.
        qApp->setStyleSheet(QString());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

    // Not a check: writes the two layouts in Hebrew, English and Arabic for a person to look at, when asked.
    void renderLayouts() {
        // Skipped unless TOVAKA_TILE_EDIT_SHOTS names a folder. It then writes six images,
        // tile_edit_<language>_<phone|tablet>.png, for each language at both sizes.
        const QString dir = qEnvironmentVariable("TOVAKA_TILE_EDIT_SHOTS");
        if (dir.isEmpty()) QSKIP("set TOVAKA_TILE_EDIT_SHOTS to a folder to render the layouts");
        AppTheme::apply(*qApp, false);
        for (const auto& [language, name] :
             {std::pair(QLocale::Hebrew, "he"), std::pair(QLocale::English, "en"), std::pair(QLocale::Arabic, "ar")}) {
            for (const QSize size : {QSize(400, 820), QSize(1280, 800)}) {
                Fixture f(size);
                f.host.setLocale(QLocale(language));
                f.host.setLayoutDirection(language == QLocale::English ? Qt::LeftToRight : Qt::RightToLeft);
                TileEditScreen* screen = f.open(Fixture::editing());
                screen->wordController().setText(language == QLocale::Hebrew ? QString::fromUtf8("כדור")
                                                                             : QStringLiteral("ball"));
                // Gives the restyle after the edit time to settle before the screen is grabbed.
                QTest::qWait(50);
                screen->grab().save(QDir(dir).filePath(
                    QStringLiteral("tile_edit_%1_%2.png")
                        .arg(QString::fromLatin1(name), QString::fromLatin1(size.width() < 600 ? "phone" : "tablet"))));
            }
        }
    }
};

// TestTileEditScreen is declared with Q_OBJECT in this .cpp, so its moc output is included here,
// after QTEST_MAIN has generated main.
QTEST_MAIN(TestTileEditScreen)
#include "test_tile_edit_screen.moc"
