#pragma once

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QPointer>

#include "domain/entities/board_entity.h"
#include "presentation/widgets/local_only/local_only_control_services.h"

class QCheckBox;
class QLabel;

namespace tovaka {

// "Sync this board" in the board settings of a local-only device: the board's state with a switch that runs
// toggleBoardSync. Shows nothing while the device flag is off or for a board whose mode cannot change. The switch
// keeps showing the board's mode until the host hands in the changed board.
class BoardSyncSwitch : public QFrame {
    Q_OBJECT
public:
    BoardSyncSwitch(const LocalOnlyControlServices& services, BoardEntity board, QWidget* parent = nullptr);

    void setBoard(BoardEntity board);

    bool isShowing() const { return showing_; }
    QCheckBox* toggle() const { return toggle_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    static QCoro::Task<> askAndToggle(QPointer<BoardSyncSwitch> self, bool turnSyncOn);

    LocalOnlyControlServices services_;
    BoardEntity board_;
    QLabel* icon_;
    QLabel* title_;
    QLabel* state_;
    QLabel* note_;
    QCheckBox* toggle_;
    bool showing_ = false;
};

}  // namespace tovaka
