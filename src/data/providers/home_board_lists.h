#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "domain/repositories/board_repository.h"
#include "domain/repositories/watch_subscription.h"

namespace tovaka {

class AuthService;
class PatientsState;

// One live board list of the home screen. It has no value until its query first delivers (loading); a failed
// query is a state of its own (failed, the error kept, no boards) until the next list arrives. A list that only
// publishes changes compares the new list with the last one board by board (the repository keeps the entity
// object of an unchanged row), so unrelated database changes do not reach its watchers.
class HomeBoardList : public QObject {
    Q_OBJECT
public:
    enum class Status { loading, ready, failed };

    Status status() const { return status_; }
    bool isLoading() const { return status_ == Status::loading; }
    bool isReady() const { return status_ == Status::ready; }
    bool hasFailed() const { return status_ == Status::failed; }
    // Empty unless ready.
    const BoardList& boards() const { return boards_; }
    std::exception_ptr error() const { return error_; }
    QString errorMessage() const;

signals:
    // After every new list, failure and restart.
    void changed();

protected:
    HomeBoardList(bool publishOnlyChanges, QObject* parent);

    void publish(BoardList boards);
    void fail(std::exception_ptr error);
    // Back to loading, without boards: a list of another account must not show meanwhile.
    void restart();

private:
    bool publishOnlyChanges_;
    Status status_ = Status::loading;
    BoardList boards_;
    std::exception_ptr error_;
};

// A home list over one watched query of the board repository, shaped (filtered and sorted) before it is
// published. The query starts at the first setAccount and starts again whenever the account changes.
class WatchedHomeBoardList final : public HomeBoardList {
    Q_OBJECT
public:
    using Source = std::function<Watched<BoardList>(const std::optional<QString>& accountId)>;
    // Filters and sorts in place.
    using Shape = std::function<void(BoardList& boards)>;

    WatchedHomeBoardList(Source source, Shape shape, bool publishOnlyChanges, QObject* parent = nullptr);
    ~WatchedHomeBoardList() override;

    void setAccount(const std::optional<QString>& accountId);
    // Runs the query again from loading (the load-error view's Refresh).
    void refresh();

private:
    void subscribe();

    Source source_;
    Shape shape_;
    bool started_ = false;
    std::optional<QString> accountId_;
    std::unique_ptr<WatchSubscription> subscription_;
};

// The built-in pack boards that are not locked, joined, while the therapist has a built-in patient, by the
// boards managed for that patient: a managed board with the id of a pack board replaces it. Sorted by order.
class PackBoardList final : public HomeBoardList {
    Q_OBJECT
public:
    explicit PackBoardList(BoardRepository& boards, QObject* parent = nullptr);
    ~PackBoardList() override;

    void setAccount(const std::optional<QString>& accountId);
    // The recipient id of the first built-in patient, or none.
    void setBuiltinPatient(const std::optional<QString>& recipientId);
    void refresh();

    // The kept pack boards, then the managed boards; a managed board with the id of a pack board takes its place.
    // Sorted by order.
    static BoardList mergeManaged(const BoardList& pack, const BoardList& managed);

private:
    void subscribe();
    void merge();

    BoardRepository& repository_;
    bool started_ = false;
    std::optional<QString> accountId_;
    std::optional<QString> patient_;
    std::unique_ptr<WatchSubscription> packSubscription_;
    std::unique_ptr<WatchSubscription> managedSubscription_;
    std::optional<BoardList> pack_;
    std::optional<BoardList> managed_;
};

// The five board lists of the home screen, scoped to the active account: with an account, a board belongs to
// them when it has that account or none; without one, every board does. The lists start when the active account
// is first set (once the sign-in state is known) and run their queries again whenever it changes.
class HomeBoardLists : public QObject {
    Q_OBJECT
public:
    // The repository must outlive this object.
    explicit HomeBoardLists(BoardRepository& boards, QObject* parent = nullptr);
    ~HomeBoardLists() override;

    void setActiveAccount(const std::optional<QString>& accountId);
    // The signed-in user's id; none while signed out or while the sign-in state is not known.
    const std::optional<QString>& activeAccountId() const { return accountId_; }
    void setBuiltinPatient(const std::optional<QString>& recipientId);

    // Own boards that are not templates nor legacy pack boards; by order.
    HomeBoardList& userBoards() { return *user_; }
    // Own templates that are not locked; by order.
    HomeBoardList& templateBoards() { return *templates_; }
    // Locked own templates of every account; newest first.
    HomeBoardList& specialBoards() { return *special_; }
    // Built-in and legacy pack boards that are not locked, with the built-in patient's managed boards; by order.
    HomeBoardList& packBoards() { return *pack_; }
    // Every live own board, templates, folders and locked ones included, as the query orders them; every list
    // the query delivers is published.
    HomeBoardList& allBoards() { return *all_; }

    // Re-creates the user and template lists (the load-error view's Refresh).
    void refresh();

signals:
    void activeAccountChanged();

private:
    std::optional<QString> accountId_;
    bool accountKnown_ = false;
    std::unique_ptr<WatchedHomeBoardList> user_;
    std::unique_ptr<WatchedHomeBoardList> templates_;
    std::unique_ptr<WatchedHomeBoardList> special_;
    std::unique_ptr<PackBoardList> pack_;
    std::unique_ptr<WatchedHomeBoardList> all_;
};

// Keeps the lists on the signed-in account of `auth` and on the first built-in patient of `patients` (none while
// the patient list has not loaded). Both must outlive `lists`.
void followSessionAndPatients(HomeBoardLists& lists, AuthService& auth, PatientsState& patients);

}  // namespace tovaka
