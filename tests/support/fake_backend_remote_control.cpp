/*
 * Serves the remote-control endpoints. Patients list, add and remove their controllers, and
 * controllers read, push to and copy boards into a patient's account. The constructor registers
 * the routes, and each handler authenticates first. Every patient path goes through patientBoards,
 * which validates the path and access. It then hands off to the sync component for manifests,
 * pushes and board rows, or to copyBoards. copyBoards reads the caller's own boards, rewrites ids,
 * navigation and media grants, and writes the copies for the recipient in one store transaction.
 */
#include "support/fake_backend_remote_control.h"

#include <QHash>

#include "support/fake_backend.h"
#include "support/fake_backend_media.h"
#include "support/fake_backend_replies.h"
#include "support/fake_backend_sync.h"

namespace tovaka {

using namespace fake_backend;

namespace {

// Prefix of tile image and sound references that name stored media by id.
constexpr char kRemoteMediaPrefix[] = "remote-media://";
// Stands for each device's own keyboard board, so it leads somewhere wherever the copy goes.
constexpr char kKeyboardTarget[] = "builtin:keyboard";

// Result row for a source that could not be copied; it never lists dangling tiles.
Json copyFailure(const QString& sourceId) {
    return Json{{"status", "not_found"}, {"source_id", toStd(sourceId)}, {"dangling_nav_tiles", Json::array()}};
}

}  // namespace

FakeBackendRemoteControl::FakeBackendRemoteControl(FakeBackend& backend)
    : backend_(backend), store_(backend.store()), sync_(backend.sync()) {
    backend.route("GET", "/remote-control/controllers",
                  [this](const FakeHttpRequest& r) { return listControllers(r); });
    backend.route("POST", "/remote-control/controllers", [this](const FakeHttpRequest& r) { return addController(r); });
    backend.routePrefix("DELETE", "/remote-control/controllers/",
                        [this](const FakeHttpRequest& r) { return removeController(r); });
    backend.route("GET", "/remote-control/patients", [this](const FakeHttpRequest& r) { return listPatients(r); });
    // GET and POST under the patients prefix both go to patientBoards, which branches on the
    // method.
    for (const char* method : {"GET", "POST"}) {
        backend.routePrefix(method, "/remote-control/patients/",
                            [this](const FakeHttpRequest& r) { return patientBoards(r); });
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Controllers

Json FakeBackendRemoteControl::controllerRow(const FakeBackendStore::ControllerLink& link) const {
    // A link whose controller account no longer exists is still listed, with an empty email.
    const std::optional<Account> controller = store_.accountById(link.controllerId);
    return Json{{"id", toStd(link.id)},
                {"controller_user_id", toStd(link.controllerId)},
                {"controller_email", controller ? toStd(controller->email) : std::string()},
                {"created_at", FakeBackendSync::timeText(link.createdAt * 1'000'000)}};
}

FakeHttpResponse FakeBackendRemoteControl::listControllers(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    const std::optional<Account> caller = backend_.authenticate(request, &failure);
    if (!caller) return failure;
    Json rows = Json::array();
    // Only links in which the caller is the patient.
    for (const FakeBackendStore::ControllerLink& link : store_.linksOfPatient(caller->id)) {
        rows.push_back(controllerRow(link));
    }
    return jsonReply(200, rows);
}

FakeHttpResponse FakeBackendRemoteControl::addController(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    const std::optional<Account> caller = backend_.authenticate(request, &failure);
    if (!caller) return failure;
    const std::optional<Json> body = jsonBody(request);
    if (!body) return badJson();
    const QString email = textMember(*body, "email").trimmed().toLower();
    if (!isValidEmail(email)) {
        return invalidField("body", "email", QStringLiteral("value is not a valid email address"));
    }
    const std::optional<Account> controller = backend_.account(email);
    if (!controller) return detailReply(404, QStringLiteral("User not found"));
    if (controller->id == caller->id) return detailReply(400, QStringLiteral("You cannot add yourself"));
    // Adding the same controller again answers 200 with the existing row instead of 201 with a new
    // link.
    if (const std::optional<FakeBackendStore::ControllerLink> existing =
            store_.controllerLink(caller->id, controller->id)) {
        return jsonReply(200, controllerRow(*existing));
    }
    // The fields are link id, patient (the caller), controller, and creation time in seconds.
    const FakeBackendStore::ControllerLink link{newId(), caller->id, controller->id, backend_.nowSeconds()};
    store_.insertControllerLink(link);
    return jsonReply(201, controllerRow(link));
}

FakeHttpResponse FakeBackendRemoteControl::removeController(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    const std::optional<Account> caller = backend_.authenticate(request, &failure);
    if (!caller) return failure;
    const QStringList segments =
        segmentsAfter(request, QStringLiteral("/remote-control/controllers/")).value_or(QStringList());
    if (segments.size() != 1) return detailReply(404, QStringLiteral("Not Found"));
    if (!isSafeId(segments[0])) return badId(QStringLiteral("controller"));
    const std::optional<FakeBackendStore::ControllerLink> link = store_.controllerLink(segments[0]);
    // Someone else's link gets the same 404 as an unknown id.
    if (!link || link->patientId != caller->id) return detailReply(404, QStringLiteral("Controller not found"));
    // Removing the controller's authored boards and the link share one transaction.
    store_.transaction([&] {
        // Taking the permission back takes back what was made with it.
        store_.removeBoardsAuthoredBy(link->patientId, link->controllerId);
        store_.removeControllerLink(link->id);
    });
    return noContent();
}

// ---------------------------------------------------------------------------------------------------------------
// Patients

FakeHttpResponse FakeBackendRemoteControl::listPatients(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    const std::optional<Account> caller = backend_.authenticate(request, &failure);
    if (!caller) return failure;
    Json rows = Json::array();
    // Only links in which the caller is the controller.
    for (const FakeBackendStore::ControllerLink& link : store_.linksOfController(caller->id)) {
        const std::optional<Account> patient = store_.accountById(link.patientId);
        rows.push_back(Json{{"recipient_id", toStd(link.patientId)},
                            {"recipient_email", patient ? toStd(patient->email) : std::string()},
                            {"is_builtin", false},
                            {"builtin_language", nullptr}});
    }
    // Administrators also see one built-in recipient per built-in language, with an empty email.
    if (FakeBackend::isAdmin(*caller)) {
        for (const QString& language : FakeBackendSync::builtinLanguages()) {
            rows.push_back(Json{{"recipient_id", toStd(FakeBackendSync::builtinRecipientId(language))},
                                {"recipient_email", ""},
                                {"is_builtin", true},
                                {"builtin_language", toStd(language)}});
        }
    }
    return jsonReply(200, rows);
}

// Accepted paths are <recipient>/boards (GET manifest, POST push), <recipient>/boards/<board> (GET
// row) and <recipient>/boards/copy (POST copy). Any other POST under boards, and any other shape,
// answers 404. All ids are checked before any access check.
FakeHttpResponse FakeBackendRemoteControl::patientBoards(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    const std::optional<Account> caller = backend_.authenticate(request, &failure);
    if (!caller) return failure;
    const QStringList segments =
        segmentsAfter(request, QStringLiteral("/remote-control/patients/")).value_or(QStringList());
    if (segments.size() < 2 || segments.size() > 3 || segments[1] != QLatin1String("boards")) {
        return detailReply(404, QStringLiteral("Not Found"));
    }
    const QString recipientId = segments[0];
    if (!isSafeId(recipientId)) return badId(QStringLiteral("recipient"));
    if (segments.size() == 3 && !isSafeId(segments[2])) return badId(QStringLiteral("board"));
    // Built-in recipients answer 403 to non-administrators before the general access check runs.
    if (FakeBackendSync::builtinLanguageOf(recipientId) && !FakeBackend::isAdmin(*caller)) {
        return detailReply(403, QStringLiteral("Administrators only"));
    }
    // The caller's own id and any recipient the caller may not act for both answer 404.
    if (recipientId == caller->id || !sync_.mayActFor(*caller, recipientId)) {
        return detailReply(404, QStringLiteral("Patient not found"));
    }

    const bool post = request.method == "POST";
    if (segments.size() == 2 && !post) return jsonReply(200, sync_.manifest(recipientId, false));
    if (segments.size() == 2 && post) {
        // Any JSON value is parsed, but only an array is accepted.
        const std::optional<Json> items = anyJsonBody(request);
        if (!items || !items->is_array()) {
            return invalidField("body", "", QStringLiteral("Input should be a valid list"));
        }
        return jsonReply(200, sync_.pushItems(*items, recipientId, caller->id));
    }
    if (!post) {
        const std::optional<Json> row = sync_.boardRow(recipientId, segments[2]);
        if (!row) return detailReply(404, QStringLiteral("Board not found"));
        return jsonReply(200, *row);
    }
    if (segments[2] != QLatin1String("copy")) return detailReply(404, QStringLiteral("Not Found"));

    const std::optional<Json> body = jsonBody(request);
    if (!body) return badJson();
    const Json sources = body->value("source_board_ids", Json());
    if (!sources.is_array()) {
        return invalidField("body", "source_board_ids", QStringLiteral("Input should be a valid list"));
    }
    QStringList sourceIds;
    // Every entry must be a string holding a safe id, or the whole request is refused. Duplicates
    // are dropped, keeping first order, so ["a","b","a"] copies a and b once each.
    for (const Json& source : sources) {
        const QString id = source.is_string() ? QString::fromStdString(source.get<std::string>()) : QString();
        if (!isSafeId(id)) return badId(QStringLiteral("board"));
        if (!sourceIds.contains(id)) sourceIds.append(id);
    }
    return jsonReply(200, copyBoards(*caller, recipientId, sourceIds));
}

// ---------------------------------------------------------------------------------------------------------------
// Copying boards to a patient

Json FakeBackendRemoteControl::copyBoards(const Account& caller, const QString& recipientId,
                                          const QStringList& sourceIds) {
    // Every copied board gets its new id first, so navigation between copied boards can follow the copies.
    QHash<QString, FakeBackendStore::Board> sources;
    QHash<QString, QString> copyIds;
    for (const QString& id : sourceIds) {
        // Only the caller's own boards can be sources. Missing or deleted ones get no copy id and
        // later a not_found row.
        std::optional<FakeBackendStore::Board> board = store_.board(caller.id, id);
        if (!board || board->deletedUs) continue;
        sources.insert(id, *board);
        copyIds.insert(id, newId());
    }

    // One timestamp serves all copies, both as microseconds and as text.
    const qint64 now = backend_.nowMicroseconds();
    const std::string nowText = FakeBackendSync::timeText(now);
    Json results = Json::array();
    store_.transaction([&] {
        // Results follow sourceIds order, one row per id.
        for (const QString& sourceId : sourceIds) {
            if (!sources.contains(sourceId)) {
                results.push_back(copyFailure(sourceId));
                continue;
            }
            const FakeBackendStore::Board& source = sources[sourceId];
            // The parse does not throw. A payload that is not JSON becomes a discarded value,
            // fails the object check, and is reported as not_found.
            Json payload = Json::parse(source.payload.constData(), source.payload.constData() + source.payload.size(),
                                       nullptr, false);
            if (!payload.is_object() || !payload.contains("board") || !payload["board"].is_object()) {
                results.push_back(copyFailure(sourceId));
                continue;
            }
            const QString copyId = copyIds.value(sourceId);
            Json& board = payload["board"];
            board["id"] = toStd(copyId);
            board["createdAt"] = nowText;
            board["updatedAt"] = nowText;

            Json dangling = Json::array();
            if (payload.contains("tiles") && payload["tiles"].is_array()) {
                for (Json& tile : payload["tiles"]) {
                    if (!tile.is_object()) continue;
                    // Every tile gets a fresh id and is attached to the copy.
                    tile["id"] = toStd(newId());
                    tile["boardId"] = toStd(copyId);
                    const QString target = textMember(tile, "navigationBoardId");
                    // Navigation to a board copied in the same request follows the copy, and the
                    // keyboard target is kept as is. Any other target is kept too, but the tile's
                    // word is reported in dangling_nav_tiles. For example, when copying A and B,
                    // A's tile to B now points at B's copy, while A's tile to C is reported.
                    if (copyIds.contains(target)) {
                        tile["navigationBoardId"] = toStd(copyIds.value(target));
                    } else if (!target.isEmpty() && target != QLatin1String(kKeyboardTarget)) {
                        dangling.push_back(toStd(textMember(tile, "wordHebrew")));
                    }
                    // Media references stay unchanged. The recipient only gains read access, and
                    // only to media the caller may read itself.
                    for (const char* key : {"imagePath", "soundPath"}) {
                        const QString reference = textMember(tile, key);
                        if (!reference.startsWith(QLatin1String(kRemoteMediaPrefix))) continue;
                        // sizeof counts the terminating NUL, so subtracting 1 gives the
                        // 15-character prefix length.
                        const QString mediaId = reference.mid(int(sizeof(kRemoteMediaPrefix)) - 1);
                        if (!isSafeId(mediaId)) continue;
                        const std::optional<FakeBackendStore::Media> media = store_.media(mediaId);
                        if (media && backend_.media().mayRead(caller, *media)) {
                            store_.grantMedia(mediaId, recipientId);
                        }
                    }
                }
            }

            // The copy belongs to the recipient and records the caller as author, which is what
            // removeBoardsAuthoredBy matches when the controller link is removed.
            FakeBackendStore::Board copy;
            copy.ownerId = recipientId;
            copy.id = copyId;
            copy.authorId = caller.id;
            copy.name = source.name;
            copy.sortOrder = source.sortOrder;
            copy.payload = QByteArray::fromStdString(payload.dump());
            copy.updatedUs = now;
            store_.putBoard(copy);
            results.push_back(Json{{"status", "copied"},
                                   {"source_id", toStd(sourceId)},
                                   {"board_id", toStd(copyId)},
                                   {"dangling_nav_tiles", std::move(dangling)}});
        }
    });
    return results;
}

}  // namespace tovaka
