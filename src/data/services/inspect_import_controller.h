#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tovaka {

class InspectImportService;

// Decides when the inspection store is filled and for which account. A generation counter, moved on by every
// import of another account and by every purge, makes older runs stop before their next store: a superseded run
// never writes into a store that a newer one has emptied. Lives as long as the program.
class InspectImportController {
public:
    // `service` is asked at each use.
    explicit InspectImportController(std::function<InspectImportService&()> service);
    ~InspectImportController();
    InspectImportController(const InspectImportController&) = delete;
    InspectImportController& operator=(const InspectImportController&) = delete;

    // The account's whole collection; callers for the same account share the running or finished import. A
    // failed import is forgotten, so the next call tries again. Never fails.
    QCoro::Task<void> ensureImported(QString uid);
    // The one board, imported first when missing; for another account the store is emptied and the rest of the
    // collection follows in the background. Fails only when looking for the board in the store fails. A newer import or
    // a purge that overtakes it owns the store: this call then stores nothing.
    QCoro::Task<void> ensureBoardAvailable(QString uid, QString boardId);
    // Forgets the account and its import and moves the generation on.
    void resetForPurge();
    // Resets, then empties the store and the media (a failure is logged).
    QCoro::Task<void> purge();

    int generation() const;
    std::optional<QString> currentAccount() const;
    bool hasPendingImport() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace tovaka
