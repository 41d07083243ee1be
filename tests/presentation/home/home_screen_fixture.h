/*
 * Builds a home screen over a real board store and the home's real settings, analytics,
 * opening-board and shared state, with doubles for the rest. `services()` gathers references to
 * the fixture's members and adds callbacks that record pushes, route changes, exits, developer
 * prompts and the scroll area handed to the sections. `show()` throws away any previous screen and
 * makes a fresh one from those services in the given language and size. Members are built in
 * declaration order, each from those above it, and the screen is declared last so it is destroyed
 * first. Helpers add boards, wait for the home's list, find widgets and dialogs, and read toasts.
 */
#pragma once

#include <QAbstractScrollArea>
#include <QDialog>
#include <QPushButton>
#include <QtTest>
#include <memory>
#include <stdexcept>

#include "core/utils/neutral_text_language.h"
#include "data/providers/app_status_state.h"
#include "data/providers/home_lock_state.h"
#include "data/providers/home_state.h"
#include "data/providers/user_settings_state.h"
#include "data/services/analytics_service.h"
#include "data/services/default_board_service.h"
#include "platform/file_asset_bundle.h"
#include "presentation/home/collection_actions.h"
#include "presentation/home/home_screen.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/toast_view.h"
#include "support/await_task.h"
#include "support/board_store_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_help_bubble.h"
#include "support/fake_patient_propagation.h"
#include "support/fake_pin_lock_gate.h"
#include "support/fake_url_launcher.h"
#include "support/tile_picture_fixture.h"

namespace tovaka::test {

// Keeps the event names in order, but only the properties of the last event captured.
class RecordingAnalyticsClient : public AnalyticsClient {
public:
    // Reports success, so the analytics service can go on using the client.
    bool setup(const AnalyticsConfig&) override { return true; }
    void capture(const QString& event, const AnalyticsProperties& properties) override {
        events.append(event);
        lastProperties = properties;
    }
    void identify(const QString&, const AnalyticsProperties&) override {}
    void reset() override {}
    void registerSuperProperties(const AnalyticsProperties&) override {}

    QStringList events;
    AnalyticsProperties lastProperties;
};

// A home screen over a real board store and the home's real shared state, with doubles for the lock code, help
// bubbles, links, sending to patients and the backend, and stand-ins for the sections and developer tools.
struct HomeScreenFixture {
    // Marks analytics ready, then starts the settings and waits for them. A load that times out
    // only warns, so the tests that follow fail on their own checks.
    HomeScreenFixture() {
        ready.markReady();
        settings.start();
        if (!QTest::qWaitFor([this] { return settings.isLoaded(); })) qWarning("settings did not load");
        // Runs the home with no active account.
        home.lists().setActiveAccount(std::nullopt);
    }

    // Every field refers to a member of the fixture, so the fixture must outlive any screen built
    // from these services.
    HomeScreenServices services() {
        HomeScreenServices s{.home = home,
                             .lock = lock,
                             .account = account,
                             .appStatus = appStatus,
                             .openFolders = openFolders,
                             .pinLock = pinLock,
                             .helpBubble = bubble,
                             .clock = clock,
                             .developerPasswordThrottle = passwordThrottle,
                             .boards = store.boards(),
                             .settings = settings,
                             .defaultBoard = defaultBoard,
                             .urls = urls,
                             .neutralText = neutral,
                             .icons = icons};
        // The password the developer-mode tests type.
        s.developerModePassword = QStringLiteral("secret");
        s.analytics = &analytics;
        // Empty unless a test sets `fetchBroadcast` before calling `show()`.
        s.fetchBroadcast = fetchBroadcast;
        // Fixed version and build strings for the screen to show.
        s.packageInfo = [] { return std::pair<QString, QString>(QStringLiteral("1.2.3"), QStringLiteral("45")); };
        s.pushBoard = [this](QString id) { pushed.append(id); };
        // Read each time the services are built: clear `withPropagation` before `show()` to run
        // the screen with no patient sending.
        s.propagation = withPropagation ? &propagation : nullptr;
        s.replace = [this](QString route) { routes.append(route); };
        s.closeApplication = [this] { ++exits; };
        s.makeSections = [this](QAbstractScrollArea* area, QWidget* parent) -> QWidget* {
            sectionsArea = area;
            auto* sections = new QWidget(parent);
            sections->setObjectName(QStringLiteral("sections-stand-in"));
            sections->setMinimumHeight(sectionsHeight);
            return sections;
        };
        s.makeDeveloperToolButtons = [](QWidget* host) {
            QList<QAbstractButton*> buttons;
            for (const char* name : {"dev-export-all", "dev-seed-boards", "dev-log", "dev-reset-db"}) {
                auto* button = new QPushButton(QString::fromLatin1(name).mid(4), host);
                button->setObjectName(QString::fromLatin1(name));
                buttons.append(button);
            }
            return buttons;
        };
        // Counts prompts and returns a task that is already finished, so the screen's await ends
        // at once.
        s.promptDeveloperMode = [this](QPointer<QWidget>) -> QCoro::Task<void> {
            ++prompts;
            return []() -> QCoro::Task<void> { co_return; }();
        };
        return s;
    }

    HomeScreen& show(QLocale::Language language = QLocale::English, QSize size = QSize(1000, 800)) {
        // The old screen is destroyed before the new one is built, so two screens never share the
        // fixture's state.
        screen.reset();
        screen = std::make_unique<HomeScreen>(services());
        screen->setLocale(QLocale(language));
        // Every language other than English is shown right to left.
        screen->setLayoutDirection(language == QLocale::English ? Qt::LeftToRight : Qt::RightToLeft);
        screen->resize(size);
        screen->show();
        if (!QTest::qWaitForWindowExposed(screen.get())) qWarning("screen not exposed");
        return *screen;
    }

    // The board's name is "Board " plus its id, for example "Board 7".
    void addBoard(const QString& id, bool folder = false) {
        BoardEntity b = BoardStoreFixture::board(id, QStringLiteral("Board ") + id);
        b.isFolder = folder;
        awaitTask(store.boards().createBoard(b));
    }
    bool isLive(const QString& id) { return awaitTask(store.boards().getBoardById(id)) != nullptr; }
    // Waits until the home's own list holds exactly that many boards.
    bool listed(int count) {
        // Needs both a ready list and an exact count. A list that is still loading, or one with
        // more boards, keeps the wait going until it times out.
        return QTest::qWaitFor([&] {
            auto& list = home.lists().userBoards();
            return list.isReady() && list.boards().size() == std::size_t(count);
        });
    }

    // Unlocks the home and puts it in selection mode with exactly the given boards selected.
    void unlockWithSelection(const QStringList& ids) {
        lock.setLocked(false);
        home.ui().setSelectionMode(true);
        home.ui().setSelectedBoardIds(QSet<QString>(ids.begin(), ids.end()));
    }

    QStringList toasts() const {
        QStringList texts;
        // Looks under the screen's window, where the toasts are shown.
        for (ToastView* toast : screen->window()->findChildren<ToastView*>()) texts.append(toast->message());
        return texts;
    }

    template <typename T = QWidget>
    T* find(const QString& name) const {
        return screen->findChild<T*>(name);
    }

    // The open dialog of that object name, once it is shown.
    template <typename T = QDialog>
    T* dialog(const QString& name) {
        T* found = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            found = screen->findChild<T*>(name);
            return found && found->isVisible();
        });
        return shown ? found : nullptr;
    }

    BoardStoreFixture store;
    MemoryUserSettingsRepository settingsRepository;
    // Built on `settingsRepository`, which is declared just above and so exists already;
    // `defaultBoard` below reads the same repository.
    UserSettingsState settings{settingsRepository};
    RecordingAnalyticsClient analyticsClient;
    AnalyticsReadyFlag ready;
    // Built from `analyticsClient` and `ready`, so both must stay declared above it.
    AnalyticsService analytics{analyticsClient, ready};
    DefaultBoardService defaultBoard{settingsRepository, analytics};
    // Its second argument is a coroutine that always yields an empty set, and its third is null.
    HomeState home{store.boards(), [](QString) -> QCoro::Task<QSet<QString>> { co_return QSet<QString>(); }, nullptr};
    HomeLockState lock;
    HomeAccountStatus account;
    AppStatusState appStatus;
    OpenCollectionFolders openFolders;
    FakePinLockGate pinLock;
    FakeHelpBubble bubble;
    FakeClock clock;
    // Throttles developer-password attempts by the fake clock, which tests advance by hand.
    DeveloperPasswordThrottle passwordThrottle{clock};
    FakeUrlLauncher urls;
    NeutralTextLanguage neutral;
    // Reads the asset files from the source tree named by TOVAKA_SOURCE_DIR.
    FileAssetBundle assets{qEnvironmentVariable("TOVAKA_SOURCE_DIR")};
    AppIcons icons{assets};
    FakePatientPropagation propagation;
    bool withPropagation = true;
    int sectionsHeight = 200;
    std::function<QCoro::Task<BroadcastMessage>()> fetchBroadcast;

    QStringList pushed;
    QStringList routes;
    int exits = 0;
    int prompts = 0;
    QAbstractScrollArea* sectionsArea = nullptr;
    // Declared last, so it is destroyed first, before the state and doubles its services refer to.
    std::unique_ptr<HomeScreen> screen;
};

inline Patient patient(const QString& id, bool builtin) {
    Patient p;
    p.recipientId = id;
    p.recipientEmail = id + QStringLiteral("@example.org");
    p.isBuiltin = builtin;
    return p;
}

}  // namespace tovaka::test
