/*
 * Wires the test doubles held by AppHarness into an AppEnvironment and builds the composition root
 * from it. teardown drops that root after waiting for start-up background work, but the doubles,
 * backend and temporary folder survive. This lets a test build again over the same data, as if the
 * app were restarted. storeSession seeds the backend and secure store before a build. providers()
 * is only valid between build and teardown.
 */
#include "support/app_harness.h"

#include <QTest>

#include "data/database/app_database.h"
#include "data/providers/image_pack_availability_state.h"
#include "data/services/analytics_service.h"
#include "data/services/auth_service.h"
#include "data/services/auth_session.h"
#include "data/services/media_storage_service.h"
#include "presentation/navigation/app_router.h"
#include "support/await_task.h"

namespace tovaka::test {

// The fake clock starts at the real current time.
AppHarness::AppHarness() : clock(Timestamp::systemNow()) {
    // Shipped assets are read from the folder named by the TOVAKA_SOURCE_DIR environment variable.
    assets = std::make_unique<FileAssetBundle>(qEnvironmentVariable("TOVAKA_SOURCE_DIR"));
    network = std::make_unique<QNetworkAccessManager>();
}

AppHarness::~AppHarness() { teardown(); }

AppProviders& AppHarness::build(std::function<void(AppEnvironment&)> configure) {
    AppEnvironment env;
    env.appDataFolder = folder.path();
    env.assets = assets.get();
    env.preferences = &preferences;
    env.clock = &clock;
    env.uuids = &uuids;
    env.deviceLocale = &deviceLocale;
    env.motionPreference = &motion;
    env.network = network.get();
    env.deployment.backendOrigin = backend.origin();
    env.deployment.dashboardOrigin = QStringLiteral("https://dashboard.example");
    env.deployment.userGuideOrigin = QStringLiteral("https://guide.example");
    env.sqlite = &sqlite;
    env.secureStore = &secureStore;
    env.urlLauncher = &urlLauncher;
    env.speechSynthesizer = &speech;
    env.audioPlayer = &audioPlayer;
    env.printer = &printer;
    // Each call makes a fresh FakeAudioPlayer, separate from the shared audioPlayer.
    env.createEffectSoundPlayer = [] { return std::unique_ptr<AudioPlayer>(std::make_unique<FakeAudioPlayer>()); };
    env.analyticsClient = &analytics;
    // Runs after the defaults are set, so configure can replace any of them.
    if (configure) configure(env);
    // The environment is moved into the root, so later edits to env have no effect.
    providers_ = std::make_unique<AppProviders>(std::move(env));
    providers_->mediaStorage().initialize(folder.path());
    providers_->analyticsReady().markReady();
    return *providers_;
}

QString AppHarness::storeSession(const QString& email, qint64 lifetimeSeconds) {
    const QString userId = backend.addAccount(email, QStringLiteral("secret1"));
    // The token's lifetime comes from the backend; a negative lifetimeSeconds yields an already
    // expired token.
    const AuthSession session(backend.issueToken(email, lifetimeSeconds), email, userId);
    // Blocks until the secure store has taken the JSON, so a build right after sees the session.
    awaitTask(secureStore.write(QString::fromLatin1(AuthService::kSessionKey),
                                QString::fromStdString(session.toJson().dump())));
    return userId;
}

void AppHarness::teardown() {
    // Does nothing without a built root, so the destructor's call after an explicit teardown is
    // harmless.
    if (!providers_) return;
    // Work started in the background at start-up may still be on its way; it must not outlive the services.
    ImagePackAvailabilityState* packs = &providers_->imagePackAvailability();
    StartupState* startup = &providers_->startup();
    (void)QTest::qWaitFor([packs, startup] { return !packs->isRefreshing() && startup->pendingBackgroundWork() == 0; },
                          20000);
    providers_.reset();
}

}  // namespace tovaka::test
