#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

#include "support/fake_backend_store.h"
#include "support/fake_http_server.h"

namespace tovaka {

class FakeBackend;

// The administration endpoints of the backend stand-in. Everything answers 403 to callers who are not
// administrators and 400 to unsafe ids.
//
// - GET admin/users?q&sort&order&page&page_size&include_internal: {"items", "total", "filtered_total", "page",
//   "page_size"}; rows "id", "email", "boards_count", "authored_boards_count", "last_login", "is_therapist",
//   "created_at". `q` matches part of the e-mail; sort "boards_count" or "last_login", order "asc" or "desc";
//   accounts of the staff domain are left out unless include_internal is "true".
// - GET admin/users/<uid>/boards: the account's live boards (kind "own") and the live boards it made for its
//   patients (kind "authored", with "recipient_email" and "recipient_user_id").
// - GET admin/users/<uid>/boards/<id>: one of those boards as a sync row with its payload.
// - GET admin/users/<uid>/collection/full: the account's own live boards as sync rows with their payloads.
// - POST admin/boards/copy-to-self {"source_board_ids"}: copies boards of any account into the caller's own
//   boards; per source {"status": "copied", "source_id", "board_id", "dangling_nav_tiles"} or
//   {"status": "not_found", "source_id", "dangling_nav_tiles": []}.
class FakeBackendAdmin {
public:
    using Json = nlohmann::ordered_json;
    using Account = FakeBackendStore::Account;

    static constexpr const char* kStaffDomain = "@tovaka.app";

    explicit FakeBackendAdmin(FakeBackend& backend);

    // Demo accounts for trying the therapist and staff screens by hand (password "demo1234" each): a therapist
    // with two patients and boards, and an administrator. Does nothing when they exist already.
    void seedDemo();

    // The targets (path and query) of every GET admin/users, in order.
    const QStringList& userListRequests() const { return userListRequests_; }
    int collectionRequests() const { return collectionRequests_; }
    // The next `count` requests for a whole collection answer 500.
    void failNextCollections(int count) { failCollections_ = count; }

private:
    FakeHttpResponse listUsers(const FakeHttpRequest& request);
    FakeHttpResponse userBoards(const FakeHttpRequest& request);
    FakeHttpResponse copyToSelf(const FakeHttpRequest& request);

    std::optional<Account> admin(const FakeHttpRequest& request, FakeHttpResponse* failure);
    // The live board of `uid` or one it made for a patient.
    std::optional<FakeBackendStore::Board> boardOf(const QString& uid, const QString& boardId) const;
    std::optional<FakeBackendStore::Board> anyLiveBoard(const QString& boardId) const;

    FakeBackend& backend_;
    FakeBackendStore& store_;
    QStringList userListRequests_;
    int collectionRequests_ = 0;
    int failCollections_ = 0;
};

}  // namespace tovaka
