#pragma once

#include <QHash>
#include <QString>
#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "data/database/watched_query.h"

namespace tovaka {

namespace detail {

// One listener's memory of the last list: rows in order, with the entity made from each. Entities of rows that
// did not change are handed out again, so views that compare by identity repaint only what changed.
template <typename E, typename R>
struct EntityCache {
    struct Entry {
        QString id;
        R row;
        std::shared_ptr<const E> entity;
    };
    std::vector<Entry> entries;
    QHash<QString, qsizetype> indexById;
    bool emitted = false;

    bool sameAs(const std::vector<R>& rows) const {
        if (!emitted || rows.size() != entries.size()) return false;
        for (size_t i = 0; i < rows.size(); ++i)
            if (!(rows[i] == entries[i].row)) return false;
        return true;
    }
};

template <typename E, typename Made>
std::shared_ptr<const E> sharedEntity(Made&& made) {
    if constexpr (std::convertible_to<Made, std::shared_ptr<const E>>)
        return std::shared_ptr<const E>(std::forward<Made>(made));
    else
        return std::make_shared<const E>(std::forward<Made>(made));
}

}  // namespace detail

// Turns a watched row query into a watched list of entities. `idOf(row)` gives a row's id (QString);
// `toEntity(row)` makes its entity (an E or a shared pointer to one). Every subscriber gets its own subscription
// to the query and its own cache; a list equal to the one before is not passed on.
template <typename E, typename R, typename IdOf, typename ToEntity>
Watched<std::vector<std::shared_ptr<const E>>> watchEntities(WatchedQuery<std::vector<R>> watched, IdOf idOf,
                                                             ToEntity toEntity) {
    using Cache = detail::EntityCache<E, R>;
    using List = std::vector<std::shared_ptr<const E>>;
    return Watched<List>([watched = std::move(watched), idOf = std::move(idOf), toEntity = std::move(toEntity)](
                             typename Watched<List>::OnValue onValue, typename Watched<List>::OnError onError) {
        auto cache = std::make_shared<Cache>();
        auto convert = [cache, idOf, toEntity](const std::vector<R>& rows) {
            Cache next;
            next.emitted = true;
            next.entries.reserve(rows.size());
            next.indexById.reserve(static_cast<qsizetype>(rows.size()));
            List out;
            out.reserve(rows.size());
            for (const R& row : rows) {
                QString id = idOf(row);
                std::shared_ptr<const E> entity;
                const auto found = cache->indexById.constFind(id);
                if (found != cache->indexById.cend()) {
                    const auto& old = cache->entries[static_cast<size_t>(*found)];
                    if (old.row == row) entity = old.entity;
                }
                if (!entity) entity = detail::sharedEntity<E>(toEntity(row));
                next.indexById.insert(id, static_cast<qsizetype>(next.entries.size()));
                next.entries.push_back({std::move(id), row, entity});
                out.push_back(std::move(entity));
            }
            *cache = std::move(next);
            return out;
        };
        // After an error the next list comes even if it equals the last one: the listener must hear of the
        // recovery. The cached entities stay, so unchanged rows keep them.
        auto fail = [cache, onError](std::exception_ptr error) {
            cache->emitted = false;
            if (onError) onError(error);
        };
        auto deliver = [cache, convert, onValue = std::move(onValue), fail](const std::vector<R>& rows) {
            if (cache->sameAs(rows)) return;
            List out;
            try {
                out = convert(rows);
            } catch (...) {
                // A row that cannot become an entity must not unwind into the event loop.
                fail(std::current_exception());
                return;
            }
            onValue(out);
        };
        return watched.subscribe(std::move(deliver), std::move(fail));
    });
}

}  // namespace tovaka
