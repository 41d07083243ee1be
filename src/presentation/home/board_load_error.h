#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

namespace tovaka {

class AppIcons;
class DebugLogService;
class HomeLockState;
class HomeUiState;
class PinLockGate;

struct BoardLoadErrorServices {
    HomeUiState& ui;  // developer mode shows the technical details
    HomeLockState& lock;
    PinLockGate& pinLock;
    DebugLogService& debugLog;
    // Runs the queries of My boards and Template boards again.
    std::function<void()> refreshLists{};
    // Removes every board, tile and undo entry; fails with the reason.
    std::function<QCoro::Task<void>()> resetData{};
    // After a successful reset: the start-up sequence again.
    std::function<void()> restartStartup{};
    const AppIcons* icons = nullptr;
};

// What a home section shows when its board list fails to load: the mascot, an explanation, in developer mode the
// error and its trace, "Refresh" and "Reset data". It logs the failure once, when created.
//
// "Reset data" empties the board tables. While the home is locked and a lock code is set, the code is asked first:
// the reset must not be a way around the lock. A failed reset says so ("Error: <text>") and stays here; what was
// deleted before the failure stays deleted.
class BoardLoadError : public QWidget {
    Q_OBJECT
public:
    static constexpr int mascotSize = 64;

    // The services must outlive the view.
    BoardLoadError(BoardLoadErrorServices services, QString error, std::optional<QString> stackTrace,
                   const QImage& mascot, QWidget* parent = nullptr);

    const QString& error() const { return error_; }
    bool showsDetails() const;

    // The whole reset: lock code when needed, confirmation, emptying, then the start-up sequence.
    QCoro::Task<void> resetData();

private:
    void refreshDetails();
    static QCoro::Task<void> runReset(QPointer<BoardLoadError> self);
    static QCoro::Task<bool> confirmReset(QWidget* parent);

    BoardLoadErrorServices services_;
    QString error_;
    std::optional<QString> stackTrace_;
    QWidget* details_ = nullptr;
    QLabel* failure_ = nullptr;
    bool resetting_ = false;
};

}  // namespace tovaka
