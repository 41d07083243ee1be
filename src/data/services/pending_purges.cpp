#include "data/services/pending_purges.h"

#include <QHash>
#include <QStringList>
#include <QtDebug>

#include "core/util/log_categories.h"
#include "data/services/api_json.h"

namespace tovaka::pending_purges {

namespace {

constexpr int kPurgeSchemaVersion = 4;

// A status from the backend, fit for one short log line.
QString printableStatus(const QString& status) {
    constexpr qsizetype kMaxLength = 40;
    QString out;
    for (QChar c : status.left(kMaxLength)) out += (c.unicode() < 0x20 || c.unicode() == 0x7f) ? u'?' : c;
    return out;
}

}  // namespace

Json purgeItem(const QString& boardId, const std::string& now) {
    const std::string id = boardId.toStdString();
    Json item = Json::object();
    item["id"] = id;
    item["name"] = "";
    item["payload"] = Json{{"board", Json{{"id", id}}}, {"tiles", Json::array()}};
    item["schema_version"] = kPurgeSchemaVersion;
    item["client_updated_at"] = now;
    item["deleted_at"] = now;
    item["sort_order"] = 0;
    item["purge"] = true;
    return item;
}

// Only a confirmed deletion ends a board's wait: "conflict" and any other answer may leave the cloud copy in
// place, and a board gone from the queue for good would leave it there forever.
std::vector<SentPurge> confirmedPurges(const Json& results, const std::vector<SentPurge>& sent) {
    QHash<QString, QString> statusOf;
    for (const Json& result : results) {
        const std::optional<QString> id = api_json::textMember(result, "id");
        if (!id) continue;
        statusOf.insert(*id, api_json::textMember(result, "status").value_or(QStringLiteral("none")));
    }
    std::vector<SentPurge> confirmed;
    QStringList kept;
    for (const SentPurge& purge : sent) {
        const auto status = statusOf.constFind(purge.id);
        if (status != statusOf.constEnd() && *status == QLatin1String("deleted")) {
            confirmed.push_back(purge);
        } else {
            const QString why = status == statusOf.constEnd() ? QStringLiteral("no answer") : printableStatus(*status);
            kept.append(QStringLiteral("%1 (%2)").arg(purge.id, why));
        }
    }
    if (!kept.isEmpty()) {
        qCWarning(lcSync).noquote() << "[Sync] local-only purge not confirmed, kept queued:"
                                    << kept.join(QStringLiteral(", "));
    }
    return confirmed;
}

}  // namespace tovaka::pending_purges
