#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

#include "support/fake_backend_store.h"
#include "support/fake_http_server.h"

namespace tovaka {

class FakeBackend;
class FakeBackendSync;

// The media of the backend stand-in: the pictures and recordings of boards, stored per id with their content type.
//
// POST sync/media (bearer, multipart form: "media_id", "content_type", optional "owner_user_id", file part "file")
// stores the bytes for their owner: the caller, or "owner_user_id" when the caller may act for that user (its
// patient, or a built-in recipient for an administrator; anyone else gets 403). Uploading again under an id of
// media the caller may write replaces the bytes and lets the new owner read them too; an id that belongs to
// someone the caller may not act for is never touched: the bytes are stored under a fresh id, which the reply's
// "id" gives.
//
// GET sync/media/<id> (bearer) answers the bytes with their content type to the owner, to the owner's controllers,
// to users the media was shared with by a copy, to administrators, and, for media of built-in boards, to everyone
// signed in; 403 to anyone else, 404 for an unknown id, 400 for an unsafe one.
class FakeBackendMedia {
public:
    using Account = FakeBackendStore::Account;

    explicit FakeBackendMedia(FakeBackend& backend);

    bool mayRead(const Account& caller, const FakeBackendStore::Media& media) const;

    // The fields and the file of a multipart form body; nothing when the body is not one.
    struct Form {
        QHash<QString, QString> fields;
        std::optional<QByteArray> file;
    };
    static std::optional<Form> parseForm(const FakeHttpRequest& request);

private:
    FakeHttpResponse upload(const FakeHttpRequest& request);
    FakeHttpResponse download(const FakeHttpRequest& request);

    FakeBackend& backend_;
    FakeBackendStore& store_;
    FakeBackendSync& sync_;
};

}  // namespace tovaka
