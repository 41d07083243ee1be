#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

#include "support/fake_backend_store.h"
#include "support/fake_http_server.h"

namespace tovaka {

class FakeBackend;
class FakeBackendSync;

// Patients and their controllers (therapists) in the backend stand-in. A patient account adds a therapist by
// e-mail; the therapist then lists the patient and reads and writes the patient's boards; boards a therapist
// creates there carry the therapist's id as their author. Administrators also list the built-in recipient of each
// language and manage its boards, which are the built-in boards.
//
// Endpoints (bearer):
// - GET remote-control/controllers: the caller's controllers, rows "id", "controller_user_id", "controller_email",
//   "created_at".
// - POST remote-control/controllers {"email"}: 201 with the new row (200 with the existing one); 404 for an
//   e-mail without an account, 400 for the caller's own, 422 for a malformed one.
// - DELETE remote-control/controllers/<id>: 204; the boards that controller made for the caller go with it;
//   404 for a link that is not the caller's.
// - GET remote-control/patients: rows "recipient_id", "recipient_email", "is_builtin", "builtin_language".
// - GET and POST remote-control/patients/<rid>/boards, GET remote-control/patients/<rid>/boards/<id>: as the
//   account's own sync endpoints, for the patient's boards.
// - POST remote-control/patients/<rid>/boards/copy {"source_board_ids"}: copies the caller's boards into the
//   patient's account as new boards authored by the caller, navigation between copied boards following the copies.
//   Per source {"status": "copied", "source_id", "board_id", "dangling_nav_tiles": [labels of the tiles that
//   lead to a board outside the copy]} or {"status": "not_found", "source_id", "dangling_nav_tiles": []}.
// Recipients that are not the caller's patients get 404 (403 for the built-in ones, to non-administrators).
// Unsafe ids anywhere in the path or in "source_board_ids" get 400.
class FakeBackendRemoteControl {
public:
    using Json = nlohmann::ordered_json;
    using Account = FakeBackendStore::Account;

    explicit FakeBackendRemoteControl(FakeBackend& backend);

private:
    FakeHttpResponse listControllers(const FakeHttpRequest& request);
    FakeHttpResponse addController(const FakeHttpRequest& request);
    FakeHttpResponse removeController(const FakeHttpRequest& request);
    FakeHttpResponse listPatients(const FakeHttpRequest& request);
    FakeHttpResponse patientBoards(const FakeHttpRequest& request);

    Json controllerRow(const FakeBackendStore::ControllerLink& link) const;
    Json copyBoards(const Account& caller, const QString& recipientId, const QStringList& sourceIds);

    FakeBackend& backend_;
    FakeBackendStore& store_;
    FakeBackendSync& sync_;
};

}  // namespace tovaka
