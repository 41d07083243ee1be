#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "data/database/database.h"
#include "domain/repositories/watched.h"

namespace tovaka {

// A query that is run again after every committed change to one of its tables. Each subscriber gets the
// current result at once (asynchronously) and then every result that differs from the one before.
template <typename T>
class WatchedQuery {
public:
    using Query = std::function<T(SqlConnection&)>;
    using OnValue = typename Watched<T>::OnValue;
    using OnError = typename Watched<T>::OnError;

    WatchedQuery(Database* db, QSet<QString> tables, Query query)
        : db_(db), tables_(std::move(tables)), query_(std::move(query)) {}

    // The subscription lives until the returned object is destroyed; callbacks run on the UI thread.
    std::unique_ptr<WatchSubscription> subscribe(OnValue onValue, OnError onError = {}) const;
    // The same results as a watched value of the domain, for repositories to hand out.
    Watched<T> watched() const;

    Database* database() const { return db_; }
    const QSet<QString>& tables() const { return tables_; }
    const Query& query() const { return query_; }

private:
    Database* db_;
    QSet<QString> tables_;
    Query query_;
};

namespace detail {

template <typename T>
class WatchRunner : public QObject, public WatchSubscription {
public:
    WatchRunner(const WatchedQuery<T>& watched, typename WatchedQuery<T>::OnValue onValue,
                typename WatchedQuery<T>::OnError onError)
        : watched_(watched), onValue_(std::move(onValue)), onError_(std::move(onError)) {
        QObject::connect(watched_.database(), &Database::tablesChanged, this, [this](const QSet<QString>& t) {
            if (t.intersects(watched_.tables())) rerun();
        });
        rerun();
    }

    bool isCurrent() const override { return last_.has_value() && !inFlight_ && !stale_; }

private:
    void rerun() {
        if (inFlight_) {
            stale_ = true;
            return;
        }
        inFlight_ = true;
        stale_ = false;
        QPointer<WatchRunner> self(this);
        auto query = watched_.query();
        Database* db = watched_.database();
        watched_.database()->submit([db, self, query](SqlConnection* c, std::exception_ptr openError) {
            std::optional<T> value;
            std::exception_ptr error = openError;
            if (c) {
                try {
                    value = query(*c);
                } catch (...) {
                    error = std::current_exception();
                }
            }
            // The database outlives its watchers; `self` is only dereferenced back on the UI thread.
            QMetaObject::invokeMethod(
                db,
                [self, value = std::move(value), error]() mutable {
                    if (self) self->deliver(std::move(value), error);
                },
                Qt::QueuedConnection);
        });
    }

    void deliver(std::optional<T> value, std::exception_ptr error) {
        inFlight_ = false;
        if (stale_) {
            rerun();
            return;
        }
        if (error) {
            // Whatever comes next ends the error, even the value from before it: a watcher must hear of the
            // recovery.
            last_.reset();
            if (onError_) onError_(error);
            return;
        }
        if (last_ && *last_ == *value) return;
        last_ = std::move(value);
        onValue_(*last_);
    }

    WatchedQuery<T> watched_;
    typename WatchedQuery<T>::OnValue onValue_;
    typename WatchedQuery<T>::OnError onError_;
    std::optional<T> last_;
    bool inFlight_ = false;
    bool stale_ = false;
};

}  // namespace detail

template <typename T>
std::unique_ptr<WatchSubscription> WatchedQuery<T>::subscribe(OnValue onValue, OnError onError) const {
    return std::make_unique<detail::WatchRunner<T>>(*this, std::move(onValue), std::move(onError));
}

template <typename T>
Watched<T> WatchedQuery<T>::watched() const {
    return Watched<T>([query = *this](OnValue onValue, OnError onError) {
        return query.subscribe(std::move(onValue), std::move(onError));
    });
}

// Watches each result of the query as `convert(result)`. A result that cannot be converted goes to onError
// instead, so it never unwinds into the event loop; the watch goes on with the next result.
template <typename U, typename T, typename Convert>
Watched<U> watchConverted(WatchedQuery<T> query, Convert convert) {
    return Watched<U>([query = std::move(query), convert = std::move(convert)](typename Watched<U>::OnValue onValue,
                                                                               typename Watched<U>::OnError onError) {
        return query.subscribe(
            [convert, onValue = std::move(onValue), onError](const T& result) {
                std::optional<U> converted;
                try {
                    converted.emplace(convert(result));
                } catch (...) {
                    if (onError) onError(std::current_exception());
                    return;
                }
                onValue(*converted);
            },
            onError);
    });
}

}  // namespace tovaka
