#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

struct sqlite3;

namespace tovaka {

// A failed statement of the stand-in's store; the backend answers it with 500.
class FakeBackendStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The state of the backend stand-in in one SQLite database: accounts with their password hashes, the token
// signing key, boards with their tombstones, media bytes, access grants of media and the links between patients
// and their controllers. In memory unless opened on a file, so a restarted stand-in keeps what it knew.
// Every value goes in through bound parameters. Failures throw FakeBackendStoreError.
class FakeBackendStore {
public:
    struct Account {
        QString id;
        QString email;
        QString role;
        bool verified = true;
        QByteArray salt;
        QByteArray passwordHash;
        int tokenVersion = 0;  // tokens carry it; raising it revokes every token issued before
        qint64 createdAt = 0;  // seconds since the epoch
    };

    // One board of one owner (an account or a built-in recipient). A tombstone has `deletedUs`.
    struct Board {
        QString ownerId;
        QString id;
        std::optional<QString> authorId;  // set when someone other than the owner made it
        QString name;
        qint64 sortOrder = 0;
        QByteArray payload;    // JSON text of the item's "payload"
        qint64 updatedUs = 0;  // the item's "client_updated_at" in microseconds since the epoch
        std::optional<qint64> deletedUs;
    };

    struct Media {
        QString id;
        QString ownerId;
        QString uploaderId;
        QString contentType;
        QByteArray bytes;
    };

    struct ControllerLink {
        QString id;
        QString patientId;
        QString controllerId;
        qint64 createdAt = 0;
    };

    FakeBackendStore();  // in memory
    ~FakeBackendStore();
    FakeBackendStore(const FakeBackendStore&) = delete;
    FakeBackendStore& operator=(const FakeBackendStore&) = delete;

    // Switches to the database file at `path` (created when missing), dropping the in-memory state.
    // False with *error set when it cannot be opened or is not a database of this stand-in.
    bool openFile(const QString& path, QString* error);
    bool isFile() const { return isFile_; }

    // Runs `work` in one transaction: committed when it returns, rolled back when it throws. Nested calls join the
    // transaction around them.
    void transaction(const std::function<void()>& work);

    std::optional<QByteArray> meta(const QString& key) const;
    void setMeta(const QString& key, const QByteArray& value);

    // Accounts. E-mails are stored as given (callers lower-case them).
    void insertAccount(const Account& account);
    std::optional<Account> accountByEmail(const QString& email) const;
    std::optional<Account> accountById(const QString& id) const;
    // Every account, in the order they were created.
    std::vector<Account> accounts() const;
    void setTokenVersion(const QString& accountId, int version);
    // The account and everything it owns or is linked to.
    void deleteAccount(const QString& accountId);
    // A fresh number for an account id, counted across restarts.
    qint64 nextAccountNumber();

    // Boards. The list gives every board of the owner, tombstones included, in the order they first arrived.
    std::optional<Board> board(const QString& ownerId, const QString& id) const;
    std::vector<Board> boards(const QString& ownerId) const;
    void putBoard(const Board& board);  // insert or replace, keeping its place in the list
    void removeBoard(const QString& ownerId, const QString& id);
    void removeBoardsAuthoredBy(const QString& ownerId, const QString& authorId);
    // Whether a live board of one of the owners refers to "remote-media://<mediaId>".
    bool liveBoardsUseMedia(const QStringList& ownerIds, const QString& mediaId) const;

    // Media.
    std::optional<Media> media(const QString& id) const;
    void putMedia(const Media& media);
    void grantMedia(const QString& mediaId, const QString& userId);
    bool hasMediaGrant(const QString& mediaId, const QString& userId) const;

    // Controllers.
    void insertControllerLink(const ControllerLink& link);
    std::optional<ControllerLink> controllerLink(const QString& id) const;
    std::optional<ControllerLink> controllerLink(const QString& patientId, const QString& controllerId) const;
    std::vector<ControllerLink> linksOfPatient(const QString& patientId) const;
    std::vector<ControllerLink> linksOfController(const QString& controllerId) const;
    void removeControllerLink(const QString& id);

private:
    class Statement;

    static Account accountFrom(const Statement& s);
    static Board boardFrom(const Statement& s);
    void openOrThrow(const QString& path);
    void createSchema();
    void execute(const char* sql) const;
    std::vector<ControllerLink> links(const char* sql, const QString& id) const;

    sqlite3* db_ = nullptr;
    bool isFile_ = false;
};

}  // namespace tovaka
