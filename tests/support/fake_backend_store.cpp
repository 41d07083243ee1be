#include "support/fake_backend_store.h"

#include <sqlite3.h>

#include <string>

namespace tovaka {

namespace {

// Raised whenever the tables change shape; a file of another version is refused rather than guessed at.
constexpr int kSchemaVersion = 1;

// These run on every open with IF NOT EXISTS, so a file that already has the tables keeps them as
// they are. The UNIQUE pair in controllers makes a second link between the same patient and
// controller fail on insert.
constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value BLOB NOT NULL)",
    "CREATE TABLE IF NOT EXISTS accounts(id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, role TEXT NOT NULL,"
    " verified INTEGER NOT NULL, salt BLOB NOT NULL, password_hash BLOB NOT NULL, token_version INTEGER NOT NULL,"
    " created_at INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS boards(owner_id TEXT NOT NULL, id TEXT NOT NULL, author_id TEXT, name TEXT NOT NULL,"
    " sort_order INTEGER NOT NULL, payload BLOB NOT NULL, updated_us INTEGER NOT NULL, deleted_us INTEGER,"
    " PRIMARY KEY(owner_id, id))",
    "CREATE TABLE IF NOT EXISTS media(id TEXT PRIMARY KEY, owner_id TEXT NOT NULL, uploader_id TEXT NOT NULL,"
    " content_type TEXT NOT NULL, bytes BLOB NOT NULL)",
    "CREATE TABLE IF NOT EXISTS media_grants(media_id TEXT NOT NULL, user_id TEXT NOT NULL,"
    " PRIMARY KEY(media_id, user_id))",
    "CREATE TABLE IF NOT EXISTS controllers(id TEXT PRIMARY KEY, patient_id TEXT NOT NULL,"
    " controller_id TEXT NOT NULL, created_at INTEGER NOT NULL, UNIQUE(patient_id, controller_id))",
};

}  // namespace

// One prepared statement; parameters are bound in order with bind(), rows read with step() and the column getters.
class FakeBackendStore::Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        // Length -1 makes SQLite read the SQL up to its terminating NUL. When preparation fails
        // the constructor throws, so no destructor runs for that object.
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) fail();
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(const QString& text) {
        // Parameter numbers in SQLite start at 1, hence the pre-increment. Each bind takes the
        // next slot, so the calls must follow the order of the "?" marks. SQLITE_TRANSIENT makes
        // SQLite copy the bytes, which is needed because utf8 is destroyed when this returns.
        const QByteArray utf8 = text.toUtf8();
        return check(
            sqlite3_bind_text(statement_, ++index_, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT));
    }
    Statement& bind(const std::optional<QString>& text) {
        // An empty optional binds SQL NULL; this is how a board's missing author_id reaches the
        // table.
        if (!text) return check(sqlite3_bind_null(statement_, ++index_));
        return bind(*text);
    }
    Statement& bindBlob(const QByteArray& bytes) {
        // A zero-length blob still is a blob, not NULL.
        return check(sqlite3_bind_blob64(statement_, ++index_, bytes.isEmpty() ? "" : bytes.constData(),
                                         static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT));
    }
    Statement& bind(qint64 number) { return check(sqlite3_bind_int64(statement_, ++index_, number)); }
    Statement& bind(const std::optional<qint64>& number) {
        if (!number) return check(sqlite3_bind_null(statement_, ++index_));
        return bind(*number);
    }

    // True while a row is there.
    bool step() {
        // Any result other than a row or done throws, for example a constraint violation on
        // INSERT. A locked database is first retried for up to the busy timeout set in
        // openOrThrow.
        const int result = sqlite3_step(statement_);
        if (result == SQLITE_ROW) return true;
        if (result != SQLITE_DONE) fail();
        return false;
    }
    // Drains the statement. This is used for INSERT, UPDATE and DELETE, which give no rows.
    void run() {
        while (step()) {
        }
    }

    bool isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    QString text(int column) const {
        // The byte count is taken after the text pointer, the order SQLite requires for the count
        // to match the converted text. A NULL column gives an empty string.
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return QString::fromUtf8(data, sqlite3_column_bytes(statement_, column));
    }
    std::optional<QString> optionalText(int column) const {
        if (isNull(column)) return std::nullopt;
        return text(column);
    }
    QByteArray blob(int column) const {
        // A zero-length blob comes back as a null pointer with size 0, which gives an empty
        // QByteArray.
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, column));
        return QByteArray(data, sqlite3_column_bytes(statement_, column));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(statement_, column); }
    std::optional<qint64> optionalInteger(int column) const {
        if (isNull(column)) return std::nullopt;
        return integer(column);
    }

private:
    Statement& check(int result) {
        if (result != SQLITE_OK) fail();
        return *this;
    }
    // This reads the connection's most recent error, so it must run right after the call that
    // failed.
    [[noreturn]] void fail() const { throw FakeBackendStoreError(std::string("SQLite: ") + sqlite3_errmsg(db_)); }

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    int index_ = 0;
};

// ":memory:" opens a private database that disappears when the connection closes.
FakeBackendStore::FakeBackendStore() { openOrThrow(QStringLiteral(":memory:")); }

FakeBackendStore::~FakeBackendStore() { sqlite3_close(db_); }

bool FakeBackendStore::openFile(const QString& path, QString* error) {
    try {
        openOrThrow(path);
        isFile_ = true;
        return true;
    } catch (const FakeBackendStoreError& e) {
        if (error) *error = QString::fromStdString(e.what());
        // On failure the store falls back to a fresh in-memory database. It stays usable but holds
        // none of the earlier state, because openOrThrow had already closed the previous
        // connection.
        openOrThrow(QStringLiteral(":memory:"));
        isFile_ = false;
        return false;
    }
}

void FakeBackendStore::openOrThrow(const QString& path) {
    // The old connection is closed first. Closing a null handle does nothing, which covers the
    // very first open.
    sqlite3_close(db_);
    db_ = nullptr;
    const QByteArray name = path.toUtf8();
    if (sqlite3_open_v2(name.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can leave a handle even when it fails; that handle carries the message
        // and must still be closed. A null handle means the allocation itself failed.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw FakeBackendStoreError("SQLite: " + message);
    }
    // On a database locked by another connection, a statement waits up to 2000 ms before it fails.
    sqlite3_busy_timeout(db_, 2000);
    createSchema();
}

void FakeBackendStore::createSchema() {
    qint64 found = 0;
    {
        // Finished before the journal mode changes, which no open statement may hold up.
        Statement version(db_, "PRAGMA user_version");
        if (version.step()) found = version.integer(0);
    }
    // A new, empty file reports 0, so it is treated as unversioned and initialised. Any other
    // number than kSchemaVersion is refused; for example, a file at version 2 throws "schema
    // version 2, not 1".
    if (found != 0 && found != kSchemaVersion) {
        throw FakeBackendStoreError("the database has schema version " + std::to_string(found) + ", not " +
                                    std::to_string(kSchemaVersion));
    }
    execute("PRAGMA journal_mode=WAL");
    execute("PRAGMA foreign_keys=ON");
    // The tables and the version number are written in one transaction, so a failure leaves
    // neither behind.
    transaction([this] {
        for (const char* sql : kSchema) execute(sql);
        execute(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    });
}

void FakeBackendStore::execute(const char* sql) const {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw FakeBackendStoreError("SQLite: " + text);
    }
}

void FakeBackendStore::transaction(const std::function<void()>& work) {
    // Inside a transaction already: the outermost one commits or rolls back.
    if (!sqlite3_get_autocommit(db_)) {
        work();
        return;
    }
    // BEGIN IMMEDIATE takes the write lock at the start. This way a body that reads and then
    // writes, such as nextAccountNumber, cannot be overtaken by another connection in between.
    execute("BEGIN IMMEDIATE");
    try {
        work();
    } catch (...) {
        // The result of ROLLBACK is ignored, so the exception that is rethrown is the one from
        // work.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    execute("COMMIT");
}

// ---------------------------------------------------------------------------------------------------------------
// Meta

std::optional<QByteArray> FakeBackendStore::meta(const QString& key) const {
    Statement s(db_, "SELECT value FROM meta WHERE key = ?");
    s.bind(key);
    // std::nullopt means only that the key is missing; a stored empty value comes back as an empty
    // array.
    if (!s.step()) return std::nullopt;
    return s.blob(0);
}

void FakeBackendStore::setMeta(const QString& key, const QByteArray& value) {
    // An upsert on the primary key, so setting the same key twice keeps one row holding the latest
    // value.
    Statement s(db_, "INSERT INTO meta(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    s.bind(key).bindBlob(value).run();
}

// ---------------------------------------------------------------------------------------------------------------
// Accounts

namespace {

// accountFrom reads these columns by index, so adding or moving a column means changing both.
constexpr const char* kAccountColumns =
    "SELECT id, email, role, verified, salt, password_hash, token_version, created_at FROM accounts";

}  // namespace

void FakeBackendStore::insertAccount(const Account& account) {
    Statement s(db_,
                "INSERT INTO accounts(id, email, role, verified, salt, password_hash, token_version, created_at)"
                " VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    // Values are bound in the order of the column list, with verified stored as 1 or 0. A
    // duplicate id or e-mail breaks a constraint and makes run() throw.
    s.bind(account.id).bind(account.email).bind(account.role).bind(qint64(account.verified ? 1 : 0));
    s.bindBlob(account.salt).bindBlob(account.passwordHash).bind(qint64(account.tokenVersion)).bind(account.createdAt);
    s.run();
}

std::optional<FakeBackendStore::Account> FakeBackendStore::accountByEmail(const QString& email) const {
    Statement s(db_, (std::string(kAccountColumns) + " WHERE email = ?").c_str());
    s.bind(email);
    if (!s.step()) return std::nullopt;
    return accountFrom(s);
}

std::vector<FakeBackendStore::Account> FakeBackendStore::accounts() const {
    // A new rowid is always above every existing one, so rowid order gives the order of creation
    // among the rows that remain.
    Statement s(db_, (std::string(kAccountColumns) + " ORDER BY rowid").c_str());
    std::vector<Account> result;
    while (s.step()) result.push_back(accountFrom(s));
    return result;
}

std::optional<FakeBackendStore::Account> FakeBackendStore::accountById(const QString& id) const {
    Statement s(db_, (std::string(kAccountColumns) + " WHERE id = ?").c_str());
    s.bind(id);
    if (!s.step()) return std::nullopt;
    return accountFrom(s);
}

FakeBackendStore::Account FakeBackendStore::accountFrom(const Statement& s) {
    Account account;
    account.id = s.text(0);
    account.email = s.text(1);
    account.role = s.text(2);
    account.verified = s.integer(3) != 0;
    account.salt = s.blob(4);
    account.passwordHash = s.blob(5);
    // The stored 64-bit value is narrowed to the struct's int.
    account.tokenVersion = static_cast<int>(s.integer(6));
    account.createdAt = s.integer(7);
    return account;
}

void FakeBackendStore::setTokenVersion(const QString& accountId, int version) {
    Statement s(db_, "UPDATE accounts SET token_version = ? WHERE id = ?");
    s.bind(qint64(version)).bind(accountId).run();
}

void FakeBackendStore::deleteAccount(const QString& accountId) {
    // Grants are deleted first because their subquery reads the media rows that the next statement
    // removes. ?1 lets each statement use the one bound id in several places. Boards are deleted
    // only by owner_id, so boards this account authored inside other owners' lists stay.
    transaction([&] {
        const char* statements[] = {
            "DELETE FROM media_grants WHERE user_id = ?1 OR media_id IN (SELECT id FROM media WHERE owner_id = ?1)",
            "DELETE FROM media WHERE owner_id = ?1",
            "DELETE FROM boards WHERE owner_id = ?1",
            "DELETE FROM controllers WHERE patient_id = ?1 OR controller_id = ?1",
            "DELETE FROM accounts WHERE id = ?1",
        };
        for (const char* sql : statements) {
            Statement s(db_, sql);
            s.bind(accountId).run();
        }
    });
}

qint64 FakeBackendStore::nextAccountNumber() {
    qint64 next = 1;
    // The read and the increment share one transaction. For example, a stored "5" returns 5 and
    // stores "6"; a missing or unparsable value, which toLongLong turns into 0, starts the count
    // at 1.
    transaction([&] {
        if (const std::optional<QByteArray> stored = meta(QStringLiteral("next_account_number"))) {
            next = std::max<qint64>(1, stored->toLongLong());
        }
        setMeta(QStringLiteral("next_account_number"), QByteArray::number(next + 1));
    });
    return next;
}

// ---------------------------------------------------------------------------------------------------------------
// Boards

namespace {

// boardFrom reads these columns by index, in this order.
constexpr const char* kBoardColumns =
    "SELECT owner_id, id, author_id, name, sort_order, payload, updated_us, deleted_us FROM boards";

}  // namespace

std::optional<FakeBackendStore::Board> FakeBackendStore::board(const QString& ownerId, const QString& id) const {
    Statement s(db_, (std::string(kBoardColumns) + " WHERE owner_id = ? AND id = ?").c_str());
    s.bind(ownerId).bind(id);
    if (!s.step()) return std::nullopt;
    return boardFrom(s);
}

std::vector<FakeBackendStore::Board> FakeBackendStore::boards(const QString& ownerId) const {
    Statement s(db_, (std::string(kBoardColumns) + " WHERE owner_id = ? ORDER BY rowid").c_str());
    s.bind(ownerId);
    std::vector<Board> result;
    while (s.step()) result.push_back(boardFrom(s));
    return result;
}

FakeBackendStore::Board FakeBackendStore::boardFrom(const Statement& s) {
    Board board;
    board.ownerId = s.text(0);
    board.id = s.text(1);
    board.authorId = s.optionalText(2);
    board.name = s.text(3);
    board.sortOrder = s.integer(4);
    board.payload = s.blob(5);
    board.updatedUs = s.integer(6);
    board.deletedUs = s.optionalInteger(7);
    return board;
}

void FakeBackendStore::putBoard(const Board& board) {
    // ON CONFLICT DO UPDATE changes the row in place, whereas INSERT OR REPLACE deletes and
    // reinserts it. Here the rowid stays, so the board keeps its position in boards().
    Statement s(db_,
                "INSERT INTO boards(owner_id, id, author_id, name, sort_order, payload, updated_us, deleted_us)"
                " VALUES(?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(owner_id, id) DO UPDATE SET"
                " author_id = excluded.author_id, name = excluded.name, sort_order = excluded.sort_order,"
                " payload = excluded.payload, updated_us = excluded.updated_us, deleted_us = excluded.deleted_us");
    s.bind(board.ownerId).bind(board.id).bind(board.authorId).bind(board.name).bind(board.sortOrder);
    s.bindBlob(board.payload).bind(board.updatedUs).bind(board.deletedUs).run();
}

void FakeBackendStore::removeBoard(const QString& ownerId, const QString& id) {
    Statement s(db_, "DELETE FROM boards WHERE owner_id = ? AND id = ?");
    s.bind(ownerId).bind(id).run();
}

void FakeBackendStore::removeBoardsAuthoredBy(const QString& ownerId, const QString& authorId) {
    // A board whose author_id is NULL never matches "author_id = ?", so the owner's own boards are
    // kept.
    Statement s(db_, "DELETE FROM boards WHERE owner_id = ? AND author_id = ?");
    s.bind(ownerId).bind(authorId).run();
}

bool FakeBackendStore::liveBoardsUseMedia(const QStringList& ownerIds, const QString& mediaId) const {
    // instr() rather than LIKE: an id's "_" would be a LIKE wildcard. The closing quote keeps one id from
    // matching another that merely starts with it.
    const QByteArray reference = "\"remote-media://" + mediaId.toUtf8() + '"';
    // There is one query per owner, and the loop stops at the first hit. An empty owner list gives
    // false.
    for (const QString& owner : ownerIds) {
        Statement s(db_,
                    "SELECT 1 FROM boards WHERE owner_id = ? AND deleted_us IS NULL AND instr(payload, ?) > 0 LIMIT 1");
        s.bind(owner).bindBlob(reference);
        if (s.step()) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Media

std::optional<FakeBackendStore::Media> FakeBackendStore::media(const QString& id) const {
    Statement s(db_, "SELECT id, owner_id, uploader_id, content_type, bytes FROM media WHERE id = ?");
    s.bind(id);
    if (!s.step()) return std::nullopt;
    // The fields are filled in the struct's member order, which matches the selected columns.
    return Media{s.text(0), s.text(1), s.text(2), s.text(3), s.blob(4)};
}

void FakeBackendStore::putMedia(const Media& media) {
    Statement s(db_,
                "INSERT INTO media(id, owner_id, uploader_id, content_type, bytes) VALUES(?, ?, ?, ?, ?)"
                " ON CONFLICT(id) DO UPDATE SET owner_id = excluded.owner_id, uploader_id = excluded.uploader_id,"
                " content_type = excluded.content_type, bytes = excluded.bytes");
    s.bind(media.id).bind(media.ownerId).bind(media.uploaderId).bind(media.contentType).bindBlob(media.bytes).run();
}

void FakeBackendStore::grantMedia(const QString& mediaId, const QString& userId) {
    // OR IGNORE turns a repeated grant into a no-op instead of a primary-key failure.
    Statement s(db_, "INSERT OR IGNORE INTO media_grants(media_id, user_id) VALUES(?, ?)");
    s.bind(mediaId).bind(userId).run();
}

bool FakeBackendStore::hasMediaGrant(const QString& mediaId, const QString& userId) const {
    Statement s(db_, "SELECT 1 FROM media_grants WHERE media_id = ? AND user_id = ?");
    s.bind(mediaId).bind(userId);
    return s.step();
}

// ---------------------------------------------------------------------------------------------------------------
// Controllers

void FakeBackendStore::insertControllerLink(const ControllerLink& link) {
    // A second link for the same patient and controller breaks the UNIQUE pair and throws.
    Statement s(db_, "INSERT INTO controllers(id, patient_id, controller_id, created_at) VALUES(?, ?, ?, ?)");
    s.bind(link.id).bind(link.patientId).bind(link.controllerId).bind(link.createdAt).run();
}

// Shared reader for queries that bind one id and select the four link columns in ControllerLink's
// member order.
std::vector<FakeBackendStore::ControllerLink> FakeBackendStore::links(const char* sql, const QString& id) const {
    Statement s(db_, sql);
    s.bind(id);
    std::vector<ControllerLink> result;
    while (s.step()) result.push_back(ControllerLink{s.text(0), s.text(1), s.text(2), s.integer(3)});
    return result;
}

std::optional<FakeBackendStore::ControllerLink> FakeBackendStore::controllerLink(const QString& id) const {
    std::vector<ControllerLink> found =
        links("SELECT id, patient_id, controller_id, created_at FROM controllers WHERE id = ?", id);
    // The id is the primary key, so at most one row matches.
    if (found.empty()) return std::nullopt;
    return found.front();
}

std::optional<FakeBackendStore::ControllerLink> FakeBackendStore::controllerLink(const QString& patientId,
                                                                                 const QString& controllerId) const {
    Statement s(db_,
                "SELECT id, patient_id, controller_id, created_at FROM controllers"
                " WHERE patient_id = ? AND controller_id = ?");
    s.bind(patientId).bind(controllerId);
    if (!s.step()) return std::nullopt;
    return ControllerLink{s.text(0), s.text(1), s.text(2), s.integer(3)};
}

std::vector<FakeBackendStore::ControllerLink> FakeBackendStore::linksOfPatient(const QString& patientId) const {
    return links(
        "SELECT id, patient_id, controller_id, created_at FROM controllers WHERE patient_id = ? ORDER BY rowid",
        patientId);
}

std::vector<FakeBackendStore::ControllerLink> FakeBackendStore::linksOfController(const QString& controllerId) const {
    return links(
        "SELECT id, patient_id, controller_id, created_at FROM controllers WHERE controller_id = ? ORDER BY rowid",
        controllerId);
}

void FakeBackendStore::removeControllerLink(const QString& id) {
    // Only the link row is deleted; boards authored by that controller stay until
    // removeBoardsAuthoredBy is called.
    Statement s(db_, "DELETE FROM controllers WHERE id = ?");
    s.bind(id).run();
}

}  // namespace tovaka
