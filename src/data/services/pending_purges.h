#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/util/timestamp.h"

namespace tovaka::pending_purges {

using Json = nlohmann::ordered_json;

// One board of a flush of the purge queue: the last sync its cloud copy was made at, and the switch to local-only
// of this run that queued it (0: queued before this run).
struct SentPurge {
    QString id;
    Timestamp syncedAt;
    quint64 queuedBy = 0;
};

// The sync item that asks the backend to remove the board's cloud copy for good; `now` is UTC ISO-8601 text.
Json purgeItem(const QString& boardId, const std::string& now);

// The boards of `sent` whose removal the reply confirms ("deleted"). Every other answer, and none, may leave the
// cloud copy in place: those boards stay queued, and one warning line names them.
std::vector<SentPurge> confirmedPurges(const Json& results, const std::vector<SentPurge>& sent);

}  // namespace tovaka::pending_purges
