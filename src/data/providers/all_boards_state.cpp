/*
 * Keeps every board the repository returns in memory and reads them again whenever the database
 * reports a commit touching the boards table. Each refresh starts a load coroutine with a new
 * generation, and only the newest load's result is stored and announced.
 */
#include "data/providers/all_boards_state.h"

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/database/database.h"

namespace tovaka {

AllBoardsState::AllBoardsState(BoardRepository& boards, Database& database, QObject* parent)
    : QObject(parent), repository_(boards) {
    // Commits to other tables do not trigger a read.
    connect(&database, &Database::tablesChanged, this, [this](const QSet<QString>& tables) {
        if (tables.contains(QStringLiteral("boards"))) refresh();
    });
}

// The constructor does not read; the list stays empty until refresh is called or the boards table
// changes.
void AllBoardsState::refresh() { load(QPointer<AllBoardsState>(this), ++generation_); }

QCoro::Task<void> AllBoardsState::load(QPointer<AllBoardsState> self, quint64 generation) {
    if (!self) co_return;
    try {
        auto read = self->repository_.getAllBoards();
        BoardList boards = co_await read;
        // A later read that started after a newer change wins.
        if (!self || generation != self->generation_) co_return;
        self->boards_ = std::move(boards);
        self->loaded_ = true;
        emit self->changed();
    } catch (...) {
        // The list keeps its last value; the next change reads again.
        qCWarning(lcBoard).noquote() << "[Boards] Reading all boards failed:"
                                     << describeError(std::current_exception());
    }
}

}  // namespace tovaka
