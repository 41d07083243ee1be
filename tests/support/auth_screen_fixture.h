#pragma once

#include <QNetworkAccessManager>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include "core/config/deployment_settings.h"
#include "data/database/app_database.h"
#include "data/database/daos/user_settings_dao.h"
#include "data/providers/user_settings_state.h"
#include "data/repositories/drift_user_settings_repository.h"
#include "data/services/auth_service.h"
#include "data/services/debug_log_service.h"
#include "data/services/tovaka_api_client.h"
#include "platform/file_asset_bundle.h"
#include "platform/system_sqlite_library.h"
#include "presentation/auth/auth_screen_context.h"
#include "presentation/navigation/app_router.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/language_switch.h"
#include "support/fake_backend.h"
#include "support/fake_clock.h"
#include "support/fake_device_locale.h"
#include "support/fake_url_launcher.h"
#include "support/fake_uuid_generator.h"
#include "support/memory_secure_store.h"

namespace tovaka::test {

// The world of the account screens: the stand-in backend with one verified account, the real client and
// session service over it (or over a closed port, offline), a router whose start-up has completed, the
// settings store behind the language switch (no cover delays), the shipped icons, a recording URL launcher,
// the debug log, and a shown host window in English that plays the root window's part in language changes.
// The stored settings (English, from the device) have loaded when the constructor returns.
class AuthScreenFixture {
public:
    static QString email() { return QStringLiteral("ann@example.org"); }
    static QString password() { return QStringLiteral("secret-1"); }

    explicit AuthScreenFixture(bool offline = false);
    ~AuthScreenFixture();

    // Puts the screen into the host in place of the one shown before, shows it and waits until it is on screen.
    QWidget* show(QWidget* screen);
    // What the root window does when the UI language changes.
    void setLanguage(AppLanguage language);
    // Follows the stored UI language, as the root window does.
    void followStoredLanguage();

    // Requests that reached the backend below "/api", like "POST /auth/login".
    QStringList apiCalls();

    FakeClock clock;
    FakeBackend backend;
    QNetworkAccessManager network;
    TovakaApiClient client;
    MemorySecureStore secureStore;
    AuthService auth;
    StartupState startup;
    AppRouter router;

    QTemporaryDir folder;
    SystemSqliteLibrary sqlite;
    FakeUuidGenerator uuids;
    FakeDeviceLocale deviceLocale{QStringLiteral("en-US")};
    DebugLogService log;
    AppDatabase database;
    UserSettingsDao settingsDao;
    DriftUserSettingsRepository settingsRepository;
    UserSettingsState settings;
    LanguageSwitch languageSwitch;

    FileAssetBundle assets;
    AppIcons icons;
    FakeUrlLauncher urlLauncher;
    DeploymentSettings deployment;
    int closeRequests = 0;
    AuthScreenContext context;

    QWidget host;
};

}  // namespace tovaka::test
