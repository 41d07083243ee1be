/*
 * Drives the home screen's board lists from live repository queries. HomeBoardList holds the
 * loading, ready or failed state that the lists share. WatchedHomeBoardList subscribes one query
 * per account and shapes each delivered list before publishing. PackBoardList joins two queries,
 * built-in pack boards and a patient's managed boards, and publishes only once the needed ones
 * have delivered. HomeBoardLists builds the five lists over one repository and pushes account and
 * patient changes into them; followSessionAndPatients ties those setters to the auth session and
 * the patients state.
 */
#include "data/providers/home_board_lists.h"

#include <QHash>
#include <algorithm>

#include "core/util/describe_error.h"
#include "core/util/log_categories.h"
#include "data/providers/board_sync_providers.h"
#include "data/providers/home_board_order.h"
#include "data/services/auth_service.h"

namespace tovaka {

namespace {

// Boards whose description equals this value are dropped from the user list.
const QString kLegacyPackDescription = QStringLiteral("tovaka_pack");

// The four-iterator std::equal compares BoardPtr values pairwise, so lists of different lengths
// are unequal, and so are lists holding the same boards in another order.
bool sameBoards(const BoardList& a, const BoardList& b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

// Takes a plain function pointer, so only captureless predicates such as the three below can be
// passed.
void dropIf(BoardList& boards, bool (*drop)(const BoardEntity& board)) {
    boards.erase(std::remove_if(boards.begin(), boards.end(), [drop](const BoardPtr& b) { return drop(*b); }),
                 boards.end());
}

bool isLegacyPack(const BoardEntity& board) { return board.description == kLegacyPackDescription; }
bool isLocked(const BoardEntity& board) { return board.isLocked; }
bool isNotLocked(const BoardEntity& board) { return !board.isLocked; }

// Gives the first built-in patient in the order patients() lists them. It gives none both while
// the list has not loaded and when no built-in patient exists.
std::optional<QString> firstBuiltinPatient(const PatientsState& patients) {
    if (!patients.isLoaded()) return std::nullopt;
    for (const Patient& patient : patients.patients()) {
        if (patient.isBuiltin) return patient.recipientId;
    }
    return std::nullopt;
}

}  // namespace

HomeBoardList::HomeBoardList(bool publishOnlyChanges, QObject* parent)
    : QObject(parent), publishOnlyChanges_(publishOnlyChanges) {}

QString HomeBoardList::errorMessage() const { return error_ ? describeError(error_) : QString(); }

void HomeBoardList::publish(BoardList boards) {
    // The comparison is skipped unless the list is already ready, so after a loading or failed
    // state even an identical list is published and watchers see the state change.
    if (publishOnlyChanges_ && status_ == Status::ready && sameBoards(boards, boards_)) return;
    boards_ = std::move(boards);
    error_ = nullptr;
    status_ = Status::ready;
    emit changed();
}

void HomeBoardList::fail(std::exception_ptr error) {
    // Clearing here keeps boards() empty whenever the status is not ready.
    boards_.clear();
    error_ = error;
    status_ = Status::failed;
    emit changed();
}

void HomeBoardList::restart() {
    // A restart from an empty loading state emits nothing, since watchers would see no difference;
    // the first subscribe after construction is such a case.
    const bool wasLoading = status_ == Status::loading && boards_.empty();
    boards_.clear();
    error_ = nullptr;
    status_ = Status::loading;
    if (!wasLoading) emit changed();
}

WatchedHomeBoardList::WatchedHomeBoardList(Source source, Shape shape, bool publishOnlyChanges, QObject* parent)
    : HomeBoardList(publishOnlyChanges, parent), source_(std::move(source)), shape_(std::move(shape)) {}

WatchedHomeBoardList::~WatchedHomeBoardList() = default;

void WatchedHomeBoardList::setAccount(const std::optional<QString>& accountId) {
    // started_ is false at first, so the first call always subscribes, even with no account; later
    // calls with the same account do nothing.
    if (started_ && accountId == accountId_) return;
    started_ = true;
    accountId_ = accountId;
    subscribe();
}

void WatchedHomeBoardList::refresh() {
    // Before the first setAccount there is no account to query, so refresh does nothing.
    if (started_) subscribe();
}

void WatchedHomeBoardList::subscribe() {
    // The old query stops first, so none of its lists can arrive after the restart.
    subscription_.reset();
    restart();
    subscription_ = source_(accountId_)
                        .subscribe(
                            [this](const BoardList& boards) {
                                // The delivered list is copied because the shape filters and sorts
                                // in place; an empty Shape keeps the query's own order.
                                BoardList shaped = boards;
                                if (shape_) shape_(shaped);
                                publish(std::move(shaped));
                            },
                            [this](std::exception_ptr error) {
                                qCWarning(lcBoard).noquote()
                                    << "[Home] A board list failed to load:" << describeError(error);
                                // Failure drops the boards and keeps the error until a later
                                // delivery publishes again.
                                fail(error);
                            });
}

PackBoardList::PackBoardList(BoardRepository& boards, QObject* parent)
    : HomeBoardList(true, parent), repository_(boards) {}

PackBoardList::~PackBoardList() = default;

void PackBoardList::setAccount(const std::optional<QString>& accountId) {
    if (started_ && accountId == accountId_) return;
    started_ = true;
    accountId_ = accountId;
    subscribe();
}

void PackBoardList::setBuiltinPatient(const std::optional<QString>& recipientId) {
    if (recipientId == patient_) return;
    patient_ = recipientId;
    if (started_) subscribe();
}

void PackBoardList::refresh() {
    if (started_) subscribe();
}

void PackBoardList::subscribe() {
    // Both subscriptions and both partial lists are reset, so a delivery for the previous account
    // or patient cannot mix into the new merge.
    packSubscription_.reset();
    managedSubscription_.reset();
    pack_.reset();
    managed_.reset();
    restart();
    const auto onError = [this](std::exception_ptr error) {
        qCWarning(lcBoard).noquote() << "[Home] The pack boards failed to load:" << describeError(error);
        fail(error);
    };
    packSubscription_ = repository_.watchBuiltinPackBoards().subscribe(
        [this](const BoardList& boards) {
            BoardList kept = boards;
            // Only the pack boards lose their locked entries; the managed boards are merged as
            // delivered.
            dropIf(kept, isLocked);
            pack_ = std::move(kept);
            merge();
        },
        onError);
    // Without a built-in patient there is no second query, and merge uses only the pack boards.
    if (patient_) {
        managedSubscription_ = repository_.watchManagedBoardsForRecipient(*patient_, accountId_)
                                   .subscribe(
                                       [this](const BoardList& boards) {
                                           managed_ = boards;
                                           merge();
                                       },
                                       onError);
    }
}

void PackBoardList::merge() {
    // Waits for the pack list and, when a patient is set, for the managed list too. With a
    // patient, a pack delivery that comes before the managed one publishes nothing.
    if (!pack_ || (patient_ && !managed_)) return;
    publish(mergeManaged(*pack_, managed_.value_or(BoardList{})));
}

BoardList PackBoardList::mergeManaged(const BoardList& pack, const BoardList& managed) {
    BoardList merged;
    // Maps each board id to its index in merged, so a managed board with a known id overwrites
    // that slot instead of being appended. For example, pack [A, B] and managed [B', C] give [A,
    // B', C] before sorting.
    QHash<QString, std::size_t> positions;
    for (const BoardPtr& board : pack) {
        positions.insert(board->id, merged.size());
        merged.push_back(board);
    }
    // Managed boards are not filtered by the lock.
    for (const BoardPtr& board : managed) {
        const auto position = positions.constFind(board->id);
        if (position != positions.constEnd()) {
            merged[*position] = board;
        } else {
            positions.insert(board->id, merged.size());
            merged.push_back(board);
        }
    }
    // sortByOrder sorts merged in place and returns a reference to it; the std::move turns the
    // return into a move instead of a copy.
    return std::move(sortByOrder(merged));
}

HomeBoardLists::HomeBoardLists(BoardRepository& boards, QObject* parent) : QObject(parent) {
    BoardRepository* repository = &boards;
    user_ = std::make_unique<WatchedHomeBoardList>(
        [repository](const std::optional<QString>& account) { return repository->watchUserBoards(account); },
        [](BoardList& list) {
            // Legacy pack boards are removed from the user list before sorting.
            dropIf(list, isLegacyPack);
            sortByOrder(list);
        },
        true);
    templates_ = std::make_unique<WatchedHomeBoardList>(
        [repository](const std::optional<QString>& account) { return repository->watchTemplateBoards(account); },
        [](BoardList& list) {
            dropIf(list, isLocked);
            sortByOrder(list);
        },
        true);
    // This list ignores the account: it always queries templates with no account, keeps only the
    // locked ones and puts the newest first.
    special_ = std::make_unique<WatchedHomeBoardList>(
        [repository](const std::optional<QString>&) { return repository->watchTemplateBoards(std::nullopt); },
        [](BoardList& list) {
            dropIf(list, isNotLocked);
            sortNewestFirst(list);
        },
        true);
    pack_ = std::make_unique<PackBoardList>(boards);
    // The all list has no shape, and passing false for publishOnlyChanges makes it publish every
    // delivery, even an unchanged one.
    all_ = std::make_unique<WatchedHomeBoardList>(
        [repository](const std::optional<QString>& account) { return repository->watchAllBoards(account); },
        WatchedHomeBoardList::Shape{}, false);
}

HomeBoardLists::~HomeBoardLists() = default;

void HomeBoardLists::setActiveAccount(const std::optional<QString>& accountId) {
    // The first call always counts as a change, so activeAccountChanged fires once the sign-in
    // state is first known, even when signed out.
    const bool changed = !accountKnown_ || accountId != accountId_;
    accountKnown_ = true;
    accountId_ = accountId;
    // Every list is told every time; each one itself ignores an unchanged account once it has
    // started.
    user_->setAccount(accountId);
    templates_->setAccount(accountId);
    special_->setAccount(accountId);
    pack_->setAccount(accountId);
    all_->setAccount(accountId);
    if (changed) emit activeAccountChanged();
}

void HomeBoardLists::setBuiltinPatient(const std::optional<QString>& recipientId) {
    pack_->setBuiltinPatient(recipientId);
}

void HomeBoardLists::refresh() {
    // Only the user and template lists are queried again; the special, pack and all lists keep
    // their subscriptions.
    user_->refresh();
    templates_->refresh();
}

void followSessionAndPatients(HomeBoardLists& lists, AuthService& auth, PatientsState& patients) {
    HomeBoardLists* target = &lists;
    PatientsState* source = &patients;
    auth.watchSession(&lists, [target](const std::optional<AuthSession>& session) {
        // A signed-out session maps to no account.
        target->setActiveAccount(session ? session->userId() : std::nullopt);
    });
    const auto followPatients = [target, source] { target->setBuiltinPatient(firstBuiltinPatient(*source)); };
    QObject::connect(&patients, &PatientsState::changed, &lists, followPatients);
    // Called once now, so the pack list gets the current built-in patient without waiting for the
    // next change signal.
    followPatients();
}

}  // namespace tovaka
