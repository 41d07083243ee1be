#pragma once

#include <QNetworkAccessManager>
#include <QString>
#include <QTest>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "data/services/api_exception.h"
#include "data/services/tovaka_api_client.h"
#include "support/await_task.h"
#include "support/fake_backend.h"

namespace tovaka::test {

// The backend stand-in with signed-in clients of several accounts, all talking to it through real HTTP.
class StandinSessions {
public:
    using Json = nlohmann::ordered_json;

    explicit StandinSessions(const QString& databasePath = QString()) : backend_(databasePath) {}

    FakeBackend& backend() { return backend_; }

    // A client signed in to the account of `email`, created (with `role`) on first use.
    TovakaApiClient& as(const QString& email, const QString& role = QStringLiteral("USER")) {
        auto found = clients_.find(email);
        if (found != clients_.end()) return *found->second;
        if (!backend_.account(email)) backend_.addAccount(email, QStringLiteral("secret-1"), role);
        auto client = std::make_unique<TovakaApiClient>(&network_, backend_.origin());
        client->tokenStore().accessToken = backend_.issueToken(email, 24 * 3600);
        return *clients_.emplace(email, std::move(client)).first->second;
    }

    QString idOf(const QString& email) const { return backend_.account(email)->id; }

private:
    FakeBackend backend_;
    QNetworkAccessManager network_;
    std::map<QString, std::unique_ptr<TovakaApiClient>> clients_;
};

// The status of the ApiException the task ends with; 0 when it succeeds or fails otherwise.
template <typename T>
int apiStatus(QCoro::Task<T>&& task) {
    try {
        awaitTask(std::move(task));
    } catch (const ApiException& e) {
        return e.statusCode();
    } catch (...) {
    }
    return 0;
}

// A sync item as the program pushes it: the board and its tiles under "payload".
inline nlohmann::ordered_json syncItem(const QString& id, const QString& clientUpdatedAt,
                                       nlohmann::ordered_json tiles = nlohmann::ordered_json::array()) {
    using Json = nlohmann::ordered_json;
    return Json{{"id", id.toStdString()},
                {"name", "Board " + id.toStdString()},
                {"payload", Json{{"board", Json{{"id", id.toStdString()}, {"name", "Board " + id.toStdString()}}},
                                 {"tiles", std::move(tiles)}}},
                {"schema_version", 4},
                {"client_updated_at", clientUpdatedAt.toStdString()},
                {"deleted_at", nullptr},
                {"sort_order", 0}};
}

// A tile of a sync item with the keys the stand-in looks at.
inline nlohmann::ordered_json syncTile(const QString& id, const QString& boardId, const QString& word,
                                       const QString& navigationBoardId = QString(),
                                       const QString& imagePath = QString()) {
    using Json = nlohmann::ordered_json;
    return Json{{"id", id.toStdString()},
                {"boardId", boardId.toStdString()},
                {"wordHebrew", word.toStdString()},
                {"imagePath", imagePath.toStdString()},
                {"tileAction", navigationBoardId.isEmpty() ? "addWord" : "navigate"},
                {"navigationBoardId", navigationBoardId.isEmpty() ? Json() : Json(navigationBoardId.toStdString())}};
}

// The entry with "id" `id` of a list of objects; null when there is none.
inline nlohmann::ordered_json entryWithId(const nlohmann::ordered_json& list, const QString& id,
                                          const char* key = "id") {
    for (const auto& entry : list) {
        if (entry.value(key, nlohmann::ordered_json()) == id.toStdString()) return entry;
    }
    return nullptr;
}

}  // namespace tovaka::test
