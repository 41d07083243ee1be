#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

#include "support/fake_backend_store.h"
#include "support/fake_http_server.h"

namespace tovaka {

class FakeBackend;

// The boards of the backend stand-in: each account's own boards, and the built-in boards of each language, which
// live in a built-in recipient per language ("builtin-he", "builtin-ar", "builtin-en") that administrators manage
// as a patient and that starts with the starter boards compiled into the stand-in.
//
// A pushed item is kept with its "client_updated_at" to the microsecond. Per item the push answers "created",
// "updated", "deleted" (a tombstone kept; with "purge": true the board's content removed for good and only its
// tombstone kept, so that the owner's other devices drop it too), "server_newer" (the stored copy is later),
// "invalid" (malformed: not an object, an unsafe id, a time that is not ISO-8601 with a zone, a payload whose
// "board" is not the item's board) or "too_large".
//
// Endpoints (bearer): GET sync/boards (manifest: "id", "author_user_id", "client_updated_at", "deleted_at"),
// POST sync/boards (list of items), GET sync/boards/<id> (row: "id", "payload", "client_updated_at",
// "owner_user_id", "author_user_id"; 404 for unknown and deleted boards); GET sync/builtin-boards?language=he|ar|en
// (manifest with "owner_user_id"), GET sync/builtin-boards/<id>. Unsafe ids in a path get 400.
class FakeBackendSync {
public:
    using Json = nlohmann::ordered_json;
    using Account = FakeBackendStore::Account;

    explicit FakeBackendSync(FakeBackend& backend);

    static const QStringList& builtinLanguages();  // "he", "ar", "en"
    static QString builtinRecipientId(const QString& language);
    // The language of a built-in recipient; nothing for any other id.
    static std::optional<QString> builtinLanguageOf(const QString& recipientId);

    // Items larger than this (as JSON text) are answered "too_large".
    void setMaxItemBytes(qsizetype bytes) { maxItemBytes_ = bytes; }

    // Puts the compiled-in starter boards into the built-in recipients, once per version of the starter set; a
    // board changed there later (by an administrator) stays as it is.
    void seedStarterBoards();

    // Whether every account made from now on gets the starter templates (giveStarterTemplates). The stand-in
    // program turns it on; a test's backend gives them only when the test asks.
    void setGivesStarterTemplates(bool gives) { givesStarterTemplates_ = gives; }
    bool givesStarterTemplates() const { return givesStarterTemplates_; }
    // Stores copies of the compiled-in starter templates (a template folder per language with its templates) among
    // the account's own boards, each board and tile under a new id, so that two accounts on one device never share
    // a board id; folder memberships and links inside the set follow the new ids. Gives how many boards it stored.
    int giveStarterTemplates(const QString& accountId);

    // Whether `caller` may read and write the boards and media of `ownerId`: its own, its patients' and, for an
    // administrator, the built-in recipients'.
    bool mayActFor(const Account& caller, const QString& ownerId) const;

    // Stores the items for `ownerId`; a board new to the owner gets `authorForNew` as its author. One result per
    // item, in order.
    Json pushItems(const Json& items, const QString& ownerId, const std::optional<QString>& authorForNew);
    // Manifest rows of the owner's boards, tombstones included. With `withOwner` they also carry "owner_user_id".
    Json manifest(const QString& ownerId, bool withOwner) const;
    // The board row of a live board; nothing for an unknown or deleted one.
    std::optional<Json> boardRow(const QString& ownerId, const QString& boardId) const;

    // The board as a row: "id", "payload", "client_updated_at", "owner_user_id", "author_user_id".
    static Json rowOf(const FakeBackendStore::Board& board);
    static std::string timeText(qint64 microseconds);

private:
    FakeHttpResponse getManifest(const FakeHttpRequest& request);
    FakeHttpResponse push(const FakeHttpRequest& request);
    FakeHttpResponse getBoard(const FakeHttpRequest& request);
    FakeHttpResponse getBuiltinManifest(const FakeHttpRequest& request);
    FakeHttpResponse getBuiltinBoard(const FakeHttpRequest& request);

    Json pushItem(const Json& item, const QString& ownerId, const std::optional<QString>& authorForNew);
    // Removes the content of the owner's board and leaves its tombstone (nothing for a board never stored).
    void purge(const Json& item, const QString& ownerId, const QString& id);

    FakeBackend& backend_;
    FakeBackendStore& store_;
    qsizetype maxItemBytes_ = 2 * 1024 * 1024;
    bool givesStarterTemplates_ = false;
};

}  // namespace tovaka
