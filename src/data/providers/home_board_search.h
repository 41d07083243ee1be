#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

#include "domain/repositories/board_repository.h"

namespace tovaka {

class HomeBoardList;

// The search results of one query text. Computed when first asked for and again whenever the board list
// publishes a new list; only the newest computation's result is published, so an older one that finishes late
// never replaces it. Kept for the program's life, so typing back to an earlier text shows its results at once.
class BoardSearchResults : public QObject {
    Q_OBJECT
public:
    enum class Status { loading, ready, failed };

    const QString& query() const { return query_; }
    Status status() const { return status_; }
    bool isReady() const { return status_ == Status::ready; }
    // The last result; kept while a newer computation runs. Empty before the first.
    const BoardList& boards() const { return boards_; }
    std::exception_ptr error() const { return error_; }

signals:
    void changed();

private:
    friend class BoardSearch;
    BoardSearchResults(QString query, QObject* parent);

    QString query_;
    Status status_ = Status::loading;
    BoardList boards_;
    std::exception_ptr error_;
    quint64 generation_ = 0;
};

// Search over the home's boards: the board names first, then the words of their tiles. A query shorter than 2
// characters (as typed, spaces counted) finds nothing. Folders are never results; boards inside folders are.
// Each group is newest first and no board is listed twice.
class BoardSearch : public QObject {
    Q_OBJECT
public:
    // The ids of boards with a live tile whose word contains the text, ignoring case; the text is matched
    // literally (no wildcards).
    using TileWordSearch = std::function<QCoro::Task<QSet<QString>>(QString query)>;

    // `boards` must outlive this object.
    BoardSearch(HomeBoardList& boards, TileWordSearch tileWords, QObject* parent = nullptr);
    ~BoardSearch() override;

    // The member for this exact text, created and started on the first ask.
    BoardSearchResults& resultsFor(const QString& query);

    // The member of the current home search text, which follows setQuery.
    void setQuery(const QString& query);
    const QString& query() const { return query_; }
    BoardSearchResults& current() { return resultsFor(query_); }

    static constexpr int kMinimumQueryLength = 2;

signals:
    // The current text changed, or its member published.
    void currentChanged();

private:
    void compute(BoardSearchResults& member);
    static QCoro::Task<void> run(QPointer<BoardSearch> self, QPointer<BoardSearchResults> member, quint64 generation,
                                 BoardList boards);

    HomeBoardList& boards_;
    TileWordSearch tileWords_;
    QHash<QString, BoardSearchResults*> members_;  // children of this object
    QString query_;
};

}  // namespace tovaka
