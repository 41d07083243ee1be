/*
 * Runs the home board search, with one BoardSearchResults per query text, each a child of the
 * BoardSearch. A member is computed when first asked for and again whenever the watched board list
 * changes. compute settles short queries and a loading or failed list at once. Otherwise it starts
 * run, a coroutine that matches names locally and then awaits the tile-word search. A per-member
 * generation counter lets only the newest run publish.
 */
#include "data/providers/home_board_search.h"

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/providers/home_board_lists.h"
#include "data/providers/home_board_order.h"

namespace tovaka {

BoardSearchResults::BoardSearchResults(QString query, QObject* parent) : QObject(parent), query_(std::move(query)) {}

BoardSearch::BoardSearch(HomeBoardList& boards, TileWordSearch tileWords, QObject* parent)
    : QObject(parent), boards_(boards), tileWords_(std::move(tileWords)) {
    connect(&boards_, &HomeBoardList::changed, this, [this] {
        // Every member is recomputed, not only the current one, so earlier texts still show fresh
        // results when typed again.
        for (BoardSearchResults* member : std::as_const(members_)) compute(*member);
    });
}

BoardSearch::~BoardSearch() = default;

BoardSearchResults& BoardSearch::resultsFor(const QString& query) {
    // value gives null for an unknown text, and that is when a member is created.
    if (BoardSearchResults* member = members_.value(query)) return *member;
    auto* member = new BoardSearchResults(query, this);
    members_.insert(query, member);
    connect(member, &BoardSearchResults::changed, this, [this, member] {
        // A member's change reaches watchers as currentChanged only while its text is the current
        // one.
        if (member->query() == query_) emit currentChanged();
    });
    compute(*member);
    return *member;
}

void BoardSearch::setQuery(const QString& query) {
    // Returns early only when the text is unchanged and its member already exists.
    if (query == query_ && members_.contains(query)) return;
    query_ = query;
    resultsFor(query_);
    emit currentChanged();
}

void BoardSearch::compute(BoardSearchResults& member) {
    // The increment makes any run still in flight stale, also on the short-query and loading
    // paths, which start no run.
    const quint64 generation = ++member.generation_;
    // size counts UTF-16 code units, so "a " with its space is already long enough to search.
    if (member.query().size() < kMinimumQueryLength) {
        member.boards_.clear();
        member.error_ = nullptr;
        member.status_ = BoardSearchResults::Status::ready;
        emit member.changed();
        return;
    }
    switch (boards_.status()) {
        case HomeBoardList::Status::loading:
            // Computed again when the list arrives. Results of another account's boards must not stay meanwhile.
            if (member.status_ != BoardSearchResults::Status::loading || !member.boards_.empty()) {
                member.boards_.clear();
                member.error_ = nullptr;
                member.status_ = BoardSearchResults::Status::loading;
                emit member.changed();
            }
            return;
        case HomeBoardList::Status::failed:
            member.boards_.clear();
            member.error_ = boards_.error();
            member.status_ = BoardSearchResults::Status::failed;
            emit member.changed();
            return;
        case HomeBoardList::Status::ready:
            break;
    }
    // The board list is passed by value, so the run works on a snapshot that later deliveries do
    // not change.
    run(QPointer<BoardSearch>(this), QPointer<BoardSearchResults>(&member), generation, boards_.boards());
}

QCoro::Task<void> BoardSearch::run(QPointer<BoardSearch> self, QPointer<BoardSearchResults> member, quint64 generation,
                                   BoardList boards) {
    // The member is read before any await, while compute's caller still holds it.
    const QString query = member->query();
    const QString needle = query.toCaseFolded();
    BoardList nameMatches;
    BoardList rest;
    for (const BoardPtr& board : boards) {
        // Folders are skipped, so they never match by name nor by tile.
        if (board->isFolder) continue;
        if (board->name.toCaseFolded().contains(needle))
            nameMatches.push_back(board);
        else
            rest.push_back(board);
    }

    QSet<QString> tileMatchIds;
    std::exception_ptr failure;
    try {
        // self is still valid before the first await; after it, self and member are checked again.
        auto search = self->tileWords_(query);
        tileMatchIds = co_await search;
    } catch (...) {
        failure = std::current_exception();
    }
    // A destroyed search or member, or a newer computation, discards this result, failure
    // included.
    if (!self || !member || member->generation_ != generation) co_return;

    if (failure) {
        qCWarning(lcBoard).noquote() << "[Home] Searching tile words failed:" << describeError(failure);
        member->boards_.clear();
        member->error_ = failure;
        member->status_ = BoardSearchResults::Status::failed;
        emit member->changed();
        co_return;
    }

    BoardList tileMatches;
    // Tile matches are looked for only among boards whose names did not match, so no board is
    // listed twice.
    for (const BoardPtr& board : rest) {
        if (tileMatchIds.contains(board->id)) tileMatches.push_back(board);
    }
    sortNewestFirst(nameMatches);
    sortNewestFirst(tileMatches);
    nameMatches.insert(nameMatches.end(), tileMatches.begin(), tileMatches.end());
    member->boards_ = std::move(nameMatches);
    member->error_ = nullptr;
    member->status_ = BoardSearchResults::Status::ready;
    emit member->changed();
}

}  // namespace tovaka
