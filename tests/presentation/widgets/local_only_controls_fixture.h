/*
 * Assembles a test harness for the local-only controls. The constructor wires a board store, a
 * fake HTTP backend, an API client, an auth service, the settings repository and its observable
 * state, the icons and a LocalOnlySync into one LocalOnlyControlServices bundle. It then restores
 * the session, waits for settings to load and prepares an English window. Tests place a control
 * with show(), change the stored device flag with setDeviceFlag(), seed boards with addBoard(),
 * and reach dialogs through dialog() and press(). Pushes the sync asks for are only recorded in
 * `pushed`, and each purge POST raises purgeRequests, so tests can count what reached the backend.
 */
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/localization/l10n.h"
#include "data/database/daos/user_settings_dao.h"
#include "data/providers/user_settings_state.h"
#include "data/repositories/drift_user_settings_repository.h"
#include "data/services/auth_service.h"
#include "data/services/board_sync_local_only.h"
#include "data/services/tovaka_api_client.h"
#include "platform/file_asset_bundle.h"
#include "presentation/widgets/app_icons.h"
#include "presentation/widgets/local_only/local_only_control_services.h"
#include "support/await_task.h"
#include "support/board_store_fixture.h"
#include "support/fake_device_locale.h"
#include "support/fake_http_server.h"
#include "support/fake_uuid_generator.h"
#include "support/memory_preferences.h"
#include "support/memory_secure_store.h"

namespace tovaka::test {

// Reads the local-only flag afresh from the repository on each call; LocalOnlySync gets this as
// its source for the device flag.
inline QCoro::Task<bool> storedDeviceFlag(UserSettingsRepository* repository) {
    const UserSettings settings = co_await repository->getSettings();
    co_return settings.localOnlyDevice;
}

// Stands in for a real push: it only appends the board id and completes at once, so tests see
// which boards were pushed and in what order.
inline QCoro::Task<> recordPush(QStringList* pushed, QString boardId) {
    pushed->append(boardId);
    co_return;
}

// The local-only controls over real collaborators: a board store, the settings record, a session restored from
// the secure store (account "u1") or none, the shipped icons, and a backend that answers purges "deleted" or,
// when `offline`, drops the connection. A shown window in English holds the controls.
struct LocalOnlyControlsFixture {
    // Members are built in declaration order, not the order of this list. Each member used here
    // (network, secureStore, store, uuids, deviceLocale, settingsRepository, assets, pushed) must
    // be declared above the member that uses it. Reordering the fields below would hand a
    // collaborator an unconstructed object.
    explicit LocalOnlyControlsFixture(bool signedIn = true)
        : api(&network, server.baseUrl().toString()),
          auth(api, secureStore, store.clock()),
          settingsDao(&store.db()),
          settingsRepository(settingsDao, store.clock(), uuids, deviceLocale),
          settings(settingsRepository),
          assets(qEnvironmentVariable("TOVAKA_SOURCE_DIR")),
          icons(assets),
          localOnly(
              LocalOnlySyncHost{.cancelPendingPush = {},
                                .pushBoard = [this](QString id) { return recordPush(&pushed, std::move(id)); },
                                .resetMediaIdMap = {},
                                .sessionUserId = [this]() -> std::optional<QString> {
                                    // Without a restored session the host reports no user, which
                                    // is the signed-out case built when signedIn is false.
                                    if (!auth.session()) return std::nullopt;
                                    return auth.session()->userId();
                                }},
              api, store.boards(), preferences, [this] { return storedDeviceFlag(&settingsRepository); },
              store.clock()),
          services{settings, settingsRepository, auth, localOnly, icons} {
        // Answers each purge by echoing every posted id with status deleted: a body [{"id":"b1"}]
        // gets [{"id":"b1","status":"deleted"}]. The counter rises before the offline check, so
        // dropped requests count too.
        server.route("POST", QStringLiteral("/api/sync/boards"), [this](const FakeHttpRequest& request) {
            ++purgeRequests;
            if (offline) {
                // When offline, the stream is aborted before it carries a body, so the purge never
                // gets a result list.
                auto stream = FakeHttpStream::create();
                stream->abort();
                return FakeHttpResponse::streamed(200, "application/json", stream);
            }
            nlohmann::ordered_json results = nlohmann::ordered_json::array();
            // parse throws on a body that is not JSON, and at() throws if an entry lacks "id".
            for (const auto& item : nlohmann::ordered_json::parse(request.body.toStdString())) {
                results.push_back({{"id", item.at("id")}, {"status", "deleted"}});
            }
            return FakeHttpResponse::json(200, QByteArray::fromStdString(results.dump()));
        });
        if (signedIn) {
            // The session is stored before bootstrap, so auth.bootstrap() can restore user u1;
            // without it the fixture stays signed out.
            secureStore.values.insert(QString::fromLatin1(AuthService::kSessionKey),
                                      QStringLiteral(R"({"jwt":"token","email":"ann@example.org","userId":"u1",)"
                                                     R"("role":"USER"})"));
        }
        awaitTask(auth.bootstrap());
        settings.start();
        // A timeout only warns, so a settings load that never finishes shows up later as a failed
        // assertion.
        if (!QTest::qWaitFor([this] { return settings.isLoaded(); })) qWarning("The settings did not load");
        // The window owns the layout; show() adds controls to it.
        new QVBoxLayout(&window);
        window.resize(640, 480);
        setLanguage(AppLanguage::en);
    }

    void setLanguage(AppLanguage language) {
        window.setLocale(localeFor(language));
        window.setLayoutDirection(uiDirectionFor(language));
    }

    void setDeviceFlag(bool on) {
        // Writes through the repository, then waits until UserSettingsState reports the new value,
        // so controls bound to settings see it before the test goes on.
        UserSettings current = awaitTask(settingsRepository.getSettings());
        awaitTask(settingsRepository.updateSettings(current.copyWith({.localOnlyDevice = on})));
        if (!QTest::qWaitFor([this, on] { return settings.localOnlyDevice() == on; })) qWarning("No flag change");
    }

    template <typename W>
    W* show(W* control) {
        // addWidget reparents the control to the window, which then owns it.
        window.layout()->addWidget(control);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) qWarning("The window was not exposed");
        return control;
    }

    BoardEntity addBoard(const QString& id, const BoardEntity::Changes& changes = {}) {
        // Returns the board as read back from the store, not the value passed in.
        awaitTask(store.boards().createBoard(BoardStoreFixture::board(id).copyWith(changes)));
        return board(id);
    }
    // The optional is dereferenced unchecked, so the id must exist, in any state.
    BoardEntity board(const QString& id) { return *awaitTask(store.boards().getBoardByIdAnyState(id)); }

    // The open dialog of that name, once it is shown.
    QDialog* dialog(const char* name) {
        QDialog* found = nullptr;
        // Polls until a child dialog with this object name exists and is visible; only dialogs
        // parented under the window can be found.
        const bool shown = QTest::qWaitFor([&] {
            found = window.findChild<QDialog*>(QString::fromLatin1(name));
            return found && found->isVisible();
        });
        if (!shown) qWarning("No dialog %s", name);
        return found;
    }
    static void press(QDialog* dialog, const char* button) {
        // The button is looked up by object name and must exist in the dialog.
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    }

    BoardStoreFixture store;
    FakeHttpServer server;
    QNetworkAccessManager network;
    TovakaApiClient api;
    MemorySecureStore secureStore;
    AuthService auth;
    FakeUuidGenerator uuids;
    FakeDeviceLocale deviceLocale{QStringLiteral("en-US")};
    UserSettingsDao settingsDao;
    DriftUserSettingsRepository settingsRepository;
    UserSettingsState settings;
    MemoryPreferences preferences;
    FileAssetBundle assets;
    AppIcons icons;
    QStringList pushed;
    LocalOnlySync localOnly;
    LocalOnlyControlServices services;
    bool offline = false;
    int purgeRequests = 0;
    QWidget window;
};

}  // namespace tovaka::test
