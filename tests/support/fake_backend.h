#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "support/fake_backend_store.h"
#include "support/fake_http_server.h"

namespace tovaka {

class FakeBackendAdmin;
class FakeBackendAi;
class FakeBackendAiEdit;
class FakeBackendMedia;
class FakeBackendRemoteControl;
class FakeBackendReports;
class FakeBackendSync;

// A stand-in for the maker's backend, served on 127.0.0.1 by a FakeHttpServer under "/api". It keeps real
// state: accounts with salted PBKDF2 password hashes, signed expiring tokens (HS256 JWTs), boards per account with
// tombstones, media, patients and their controllers, built-in boards per language (FakeBackendSync,
// FakeBackendMedia, FakeBackendRemoteControl), the app configuration, the version policy, the broadcast message,
// image packs, a small web picture catalogue with pages, saved pictures and thumbnails (PNGs drawn in code), a
// small translation word list and a streamed JSON-lines endpoint. Accounts, the token key, boards, media and
// controllers live in a FakeBackendStore: in memory, or in a SQLite file that a later stand-in opens again.
// Its time is the given clock plus what advanceTime() added, so tests can let tokens expire. Error replies have
// the backend's shapes: {"detail": text}, {"detail": {"code": ...}} and, for invalid input,
// {"detail": [{"loc", "msg", "type"}]} with 422; a failing store answers 500.
//
// Endpoints below "/api": POST auth/login (form), auth/register, auth/refresh, auth/forgot-password,
// auth/exchange; GET and DELETE users/me; GET app-config, broadcast/current, version/check, packs;
// POST images/search, images/save; GET images/<id> (bearer), images/thumb/<id> (bearer or ?token=);
// POST translate; POST dev/stream-lines {"lines": [...], "interval_ms": n} (bearer) answers each entry of
// "lines" as one line (texts as they are, other values as JSON), each line written in two chunks; and the sync,
// media, remote-control and AI generation endpoints described with their classes.
class FakeBackend : public QObject {
public:
    using Json = nlohmann::ordered_json;

    using Account = FakeBackendStore::Account;

    // `clockSeconds` gives seconds since the epoch; the system clock when empty. All state in memory.
    explicit FakeBackend(std::function<qint64()> clockSeconds = {}, QObject* parent = nullptr);
    // State in the SQLite file at `databasePath` (created when missing). When it cannot be opened the state stays in
    // memory and databaseError() says why.
    explicit FakeBackend(const QString& databasePath, std::function<qint64()> clockSeconds = {},
                         QObject* parent = nullptr);
    ~FakeBackend() override;

    QString databaseError() const { return databaseError_; }
    FakeBackendStore& store() { return *store_; }
    FakeBackendSync& sync() { return *sync_; }
    FakeBackendMedia& media() { return *media_; }
    // POST bug-reports/ and the reports received.
    FakeBackendReports& reports() { return *reports_; }
    // The AI generation endpoints (FakeBackendAi).
    FakeBackendAi& ai() { return *ai_; }
    // The administration endpoints (FakeBackendAdmin).
    FakeBackendAdmin& admin() { return *admin_; }
    // The AI board editing endpoint (FakeBackendAiEdit).
    FakeBackendAiEdit& aiEdit() { return *aiEdit_; }

    FakeHttpServer& server() { return *server_; }
    // Moves to another port on 127.0.0.1 (0 = any free one).
    bool listenOn(quint16 port);
    quint16 port() const;
    QString origin() const;  // "http://127.0.0.1:<port>"

    // Time.
    qint64 nowSeconds() const;
    qint64 nowMicroseconds() const;
    void advanceTime(qint64 seconds) { offsetSeconds_ += seconds; }
    void setTokenLifetimeSeconds(qint64 seconds) { tokenLifetime_ = seconds; }  // sign-in with remember_me
    // How long after its expiry a token may still be exchanged at auth/refresh.
    void setRefreshGraceSeconds(qint64 seconds) { refreshGrace_ = seconds; }

    // Accounts. E-mails are kept lower-cased. Gives the new account's id.
    QString addAccount(const QString& email, const QString& password, const QString& role = QStringLiteral("USER"),
                       bool verified = true);
    std::optional<Account> account(const QString& email) const;
    bool checkPassword(const QString& email, const QString& password) const;
    // A valid token for the account that expires `lifetimeSeconds` from now (negative: already expired).
    QString issueToken(const QString& email, qint64 lifetimeSeconds);
    void revokeTokens(const QString& email);
    QStringList passwordResetRequests() const { return passwordResets_; }
    int refreshCount() const { return refreshCount_; }
    QStringList savedImageIds(const QString& email) const;

    // Replies to requests for `apiPath` (e.g. "/auth/refresh") are computed at once, but only their status
    // line and headers go out until releaseHeldReplies() sends the bodies.
    void holdReplies(const QString& apiPath) { heldPaths_.insert(apiPath); }
    // Later replies for `apiPath` go out whole again; those held so far wait for releaseHeldReplies().
    void stopHoldingReplies(const QString& apiPath) { heldPaths_.remove(apiPath); }
    void releaseHeldReplies();
    int heldReplyCount() const { return static_cast<int>(held_.size()); }

    // The account of a valid bearer token; otherwise `failure` holds the 401 reply.
    std::optional<Account> authenticate(const FakeHttpRequest& request, FakeHttpResponse* failure,
                                        bool forRefresh = false);
    static bool isAdmin(const Account& account);

    // Routes below "/api" for the parts of the stand-in in other classes; replies go through the same holding and
    // failure handling as the rest.
    void route(const QByteArray& method, const QString& apiPath, FakeHttpHandler handler);
    void routePrefix(const QByteArray& method, const QString& apiPrefix, FakeHttpHandler handler);

    // Content.
    void setAppConfig(Json config) { appConfig_ = std::move(config); }
    void setBroadcast(bool enabled, const QString& text);
    // Versions below `minSupported` must update, below `latest` may; empty texts switch the rule off.
    void setVersionPolicy(const QString& minSupported, const QString& latest, const QString& updateUrl);
    void setPacks(Json packs) { packs_ = std::move(packs); }

    // The picture served for a catalogue id: thumbnails 48 × 48, full pictures 192 × 192.
    QByteArray pictureBytes(qint64 imageId, bool thumbnail);

private:
    using Handler = FakeHttpResponse (FakeBackend::*)(const FakeHttpRequest&);

    struct CatalogImage {
        qint64 id;
        QString word;  // English
        QString type;  // "photo" or "illustration"
        int hue;
        int variant;
    };
    struct HeldReply {
        std::shared_ptr<FakeHttpStream> stream;
        QByteArray body;
    };

    void route(const QByteArray& method, const QString& apiPath, Handler handler);
    void routePrefix(const QByteArray& method, const QString& apiPrefix, Handler handler);
    FakeHttpResponse respond(const FakeHttpRequest& request, const FakeHttpHandler& handler);

    void setUp(const QString& databasePath);
    std::optional<Account> accountForToken(const QString& token, bool forRefresh);
    QString signToken(const Account& account, qint64 expiresAt);
    QByteArray hashPassword(const QString& password, const QByteArray& salt) const;

    FakeHttpResponse login(const FakeHttpRequest& request);
    FakeHttpResponse registerAccount(const FakeHttpRequest& request);
    FakeHttpResponse refresh(const FakeHttpRequest& request);
    FakeHttpResponse forgotPassword(const FakeHttpRequest& request);
    FakeHttpResponse exchange(const FakeHttpRequest& request);
    FakeHttpResponse me(const FakeHttpRequest& request);
    FakeHttpResponse deleteMe(const FakeHttpRequest& request);
    FakeHttpResponse appConfig(const FakeHttpRequest& request);
    FakeHttpResponse broadcast(const FakeHttpRequest& request);
    FakeHttpResponse versionCheck(const FakeHttpRequest& request);
    FakeHttpResponse packs(const FakeHttpRequest& request);
    FakeHttpResponse searchImages(const FakeHttpRequest& request);
    FakeHttpResponse saveImage(const FakeHttpRequest& request);
    FakeHttpResponse image(const FakeHttpRequest& request);
    FakeHttpResponse thumbnail(const FakeHttpRequest& request);
    FakeHttpResponse translate(const FakeHttpRequest& request);
    FakeHttpResponse streamLines(const FakeHttpRequest& request);

    const CatalogImage* catalogImage(qint64 id) const;

    FakeHttpServer* server_;
    std::function<qint64()> clock_;  // empty: the system clock, read to the microsecond
    qint64 offsetSeconds_ = 0;
    qint64 tokenLifetime_ = 60LL * 24 * 3600;
    qint64 refreshGrace_ = 7LL * 24 * 3600;
    std::unique_ptr<FakeBackendStore> store_;
    QString databaseError_;
    QByteArray secret_;  // signs the tokens; kept in the store, so tokens outlive a restart on a file
    qint64 nextTokenNumber_ = 1;
    QStringList passwordResets_;
    int refreshCount_ = 0;
    QHash<QString, QSet<QString>> savedImages_;  // account id -> picture ids
    QSet<QString> heldPaths_;
    std::vector<HeldReply> held_;

    Json appConfig_;
    Json broadcast_;
    QString minSupported_;
    QString latest_;
    QString updateUrl_;
    Json packs_;
    std::vector<CatalogImage> catalog_;
    QHash<QString, QByteArray> pictures_;  // "<id>/<size>" -> PNG

    std::unique_ptr<FakeBackendSync> sync_;
    std::unique_ptr<FakeBackendMedia> media_;
    std::unique_ptr<FakeBackendRemoteControl> remoteControl_;
    std::unique_ptr<FakeBackendReports> reports_;
    std::unique_ptr<FakeBackendAdmin> admin_;
    FakeBackendAi* ai_ = nullptr;          // a child object
    FakeBackendAiEdit* aiEdit_ = nullptr;  // a child object
};

}  // namespace tovaka
