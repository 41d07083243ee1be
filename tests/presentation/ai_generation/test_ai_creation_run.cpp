/*
 * Runs runAiCreation end to end against StandinSessions and a real board store. The host's
 * callbacks only record what the screen was asked to do: overlays shown and dismissed, toasts, the
 * board opened and the boards pushed. The cases cover a created three-board set, each kind of
 * failure, cancelling at two points, boards the backend could not make, a screen closed mid-run,
 * animated tiles, and which boards may be offered as link targets. onFeed lets a test act on each
 * progress change, which is how cancelling and closing the screen are timed.
 */
#include <QtTest>

#include "core/localization/app_localizations.h"
#include "data/services/analytics_client.h"
#include "data/services/analytics_service.h"
#include "data/services/animated_tile_matcher.h"
#include "data/services/backend_board_generator.h"
#include "data/services/prompt_languages.h"
#include "presentation/ai_generation/ai_creation_run.h"
#include "support/board_set_fixture.h"
#include "support/fake_backend_ai.h"
#include "support/standin_session_fixture.h"

using namespace tovaka;
using tovaka::test::awaitTask;
using tovaka::test::BoardSetFixture;
using tovaka::test::StandinSessions;

namespace {

const QString kEmail = QStringLiteral("carer@example.org");

// Records every captured event name in order, and the properties of the last capture under each
// name; setup always succeeds and the other calls do nothing.
class Analytics : public AnalyticsClient {
public:
    bool setup(const AnalyticsConfig&) override { return true; }
    void capture(const QString& event, const AnalyticsProperties& properties) override {
        events << event;
        last[event] = properties;
    }
    void identify(const QString&, const AnalyticsProperties&) override {}
    void reset() override {}
    void registerSuperProperties(const AnalyticsProperties&) override {}
    QStringList events;
    QHash<QString, AnalyticsProperties> last;
};

// One recorded toast; duration stays empty unless the run passed one.
struct Toast {
    QString text;
    ToastType type;
    std::optional<std::chrono::milliseconds> duration;
};

// One run against the stand-in over a real database, with a host that records what the screen was asked to do.
class RunFixture {
public:
    // The generator is bound to a session for kEmail; analytics are marked ready before the
    // service is built over that flag.
    RunFixture() : generator(standin.as(kEmail)), languages(preferences) {
        ready.markReady();
        analytics = std::make_unique<AnalyticsService>(client, ready);
        // Streamed words come 2 ms apart, which keeps each run short.
        standin.backend().ai().setWordIntervalMs(2);
    }

    // Wires the run to the fixture's generator, board store, language store and analytics; texts
    // are always English, and pushed boards are only collected into pushed.
    AiCreationServices services() {
        AiCreationServices s;
        s.generator = &generator;
        s.materializer = boards.materializer.get();
        s.boards = &boards.store.boards();
        s.tiles = &boards.store.tiles();
        s.languageStore = &languages;
        s.analytics = analytics.get();
        s.texts = []() -> const AppLocalizations& { return AppLocalizations::forLanguage(AppLanguage::en); };
        s.pushBoard = [this](const QString& id) { pushed << id; };
        return s;
    }

    // isOpen reads open at each call, so a test can close the screen mid-run by clearing it.
    AiCreationHost host() {
        AiCreationHost h;
        h.isOpen = [this] { return open; };
        // Keeps the feed, message and cancel callback the run hands over, so tests can inspect
        // progress afterwards and cancel on cue.
        h.showOverlay = [this](std::shared_ptr<AiRunFeed> f, const QString& message, std::function<void()> onCancel) {
            feed = f;
            overlayMessage = message;
            cancel = onCancel;
            ++overlaysShown;
            // Hooks onFeed to every progress change of this feed; with the feed as context, the
            // connection goes when the feed does.
            if (onFeed) QObject::connect(f.get(), &AiRunFeed::progressChanged, f.get(), [this] { onFeed(*feed); });
        };
        h.dismissOverlay = [this] { ++overlaysDismissed; };
        h.showToast = [this](const QString& text, ToastType type, std::optional<std::chrono::milliseconds> d) {
            toasts.push_back({text, type, d});
        };
        h.afterCreate = [this](const QString& id) { opened = id; };
        return h;
    }

    // Waits until the run's task finishes and returns its outcome.
    AiCreationOutcome run(AiCreationRequest request) {
        return awaitTask(runAiCreation(services(), host(), std::move(request)));
    }

    // A bare request holding only a prompt and a language, Hebrew unless one is given.
    static AiCreationRequest request(const QString& prompt, AppLanguage language = AppLanguage::he) {
        AiCreationRequest r;
        r.prompt = prompt;
        r.language = language;
        return r;
    }

    StandinSessions standin;
    BoardSetFixture boards;
    BackendBoardGenerator generator;
    MemoryPreferences preferences;
    AiBoardLanguageStore languages;
    Analytics client;
    AnalyticsReadyFlag ready;
    std::unique_ptr<AnalyticsService> analytics;

    bool open = true;
    std::shared_ptr<AiRunFeed> feed;
    QString overlayMessage;
    std::function<void()> cancel;
    // Called on each progress change when set before the overlay is shown; tests use it to cancel
    // or close the screen at a chosen point.
    std::function<void(AiRunFeed&)> onFeed;
    int overlaysShown = 0;
    int overlaysDismissed = 0;
    std::vector<Toast> toasts;
    QStringList pushed;
    QString opened;
};

// The animated pictograms a run is given: `support` as it is, none, or a failure to load them.
QCoro::Task<AnimatedSupport> animationsFor(QString supply, AnimatedSupport support, QString language,
                                           QStringList* asked) {
    // The language is recorded first, so a load that then fails is still counted in asked.
    asked->append(language);
    // Thrown inside the coroutine, the exception reaches whoever awaits the task.
    if (supply == QLatin1String("fails")) throw std::runtime_error("animations unreadable");
    if (supply == QLatin1String("none")) co_return AnimatedSupport{};
    co_return support;
}

bool hasBackTile(const TileList& tiles) {
    return std::any_of(tiles.begin(), tiles.end(), [](const auto& t) { return t->tileAction == TileAction::goBack; });
}

// Lists the target of each navigate or navigateAndReturn tile in tile order, with "?" for a link
// that has no target id, so a missing id shows up in a comparison.
QStringList linkTargets(const TileList& tiles) {
    QStringList targets;
    for (const auto& t : tiles)
        if (t->tileAction == TileAction::navigate || t->tileAction == TileAction::navigateAndReturn)
            targets << t->navigationBoardId.value_or("?");
    return targets;
}

}  // namespace

class TestAiCreationRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A three-board plan becomes three linked boards; the main board opens in the editor, the others are pushed.
    void createsALinkedSet() {
        RunFixture f;
        const AiCreationOutcome outcome = f.run(RunFixture::request(QStringLiteral("food for lunch"), AppLanguage::en));

        // The first live board is expected to be the main one: afterCreate opened it and the other
        // two were pushed in plan order.
        QCOMPARE(outcome, AiCreationOutcome::created);
        const BoardList boards = f.boards.liveBoards();
        QCOMPARE(boards.size(), std::size_t(3));
        QCOMPARE(f.opened, boards[0]->id);
        QCOMPARE(f.pushed, (QStringList{boards[1]->id, boards[2]->id}));
        const TileList main = f.boards.tilesOf(boards[0]->id);
        QStringList core;
        for (const auto& t : main)
            if (t->isCorePack) core << t->wordHebrew;
        // The five core-pack words sit in wordHebrew even for an English request.
        QCOMPARE(core, (QStringList{"yes", "no", "more", "want", "I"}));
        // The main board links to both other boards and has no back tile; each other board has
        // one.
        QCOMPARE(linkTargets(main), (QStringList{boards[1]->id, boards[2]->id}));
        QVERIFY(!hasBackTile(main));
        QVERIFY(hasBackTile(f.boards.tilesOf(boards[1]->id)));
        QVERIFY(hasBackTile(f.boards.tilesOf(boards[2]->id)));

        QCOMPARE(f.overlaysShown, 1);
        QCOMPARE(f.overlaysDismissed, 1);
        QCOMPARE(f.overlayMessage, QStringLiteral("Building the board..."));
        QVERIFY(f.toasts.empty());
        // The feed keeps its last progress after the run: phase saving, with every board saved and
        // done.
        const BoardSetProgress& progress = f.feed->progress();
        QCOMPARE(progress.phase, BoardSetPhase::saving);
        QCOMPARE(progress.boards.size(), std::size_t(3));
        for (const BoardProgress& b : progress.boards) {
            QVERIFY(b.saved);
            QCOMPARE(b.status, BoardGenStatus::done);
        }
        // One event each, in this order.
        QCOMPARE(f.client.events, (QStringList{"ai_generation_completed", "ai_board_generated", "board_created"}));
        // A created set stores the request's language in the language store.
        QCOMPARE(awaitTask(f.languages.load()), std::optional(AppLanguage::en));
        // The core words went out as words the backend should leave out.
        const auto& sent = f.standin.backend().ai().setRequests().back();
        QCOMPARE(sent["excludedWords"].size(), std::size_t(5));
        // Five cells of the main board are kept back for those words.
        QCOMPARE(sent["mainBoardReservedCells"], 5);
    }

    // Every failure ends with its message, its analytics type and no board left behind.
    void failsWithoutLeavingBoards_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("errorType");
        QTest::newRow("quota") << "quota"
                               << "You've reached this month's smart-creation allowance. It will renew on 01/02/2027."
                               << "quota";
        QTest::newRow("offline") << "drop"
                                 << "Smart creation needs an internet connection"
                                 << "network";
        QTest::newRow("AI failure") << "error"
                                    << "Error creating the board. Try again or create one manually."
                                    << "ai_error";
        QTest::newRow("main board failed") << "main"
                                           << "Error creating the board. Try again or create one manually."
                                           << "ai_error";
        QTest::newRow("saving fails on the second board")
            << "save"
            << "Error creating the board. Try again or create one manually."
            << "unexpected";
    }
    void failsWithoutLeavingBoards() {
        QFETCH(QString, fault);
        QFETCH(QString, toast);
        QFETCH(QString, errorType);
        RunFixture f;
        FakeBackendAi& ai = f.standin.backend().ai();
        // The renewal time given here must come back in the quota toast as a date.
        if (fault == "quota") ai.setQuotaExhausted(true, QStringLiteral("2027-02-01T12:00:00Z"));
        // A stream cut after four lines counts as a network failure.
        if (fault == "drop") ai.setDropStreamAfterLines(4);
        if (fault == "error") ai.setStreamError(QStringLiteral("model overloaded"));
        // Index 0 is the main board; losing it fails the whole run, unlike losing index 2 in
        // keepsTheBoardsThatWereMade.
        if (fault == "main") ai.setFailedBoards({0});
        AiCreationRequest r = RunFixture::request(QStringLiteral("park"), AppLanguage::en);
        int prepared = 0;
        if (fault == "save")
            r.prepareBoard = [&prepared](BoardEntity b) {
                if (++prepared == 2) throw std::runtime_error("disk full");
                return b;
            };

        QCOMPARE(f.run(r), AiCreationOutcome::failed);

        QVERIFY(f.boards.liveBoards().empty());
        QCOMPARE(f.toasts.size(), std::size_t(1));
        QCOMPARE(f.toasts[0].text, toast);
        QCOMPARE(f.toasts[0].type, ToastType::error);
        // Only the quota toast carries its own display time.
        QCOMPARE(f.toasts[0].duration.has_value(), fault == "quota");
        QCOMPARE(f.client.events, QStringList{"ai_generation_failed"});
        QCOMPARE(QString::fromStdString(f.client.last["ai_generation_failed"]["errorType"].get<std::string>()),
                 errorType);
        QCOMPARE(f.overlaysDismissed, 1);
        QVERIFY(f.opened.isEmpty());
        // A failed run does not store the language.
        QCOMPARE(awaitTask(f.languages.load()), std::nullopt);
    }

    // Cancel while words stream in, or while the second of three boards is saved: nothing is left, nothing is said.
    void cancelLeavesNothing_data() {
        QTest::addColumn<int>("savedBeforeCancel");  // -1: cancel at the first word
        QTest::newRow("while words arrive") << -1;
        QTest::newRow("while the second board is saved") << 1;
    }
    void cancelLeavesNothing() {
        QFETCH(int, savedBeforeCancel);
        RunFixture f;
        // Runs on every progress change and cancels once the chosen point is reached.
        f.onFeed = [&f, savedBeforeCancel](AiRunFeed& feed) {
            if (!f.cancel) return;
            const BoardSetProgress& p = feed.progress();
            const bool firstWord =
                std::any_of(p.boards.begin(), p.boards.end(), [](const BoardProgress& b) { return !b.words.empty(); });
            const bool secondSaved = p.boards.size() > 1 && p.boards[1].saved;
            if ((savedBeforeCancel < 0 && firstWord) || (savedBeforeCancel == 1 && secondSaved)) {
                // Emptying f.cancel before the call makes later progress changes stop at the
                // !f.cancel check, so cancel runs once.
                auto cancel = std::exchange(f.cancel, {});
                cancel();
            }
        };
        int boardsSaved = 0;
        AiCreationRequest r = RunFixture::request(QStringLiteral("food"), AppLanguage::en);
        r.prepareBoard = [&boardsSaved](BoardEntity b) {
            ++boardsSaved;
            return b;
        };

        QCOMPARE(f.run(r), AiCreationOutcome::cancelled);

        QVERIFY(f.boards.liveBoards().empty());
        // Cancelling at the first word comes before any board is prepared; cancelling after the
        // second board is saved finds two prepared, and neither is left live.
        QCOMPARE(boardsSaved, savedBeforeCancel < 0 ? 0 : 2);
        QVERIFY(f.toasts.empty());
        // A cancelled run sends no analytics event at all.
        QVERIFY(f.client.events.isEmpty());
        QCOMPARE(f.overlaysDismissed, 1);
        QVERIFY(f.opened.isEmpty());
    }

    // Boards the backend could not make are not a failure: the others are kept, pushed and reported.
    void keepsTheBoardsThatWereMade() {
        RunFixture f;
        // Index 2 of the three boards fails, for an Arabic request.
        f.standin.backend().ai().setFailedBoards({2});
        QCOMPARE(f.run(RunFixture::request(QStringLiteral("family"), AppLanguage::ar)), AiCreationOutcome::created);
        const BoardList boards = f.boards.liveBoards();
        QCOMPARE(boards.size(), std::size_t(2));
        QCOMPARE(f.toasts.size(), std::size_t(1));
        QCOMPARE(f.toasts[0].text, QStringLiteral("Some boards weren't created"));
        QCOMPARE(f.overlaysDismissed, 1);
        QCOMPARE(f.toasts[0].type, ToastType::info);
        // Only index 1 is pushed, since the failed board has nothing to push.
        QCOMPARE(f.pushed, QStringList{boards[1]->id});
        QCOMPARE(f.opened, boards[0]->id);
        // The link to the board that failed is not made.
        QCOMPARE(linkTargets(f.boards.tilesOf(boards[0]->id)), QStringList{boards[1]->id});
        // The feed still reports the third board as failed.
        QCOMPARE(f.feed->progress().boards[2].status, BoardGenStatus::failed);
    }

    // A screen closed during the run keeps the boards and is told nothing.
    void aClosedScreenKeepsTheBoards() {
        RunFixture f;
        f.onFeed = [&f](AiRunFeed& feed) {
            // The screen goes as soon as saving is reported, so the run finishes its saving for a
            // closed screen.
            if (feed.progress().phase == BoardSetPhase::saving) f.open = false;
        };
        // The outcome is screenClosed, not created, although all three boards are kept.
        QCOMPARE(f.run(RunFixture::request(QStringLiteral("food"), AppLanguage::en)), AiCreationOutcome::screenClosed);
        QCOMPARE(f.boards.liveBoards().size(), std::size_t(3));
        QVERIFY(f.toasts.empty());
        QVERIFY(f.opened.isEmpty());
        // Its overlay goes all the same: left open it would cover the whole window.
        QCOMPARE(f.overlaysDismissed, 1);
    }

    // Cancel closes the overlay at once, whether or not the screen is still there, and only once.
    void cancelClosesTheOverlayWhateverTheScreen_data() {
        QTest::addColumn<bool>("screenOpen");
        QTest::newRow("screen open") << true;
        QTest::newRow("screen gone") << false;
    }
    void cancelClosesTheOverlayWhateverTheScreen() {
        QFETCH(bool, screenOpen);
        RunFixture f;
        int dismissedAtCancel = -1;
        f.onFeed = [&f, &dismissedAtCancel, screenOpen](AiRunFeed& feed) {
            // Waits for the first word of the first board, then sets the screen state just before
            // cancelling.
            if (!f.cancel || feed.progress().boards.empty() || feed.progress().boards[0].words.empty()) return;
            f.open = screenOpen;
            auto cancel = std::exchange(f.cancel, {});
            cancel();
            // Read right after cancel returns, this shows the overlay went inside the cancel call;
            // the final count of 1 shows the end of the run did not dismiss it again.
            dismissedAtCancel = f.overlaysDismissed;
        };
        QCOMPARE(f.run(RunFixture::request(QStringLiteral("food"), AppLanguage::en)), AiCreationOutcome::cancelled);
        QCOMPARE(dismissedAtCancel, 1);
        QCOMPARE(f.overlaysDismissed, 1);
        QVERIFY(f.boards.liveBoards().empty());
        QVERIFY(f.toasts.empty());
    }

    // Every way a run ends closes its overlay once, also when the screen went away while it ran.
    void everyEndClosesTheOverlay_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("screenStays");
        QTest::addColumn<AiCreationOutcome>("outcome");
        QTest::newRow("created") << "" << true << AiCreationOutcome::created;
        QTest::newRow("created, screen gone") << "" << false << AiCreationOutcome::screenClosed;
        QTest::newRow("failed") << "error" << true << AiCreationOutcome::failed;
        QTest::newRow("failed, screen gone") << "error" << false << AiCreationOutcome::failed;
        // An exhausted allowance with the screen gone still fails, and its toast is held back like
        // any other.
        QTest::newRow("allowance used up, screen gone") << "quota" << false << AiCreationOutcome::failed;
    }
    void everyEndClosesTheOverlay() {
        QFETCH(QString, fault);
        QFETCH(bool, screenStays);
        QFETCH(AiCreationOutcome, outcome);
        RunFixture f;
        FakeBackendAi& ai = f.standin.backend().ai();
        if (fault == "error") ai.setStreamError(QStringLiteral("model overloaded"));
        if (fault == "quota") ai.setQuotaExhausted(true);
        // A copy of the fixture's host, so only this run's showOverlay is replaced.
        AiCreationHost host = f.host();
        // The screen goes as soon as the overlay is up.
        host.showOverlay = [&f, show = host.showOverlay, screenStays](std::shared_ptr<AiRunFeed> feed,
                                                                      const QString& message,
                                                                      std::function<void()> onCancel) {
            // The fixture's own callback still runs first, so the feed, cancel and counts are
            // recorded as usual.
            show(std::move(feed), message, std::move(onCancel));
            f.open = screenStays;
        };
        QCOMPARE(
            awaitTask(runAiCreation(f.services(), host, RunFixture::request(QStringLiteral("food"), AppLanguage::en))),
            outcome);
        QCOMPARE(f.overlaysShown, 1);
        QCOMPARE(f.overlaysDismissed, 1);
        // A screen that has gone hears nothing.
        QCOMPARE(f.toasts.size(), std::size_t(!fault.isEmpty() && screenStays ? 1 : 0));
    }

    // With animated tiles on, the run asks the backend to lean on the words that have an animation and gives the
    // matching clip to the tiles that have one; with no animations at hand, when they cannot be loaded, or with
    // the switch off, the request names none and every tile keeps its still picture.
    void animatedTilesLeanOnTheAnimations_data() {
        QTest::addColumn<QString>("supply");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<bool>("animated");
        QTest::newRow("animations at hand") << "clips" << true << true;
        QTest::newRow("no animations") << "none" << true << false;
        QTest::newRow("animations unreadable") << "fails" << true << false;
        QTest::newRow("switch off") << "clips" << false << false;
    }
    void animatedTilesLeanOnTheAnimations() {
        QFETCH(QString, supply);
        QFETCH(bool, switchOn);
        QFETCH(bool, animated);
        RunFixture f;
        // Two clips, ids 101 and 102, for the words apple and drink.
        const QList<AnimatedPictogram> clips{{101, QStringLiteral("apple")}, {102, QStringLiteral("drink")}};
        AnimatedSupport support;
        // The matcher is built over those clips, an empty concept catalog and the fixture's id
        // map.
        support.matcher = std::make_shared<const AnimatedTileMatcher>(clips, ConceptCatalog{}, *f.boards.idMap);
        support.words = {QStringLiteral("apple"), QStringLiteral("drink")};
        QStringList asked;
        AiCreationServices services = f.services();
        // Wraps animationsFor so that each load records its language in asked.
        services.loadAnimated = [supply, support, &asked](QString language) {
            return animationsFor(supply, support, std::move(language), &asked);
        };
        AiCreationRequest request = RunFixture::request(QStringLiteral("food"), AppLanguage::en);
        request.animatedTiles = switchOn;

        QCOMPARE(awaitTask(runAiCreation(services, f.host(), request)), AiCreationOutcome::created);

        // The loader is called once, with the request's language code, and only when the switch is
        // on.
        QCOMPARE(asked, switchOn ? QStringList{QStringLiteral("en")} : QStringList{});
        const auto& sent = f.standin.backend().ai().setRequests().back();
        // The unreadable row still ends as created, with no toast: a loader that throws just means
        // no animated words are sent.
        QCOMPARE(sent.contains("animatedWords"), animated);
        if (animated) QCOMPARE(sent["animatedWords"], (nlohmann::ordered_json{"apple", "drink"}));
        QMap<QString, int> clipOf;
        for (const BoardPtr& board : f.boards.liveBoards())
            for (const auto& tile : f.boards.tilesOf(board->id))
                if (tile->imageSource == ImageSource::animation) clipOf[tile->wordHebrew] = tile->tovakaId.value_or(0);
        if (animated) {
            QCOMPARE(clipOf.value(QStringLiteral("apple")), 101);
            QCOMPARE(clipOf.value(QStringLiteral("drink")), 102);
            // No other tile gets a clip.
            QCOMPARE(clipOf.size(), 2);
        } else {
            QVERIFY(clipOf.isEmpty());
        }
        QVERIFY(f.toasts.empty());
    }

    // Links may only point to the user's own, named, non-template boards, the first 40 of them; a link the backend
    // makes to any other id is dropped.
    void offersOnlyEligibleBoardsAsLinkTargets() {
        RunFixture f;
        // Fifty eligible boards, more than the 40 that can be offered.
        for (int i = 0; i < 50; ++i)
            f.boards.store.addBoard(QStringLiteral("own-%1").arg(i), QStringLiteral("B%1").arg(i));
        // A folder, a template and a board with a blank name are added; none of them may be
        // offered.
        BoardEntity folder = tovaka::test::BoardStoreFixture::board(QStringLiteral("folder"), QStringLiteral("F"));
        folder.isFolder = true;
        awaitTask(f.boards.store.boards().createBoard(folder));
        BoardEntity templ = tovaka::test::BoardStoreFixture::board(QStringLiteral("templ"), QStringLiteral("T"));
        templ.isTemplate = true;
        awaitTask(f.boards.store.boards().createBoard(templ));
        f.boards.store.addBoard(QStringLiteral("blank"), QStringLiteral("  "));

        // Queried the way a run asks for link targets, with std::nullopt as the second argument.
        const std::vector<LinkableBoard> linkable = awaitTask(linkableBoardsFor(f.boards.store.boards(), std::nullopt));
        QCOMPARE(linkable.size(), std::size_t(40));
        for (const LinkableBoard& b : linkable) QVERIFY2(b.id.startsWith("own-"), qPrintable(b.id));

        QCOMPARE(f.run(RunFixture::request(QStringLiteral("food"), AppLanguage::en)), AiCreationOutcome::created);
        // The same 40 boards go to the backend as existingBoards.
        const auto& sent = f.standin.backend().ai().setRequests().back()["existingBoards"];
        QCOMPARE(sent.size(), std::size_t(40));
        const QString target = QString::fromStdString(sent[0]["id"].get<std::string>());
        // The main board links to the first board offered, so an offered id is kept as a link
        // target.
        QVERIFY(linkTargets(f.boards.tilesOf(f.opened)).contains(target));
    }
};

QTEST_MAIN(TestAiCreationRun)
#include "test_ai_creation_run.moc"
