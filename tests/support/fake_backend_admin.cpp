/*
 * Serves the administration endpoints of the fake backend: a paged list of accounts with board
 * counts, a user's own and authored boards, and copying boards into the caller's own collection.
 * The constructor registers the three handlers through FakeBackend's routing, so their replies
 * pass through its holding and failure handling. Each handler first calls admin() to require an
 * administrator's bearer token. All data is read from and written to the shared FakeBackendStore:
 * accounts, boards kept per owner with deletion marks, controller links from patients to
 * controllers, and "last_login:<id>" meta entries.
 */
#include "support/fake_backend_admin.h"

#include <QHash>
#include <QUrlQuery>
#include <algorithm>

#include "support/fake_backend.h"
#include "support/fake_backend_replies.h"
#include "support/fake_backend_sync.h"

namespace tovaka {

using namespace fake_backend;

namespace {

// The result entry for a source board that was not found or whose payload has no "board" object;
// it never lists dangling tiles.
Json notCopied(const QString& sourceId) {
    return Json{{"status", "not_found"}, {"source_id", toStd(sourceId)}, {"dangling_nav_tiles", Json::array()}};
}

}  // namespace

// The exact route answers "/admin/users" alone; the prefix route takes every path below
// "/admin/users/", and userBoards splits the rest into segments.
FakeBackendAdmin::FakeBackendAdmin(FakeBackend& backend) : backend_(backend), store_(backend.store()) {
    backend.route("GET", "/admin/users", [this](const FakeHttpRequest& r) { return listUsers(r); });
    backend.routePrefix("GET", "/admin/users/", [this](const FakeHttpRequest& r) { return userBoards(r); });
    backend.route("POST", "/admin/boards/copy-to-self", [this](const FakeHttpRequest& r) { return copyToSelf(r); });
}

// Returns early once the therapist account exists, so a second call adds nothing; only that one
// e-mail is checked. It adds a therapist, an administrator and two patients linked to the
// therapist, each patient getting two boards of three tiles.
void FakeBackendAdmin::seedDemo() {
    const QString password = QStringLiteral("demo1234");
    if (backend_.account(QStringLiteral("therapist@example.org"))) return;
    const QString therapist = backend_.addAccount(QStringLiteral("therapist@example.org"), password);
    backend_.addAccount(QStringLiteral("admin@example.org"), password, QStringLiteral("ADMIN"));
    const qint64 now = backend_.nowMicroseconds();
    int n = 0;
    for (const QString& email : {QStringLiteral("dana@example.org"), QStringLiteral("eli@example.org")}) {
        const QString patient = backend_.addAccount(email, password);
        store_.insertControllerLink(FakeBackendStore::ControllerLink{
            .id = newId(), .patientId = patient, .controllerId = therapist, .createdAt = backend_.nowSeconds()});
        for (const QString& name : {QStringLiteral("אוכל"), QStringLiteral("Play")}) {
            const QString id = newId();
            const std::string at = FakeBackendSync::timeText(now);
            Json board{{"id", toStd(id)}, {"name", toStd(name)}, {"gridColumns", 4},
                       {"gridRows", 3},   {"createdAt", at},     {"updatedAt", at}};
            Json tiles = Json::array();
            for (const QString& word : {QStringLiteral("מים"), QStringLiteral("לחם"), QStringLiteral("עוד")}) {
                tiles.push_back(Json{{"id", toStd(newId())},
                                     {"boardId", toStd(id)},
                                     {"wordHebrew", toStd(word)},
                                     {"gridColumn", int(tiles.size())},
                                     {"gridRow", 0},
                                     {"createdAt", at},
                                     {"updatedAt", at}});
            }
            FakeBackendStore::Board row;
            row.ownerId = patient;
            row.id = id;
            // Only the first patient's boards name the therapist as author, so the therapist ends
            // with two authored boards and the second patient's boards have none.
            row.authorId = n == 0 ? std::optional<QString>(therapist) : std::nullopt;
            row.name = name;
            row.payload = QByteArray::fromStdString(Json{{"board", board}, {"tiles", tiles}}.dump());
            row.updatedUs = now;
            store_.putBoard(row);
        }
        ++n;
    }
}

// authenticate() fills `failure` with the 401 reply; a valid non-administrator gets a 403 detail
// reply instead. Callers return `failure` whenever this gives no account.
std::optional<FakeBackendAdmin::Account> FakeBackendAdmin::admin(const FakeHttpRequest& request,
                                                                 FakeHttpResponse* failure) {
    std::optional<Account> caller = backend_.authenticate(request, failure);
    if (!caller) return std::nullopt;
    if (!FakeBackend::isAdmin(*caller)) {
        *failure = detailReply(403, QStringLiteral("Administrators only"));
        return std::nullopt;
    }
    return caller;
}

FakeHttpResponse FakeBackendAdmin::listUsers(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    if (!admin(request, &failure)) return failure;
    userListRequests_.append(request.target);
    const QUrlQuery query = request.query();
    // The search text is decoded, trimmed and lower-cased; e-mails are kept lower-cased, so the
    // substring match ignores case.
    const QString q = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).trimmed().toLower();
    const bool byLogin = query.queryItemValue(QStringLiteral("sort")) == QLatin1String("last_login");
    const bool ascending = query.queryItemValue(QStringLiteral("order")) == QLatin1String("asc");
    const bool internal = query.queryItemValue(QStringLiteral("include_internal")) == QLatin1String("true");
    // toInt() gives 0 for a missing or bad value, so the page defaults to 1 and the page size to
    // 1; a page_size of 500 is cut to 200.
    const int page = std::max(1, query.queryItemValue(QStringLiteral("page")).toInt());
    const int pageSize = std::clamp(query.queryItemValue(QStringLiteral("page_size")).toInt(), 1, 200);

    struct Entry {
        Json row;
        qint64 boards = 0;
        qint64 lastLogin = -1;
    };
    std::vector<Entry> all;
    std::vector<Account> accounts = store_.accounts();
    int total = 0;
    for (const Account& account : accounts) {
        // Accounts whose e-mail ends with kStaffDomain are skipped unless include_internal=true.
        const bool staff = account.email.endsWith(QLatin1String(kStaffDomain));
        if (staff && !internal) continue;
        // `total` counts the accounts left after the staff rule but before the search filter;
        // `filtered_total` below is the count after both.
        ++total;
        if (!q.isEmpty() && !account.email.contains(q)) continue;
        qint64 own = 0;
        // Boards with a deletion time are not counted.
        for (const FakeBackendStore::Board& board : store_.boards(account.id)) own += board.deletedUs ? 0 : 1;
        qint64 authored = 0;
        // Authored boards are live boards in a linked patient's collection whose author is this
        // account.
        for (const FakeBackendStore::ControllerLink& link : store_.linksOfController(account.id)) {
            for (const FakeBackendStore::Board& board : store_.boards(link.patientId))
                authored += !board.deletedUs && board.authorId == account.id ? 1 : 0;
        }
        const std::optional<QByteArray> login = store_.meta(QStringLiteral("last_login:") + account.id);
        Entry entry;
        entry.boards = own;
        // An account with no last-login entry gets -1, so it sorts last when descending and first
        // with order=asc, and its "last_login" is null.
        entry.lastLogin = login ? login->toLongLong() : -1;
        entry.row = Json{{"id", toStd(account.id)},
                         {"email", toStd(account.email)},
                         {"boards_count", own},
                         {"authored_boards_count", authored},
                         {"last_login", login ? Json(FakeBackendSync::timeText(entry.lastLogin * 1'000'000)) : Json()},
                         {"is_therapist", !store_.linksOfController(account.id).empty()},
                         {"created_at", FakeBackendSync::timeText(account.createdAt * 1'000'000)}};
        all.push_back(std::move(entry));
    }
    // Sorts by last login when sort=last_login, otherwise by the own-board count (authored boards
    // are not part of the key); descending unless order=asc. The stable sort keeps the store's
    // order among equal keys.
    std::stable_sort(all.begin(), all.end(), [&](const Entry& a, const Entry& b) {
        const qint64 x = byLogin ? a.lastLogin : a.boards;
        const qint64 y = byLogin ? b.lastLogin : b.boards;
        return ascending ? x < y : x > y;
    });
    Json items = Json::array();
    // Page 3 with page_size 20 starts at index 40 and takes at most 20 rows; a start past the end
    // gives an empty list.
    for (size_t i = size_t(page - 1) * size_t(pageSize); i < all.size() && items.size() < size_t(pageSize); ++i)
        items.push_back(all[i].row);
    return jsonReply(200, Json{{"items", std::move(items)},
                               {"total", total},
                               {"filtered_total", all.size()},
                               {"page", page},
                               {"page_size", pageSize}});
}

// A live board the user owns wins; otherwise it looks for a live board with that id in a linked
// patient's collection that the user authored. A deleted own board falls through to that search.
std::optional<FakeBackendStore::Board> FakeBackendAdmin::boardOf(const QString& uid, const QString& boardId) const {
    std::optional<FakeBackendStore::Board> own = store_.board(uid, boardId);
    if (own && !own->deletedUs) return own;
    for (const FakeBackendStore::ControllerLink& link : store_.linksOfController(uid)) {
        std::optional<FakeBackendStore::Board> made = store_.board(link.patientId, boardId);
        if (made && !made->deletedUs && made->authorId == uid) return made;
    }
    return std::nullopt;
}

// Scans accounts in store order and gives the first live board with the id, whoever owns it.
std::optional<FakeBackendStore::Board> FakeBackendAdmin::anyLiveBoard(const QString& boardId) const {
    for (const Account& account : store_.accounts()) {
        std::optional<FakeBackendStore::Board> board = store_.board(account.id, boardId);
        if (board && !board->deletedUs) return board;
    }
    return std::nullopt;
}

// Accepts three shapes below the prefix: <uid>/boards, <uid>/boards/<boardId> and
// <uid>/collection/full; anything else is 404 "Not Found". A bad first segment is rejected before
// the user lookup.
FakeHttpResponse FakeBackendAdmin::userBoards(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    if (!admin(request, &failure)) return failure;
    const QStringList segments = segmentsAfter(request, QStringLiteral("/admin/users/")).value_or(QStringList());
    if (segments.isEmpty() || !isSafeId(segments[0])) return badId(QStringLiteral("user"));
    const QString uid = segments[0];
    if (!store_.accountById(uid)) return detailReply(404, QStringLiteral("User not found"));

    if (segments.size() == 2 && segments[1] == QLatin1String("boards")) {
        Json rows = Json::array();
        for (const FakeBackendStore::Board& board : store_.boards(uid)) {
            if (board.deletedUs) continue;
            rows.push_back(Json{{"id", toStd(board.id)},
                                {"name", toStd(board.name)},
                                {"kind", "own"},
                                {"client_updated_at", FakeBackendSync::timeText(board.updatedUs)},
                                {"sort_order", board.sortOrder}});
        }
        // Authored rows carry the patient as recipient; the e-mail is empty when that patient's
        // account is gone.
        for (const FakeBackendStore::ControllerLink& link : store_.linksOfController(uid)) {
            const std::optional<Account> patient = store_.accountById(link.patientId);
            for (const FakeBackendStore::Board& board : store_.boards(link.patientId)) {
                if (board.deletedUs || board.authorId != uid) continue;
                rows.push_back(Json{{"id", toStd(board.id)},
                                    {"name", toStd(board.name)},
                                    {"kind", "authored"},
                                    {"recipient_email", patient ? toStd(patient->email) : std::string()},
                                    {"recipient_user_id", toStd(link.patientId)},
                                    {"client_updated_at", FakeBackendSync::timeText(board.updatedUs)},
                                    {"sort_order", board.sortOrder}});
            }
        }
        return jsonReply(200, rows);
    }
    if (segments.size() == 3 && segments[1] == QLatin1String("boards")) {
        if (!isSafeId(segments[2])) return badId(QStringLiteral("board"));
        const std::optional<FakeBackendStore::Board> board = boardOf(uid, segments[2]);
        if (!board) return detailReply(404, QStringLiteral("Board not found"));
        return jsonReply(200, FakeBackendSync::rowOf(*board));
    }
    // Each request is counted; while failCollections_ is above zero the request fails with 500 and
    // the count drops by one, so a value of 2 fails the next two requests. Only the user's own
    // live boards are returned, as full rows.
    if (segments.size() == 3 && segments[1] == QLatin1String("collection") && segments[2] == QLatin1String("full")) {
        ++collectionRequests_;
        if (failCollections_ > 0) {
            --failCollections_;
            return detailReply(500, QStringLiteral("Internal Server Error"));
        }
        Json rows = Json::array();
        for (const FakeBackendStore::Board& board : store_.boards(uid)) {
            if (!board.deletedUs) rows.push_back(FakeBackendSync::rowOf(board));
        }
        return jsonReply(200, rows);
    }
    return detailReply(404, QStringLiteral("Not Found"));
}

// Copies boards from any owner into the administrator's own collection under new ids and reports
// one result per distinct source id.
FakeHttpResponse FakeBackendAdmin::copyToSelf(const FakeHttpRequest& request) {
    FakeHttpResponse failure;
    const std::optional<Account> caller = admin(request, &failure);
    if (!caller) return failure;
    const std::optional<Json> body = jsonBody(request);
    if (!body) return badJson();
    // A missing key yields null, which is not an array and so gives the 422 reply.
    const Json sources = body->value("source_board_ids", Json());
    if (!sources.is_array()) {
        return invalidField("body", "source_board_ids", QStringLiteral("Input should be a valid list"));
    }
    QStringList sourceIds;
    for (const Json& source : sources) {
        // Non-string entries become empty text before the isSafeId check; one bad entry rejects
        // the whole request. Repeated ids are kept once, in first-seen order.
        const QString id = source.is_string() ? QString::fromStdString(source.get<std::string>()) : QString();
        if (!isSafeId(id)) return badId(QStringLiteral("board"));
        if (!sourceIds.contains(id)) sourceIds.append(id);
    }
    // Copy ids are chosen for every found source before any copying, so a tile in one copied board
    // can be pointed at another board's copy whatever their order in the request.
    QHash<QString, QString> copyIds;
    QHash<QString, FakeBackendStore::Board> found;
    for (const QString& id : sourceIds) {
        if (std::optional<FakeBackendStore::Board> board = anyLiveBoard(id)) {
            found.insert(id, *board);
            copyIds.insert(id, newId());
        }
    }
    const qint64 now = backend_.nowMicroseconds();
    const std::string nowText = FakeBackendSync::timeText(now);
    Json results = Json::array();
    // All copies are written inside one store transaction.
    store_.transaction([&] {
        for (const QString& sourceId : sourceIds) {
            if (!found.contains(sourceId)) {
                results.push_back(notCopied(sourceId));
                continue;
            }
            const FakeBackendStore::Board& source = found[sourceId];
            // Parsing with exceptions off gives a discarded value on bad JSON, which fails the
            // object check and yields a not-copied entry.
            Json payload = Json::parse(source.payload.constData(), source.payload.constData() + source.payload.size(),
                                       nullptr, false);
            if (!payload.is_object() || !payload.contains("board") || !payload["board"].is_object()) {
                results.push_back(notCopied(sourceId));
                continue;
            }
            const QString copyId = copyIds.value(sourceId);
            Json& board = payload["board"];
            board["id"] = toStd(copyId);
            board["createdAt"] = nowText;
            board["updatedAt"] = nowText;
            Json dangling = Json::array();
            if (payload.contains("tiles") && payload["tiles"].is_array()) {
                // Each tile gets a new id and the copy's board id.
                for (Json& tile : payload["tiles"]) {
                    if (!tile.is_object()) continue;
                    tile["id"] = toStd(newId());
                    tile["boardId"] = toStd(copyId);
                    const QString target = textMember(tile, "navigationBoardId");
                    // If source A has a tile navigating to source B and both are copied, the tile
                    // is pointed at B's copy. A target outside the request (other than
                    // "builtin:keyboard") keeps its old id and the tile's wordHebrew is listed as
                    // dangling.
                    if (copyIds.contains(target)) {
                        tile["navigationBoardId"] = toStd(copyIds.value(target));
                    } else if (!target.isEmpty() && target != QLatin1String("builtin:keyboard")) {
                        dangling.push_back(toStd(textMember(tile, "wordHebrew")));
                    }
                }
            }
            // The copy belongs to the caller and keeps the source's name and sort order; no author
            // is set.
            FakeBackendStore::Board copy;
            copy.ownerId = caller->id;
            copy.id = copyId;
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
    // Answers 200 even when nothing was copied; each entry's status says what happened.
    return jsonReply(200, results);
}

}  // namespace tovaka
