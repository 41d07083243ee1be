/*
 * Serves the board sync endpoints of a fake backend through FakeHttpServer routes and keeps board
 * items in the backend's store. The constructor registers five handlers. Each handler
 * authenticates the caller through the backend, then reads or writes through pushItems, manifest
 * and boardRow. pushItems runs pushItem for every item inside one store transaction; pushItem
 * checks the item and uses client_updated_at to decide whether the stored copy is replaced, and
 * purge swaps a board for a content-free tombstone. Built-in boards live under one recipient id
 * per language and are seeded from compiled-in JSON resources, with a hash of each resource kept
 * in store meta so an unchanged set is not pushed again.
 */
#include "support/fake_backend_sync.h"

#include <QCryptographicHash>
#include <QFile>
#include <QUuid>
#include <algorithm>
#include <map>

#include "core/util/timestamp.h"
#include "support/fake_backend.h"
#include "support/fake_backend_replies.h"

namespace tovaka {

using namespace fake_backend;

namespace {

// A time the item gives as text, read to the microsecond. A time without a zone would depend on the time zone of
// whoever sent it, so it counts as malformed.
std::optional<qint64> utcMicroseconds(const Json& value) {
    // A time sent as a JSON number, or missing as null, is malformed as well.
    if (!value.is_string()) return std::nullopt;
    const std::optional<Timestamp> time =
        Timestamp::parseIso8601(std::string_view(value.get_ref<const std::string&>()));
    // A parse failure and a time that is not UTC give the same empty answer, so callers treat both
    // as invalid.
    if (!time || !time->isUtc()) return std::nullopt;
    return time->microsecondsSinceEpoch();
}

// Every per-item push answer has this shape; the id is null when the item carried no string id.
Json result(const Json& id, const char* status) { return Json{{"id", id}, {"status", status}}; }

// An absent author becomes JSON null rather than a missing key, so manifest rows and board rows
// always carry "author_user_id".
Json optionalText(const std::optional<QString>& text) { return text ? Json(toStd(*text)) : Json(); }

// Template boards and tiles take these random ids, so every call to giveStarterTemplates produces
// ids that no earlier call used.
std::string freshStarterId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

// A compiled-in list of sync items, or nothing (with a warning) when it is missing or not a list.
std::optional<Json> starterItems(const QString& resource, QByteArray* bytes = nullptr) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Backend stand-in: %s is missing", qPrintable(resource));
        return std::nullopt;
    }
    const QByteArray read = file.readAll();
    // The raw bytes are handed out before parsing, so the caller can hash the file exactly as
    // stored.
    if (bytes) *bytes = read;
    // Parsing without exceptions turns malformed JSON into a discarded value, which fails the list
    // check below and is reported as "not a list".
    Json items = Json::parse(read.constData(), read.constData() + read.size(), nullptr, false);
    if (!items.is_array()) {
        qWarning("Backend stand-in: %s is not a list", qPrintable(resource));
        return std::nullopt;
    }
    return items;
}

}  // namespace

// Every handler captures this, so the object must outlive the backend's routes. Exact routes are
// matched before prefix routes, so GET /sync/boards reaches getManifest and only /sync/boards/<id>
// reaches getBoard.
FakeBackendSync::FakeBackendSync(FakeBackend& backend) : backend_(backend), store_(backend.store()) {
    backend.route("GET", "/sync/boards", [this](const FakeHttpRequest& r) { return getManifest(r); });
    backend.route("POST", "/sync/boards", [this](const FakeHttpRequest& r) { return push(r); });
    backend.routePrefix("GET", "/sync/boards/", [this](const FakeHttpRequest& r) { return getBoard(r); });
    backend.route("GET", "/sync/builtin-boards", [this](const FakeHttpRequest& r) { return getBuiltinManifest(r); });
    backend.routePrefix("GET", "/sync/builtin-boards/",
                        [this](const FakeHttpRequest& r) { return getBuiltinBoard(r); });
}

const QStringList& FakeBackendSync::builtinLanguages() {
    // The order matters because getBuiltinBoard searches the recipients in this order, so a board
    // id stored under several languages is answered from the first of them.
    static const QStringList languages{QStringLiteral("he"), QStringLiteral("ar"), QStringLiteral("en")};
    return languages;
}

// For example, "en" gives "builtin-en".
QString FakeBackendSync::builtinRecipientId(const QString& language) { return QStringLiteral("builtin-") + language; }

std::optional<QString> FakeBackendSync::builtinLanguageOf(const QString& recipientId) {
    for (const QString& language : builtinLanguages()) {
        // Only exact matches with the generated ids count, so "builtin-fr" gives nothing.
        if (recipientId == builtinRecipientId(language)) return language;
    }
    return std::nullopt;
}

bool FakeBackendSync::mayActFor(const Account& caller, const QString& ownerId) const {
    // The caller's own id is checked first, so any account may act for itself. A built-in owner
    // needs an administrator, and any other owner needs a controller link to the caller.
    if (ownerId == caller.id) return true;
    if (builtinLanguageOf(ownerId)) return FakeBackend::isAdmin(caller);
    return store_.controllerLink(ownerId, caller.id).has_value();
}

std::string FakeBackendSync::timeText(qint64 microseconds) {
    // This is the inverse of utcMicroseconds: it turns stored microseconds back into ISO-8601 text
    // for manifests and rows.
    return Timestamp::fromMicrosecondsSinceEpoch(microseconds, true).toIso8601Std();
}

// ---------------------------------------------------------------------------------------------------------------
// Storing and listing

Json FakeBackendSync::pushItems(const Json& items, const QString& ownerId, const std::optional<QString>& authorForNew) {
    Json results = Json::array();
    // All items of one call share a single transaction, and the results are kept in the same order
    // as the items.
    store_.transaction([&] {
        for (const Json& item : items) results.push_back(pushItem(item, ownerId, authorForNew));
    });
    return results;
}

Json FakeBackendSync::pushItem(const Json& item, const QString& ownerId, const std::optional<QString>& authorForNew) {
    if (!item.is_object()) return result(Json(), "invalid");
    // The id is echoed only when it is a string. A non-string id still leads to "invalid", but the
    // answer carries a null id.
    const Json echoedId = item.contains("id") && item["id"].is_string() ? item["id"] : Json();
    const QString id = textMember(item, "id");
    if (!isSafeId(id)) return result(echoedId, "invalid");

    // A purge is handled before the size and time checks, so it needs only a safe id. It answers
    // "deleted" even when nothing was stored.
    if (item.contains("purge") && item["purge"] == true) {
        purge(item, ownerId, id);
        return result(echoedId, "deleted");
    }

    const std::string text = item.dump();
    // The size is that of the re-serialized item, not of the request bytes. With the default 2 MiB
    // limit, an item whose dump is 2,097,153 bytes is answered "too_large".
    if (static_cast<qsizetype>(text.size()) > maxItemBytes_) return result(echoedId, "too_large");

    // client_updated_at is required; when it is missing, value() gives null, which is not a
    // string, so the item is invalid.
    const std::optional<qint64> updatedUs = utcMicroseconds(item.value("client_updated_at", Json()));
    if (!updatedUs) return result(echoedId, "invalid");
    std::optional<qint64> deletedUs;
    // A null deleted_at means the board is live; any other value must be a UTC time.
    if (item.contains("deleted_at") && !item["deleted_at"].is_null()) {
        deletedUs = utcMicroseconds(item["deleted_at"]);
        if (!deletedUs) return result(echoedId, "invalid");
    }

    Json payload = item.value("payload", Json());
    if (!deletedUs) {
        // The payload's board decides which board a device stores, so it must be the item's board.
        const bool boardMatches = payload.is_object() && payload.contains("board") && payload["board"].is_object() &&
                                  textMember(payload["board"], "id") == id;
        // The tiles are optional, but when present they must be a list.
        const bool tilesFit = !payload.contains("tiles") || payload["tiles"].is_array();
        if (!boardMatches || !tilesFit) return result(echoedId, "invalid");
    } else if (!payload.is_object()) {
        // A deletion without an object payload gets a minimal board-and-tiles payload, so rowOf
        // can still parse the stored row.
        payload = Json{{"board", Json{{"id", toStd(id)}}}, {"tiles", Json::array()}};
    }

    const std::optional<FakeBackendStore::Board> stored = store_.board(ownerId, id);
    // The comparison is strict, so equal times overwrite. If the stored copy is at 100 µs, an item
    // at 100 µs answers "updated" and one at 99 µs answers "server_newer".
    if (stored && stored->updatedUs > *updatedUs) return result(echoedId, "server_newer");

    FakeBackendStore::Board board;
    board.ownerId = ownerId;
    board.id = id;
    // An existing record keeps its author even when overwritten or revived from a tombstone;
    // authorForNew applies only when the board is stored for the first time.
    board.authorId = stored ? stored->authorId : authorForNew;
    board.name = textMember(item, "name");
    board.sortOrder =
        item.contains("sort_order") && item["sort_order"].is_number_integer() ? item["sort_order"].get<qint64>() : 0;
    board.payload = QByteArray::fromStdString(payload.dump());
    board.updatedUs = *updatedUs;
    board.deletedUs = deletedUs;
    store_.putBoard(board);
    // A deletion answers "deleted" whether or not the board existed before.
    if (deletedUs) return result(echoedId, "deleted");
    return result(echoedId, stored ? "updated" : "created");
}

void FakeBackendSync::purge(const Json& item, const QString& ownerId, const QString& id) {
    const std::optional<FakeBackendStore::Board> stored = store_.board(ownerId, id);
    if (!stored) return;
    // The content goes for good. The mark of its deletion stays, so that the owner's other devices drop their
    // copies too, and an older push cannot bring it back.
    std::optional<qint64> purgedUs = utcMicroseconds(item.value("deleted_at", Json()));
    if (!purgedUs) purgedUs = utcMicroseconds(item.value("client_updated_at", Json()));
    // The time is taken from deleted_at, then from client_updated_at, then from the backend's
    // clock, and never goes below the stored time. For example, stored 500 µs and deleted_at 300
    // µs give 500 µs. A later push older than this time answers "server_newer".
    const qint64 at = std::max(stored->updatedUs, purgedUs.value_or(backend_.nowMicroseconds()));
    FakeBackendStore::Board tombstone;
    tombstone.ownerId = ownerId;
    tombstone.id = id;
    tombstone.authorId = stored->authorId;
    // The payload shrinks to the bare board and an empty tile list; the name and sort order are
    // not copied.
    tombstone.payload =
        QByteArray::fromStdString(Json{{"board", Json{{"id", toStd(id)}}}, {"tiles", Json::array()}}.dump());
    tombstone.updatedUs = at;
    tombstone.deletedUs = at;
    store_.putBoard(tombstone);
}

Json FakeBackendSync::manifest(const QString& ownerId, bool withOwner) const {
    Json rows = Json::array();
    // store_.boards is not filtered here, so tombstones are listed too, each with a non-null
    // deleted_at.
    for (const FakeBackendStore::Board& board : store_.boards(ownerId)) {
        Json row{{"id", toStd(board.id)},
                 {"author_user_id", optionalText(board.authorId)},
                 {"client_updated_at", timeText(board.updatedUs)},
                 {"deleted_at", board.deletedUs ? Json(timeText(*board.deletedUs)) : Json()}};
        if (withOwner) row["owner_user_id"] = toStd(board.ownerId);
        rows.push_back(std::move(row));
    }
    return rows;
}

Json FakeBackendSync::rowOf(const FakeBackendStore::Board& board) {
    Json payload =
        Json::parse(board.payload.constData(), board.payload.constData() + board.payload.size(), nullptr, false);
    // An unparseable stored payload is served as an empty object rather than failing the request.
    // The row carries no deleted_at field.
    if (payload.is_discarded()) payload = Json::object();
    return Json{{"id", toStd(board.id)},
                {"payload", std::move(payload)},
                {"client_updated_at", timeText(board.updatedUs)},
                {"owner_user_id", toStd(board.ownerId)},
                {"author_user_id", optionalText(board.authorId)},
                {"name", toStd(board.name)},
                {"sort_order", board.sortOrder}};
}

std::optional<Json> FakeBackendSync::boardRow(const QString& ownerId, const QString& boardId) const {
    const std::optional<FakeBackendStore::Board> board = store_.board(ownerId, boardId);
    // Tombstones count as absent, so the handlers answer 404 for them.
    if (!board || board->deletedUs) return std::nullopt;
    return rowOf(*board);
}

// ---------------------------------------------------------------------------------------------------------------
// The account's own boards

FakeHttpResponse FakeBackendSync::getManifest(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    const std::optional<Account> caller = backend_.authenticate(request, &failure);
    // authenticate fills `failure` when it refuses, and that response is returned unchanged.
    if (!caller) return failure;
    return jsonReply(200, manifest(caller->id, false));
}

FakeHttpResponse FakeBackendSync::push(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    const std::optional<Account> caller = backend_.authenticate(request, &failure);
    if (!caller) return failure;
    const std::optional<Json> items = anyJsonBody(request);
    // A body that is not JSON, or is a JSON object, is refused with a field error on "body".
    if (!items || !items->is_array()) return invalidField("body", "", QStringLiteral("Input should be a valid list"));
    // Boards that an account pushes for itself get no author.
    return jsonReply(200, pushItems(*items, caller->id, std::nullopt));
}

FakeHttpResponse FakeBackendSync::getBoard(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    const std::optional<Account> caller = backend_.authenticate(request, &failure);
    if (!caller) return failure;
    // A path with no segments, or with more than one such as /sync/boards/a/b, becomes 404.
    const QStringList segments = segmentsAfter(request, QStringLiteral("/sync/boards/")).value_or(QStringList());
    if (segments.size() != 1) return detailReply(404, QStringLiteral("Not Found"));
    if (!isSafeId(segments[0])) return badId(QStringLiteral("board"));
    // Only the caller's own boards are reachable here; boards of other owners are not looked up.
    const std::optional<Json> row = boardRow(caller->id, segments[0]);
    if (!row) return detailReply(404, QStringLiteral("Board not found"));
    return jsonReply(200, *row);
}

// ---------------------------------------------------------------------------------------------------------------
// Built-in boards

FakeHttpResponse FakeBackendSync::getBuiltinManifest(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    if (!backend_.authenticate(request, &failure)) return failure;
    // A missing language decodes to an empty string, which is not in the list and gets the field
    // error.
    const QString language = request.query().queryItemValue(QStringLiteral("language"), QUrl::FullyDecoded);
    if (!builtinLanguages().contains(language)) {
        return invalidField("query", "language", QStringLiteral("Input should be 'he', 'ar' or 'en'"));
    }
    // withOwner is on, so each row shows which built-in recipient holds the board.
    return jsonReply(200, manifest(builtinRecipientId(language), true));
}

FakeHttpResponse FakeBackendSync::getBuiltinBoard(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    if (!backend_.authenticate(request, &failure)) return failure;
    const QStringList segments =
        segmentsAfter(request, QStringLiteral("/sync/builtin-boards/")).value_or(QStringList());
    if (segments.size() != 1) return detailReply(404, QStringLiteral("Not Found"));
    if (!isSafeId(segments[0])) return badId(QStringLiteral("board"));
    for (const QString& language : builtinLanguages()) {
        // No language is asked for here; the first recipient that holds a live board with this id
        // answers.
        if (std::optional<Json> row = boardRow(builtinRecipientId(language), segments[0])) {
            return jsonReply(200, *row);
        }
    }
    return detailReply(404, QStringLiteral("Board not found"));
}

void FakeBackendSync::seedStarterBoards() {
    for (const QString& language : builtinLanguages()) {
        QByteArray bytes;
        const std::optional<Json> items =
            starterItems(QStringLiteral(":/starter_boards/%1.json").arg(language), &bytes);
        // A missing or malformed resource has already warned and is skipped, so the other
        // languages still seed.
        if (!items) continue;
        const QString versionKey = QStringLiteral("starter_boards_") + language;
        // This is the SHA-256 hex of the raw file. Any byte change, even in whitespace, makes the
        // set push again.
        const QByteArray version = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
        if (store_.meta(versionKey) == version) continue;
        // The version is recorded in the same transaction as the pushes, even when some items were
        // refused, so refused items are not retried until the file changes.
        store_.transaction([&] {
            for (const Json& outcome : pushItems(*items, builtinRecipientId(language), std::nullopt)) {
                const std::string status = outcome.value("status", "");
                // "server_newer" means a stored copy is later than the starter item, such as one
                // an administrator edited, and it is kept without a warning.
                if (status != "created" && status != "updated" && status != "server_newer") {
                    qWarning("Backend stand-in: starter board %s was refused: %s", outcome.dump().c_str(),
                             status.c_str());
                }
            }
            store_.setMeta(versionKey, version);
        });
    }
}

int FakeBackendSync::giveStarterTemplates(const QString& accountId) {
    // There is no version check here, so each call stores a new set of copies.
    std::optional<Json> items = starterItems(QStringLiteral(":/starter_boards/templates.json"));
    if (!items) return 0;
    std::map<std::string, std::string> ids;
    // Every string id is mapped before any rewriting, so links to boards that come later in the
    // list resolve too.
    for (const Json& item : *items) {
        if (item.is_object() && item.contains("id") && item["id"].is_string())
            ids[item["id"].get<std::string>()] = freshStarterId();
    }
    // Non-string and unmapped values pass through unchanged: a null folderId stays null, and a
    // link to a board outside the set keeps its id.
    const auto renamed = [&ids](const Json& id) -> Json {
        if (!id.is_string()) return id;
        const auto found = ids.find(id.get<std::string>());
        return found == ids.end() ? id : Json(found->second);
    };
    for (Json& item : *items) {
        // Items without an object payload are left as they are, and pushItem then judges them.
        if (!item.is_object() || !item.contains("payload") || !item["payload"].is_object()) continue;
        item["id"] = renamed(item.value("id", Json()));
        Json& payload = item["payload"];
        if (payload.contains("board") && payload["board"].is_object()) {
            // The board id follows the new item id, so pushItem's check that they match passes.
            payload["board"]["id"] = item["id"];
            payload["board"]["folderId"] = renamed(payload["board"].value("folderId", Json()));
        }
        if (!payload.contains("tiles") || !payload["tiles"].is_array()) continue;
        for (Json& tile : payload["tiles"]) {
            if (!tile.is_object()) continue;
            // Tiles are not linked to by id within the set, so each one simply gets a fresh id.
            tile["id"] = freshStarterId();
            tile["boardId"] = item["id"];
            tile["navigationBoardId"] = renamed(tile.value("navigationBoardId", Json()));
        }
    }
    int given = 0;
    for (const Json& outcome : pushItems(*items, accountId, std::nullopt)) {
        // Only "created" counts; any other answer is logged as a refusal.
        if (outcome.value("status", "") == "created")
            ++given;
        else
            qWarning("Backend stand-in: starter template %s was refused", outcome.dump().c_str());
    }
    return given;
}

}  // namespace tovaka
