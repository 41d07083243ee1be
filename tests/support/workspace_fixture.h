#pragma once

#include <QTest>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "data/services/analytics_service.h"
#include "data/services/auth_service.h"
#include "data/services/auth_session.h"
#include "data/services/inspect_import_controller.h"
#include "domain/entities/board_entity.h"
#include "domain/entities/tile_entity.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/router_view.h"
#include "support/app_harness.h"
#include "support/await_task.h"
#include "support/fake_backend_admin.h"
#include "support/fake_backend_store.h"
#include "wiring/app_providers.h"
#include "wiring/app_screens.h"
#include "wiring/workspace_wiring.h"

namespace tovaka::test {

// The program signed in to one account of the stand-in (a therapist or an administrator), with helpers that put
// other accounts and their boards on the stand-in.
class WorkspaceFixture {
public:
    using Json = nlohmann::ordered_json;

    // `role`: "ADMIN" for staff, "USER" otherwise.
    explicit WorkspaceFixture(const QString& email = QStringLiteral("staff@example.org"),
                              const QString& role = QStringLiteral("ADMIN")) {
        signedInId = h.backend.addAccount(email, QStringLiteral("secret1"), role);
        const AuthSession session(h.backend.issueToken(email, 24 * 3600), email, signedInId,
                                  role == QLatin1String("ADMIN") ? std::optional<QString>(role) : std::nullopt);
        awaitTask(h.secureStore.write(QString::fromLatin1(AuthService::kSessionKey),
                                      QString::fromStdString(session.toJson().dump())));
        start();
    }

    // `restoreSession`: false leaves the stored session unread, as before the start-up sequence has run.
    void start(bool restoreSession = true) {
        AppProviders& p = h.build();
        p.startup().markCompleted();
        p.analyticsReady().markReady();
        if (!restoreSession) return;
        awaitTask(p.auth().bootstrap());
        // Restoring the session empties the inspection store (the account changed from none); that purge must
        // be over before a test imports anything.
        awaitTask(p.workspace().inspectImports().purge());
    }

    AppProviders& p() { return h.providers(); }
    FakeBackend& backend() { return h.backend; }

    // Shows the program's screens in a window.
    RouterView& show(const QString& location) {
        if (!view) {
            view = std::make_unique<RouterView>(p().router(), makeAppScreenFactory(p()));
            view->resize(1100, 800);
            view->show();
        }
        p().router().go(location);
        QCoreApplication::processEvents();
        return *view;
    }

    // An account of the stand-in; `controller`: a therapist who may manage its boards.
    QString addAccount(const QString& email, const QString& controllerId = QString()) {
        const QString id = h.backend.addAccount(email, QStringLiteral("secret1"));
        if (!controllerId.isEmpty()) {
            FakeBackendStore::ControllerLink link{.id = QStringLiteral("link-") + id,
                                                  .patientId = id,
                                                  .controllerId = controllerId,
                                                  .createdAt = h.backend.nowSeconds()};
            h.backend.store().insertControllerLink(link);
        }
        return id;
    }

    static BoardEntity board(const QString& id, const QString& name) {
        const Timestamp now = Timestamp::systemNow();
        BoardEntity b{.id = id, .name = name, .createdAt = now, .updatedAt = now};
        b.gridColumns = 4;
        b.gridRows = 2;
        return b;
    }

    static TileEntity tile(const QString& id, const QString& boardId, const QString& word) {
        const Timestamp now = Timestamp::systemNow();
        return TileEntity{.id = id,
                          .boardId = boardId,
                          .wordHebrew = word,
                          .wordCategory = WordCategory::noun,
                          .createdAt = now,
                          .updatedAt = now};
    }

    // A board of `owner` on the stand-in, as that account's sync would have stored it.
    void putRemoteBoard(const QString& owner, const BoardEntity& board, const std::vector<TileEntity>& tiles,
                        std::optional<QString> author = std::nullopt) {
        Json list = Json::array();
        for (const TileEntity& t : tiles) list.push_back(t.toJson());
        const Json payload{{"board", board.toSyncJson()}, {"tiles", std::move(list)}};
        FakeBackendStore::Board row;
        row.ownerId = owner;
        row.id = board.id;
        row.authorId = std::move(author);
        row.name = board.name;
        row.payload = QByteArray::fromStdString(payload.dump());
        row.updatedUs = h.backend.nowMicroseconds();
        h.backend.store().putBoard(row);
    }

    void putMedia(const QString& id, const QString& owner, const QString& contentType, const QByteArray& bytes) {
        h.backend.store().putMedia(FakeBackendStore::Media{
            .id = id, .ownerId = owner, .uploaderId = owner, .contentType = contentType, .bytes = bytes});
    }

    // Requests that reached the stand-in with this method whose path starts with `prefix` (below "/api").
    int requestsTo(const QByteArray& method, const QString& prefix) const {
        int n = 0;
        for (const FakeHttpRequest& r : const_cast<AppHarness&>(h).backend.server().requests())
            n += r.method == method && r.path().startsWith(QStringLiteral("/api") + prefix) ? 1 : 0;
        return n;
    }

    // Requests with this method to exactly this path (below "/api", without the query).
    int requestsExactly(const QByteArray& method, const QString& path) const {
        int n = 0;
        for (const FakeHttpRequest& r : const_cast<AppHarness&>(h).backend.server().requests())
            n += r.method == method && r.path() == QStringLiteral("/api") + path ? 1 : 0;
        return n;
    }

    AppHarness h;
    QString signedInId;
    std::unique_ptr<RouterView> view;
};

}  // namespace tovaka::test
