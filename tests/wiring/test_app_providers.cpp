/*
 * Tests the composition root, AppProviders, which AppHarness builds over a fake backend. Each slot
 * builds its own harness, runs the start-up steps itself (auth bootstrap, user-settings start,
 * then the deferred steps that later() exposes) and checks the outcome through the repositories,
 * provider state and the backend's recorded requests. The helpers in the anonymous namespace block
 * on tasks with awaitTask, count the manifest requests per language and change the language
 * through the settings repository. The dictation slots pass a FakeSpeechRecognizer in through
 * build()'s environment hook and read back its recorded starts and cancels.
 */
#include <QtTest>

#include "data/providers/board_sync_providers.h"
#include "data/providers/home_state.h"
#include "data/providers/user_settings_state.h"
#include "data/services/auth_service.h"
#include "data/services/board_sync_service.h"
#include "data/services/template_board_seeder.h"
#include "domain/repositories/board_repository.h"
#include "domain/repositories/tile_repository.h"
#include "domain/repositories/user_settings_repository.h"
#include "domain/services/dictation_failure.h"
#include "domain/services/prompt_dictation_service.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "support/fake_speech_recognizer.h"
#include "wiring/app_providers.h"

namespace tovaka {

using test::AppHarness;
using test::awaitTask;

namespace {

// Returns the failure carried by a DictationException, or nullopt when start completes; any other
// exception type escapes and fails the slot.
std::optional<DictationFailure> startFailure(PromptDictationService& dictation) {
    try {
        awaitTask(dictation.start(QStringLiteral("he"), {}, {}, {}));
    } catch (const DictationException& e) {
        return e.failure();
    }
    return std::nullopt;
}

// Every matching request adds one, so a language fetched twice counts 2 and a repeated fetch is
// caught.
int builtinManifestRequests(FakeBackend& backend, const QString& language) {
    int n = 0;
    for (const FakeHttpRequest& request : backend.server().requests()) {
        if (request.path() == QStringLiteral("/api/sync/builtin-boards") &&
            request.query().queryItemValue(QStringLiteral("language")) == language) {
            ++n;
        }
    }
    return n;
}

// A board counts as live only while getBoardById yields a non-null pointer, so a removed board
// reads as absent.
bool hasLiveBoard(AppProviders& p, const QString& id) { return awaitTask(p.boards().getBoardById(id)) != nullptr; }

// Read-modify-write keeps the other settings fields; providers react to the stored change later,
// which is why callers poll with QTRY_.
void switchLanguage(AppProviders& p, AppLanguage language) {
    UserSettings settings = awaitTask(p.userSettingsRepository().getSettings());
    settings.appLanguage = language;
    awaitTask(p.userSettingsRepository().updateSettings(settings));
}

}  // namespace

class TestAppProviders : public QObject {
    Q_OBJECT

private slots:
    // The program's sync runs through the one service: the start-up sync fetches the built-in boards of the
    // interface language, and a later change of language fetches the new language's.
    void theProgramsSyncFollowsTheInterfaceLanguage() {
        AppHarness h;
        // A stored session lets bootstrap sign in; without it the sync fetches nothing, as the
        // signed-out slot shows.
        h.storeSession(QStringLiteral("ann@example.org"), 3600);
        AppProviders& p = h.build();
        awaitTask(p.auth().bootstrap());
        p.userSettings().start();
        QTRY_VERIFY(p.userSettings().isLoaded());
        // The device's own keyboard, as the start-up sequence seeds it.
        awaitTask(p.templateSeeder().seedKeyboardIfMissing());
        // Takes the first locked board as the keyboard, or nullptr; QVERIFY(keyboard) guards it
        // before keyboard->id is read.
        const BoardPtr keyboard = [&p]() -> BoardPtr {
            for (const BoardPtr& board : awaitTask(p.boards().getAllBoards()))
                if (board->isLocked) return board;
            return nullptr;
        }();
        // Checked before the call, so an unset step fails the test instead of being invoked.
        QVERIFY(p.later().syncAll);
        awaitTask(p.later().syncAll());
        QCOMPARE(builtinManifestRequests(h.backend, "he"), 1);
        QVERIFY(hasLiveBoard(p, "starter-he-core"));
        QCOMPARE(p.syncStatus().status(), SyncStatus::idle);

        // The Arabic set arrives and the Hebrew one goes asynchronously, so both checks poll.
        switchLanguage(p, AppLanguage::ar);
        QTRY_VERIFY(hasLiveBoard(p, "starter-ar-core"));
        QTRY_VERIFY(!hasLiveBoard(p, "starter-he-core"));
        QCOMPARE(builtinManifestRequests(h.backend, "ar"), 1);

        // The device's keyboard is Hebrew: no tile of the Arabic set opens it, or any board outside the set.
        QVERIFY(keyboard);
        for (const BoardPtr& board : awaitTask(p.boards().getBuiltinMirrors())) {
            for (const auto& tile : awaitTask(p.tiles().getTilesForBoard(board->id))) {
                // Only tiles that link to a board are checked.
                if (!tile->navigationBoardId) continue;
                QVERIFY2(tile->navigationBoardId != keyboard->id, qPrintable(board->name + ": " + tile->wordHebrew));
                QVERIFY2(tile->navigationBoardId->startsWith(QLatin1String("starter-ar-")),
                         qPrintable(*tile->navigationBoardId));
            }
        }
    }

    // Signed out, a change of language asks the backend for nothing (it would refuse).
    void signedOutALanguageChangeFetchesNothing() {
        AppHarness h;
        AppProviders& p = h.build();
        awaitTask(p.auth().bootstrap());
        p.userSettings().start();
        QTRY_VERIFY(p.userSettings().isLoaded());
        switchLanguage(p, AppLanguage::en);
        QTRY_COMPARE(p.userSettings().appLanguage(), AppLanguage::en);
        // Gives any asynchronous fetch time to be recorded; asserting at once could pass before a
        // request was even sent.
        QTest::qWait(50);
        QCOMPARE(builtinManifestRequests(h.backend, "en"), 0);
    }

    // The home's lists belong to the signed-in account, and the start-up step loads the stored section states.
    void theHomeStateFollowsTheSessionAndLoadsItsSections() {
        AppHarness h;
        const QString account = h.storeSession(QStringLiteral("ann@example.org"), 3600);
        // Written before build(), so the stored state exists but stays unapplied until
        // loadHomeSections runs.
        h.preferences.setBool(QStringLiteral("home_section_expanded.") + SectionExpandNotifier::kTemplateBoards, true);
        AppProviders& p = h.build();
        QVERIFY(!p.home().sections().isExpanded(SectionExpandNotifier::kTemplateBoards));
        QVERIFY(p.later().loadHomeSections);
        awaitTask(p.later().loadHomeSections());
        QVERIFY(p.home().sections().isExpanded(SectionExpandNotifier::kTemplateBoards));

        // The user list stays loading until bootstrap sets the active account.
        QVERIFY(p.home().lists().userBoards().isLoading());
        awaitTask(p.auth().bootstrap());
        QTRY_COMPARE(p.home().lists().activeAccountId(), std::optional<QString>(account));
        QTRY_VERIFY(p.home().lists().userBoards().isReady());
    }

    // One dictation service for the program, over the platform's recogniser, stopped when the program goes.
    void theSharedDictationListensThroughThePlatformsRecognizer() {
        // Declared before the harness, so it is destroyed after it and is still alive when
        // teardown cancels it.
        FakeSpeechRecognizer recognizer;
        AppHarness h;
        AppProviders& p = h.build([&recognizer](AppEnvironment& env) { env.speechRecognizer = &recognizer; });
        QCOMPARE(startFailure(p.promptDictation()), std::nullopt);
        // Starting in "he" opens the recognizer with locale "he-IL", exactly once.
        QCOMPARE(recognizer.startedLocales, QStringList{QStringLiteral("he-IL")});
        h.teardown();
        // Teardown cancels the shared recognizer exactly once.
        QCOMPARE(recognizer.cancelCount, 1);
    }

    void withoutRecognitionDictationIsUnsupported() {
        FakeSpeechRecognizer recognizer;
        recognizer.supported = false;
        AppHarness h;
        AppProviders& p = h.build([&recognizer](AppEnvironment& env) { env.speechRecognizer = &recognizer; });
        QCOMPARE(startFailure(p.promptDictation()), std::optional<DictationFailure>(DictationFailure::unsupported));
        // An unsupported recognizer is never asked to start.
        QVERIFY(recognizer.startedLocales.isEmpty());
    }
};

}  // namespace tovaka

// The .moc include is needed because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(tovaka::TestAppProviders)
#include "test_app_providers.moc"
